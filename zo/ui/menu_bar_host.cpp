#include "zo/ui/menu_bar_host.h"

#include <utility>

#include "zo/core/ui_text.h"
#include "zo/ui/menu_bar.h"
#include "zo/ui/menu_key_equivalent.h"
#include "zo/ui/shortcut_match.h"

namespace zo::ui {
namespace {

bool SameItems(const std::vector<MenuItem>& a, const std::vector<MenuItem>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!a[i].HasSameTopology(b[i]) || a[i].text != b[i].text || a[i].translateText != b[i].translateText ||
        !SameItems(a[i].children, b[i].children)) {
      return false;
    }
  }
  return true;
}

// Checked, enabled, swatch selection and colours and tooltips may differ;
// anything else needs a rebuild.
bool SamePresentation(const std::vector<MenuSpec>& before, const std::vector<MenuSpec>& after) {
  if (before.empty() || before.size() != after.size()) return false;
  for (std::size_t m = 0; m < before.size(); ++m) {
    if (before[m].title != after[m].title || !SameItems(before[m].items, after[m].items)) return false;
  }
  return true;
}

// The first item of `items` with that identifier, an item before its
// children and children before the next sibling.
MenuItem* FindDepthFirst(std::vector<MenuItem>& items, int id) {
  for (MenuItem& item : items) {
    if (item.id == id) return &item;
    if (MenuItem* found = FindDepthFirst(item.children, id)) return found;
  }
  return nullptr;
}

MenuItem* FindWithOtherText(std::vector<MenuItem>& items, int id, const std::wstring& text) {
  for (MenuItem& item : items) {
    if (item.id == id && item.text != text) return &item;
    if (MenuItem* found = FindWithOtherText(item.children, id, text)) return found;
  }
  return nullptr;
}

const NativeMenuItem* MatchKey(const std::vector<std::shared_ptr<NativeMenuItem>>& menu, const KeyEvent& event) {
  for (const std::shared_ptr<NativeMenuItem>& item : menu) {
    if (item->sendsCommand && item->tag != 0 && item->enabled && !item->keyEquivalent.empty()) {
      const std::optional<Shortcut> shortcut = KeyEquivalentShortcut(item->keyEquivalent, item->keyMask);
      if (shortcut && shortcut->Matches(event)) return item.get();
    }
    if (const NativeMenuItem* found = MatchKey(item->submenu, event)) return found;
  }
  return nullptr;
}

void CollectCommands(const std::vector<std::shared_ptr<NativeMenuItem>>& menu,
                     std::vector<std::pair<int, std::wstring>>& out) {
  for (const std::shared_ptr<NativeMenuItem>& item : menu) {
    if (item->tag > 0) out.emplace_back(item->tag, item->title);
    CollectCommands(item->submenu, out);
  }
}

}  // namespace

MenuBarHost::MenuBarHost(WindowHooks hooks) : hooks_(std::move(hooks)) {}

MenuBarHost::~MenuBarHost() {
  if (menuBarElement_) menuBarElement_->showPopup = nullptr;
}

bool MenuBarHost::HasNativeWindow() const { return hooks_.hasNativeWindow && hooks_.hasNativeWindow(); }

std::function<void(int)> MenuBarHost::CommandRoute() {
  return [weak = std::weak_ptr<int>(life_), this](int id) {
    if (weak.expired()) return;
    DeliverCommand(id);
  };
}

void MenuBarHost::DeliverCommand(int id) {
  // A copy: the handler may install new menus, and with them a new handler.
  const std::function<void(int)> handler = menuCommandHandler_;
  if (handler) handler(id);
}

void MenuBarHost::GiveStripMenus() {
  if (menuBarElement_) menuBarElement_->SetMenus(menuSpecs_, CommandRoute());
}

void MenuBarHost::PublishCounters() {
  if (!hooks_.publishMetric) return;
  hooks_.publishMetric("menu_bar_structure_rebuilds", static_cast<double>(menuBarStructureRebuilds_));
  hooks_.publishMetric("menu_bar_in_place_updates", static_cast<double>(menuBarInPlaceUpdates_));
}

