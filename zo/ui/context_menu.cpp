// Context menus: the builder and its capture, and how an element dispatches,
// merges and shows its menu.

#include "zo/ui/context_menu.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "zo/core/ui_text.h"
#include "zo/ui/element.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/window.h"

namespace zo::ui {
namespace {

// Copies `item` with its leaf commands renumbered into `builder`.
MenuItem Renumber(const MenuItem& item, const std::shared_ptr<const std::function<void(int)>>& onChoose,
                  ContextMenuBuilder& builder) {
  MenuItem copy = item;
  copy.children.clear();
  copy.children.reserve(item.children.size());
  for (const MenuItem& child : item.children) copy.children.push_back(Renumber(child, onChoose, builder));
  if (copy.id != 0 && copy.children.empty()) {
    std::function<void()> command;
    if (item.enabled && onChoose && *onChoose) {
      command = [onChoose, id = item.id] { (*onChoose)(id); };
    }
    builder.commands.push_back(std::move(command));
    copy.id = static_cast<int>(builder.commands.size());
  }
  return copy;
}

bool EnabledInChain(const Element* element) {
  for (const Element* e = element; e != nullptr; e = e->parent) {
    if (!e->enabled) return false;
  }
  return true;
}

// Where one element of the dispatching chain stood when the menu was built.
struct ElementStamp {
  std::weak_ptr<Element> ref;
  const Element* parent = nullptr;
  std::uint64_t detachCount = 0;
  bool enabledInChain = true;
};

// The chain of the dispatching element (first) up to its root, and the host
// that showed the menu.
struct MenuStamps {
  std::vector<ElementStamp> chain;
  const Window* window = nullptr;
  const HeadlessHost* headless = nullptr;
  // The host's lifetime token: a host destroyed meanwhile is not the recorded
  // one even if a new host took its address.
  std::weak_ptr<void> hostLifetime;
  bool hadHost = false;

  static MenuStamps Record(Element& element) {
    MenuStamps stamps;
    for (Element* e = &element; e != nullptr; e = e->parent) {
      stamps.chain.push_back(ElementStamp{e->weak_from_this(), e->parent, e->detachCount, EnabledInChain(e)});
    }
    stamps.window = element.hostWindow;
    stamps.headless = element.HostHeadlessHost();
    if (element.hostWindow != nullptr) {
      stamps.hostLifetime = element.hostWindow->LifeToken();
      stamps.hadHost = true;
    } else if (HeadlessHost* host = element.HostHeadlessHost()) {
      stamps.hostLifetime = host->lifetime;
      stamps.hadHost = true;
    }
    return stamps;
  }

