// The headless host's set-up, root installation, size and the recorded menus,
// announcements and menu states.

#include "zo/ui/headless_host.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "zo/ui/constraints.h"
#include "zo/ui/element.h"
#include "zo/ui/menu_dismissal.h"
#include "zo/ui/motion_target.h"
#include "zo/ui/renderer.h"

namespace zo::ui {
namespace {

struct LifetimeToken {};

const MenuItem* FindIn(const std::vector<MenuItem>& items, int id) {
  for (const MenuItem& item : items) {
    if (item.id == id) return &item;
    if (const MenuItem* found = FindIn(item.children, id)) return found;
  }
  return nullptr;
}

bool TextMatches(const std::wstring& itemText, std::wstring_view text) {
  if (itemText == text) return true;
  const std::size_t tab = itemText.find(L'\t');
  return tab != std::wstring::npos && std::wstring_view(itemText).substr(0, tab) == text;
}

const MenuItem* FindIn(const std::vector<MenuItem>& items, std::wstring_view text) {
  for (const MenuItem& item : items) {
    if (TextMatches(item.text, text)) return &item;
    if (const MenuItem* found = FindIn(item.children, text)) return found;
  }
  return nullptr;
}

}  // namespace

const MenuItem* HeadlessHost::ShownMenu::Find(int id) const { return FindIn(items, id); }

const MenuItem* HeadlessHost::ShownMenu::Find(std::wstring_view text) const { return FindIn(items, text); }

HeadlessHost::HeadlessHost()
    : lifetime(std::make_shared<LifetimeToken>()), renderer(std::make_shared<Renderer>()) {}

HeadlessHost::~HeadlessHost() {
  lifetime.reset();
  dragSession.End();
  ClearMenu();
  if (std::shared_ptr<Element> detached = std::move(root)) {
    detached->SetHostWindow(nullptr);
    if (detached->headlessHost == this) detached->headlessHost = nullptr;
  }
}

bool HeadlessHost::Create(unsigned newWidth, unsigned newHeight, float newDpi,
                          GraphicsDeviceProvider* provider) {
  width = std::max(newWidth, 1u);
  height = std::max(newHeight, 1u);
  dpi = std::isnan(newDpi) || newDpi < 96.0f ? 96.0f : newDpi;
  graphicsDevice = provider;
  if (!renderer) renderer = std::make_shared<Renderer>();
  ready = renderer->InitializeOffscreen(width, height, dpi);
  return ready;
}

bool HeadlessHost::UseGpuBackend() const { return ready && renderer && renderer->UseGpuBackendOffscreen(); }

void HeadlessHost::SetRoot(std::shared_ptr<Element> newRoot) {
  if (!lifetime) return;
  const std::weak_ptr<void> token = lifetime;
  const std::uint64_t generation = ++rootGeneration;
  installingRootGeneration = generation;
  replacingRoot = true;
  // Kept until the end: the old tree is released only after the new one is in.
  const std::shared_ptr<Element> oldRoot = root;
  ++inputGeneration;
  ++focusGeneration;
  dragSession.End();
  ClearMenu();  // the old menu's dismissal may do anything
  const auto interrupted = [&] { return token.expired() || rootGeneration != generation; };
  if (interrupted()) return;
  if (oldRoot) {
    oldRoot->SetHostWindow(nullptr);
    if (oldRoot->headlessHost == this) oldRoot->headlessHost = nullptr;
    if (interrupted()) return;
  }
  root = std::move(newRoot);
  focused = nullptr;
  hovered = nullptr;
  captured = nullptr;
  if (root) root->headlessHost = this;
  replacingRoot = false;
  if (root) root->Invalidate(kDirtyAll);
}

bool HeadlessHost::Resize(unsigned newWidth, unsigned newHeight) {
  width = std::max(newWidth, 1u);
  height = std::max(newHeight, 1u);
  if (!ready) return false;
  if (renderer) renderer->Resize(width, height);
  if (root) root->Invalidate(kDirtyAll);
  return ready;
}

void HeadlessHost::SetDpi(float newDpi) {
  dpi = newDpi > 0 ? newDpi : 96.0f;  // NaN too
  // The renderer counts dots per inch from 72 (one point per pixel).
  if (renderer) renderer->SetDpi(dpi * 72.0f / 96.0f);
  if (root) root->Invalidate(kDirtyAll);
}

Size HeadlessHost::ClientSize() const {
  const float scale = dpi / 96.0f;
  return Size{static_cast<float>(width) / scale, static_cast<float>(height) / scale};
}

void HeadlessHost::Layout() {
  const std::shared_ptr<Element> laidOut = root;
  if (!laidOut) return;
  const std::weak_ptr<void> token = lifetime;
  const Size client = ClientSize();
  laidOut->Measure(Constraints{client.width, client.width, client.height, client.height});
  // A measure handler may have destroyed the host or replaced its root.
  if (token.expired() || root != laidOut) return;
  laidOut->Arrange(Rect{0, 0, client.width, client.height});
}

void HeadlessHost::AdvanceMotion(double seconds) { AdvanceThreadMotion(seconds); }

void HeadlessHost::RecordAnnouncement(std::wstring text) { announcements.push_back(std::move(text)); }

void HeadlessHost::RecordMenuChecked(int command, bool checked) { menuChecked[command] = checked; }

void HeadlessHost::RecordMenuEnabled(int command, bool enabled) { menuEnabled[command] = enabled; }

std::optional<bool> HeadlessHost::MenuChecked(int command) const {
  auto it = menuChecked.find(command);
  if (it == menuChecked.end()) return std::nullopt;
  return it->second;
}

std::optional<bool> HeadlessHost::MenuEnabled(int command) const {
  auto it = menuEnabled.find(command);
  if (it == menuEnabled.end()) return std::nullopt;
  return it->second;
}

void HeadlessHost::RecordMenu(Point position, std::vector<MenuItem> items, std::function<void(int)> onChoose,
                              bool keyboard, Rect anchor, std::function<void()> onDismiss) {
  // Released at the end unless stored, which runs the dismissal of a menu
  // that was not recorded.
  std::shared_ptr<detail::MenuDismissal> dismissal;
  if (onDismiss) dismissal = std::make_shared<detail::MenuDismissal>(std::move(onDismiss));
  const std::weak_ptr<void> token = lifetime;
  if (token.expired()) return;
  // A menu asked for by the old tree while a new root goes in is not shown.
  if (replacingRoot && installingRootGeneration == rootGeneration) return;
  const std::uint64_t rootBefore = rootGeneration;
  const std::uint64_t generationBefore = menuGeneration;
  ClearMenu();
  if (token.expired() || rootGeneration != rootBefore || menuGeneration != generationBefore + 1 ||
      items.empty()) {
    return;
  }
  menuDismissal = std::move(dismissal);
  shownMenu.shown = true;
  shownMenu.position = position;
  shownMenu.items = std::move(items);
  shownMenu.keyboard = keyboard;
  shownMenu.anchor = anchor;
  menuChoice = std::move(onChoose);
}

void HeadlessHost::ClearMenu() {
  ++menuGeneration;
  shownMenu = ShownMenu{};
  menuChoice = nullptr;
  // Taken out first: the dismissal runs with the host already cleared, so it
  // may record a new menu.
  if (std::shared_ptr<detail::MenuDismissal> dismissal = std::move(menuDismissal)) dismissal->Dismiss();
}

bool HeadlessHost::InvokeMenuCommand(int id) {
  if (!shownMenu.shown || !menuChoice) return false;
  const MenuItem* item = shownMenu.Find(id);
  if (item != nullptr && !item->enabled) return false;
  if (menuDismissal && (id == 0 || item == nullptr || !item->children.empty())) return false;
  const std::function<void(int)> choose = menuChoice;
  if (menuDismissal) ClearMenu();
  choose(id);
  return true;
}

bool HeadlessHost::InvokeMenuItem(std::wstring_view text) {
  const MenuItem* item = shownMenu.Find(text);
  return item != nullptr && InvokeMenuCommand(item->id);
}

}  // namespace zo::ui
