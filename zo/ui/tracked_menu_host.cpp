#include "zo/ui/tracked_menu_host.h"

#include <set>
#include <utility>

#include "zo/ui/context_menu.h"
#include "zo/ui/menu_bar.h"
#include "zo/ui/tracked_menu_platform.h"

namespace zo::ui {

TrackedMenuHost::TrackedMenuHost(TrackedMenuPlatform& platform) : platform_(platform) {}

TrackedMenuHost::~TrackedMenuHost() {
  // Released, not closed: the session's dismissal runs as it goes.
  std::shared_ptr<TrackedMenuSession> session = std::move(session_);
  session.reset();
}

void TrackedMenuHost::DropSession(const TrackedMenuSession* session) {
  if (session_.get() == session) session_.reset();
}

void TrackedMenuHost::CloseCurrentSession() {
  // Held: closing may run callbacks that open the next menu meanwhile.
  const std::shared_ptr<TrackedMenuSession> current = session_;
  if (!current) return;
  current->RequestClose();
}

void TrackedMenuHost::ShowMenuBarPopup(MenuBar& strip, int index, bool pressed) {
  if (!platform_.HasNativeWindow()) return;
  ++menuGeneration_;
  if (session_ && session_->IsOpen() && session_->Strip() == &strip) {
    const std::shared_ptr<TrackedMenuSession> hold = session_;
    hold->SwitchRoot(index, !pressed);
    return;
  }
  CloseCurrentSession();
  const std::weak_ptr<Element> stripLife = strip.weak_from_this();
  MenuBar* stripPointer = &strip;
  std::shared_ptr<TrackedMenuSession> created =
      TrackedMenuSession::CreateForBar(*this, strip, index, pressed, [stripLife, stripPointer](int id) {
        const std::shared_ptr<Element> alive = stripLife.lock();
        if (!alive) return;
        const std::function<void(int)> command = stripPointer->CommandCallback();
        if (command) command(id);
      });
  if (created) session_ = std::move(created);
}

void TrackedMenuHost::ShowContextMenu(Point point, const std::vector<MenuItem>& items,
                                      std::function<void(int)> onChoose, bool openedByPress, Rect exclusion,
                                      std::function<void()> onDismiss) {
  std::function<void()> dismiss = onDismiss;
  if (ContextMenuBuilder* builder = ScopedContextMenuCapture::current_) {
    builder->Append(items, onChoose);
    if (dismiss) builder->dismissHandlers.push_back(std::move(dismiss));
    return;
  }
  if (!platform_.HasNativeWindow() || items.empty()) {
    if (dismiss) dismiss();
    return;
  }
  ++menuGeneration_;
  CloseCurrentSession();
  const Rect anchor =
      exclusion.width > 0 || exclusion.height > 0 ? exclusion : Rect{point.x, point.y, 0, 0};
  std::shared_ptr<TrackedMenuSession> created = TrackedMenuSession::CreateForContext(
      *this, anchor, items, openedByPress, std::move(onChoose), std::move(dismiss));
  if (created) session_ = std::move(created);
}

void TrackedMenuHost::ShowContextMenu(Point point, const std::vector<std::pair<int, std::wstring>>& pairs,
                                      std::function<void(int)> onChoose,
                                      const std::vector<std::size_t>& separatorIndices,
                                      std::function<void()> onDismiss) {
  const std::set<std::size_t> separators(separatorIndices.begin(), separatorIndices.end());
  std::vector<MenuItem> items;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (separators.count(i) != 0) items.emplace_back();
    MenuItem item;
    item.id = pairs[i].first;
    item.text = pairs[i].second;
    items.push_back(std::move(item));
  }
  ShowContextMenu(point, items, std::move(onChoose), false, Rect{}, std::move(onDismiss));
}

TrackedMenuState TrackedMenuHost::HostTrackedMenuState() const {
  if (!session_) return TrackedMenuState{};
  return session_->State();
}

Rect TrackedMenuHost::HostTrackedMenuItemScreenRect(int level, int row) const {
  return session_ ? session_->ItemScreenRect(level, row) : Rect{};
}

bool TrackedMenuHost::HostHasOpenPopup() const {
  return session_ && session_->IsOpen() && session_->LevelCount() > 0;
}

bool TrackedMenuHost::RoutePointer(TrackedPointerAction action, const PointerEvent& event, Point screen) {
  const std::shared_ptr<TrackedMenuSession> session = session_;
  return session && session->RoutePointer(action, event, screen);
}

bool TrackedMenuHost::RouteKey(const KeyEvent& event, bool isDown) {
  const std::shared_ptr<TrackedMenuSession> session = session_;
  return session && session->RouteKey(event, isDown);
}

void TrackedMenuHost::Tick() {
  const std::shared_ptr<TrackedMenuSession> session = session_;
  if (session) session->Tick();
}

void TrackedMenuHost::WindowResigned() {
  const std::shared_ptr<TrackedMenuSession> session = session_;
  if (session) session->WindowResigned();
}

}  // namespace zo::ui