  // True while every element of the chain lives, keeps its parent and place,
  // keeps its enabled state, is visible, and the chain is still hosted where
  // it was.
  bool StillCurrent() const {
    if (chain.empty()) return false;
    if (hadHost && hostLifetime.expired()) return false;
    for (const ElementStamp& stamp : chain) {
      const std::shared_ptr<Element> e = stamp.ref.lock();
      if (!e) return false;
      if (e->parent != stamp.parent || e->detachCount != stamp.detachCount) return false;
      if (EnabledInChain(e.get()) != stamp.enabledInChain) return false;
      if (!e->IsVisibleInTree()) return false;
    }
    const std::shared_ptr<Element> first = chain.front().ref.lock();
    return first->hostWindow == window && first->HostHeadlessHost() == headless;
  }
};

// Empties the command of every leaf that is disabled or lies in a disabled
// submenu, so no contributor's callback can make a disabled entry run.
void DropDisabledCommands(const std::vector<MenuItem>& items, bool insideDisabled,
                          ContextMenuBuilder& builder) {
  for (const MenuItem& item : items) {
    const bool disabled = insideDisabled || !item.enabled;
    if (!item.children.empty()) {
      DropDisabledCommands(item.children, disabled, builder);
    } else if (disabled && item.id >= 1 && static_cast<std::size_t>(item.id) <= builder.commands.size()) {
      builder.commands[static_cast<std::size_t>(item.id) - 1] = nullptr;
    }
  }
}

bool IsSeparatorLike(const MenuItem& item) { return item.text.empty() && item.children.empty(); }

Element* NearestContributor(Element* element) {
  for (Element* e = element; e != nullptr; e = e->parent) {
    if (e->contextMenuContributor) return e;
  }
  return nullptr;
}

void RunAll(const std::vector<std::function<void()>>& handlers) {
  for (const std::function<void()>& handler : handlers) {
    if (handler) handler();
  }
}

}  // namespace

thread_local ContextMenuBuilder* ScopedContextMenuCapture::current_ = nullptr;

ScopedContextMenuCapture::ScopedContextMenuCapture(ContextMenuBuilder* builder) : previous_(current_) {
  current_ = builder;
}

ScopedContextMenuCapture::~ScopedContextMenuCapture() { current_ = previous_; }

void ContextMenuBuilder::Append(const std::vector<MenuItem>& newItems,
                                const std::function<void(int)>& onChoose) {
  // One shared copy of the callback serves every command of this call.
  const auto shared = std::make_shared<const std::function<void(int)>>(onChoose);
  items.reserve(items.size() + newItems.size());
  for (const MenuItem& item : newItems) items.push_back(Renumber(item, shared, *this));
}

bool DispatchKeyboardContextMenu(Element* element) {
  if (element == nullptr) return false;
  Element::ContextMenuRequest request;
  request.point = element->KeyboardContextMenuPoint();
  request.keyboard = true;
  // Each element is held while it is asked; the walk then goes on from
  // wherever its parent is by then.
  std::shared_ptr<Element> hold = element->weak_from_this().lock();
  for (Element* e = element; e != nullptr;) {
    if (e->DispatchContextMenu(request)) return true;
    e = e->parent;
    hold = e != nullptr ? e->weak_from_this().lock() : nullptr;
  }
  return false;
}

bool Element::DispatchContextMenu(const ContextMenuRequest& request) {
  const std::shared_ptr<Element> self = weak_from_this().lock();
  auto runHandler = [this, &request] {
    return request.keyboard ? OnKeyboardContextMenu(request.point) : OnContextMenu(request.point);
  };
  if (NearestContributor(this) == nullptr) return runHandler();

  const std::uint64_t detachBefore = detachCount;
  const Element* parentBefore = parent;
  const Window* windowBefore = hostWindow;
  const HeadlessHost* headlessBefore = HostHeadlessHost();
  auto builder = std::make_shared<ContextMenuBuilder>();
  {
    ScopedContextMenuCapture capture(builder.get());
    runHandler();
  }
  // A handler that took the element out, moved it or re-hosted its tree has
  // dealt with the request itself.
  if (detachCount != detachBefore || parent != parentBefore || hostWindow != windowBefore ||
      HostHeadlessHost() != headlessBefore) {
    return true;
  }

  // Looked up again: the handler may have changed the chain above. The
  // callback is copied and its element held, since the contributor may clear
  // or replace itself, or drop its element, while it runs.
  if (Element* contributor = NearestContributor(this)) {
    const std::shared_ptr<Element> contributorHold = contributor->weak_from_this().lock();
    const auto contribute = contributor->contextMenuContributor;
    contribute(*this, request, *builder);
  }

  // Each element is held while its guard factory runs; the walk goes on from
  // wherever its parent is by then.
  std::shared_ptr<Element> hold = self;
  for (Element* e = this; e != nullptr;) {
    if (e->contextMenuGuard) {
      const auto makeGuard = e->contextMenuGuard;
      if (std::function<bool()> guard = makeGuard()) builder->guards.push_back(std::move(guard));
    }
    e = e->parent;
    hold = e != nullptr ? e->weak_from_this().lock() : nullptr;
  }
  hold.reset();

  while (!builder->items.empty() && IsSeparatorLike(builder->items.back())) builder->items.pop_back();
  if (builder->items.empty()) {
    // Nothing to show; whoever asked to be told of the dismissal still is.
    RunAll(builder->dismissHandlers);
    return false;
  }

  const auto stamps = std::make_shared<const MenuStamps>(MenuStamps::Record(*this));
  DropDisabledCommands(builder->items, false, *builder);

  auto dismissHandlers =
      std::make_shared<const std::vector<std::function<void()>>>(std::move(builder->dismissHandlers));
  builder->dismissHandlers.clear();
  std::shared_ptr<const ContextMenuBuilder> menu = std::move(builder);
  std::vector<MenuItem> items = menu->items;
  const std::weak_ptr<Element> dispatcher = weak_from_this();

  auto onChoose = [menu, stamps, dispatcher](int id) {
    // Held for the whole choice: the host may drop this callback while it
    // runs.
    const std::shared_ptr<const ContextMenuBuilder> hold = menu;
    const std::shared_ptr<const MenuStamps> stampsHold = stamps;
    if (!stampsHold->StillCurrent()) {
      if (const std::shared_ptr<Element> element = dispatcher.lock()) {
        element->AnnounceToHost(TranslateUiText(L"The view changed. Open the context menu again."));
      }
      return;
    }
    for (const std::function<bool()>& guard : hold->guards) {
      if (!guard()) return;
    }
    if (id >= 1 && static_cast<std::size_t>(id) <= hold->commands.size()) {
      const std::function<void()>& command = hold->commands[static_cast<std::size_t>(id) - 1];
      if (command) command();
    }
  };
  auto onDismiss = [dismissHandlers, stamps] {
    const auto hold = dismissHandlers;
    if (stamps->StillCurrent()) RunAll(*hold);
  };
  return ShowHostContextMenu(request.point, std::move(items), std::move(onChoose), false, Rect{},
                             std::move(onDismiss));
}

bool Element::ShowHostContextMenu(Point point, std::vector<MenuItem> items, std::function<void(int)> onChoose,
                                  bool keyboard, Rect anchor, std::function<void()> onDismiss) {
  if (ContextMenuBuilder* builder = ScopedContextMenuCapture::current_) {
    builder->Append(items, onChoose);
    if (onDismiss) builder->dismissHandlers.push_back(std::move(onDismiss));
    return true;
  }
  const std::shared_ptr<Element> self = weak_from_this().lock();
  if (self) {
    const std::weak_ptr<Element> weak = self;
    if (onChoose) {
      onChoose = [weak, inner = std::move(onChoose)](int id) {
        const std::shared_ptr<Element> alive = weak.lock();
        if (!alive) return;
        // A copy: the host may drop this callback while it runs.
        const std::function<void(int)> run = inner;
        run(id);
      };
    }
    if (onDismiss) {
      onDismiss = [weak, inner = std::move(onDismiss)] {
        const std::shared_ptr<Element> alive = weak.lock();
        if (!alive) return;
        const std::function<void()> run = inner;
        run();
      };
    }
  }
  if (hostWindow != nullptr) {
    hostWindow->ShowContextMenu(point, items, std::move(onChoose), keyboard, anchor, std::move(onDismiss));
    return true;
  }
  if (HeadlessHost* host = HostHeadlessHost()) {
    host->RecordMenu(point, std::move(items), std::move(onChoose), keyboard, anchor, std::move(onDismiss));
    return true;
  }
  if (onDismiss) onDismiss();
  return false;
}

bool Element::ShowHostContextMenu(Point point, const std::vector<std::pair<int, std::wstring>>& pairs,
                                  std::function<void(int)> onChoose, std::function<void()> onDismiss) {
  std::vector<MenuItem> items;
  items.reserve(pairs.size());
  for (const auto& [id, text] : pairs) {
    MenuItem item;
    item.id = id;
    item.text = text;
    items.push_back(std::move(item));
  }
  return ShowHostContextMenu(point, std::move(items), std::move(onChoose), false, Rect{},
                             std::move(onDismiss));
}

}  // namespace zo::ui