void MenuBarHost::SetMenuBar(std::vector<MenuSpec> menus, std::function<void(int)> onCommand) {
  if (!HasNativeWindow()) return;
  menuCommandHandler_ = std::move(onCommand);
  bool stripCreated = false;
  if (!menuBarElement_) {
    menuBarElement_ = std::make_shared<MenuBar>();
    stripCreated = true;
    if (hooks_.showMenuBarPopup) menuBarElement_->showPopup = hooks_.showMenuBarPopup;
  }
  menuBarElement_->SetMenus(menus, CommandRoute());
  if (SamePresentation(menuSpecs_, menus)) {
    for (const MenuSpec& menu : menus) UpdateNativeMenuStates(menu.items, nativeMenuItems_);
    menuSpecs_ = std::move(menus);
    ++menuBarInPlaceUpdates_;
    PublishCounters();
    if (stripCreated && hooks_.rebuildHostedRoot) hooks_.rebuildHostedRoot();
    if (hooks_.requestRedraw) hooks_.requestRedraw();
    return;
  }
  Rebuild(std::move(menus));
  ++menuBarStructureRebuilds_;
  PublishCounters();
}

void MenuBarHost::Rebuild(std::vector<MenuSpec> menus) {
  menuSpecs_ = std::move(menus);
  nativeMenuItems_.Clear();
  if (hooks_.rebuildHostedRoot) hooks_.rebuildHostedRoot();
  // One item per menu, titled with its translated label, holding the menu's
  // items as they are: the strip shows them in the same places, so About,
  // Settings and Exit stay where the application put them.
  mainMenu_.clear();
  for (const MenuSpec& menu : menuSpecs_) {
    auto top = std::make_shared<NativeMenuItem>();
    top->title = TranslateUiText(MenuLabel(menu.title));
    top->hasSubmenu = true;
    top->submenuTitle = top->title;
    AppendNativeItems(top->submenu, menu.items, nativeMenuItems_);
    mainMenu_.push_back(std::move(top));
  }
}

void MenuBarHost::SetMenuChecked(int id, bool checked) {
  if (!HasNativeWindow()) return;
  bool changed = false;
  for (MenuSpec& menu : menuSpecs_) {
    MenuItem* item = FindDepthFirst(menu.items, id);
    if (item != nullptr && item->checked != checked) {
      item->checked = checked;
      changed = true;
    }
  }
  if (changed) GiveStripMenus();
  if (const auto found = nativeMenuItems_.items.find(id); found != nativeMenuItems_.items.end()) {
    found->second->on = checked;
  }
}

void MenuBarHost::SetMenuEnabled(int id, bool enabled) {
  if (!HasNativeWindow()) return;
  bool changed = false;
  for (MenuSpec& menu : menuSpecs_) {
    MenuItem* item = FindDepthFirst(menu.items, id);
    if (item != nullptr && item->enabled != enabled) {
      item->enabled = enabled;
      changed = true;
    }
  }
  if (changed) GiveStripMenus();
  if (const auto found = nativeMenuItems_.items.find(id); found != nativeMenuItems_.items.end()) {
    found->second->enabled = enabled;
  }
}

void MenuBarHost::SetMenuText(int id, std::wstring text) {
  if (!HasNativeWindow()) return;
  MenuItem* item = nullptr;
  for (MenuSpec& menu : menuSpecs_) {
    item = FindWithOtherText(menu.items, id, text);
    if (item != nullptr) break;
  }
  if (item == nullptr) return;
  item->text = std::move(text);
  const std::wstring title = MenuLabel(item->translateText ? TranslateUiText(item->text) : item->text);
  GiveStripMenus();
  // The key equivalent and tooltip stay until the next rebuild.
  if (const auto found = nativeMenuItems_.items.find(id); found != nativeMenuItems_.items.end()) {
    found->second->title = title;
  }
}

void MenuBarHost::SetInWindowMenuBarVisible(bool visible) {
  if (visible == inWindowMenuBarVisible_) return;
  inWindowMenuBarVisible_ = visible;
  if (HasNativeWindow() && hooks_.rebuildHostedRoot) hooks_.rebuildHostedRoot();
}

bool MenuBarHost::HandleKeyEquivalent(const KeyEvent& event) {
  const NativeMenuItem* item = MatchKey(mainMenu_, event);
  if (item == nullptr) return false;
  DeliverCommand(item->tag);
  return true;
}

MenuBarHost::NativeMenuBarDump MenuBarHost::NativeMenuBarDumpForTests() const {
  NativeMenuBarDump dump;
  CollectCommands(mainMenu_, dump.commandItems);
  for (const std::shared_ptr<NativeMenuItem>& top : mainMenu_) dump.topLevelTitles.push_back(top->title);
  return dump;
}

}  // namespace zo::ui
