#include "zo/ui/tracked_menu_session.h"

#include <cmath>
#include <utility>

#include "zo/ui/constraints.h"
#include "zo/ui/menu_bar.h"
#include "zo/ui/menu_dismissal.h"
#include "zo/ui/menu_placement.h"
#include "zo/ui/menu_popup.h"
#include "zo/ui/tracked_menu_host.h"
#include "zo/ui/tracked_menu_platform.h"

namespace zo::ui {
namespace {

// Every level's menu is measured under these (layout units).
constexpr Constraints kLevelConstraints{0, 480, 0, 2000};

bool Contains(const Rect& r, Point p) {
  return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

Rect Offset(const Rect& r, Point by) { return Rect{r.x + by.x, r.y + by.y, r.width, r.height}; }

// The measured size, each side at most the work area's. A work area that is
// empty (no screen known at all) limits nothing rather than shrinking the
// menu to nothing; placement then keeps the unconstrained position too.
Size LimitToWorkArea(Size size, const Rect& work) {
  if (!(work.width > 0) || !(work.height > 0)) return size;
  return PopupSurface::ConstrainSizeToWorkArea(size, Size{work.width, work.height}, 1);
}

}  // namespace

// Counts a routing call; the outermost one applies the deferred work on exit.
class TrackedMenuSession::DispatchScope {
 public:
  explicit DispatchScope(TrackedMenuSession& session) : session_(session), hold_(session.shared_from_this()) {
    ++session_.dispatchDepth_;
  }
  ~DispatchScope() {
    if (--session_.dispatchDepth_ == 0 && session_.open_) session_.ApplyDeferred();
  }
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;

 private:
  TrackedMenuSession& session_;
  std::shared_ptr<TrackedMenuSession> hold_;
};

TrackedMenuSession::Level& TrackedMenuSession::Level::operator=(Level&& other) noexcept {
  menu = std::move(other.menu);
  window = std::move(other.window);
  parentLevel = other.parentLevel;
  parentRow = other.parentRow;
  generation = other.generation;
  return *this;
}

TrackedMenuSession::Level::~Level() {
  menu.reset();
  window.reset();
}

std::shared_ptr<TrackedMenuSession> TrackedMenuSession::CreateForBar(TrackedMenuHost& owner, MenuBar& strip,
                                                                     int index, bool pressed,
                                                                     std::function<void(int)> onChoose) {
  std::shared_ptr<TrackedMenuSession> session(new TrackedMenuSession());
  session->owner_ = &owner;
  session->bar_ = &strip;
  session->barLife_ = strip.weak_from_this();
  session->isBar_ = true;
  session->rootIndex_ = index;
  session->onChoose_ = std::move(onChoose);
  session->pressMode_ = pressed;
  if (!session->StartRoot()) return nullptr;
  return session;
}

std::shared_ptr<TrackedMenuSession> TrackedMenuSession::CreateForContext(TrackedMenuHost& owner, Rect anchor,
                                                                         std::vector<MenuItem> items,
                                                                         bool openedByPress,
                                                                         std::function<void(int)> onChoose,
                                                                         std::function<void()> onDismiss) {
  std::shared_ptr<TrackedMenuSession> session(new TrackedMenuSession());
  session->owner_ = &owner;
  session->anchor_ = anchor;
  session->items_ = std::move(items);
  session->onChoose_ = std::move(onChoose);
  session->dismissal_ = std::make_shared<detail::MenuDismissal>(std::move(onDismiss));
  session->pressMode_ = openedByPress;
  session->ignoreNextRelease_ = openedByPress;
  if (!session->StartRoot()) return nullptr;
  return session;
}

TrackedMenuSession::~TrackedMenuSession() {
  for (auto it = levels_.rbegin(); it != levels_.rend(); ++it) {
    if (it->window) it->window->OrderOut();
  }
  dismissal_.reset();
  onChoose_ = nullptr;
  while (!levels_.empty()) levels_.pop_back();
  items_.clear();
}

MenuBar* TrackedMenuSession::Strip() const { return barLife_.expired() ? nullptr : bar_; }

const std::vector<MenuItem>* TrackedMenuSession::StripItems(int index) const {
  const MenuBar* strip = Strip();
  if (strip == nullptr || index < 0) return nullptr;
  const auto i = static_cast<std::size_t>(index);
  if (i >= strip->Menus().size() || i >= strip->Titles().size()) return nullptr;
  return &strip->Menus()[i].items;
}

Rect TrackedMenuSession::StripTitleRect(int index) const {
  const MenuBar* strip = Strip();
  if (strip == nullptr || index < 0 || static_cast<std::size_t>(index) >= strip->Titles().size()) return Rect{};
  return strip->Titles()[static_cast<std::size_t>(index)].rect;
}

std::shared_ptr<PopupMenu> TrackedMenuSession::MakeMenu(std::vector<MenuItem> items) const {
  auto menu = std::make_shared<PopupMenu>(std::move(items));
  TrackedMenuPlatform& platform = owner_->Platform();
  menu->clockMs = [&platform] { return platform.NowMs(); };
  menu->Measure(kLevelConstraints);
  return menu;
}

bool TrackedMenuSession::StartRoot() {
  std::vector<MenuItem> rootItems;
  Rect anchor;
  bool selectFirst = false;
  if (isBar_) {
    const std::vector<MenuItem>* items = StripItems(rootIndex_);
    if (items == nullptr || items->empty()) return false;
    rootItems = *items;
    anchor = StripTitleRect(rootIndex_);
    selectFirst = !pressMode_;
  } else {
    if (items_.empty()) return false;
    rootItems = items_;
    anchor = anchor_;
  }
  std::shared_ptr<PopupMenu> menu = MakeMenu(std::move(rootItems));
  TrackedMenuPlatform& platform = owner_->Platform();
  const Rect owner = platform.OwnerFrame();
  const Size size = menu->desiredSize;
  std::unique_ptr<MenuLevelWindow> window = platform.CreateLevelWindow(
      nullptr, Size{std::ceil(size.width), std::ceil(size.height)}, Point{owner.x + anchor.x, owner.y + anchor.y});
  if (!window) return false;
  Level level;
  level.window = std::move(window);
  level.menu = menu;
  level.generation = NextGeneration();
  levels_.push_back(std::move(level));
  BindLevel(0);
  levels_[0].window->SetContent(menu);
  PlaceRoot(anchor, size);
  if (pressMode_) menu->BeginMenuBarPress();
  if (selectFirst) menu->Select(menu->NextSelectable(-1, 1), false);
  ShowAsKey(levels_[0]);
  return true;
}

void TrackedMenuSession::BindLevel(int levelIndex) {
  PopupMenu& menu = *levels_[static_cast<std::size_t>(levelIndex)].menu;
  const std::weak_ptr<TrackedMenuSession> weak = weak_from_this();
  menu.onChoose = [weak](int id) {
    if (const auto self = weak.lock()) {
      self->chosenId_ = id;
      self->closeRequested_ = true;
    }
  };
  menu.onDismiss = [weak, levelIndex] {
    const auto self = weak.lock();
    if (!self) return;
    if (levelIndex == 0) {
      self->closeRequested_ = true;
    } else if (self->closeFrom_ == -1 || self->closeFrom_ > levelIndex) {
      self->closeFrom_ = levelIndex;
    }
  };
  menu.onOpenSubmenu = [weak, levelIndex](int row, bool selectFirst) {
    if (const auto self = weak.lock()) {
      self->pendingOpenLevel_ = levelIndex;
      self->pendingOpenRow_ = row;
      self->pendingOpenSelectFirst_ = selectFirst;
      self->pendingOpen_ = true;
    }
  };
  menu.onNavigate = nullptr;
  if (levelIndex == 0 && isBar_) {
    menu.onNavigate = [weak](int step) {
      const auto self = weak.lock();
      const MenuBar* strip = self ? self->Strip() : nullptr;
      if (strip == nullptr) return false;
      const int n = static_cast<int>(strip->Menus().size());
      if (n == 0) return false;
      return self->SwitchRoot(((self->rootIndex_ + step) % n + n) % n, true);
    };
  }
}

void TrackedMenuSession::ShowAsKey(Level& level) {
  level.window->Show(true);
  level.window->RequestRedraw();
}

MenuScreen TrackedMenuSession::ScreenFor(const Rect& screenRect) const {
  const TrackedMenuPlatform& platform = owner_->Platform();
  const std::vector<MenuScreen> screens = platform.Screens();
  const Point centre{screenRect.x + screenRect.width / 2, screenRect.y + screenRect.height / 2};
  for (const MenuScreen& screen : screens) {
    if (Contains(screen.frame, centre)) return screen;
  }
  const MenuScreen* nearest = nullptr;
  double best = 0;
  for (const MenuScreen& screen : screens) {
    const Rect& f = screen.frame;
    const double dx = centre.x < f.x ? f.x - centre.x : centre.x > f.x + f.width ? centre.x - (f.x + f.width) : 0;
    const double dy = centre.y < f.y ? f.y - centre.y : centre.y > f.y + f.height ? centre.y - (f.y + f.height) : 0;
    const double d = dx * dx + dy * dy;
    if (nearest == nullptr || d < best) {
      nearest = &screen;
      best = d;
    }
  }
  return nearest != nullptr ? *nearest : platform.MainScreen();
}

void TrackedMenuSession::PlaceRoot(const Rect& anchorInOwner, Size size) {
  const TrackedMenuPlatform& platform = owner_->Platform();
  Rect anchor;
  if (platform.HasNativeWindow()) {
    const Rect owner = platform.OwnerFrame();
    anchor = Offset(anchorInOwner, Point{owner.x, owner.y});
  }
  const Rect work = ScreenFor(anchor).workArea;
  const Size limited = LimitToWorkArea(size, work);
  const PopupPlacement placement =
      PopupSurface::PlacePopup(anchor, limited, work, PopupAnchorMode::Below, Thickness{});
  SetLevelFrame(0, placement.rect);
}

void TrackedMenuSession::PlaceChild(int levelIndex, Size size) {
  if (levelIndex < 1 || levelIndex >= LevelCount()) return;
  const Level& parent = levels_[static_cast<std::size_t>(levelIndex - 1)];
  const int row = levels_[static_cast<std::size_t>(levelIndex)].parentRow;
  if (row < 0 || row >= static_cast<int>(parent.menu->Rows().size())) return;
  Point origin;
  if (parent.window->HasNativeWindow()) {
    const Rect frame = parent.window->Frame();
    origin = Point{frame.x, frame.y};
  }
  const Rect rowRect = Offset(parent.menu->Rows()[static_cast<std::size_t>(row)], origin);
  const Rect surface = Offset(parent.menu->SurfaceRect(), origin);
  const Rect anchor{surface.x, rowRect.y, surface.width, rowRect.height};
  const Rect work = ScreenFor(anchor).workArea;
  const Size limited = LimitToWorkArea(size, work);
  const PopupPlacement placement =
      PopupSurface::PlacePopup(anchor, limited, work, PopupAnchorMode::Beside, Thickness{});
  SetLevelFrame(levelIndex, placement.rect);
}

void TrackedMenuSession::SetLevelFrame(int levelIndex, const Rect& frame) {
  if (levelIndex < 0 || levelIndex >= LevelCount()) return;
  MenuLevelWindow& window = *levels_[static_cast<std::size_t>(levelIndex)].window;
  if (!window.HasNativeWindow()) return;
  window.SetFrame(frame);
}

Rect TrackedMenuSession::ItemScreenRect(int level, int row) const {
  if (level < 0 || level >= LevelCount()) return Rect{};
  const Level& l = levels_[static_cast<std::size_t>(level)];
  if (!l.window->HasNativeWindow() || row < 0 || row >= static_cast<int>(l.menu->Rows().size())) return Rect{};
  const Rect frame = l.window->Frame();
  return Offset(l.menu->Rows()[static_cast<std::size_t>(row)], Point{frame.x, frame.y});
}

bool TrackedMenuSession::SwitchRoot(int index, bool selectFirst) {
  const std::vector<MenuItem>* items = StripItems(index);
  if (items == nullptr || items->empty() || levels_.empty()) return false;
  Disarm();
  CloseFrom(1);
  rootIndex_ = index;
  MenuBar* strip = Strip();
  strip->SetTrackingIndex(index);
  Level& root = levels_[0];
  root.generation = NextGeneration();
  root.menu->SetItems(*items);
  if (pressMode_) root.menu->BeginMenuBarPress();
  if (selectFirst) root.menu->Select(root.menu->NextSelectable(-1, 1), false);
  root.menu->Measure(kLevelConstraints);
  PlaceRoot(StripTitleRect(index), root.menu->desiredSize);
  ShowAsKey(root);
  return true;
}

void TrackedMenuSession::OpenChild(int level, int row, bool selectFirst) {
  if (level < 0 || level >= LevelCount()) return;
  PopupMenu& parentMenu = *levels_[static_cast<std::size_t>(level)].menu;
  if (row < 0 || row >= static_cast<int>(parentMenu.Items().size()) || !parentMenu.IsSelectable(row) ||
      parentMenu.Items()[static_cast<std::size_t>(row)].children.empty()) {
    return;
  }
  Disarm();
  parentMenu.Select(row, false);
  std::vector<MenuItem> children = parentMenu.Items()[static_cast<std::size_t>(row)].children;
  CloseFrom(level + 1);
  std::shared_ptr<PopupMenu> menu = MakeMenu(std::move(children));
  const Size size = menu->desiredSize;
  Level& parent = levels_[static_cast<std::size_t>(level)];
  Point at;
  if (row < static_cast<int>(parent.menu->Rows().size()) && parent.window->HasNativeWindow()) {
    const Rect frame = parent.window->Frame();
    const Rect& r = parent.menu->Rows()[static_cast<std::size_t>(row)];
    at = Point{frame.x + r.x, frame.y + r.y};
  }
  std::unique_ptr<MenuLevelWindow> window = owner_->Platform().CreateLevelWindow(
      parent.window.get(), Size{std::ceil(size.width), std::ceil(size.height)}, at);
  if (!window) {
    closeRequested_ = true;
    return;
  }
  Level child;
  child.window = std::move(window);
  child.menu = menu;
  child.parentLevel = level;
  child.parentRow = row;
  child.generation = NextGeneration();
  levels_.push_back(std::move(child));
  const int index = LevelCount() - 1;
  BindLevel(index);
  levels_.back().window->SetContent(menu);
  if (pressMode_) menu->BeginMenuBarPress();
  if (selectFirst) menu->Select(menu->NextSelectable(-1, 1), false);
  PlaceChild(index, size);
  // Not made key: keys keep arriving at the key window and reach the top
  // level through RouteKey.
  levels_.back().window->Show(false);
  levels_.back().window->RequestRedraw();
}

void TrackedMenuSession::CloseFrom(int level) {
  Disarm();
  if (level < 0) level = 0;
  while (LevelCount() > level) {
    levels_.back().window->OrderOut();
    levels_.pop_back();
  }
}

void TrackedMenuSession::CloseNow() {
  if (!open_) return;
  const std::shared_ptr<TrackedMenuSession> hold = shared_from_this();
  open_ = false;
  Disarm();
  for (auto it = levels_.rbegin(); it != levels_.rend(); ++it) it->window->OrderOut();
  while (!levels_.empty()) levels_.pop_back();
  if (MenuBar* strip = Strip()) strip->CloseMenu();
  const int chosen = chosenId_;
  const std::function<void(int)> choose = onChoose_;
  owner_->DropSession(this);
  if (std::shared_ptr<detail::MenuDismissal> dismissal = std::move(dismissal_)) dismissal->Dismiss();
  if (chosen != 0 && choose) choose(chosen);
}

void TrackedMenuSession::ApplyDeferred() {
  if (dispatchDepth_ != 0 || !open_) return;
  if (pendingOpen_) {
    pendingOpen_ = false;
    OpenChild(pendingOpenLevel_, pendingOpenRow_, pendingOpenSelectFirst_);
  }
  if (closeFrom_ != -1) {
    const int from = closeFrom_;
    closeFrom_ = -1;
    CloseFrom(from);
  }
  if (closeRequested_) CloseNow();
}

void TrackedMenuSession::RequestClose() {
  closeRequested_ = true;
  if (dispatchDepth_ == 0) ApplyDeferred();
}

TrackedMenuState TrackedMenuSession::State() const {
  TrackedMenuState state;
  state.open = open_ && !levels_.empty();
  state.rootIndex = rootIndex_;
  state.levelCount = LevelCount();
  for (const Level& level : levels_) state.selectedRows.push_back(level.menu ? level.menu->Selected() : -1);
  return state;
}

int TrackedMenuSession::TitleAt(Point screen) const {
  const MenuBar* strip = Strip();
  const TrackedMenuPlatform& platform = owner_->Platform();
  if (strip == nullptr || !platform.HasNativeWindow()) return -1;
  const Rect owner = platform.OwnerFrame();
  if (!Contains(owner, screen)) return -1;
  return strip->TitleAt(Point{screen.x - owner.x, screen.y - owner.y});
}

TrackedMenuSession::Hit TrackedMenuSession::HitAt(Point screen, const PointerEvent& event) const {
  Hit hit;
  for (int i = LevelCount() - 1; i >= 0; --i) {
    const Level& level = levels_[static_cast<std::size_t>(i)];
    if (!level.window->HasNativeWindow()) continue;
    const Rect frame = level.window->Frame();
    if (!Contains(frame, screen)) continue;
    const Point view{screen.x - frame.x, screen.y - frame.y};
    hit.level = i;
    hit.row = level.menu->RowAt(view);
    hit.scroll = level.menu->ScrollDirectionAt(view);
    hit.event = event;
    hit.event.position = view;
    hit.event.local = Point{};
    return hit;
  }
  return hit;
}

void TrackedMenuSession::HighlightPath(int upTo) {
  for (int i = 0; i < upTo && i + 1 < LevelCount(); ++i) {
    levels_[static_cast<std::size_t>(i)].menu->Select(levels_[static_cast<std::size_t>(i + 1)].parentRow, false);
  }
}

void TrackedMenuSession::EndAllPresses() {
  for (Level& level : levels_) level.menu->EndMenuBarPress();
}

void TrackedMenuSession::Disarm() { hoverArmed_ = false; }

bool TrackedMenuSession::RoutePointer(TrackedPointerAction action, const PointerEvent& event, Point screen) {
  if (!open_ || levels_.empty()) return false;
  DispatchScope scope(*this);
  lastPointer_ = screen;
  pointerSeen_ = true;
  const int title = TitleAt(screen);
  if (MenuBar* strip = Strip()) strip->SetHotIndex(title);
  const Hit hit = HitAt(screen, event);
  switch (action) {
    case TrackedPointerAction::kLeave:
      break;
    case TrackedPointerAction::kWheel:
      if (hit.level >= 0) {
        HighlightPath(hit.level);
        const std::shared_ptr<PopupMenu> menu = levels_[static_cast<std::size_t>(hit.level)].menu;
        menu->OnPointerWheel(hit.event);
        CloseFrom(hit.level + 1);
      }
      break;
    case TrackedPointerAction::kMove:
      OnMove(title, hit);
      break;
    case TrackedPointerAction::kDown:
    case TrackedPointerAction::kDoubleClick:
      OnDown(title, hit, event);
      break;
    case TrackedPointerAction::kUp:
      OnUp(title, hit, event);
      break;
  }
  return true;
}

void TrackedMenuSession::OnMove(int title, const Hit& hit) {
  if (title < 0) {
    pressedTitle_ = -1;
    if (hit.level < 0) return;
    HighlightPath(hit.level);
    const std::shared_ptr<PopupMenu> menu = levels_[static_cast<std::size_t>(hit.level)].menu;
    if (pressMode_ && !menu->InPress()) menu->BeginMenuBarPress();
    menu->OnPointerMove(hit.event);
    if (open_ && hit.level < LevelCount()) HoverRow(hit.level, hit.row);
    return;
  }
  if (title != rootIndex_) SwitchRoot(title, false);
  if (pressedTitle_ >= 0 && pressedTitle_ != title) pressedTitle_ = -1;
  if (!levels_.empty()) levels_[0].menu->ClearSelection();
}

void TrackedMenuSession::OnDown(int title, const Hit& hit, const PointerEvent& event) {
  ignoreNextRelease_ = false;
  if (event.button == kPointerButtonLeft) {
    if (title >= 0) {
      if (title != rootIndex_) SwitchRoot(title, false);
      pressedTitle_ = rootIndex_;
      pressMode_ = true;
      if (!levels_.empty()) {
        levels_[0].menu->BeginMenuBarPress();
        levels_[0].menu->ClearSelection();
      }
      return;
    }
    pressedTitle_ = -1;
    if (hit.level >= 0 && (hit.row >= 0 || hit.scroll != 0)) {
      pressMode_ = true;
      HighlightPath(hit.level);
      const std::shared_ptr<PopupMenu> menu = levels_[static_cast<std::size_t>(hit.level)].menu;
      PointerEvent press = hit.event;
      press.button = kPointerButtonLeft;
      menu->OnPointerDown(press);
      if (hit.level >= LevelCount()) return;
      const bool branch = hit.row >= 0 && hit.row < static_cast<int>(menu->Items().size()) &&
                          menu->IsSelectable(hit.row) &&
                          !menu->Items()[static_cast<std::size_t>(hit.row)].children.empty();
      if (branch) {
        OpenChild(hit.level, hit.row, false);
      } else if (LevelCount() > hit.level + 1) {
        CloseFrom(hit.level + 1);
      }
      return;
    }
    closeRequested_ = true;
    return;
  }
  if (title >= 0 || hit.level >= 0) return;
  closeRequested_ = true;
}

void TrackedMenuSession::OnUp(int title, const Hit& hit, const PointerEvent& event) {
  if (event.button != kPointerButtonLeft) return;
  if (title < 0) {
    pressedTitle_ = -1;
    if (ignoreNextRelease_) {
      ignoreNextRelease_ = false;
      pressMode_ = false;
      EndAllPresses();
      return;
    }
    if (hit.level >= 0 && (hit.row >= 0 || hit.scroll != 0)) {
      HighlightPath(hit.level);
      const std::shared_ptr<PopupMenu> menu = levels_[static_cast<std::size_t>(hit.level)].menu;
      if (pressMode_ && !menu->InPress()) menu->BeginMenuBarPress();
      PointerEvent release = hit.event;
      release.button = kPointerButtonLeft;
      menu->OnPointerUp(release);
    }
    pressMode_ = false;
    EndAllPresses();
    return;
  }
  int pressed = -1;
  if (title == rootIndex_) {
    pressed = pressedTitle_;
  } else {
    SwitchRoot(title, false);
  }
  pressedTitle_ = -1;
  pressMode_ = false;
  EndAllPresses();
  if (!levels_.empty()) levels_[0].menu->ClearSelection();
  if (title == rootIndex_ && pressed == title) closeRequested_ = true;
}

void TrackedMenuSession::HoverRow(int level, int row) {
  if (level < 0 || level >= LevelCount()) return;
  const PopupMenu& menu = *levels_[static_cast<std::size_t>(level)].menu;
  const bool childOpen = level + 1 < LevelCount();
  bool arm = false;
  if (childOpen && row == levels_[static_cast<std::size_t>(level + 1)].parentRow) {
    arm = false;
  } else if (menu.IsSelectable(row)) {
    arm = !menu.Items()[static_cast<std::size_t>(row)].children.empty() || childOpen;
  } else {
    arm = childOpen;
  }
  if (!arm) {
    if (hoverArmed_ && hoverLevel_ == level) Disarm();
    return;
  }
  hoverLevel_ = level;
  hoverRow_ = row;
  hoverGeneration_ = levels_[static_cast<std::size_t>(level)].generation;
  hoverDeadlineMs_ = owner_->Platform().NowMs() + hoverDelayMs;
  hoverArmed_ = true;
}

void TrackedMenuSession::CommitBranch(int level, int row) {
  if (level < 0 || level >= LevelCount()) return;
  const PopupMenu& menu = *levels_[static_cast<std::size_t>(level)].menu;
  if (menu.IsSelectable(row) && !menu.Items()[static_cast<std::size_t>(row)].children.empty()) {
    OpenChild(level, row, false);
  } else {
    CloseFrom(level + 1);
  }
}

void TrackedMenuSession::Tick() {
  const std::shared_ptr<TrackedMenuSession> hold = shared_from_this();
  ApplyDeferred();
  if (!open_ || levels_.empty() || !hoverArmed_) return;
  if (owner_->Platform().NowMs() < hoverDeadlineMs_) return;
  Disarm();
  if (hoverLevel_ >= LevelCount() || levels_[static_cast<std::size_t>(hoverLevel_)].generation != hoverGeneration_ ||
      !pointerSeen_) {
    return;
  }
  const Hit hit = HitAt(lastPointer_, PointerEvent{});
  if (hit.level != hoverLevel_ || hit.row != hoverRow_) return;
  CommitBranch(hoverLevel_, hoverRow_);
  ApplyDeferred();
}

bool TrackedMenuSession::RouteKey(const KeyEvent& event, bool isDown) {
  if (!open_) return false;
  if (!isDown) return !levels_.empty();
  if (levels_.empty()) return false;
  DispatchScope scope(*this);
  const std::shared_ptr<PopupMenu> menu = levels_.back().menu;
  if (!menu->OnKeyDown(event) && event.character >= 32) menu->OnChar(event);
  return true;
}

void TrackedMenuSession::WindowResigned() {
  if (!open_ || levels_.empty()) return;
  std::vector<const MenuLevelWindow*> windows;
  for (const Level& level : levels_) windows.push_back(level.window.get());
  if (owner_->Platform().KeyWindowIsOwnerOr(windows)) return;
  RequestClose();
}

}  // namespace zo::ui
