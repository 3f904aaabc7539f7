#pragma once
// A tracked menu session: framework-drawn menus (PopupMenu levels) shown in
// their own popup windows outside the window that opened them, owning all
// pointer and key input while open. A bar session shows the drop-downs of
// the window's MenuBar strip and moves between them; a context session shows
// a caller's items below a point or rectangle.
//
// The session is a stack of levels: level 0 is the root menu, level k + 1 the
// submenu of one row of level k. It routes pointer and key events to the
// right level, opens submenus after a hover delay, keeps the path of open
// rows highlighted, places levels on screen, and when it closes reports the
// dismissal and then the chosen command to the caller.
//
// Re-entrancy: menu code calls back into the session while the session is
// routing, so the menu callbacks only record requests; ApplyDeferred carries
// them out once the outermost routing call returns (or at the next Tick).
// CloseNow and Tick hold a strong reference to the session for their call.
//
// UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "zo/core/geometry.h"
#include "zo/ui/menu_item.h"
#include "zo/ui/pointer_event.h"

namespace zo::ui {

class Element;
class MenuBar;
class MenuLevelWindow;
class PopupMenu;
class TrackedMenuHost;
struct MenuScreen;

namespace detail {
class MenuDismissal;
}  // namespace detail

struct TrackedMenuState {
  bool open = false;
  int rootIndex = -1;
  int levelCount = 0;
  std::vector<int> selectedRows;  // one per level; -1 none
};

// The pointer actions a window hands a session; the numbering is that of the
// native window's own pointer actions, so they convert by value.
enum class TrackedPointerAction : int { kMove = 0, kDown = 1, kUp = 2, kDoubleClick = 3, kWheel = 4, kLeave = 5 };

class TrackedMenuSession : public std::enable_shared_from_this<TrackedMenuSession> {
 public:
  struct Level {
    // Declared first so that the menu is released before the window goes.
    std::unique_ptr<MenuLevelWindow> window;
    std::shared_ptr<PopupMenu> menu;
    int parentLevel = -1;
    int parentRow = -1;
    std::uint64_t generation = 0;

    Level() = default;
    Level(Level&&) noexcept = default;
    Level& operator=(Level&&) noexcept;
    ~Level();
  };

  // Null when the strip menu cannot be shown (bad index, no items, no level
  // window).
  static std::shared_ptr<TrackedMenuSession> CreateForBar(TrackedMenuHost& owner, MenuBar& strip, int index,
                                                          bool pressed, std::function<void(int)> onChoose);
  // Null for no items or no level window; `onDismiss` then runs as the
  // unstarted session is released.
  static std::shared_ptr<TrackedMenuSession> CreateForContext(TrackedMenuHost& owner, Rect anchor,
                                                              std::vector<MenuItem> items, bool openedByPress,
                                                              std::function<void(int)> onChoose,
                                                              std::function<void()> onDismiss);

  // Orders every remaining level out; the dismissal fires if it never did.
  ~TrackedMenuSession();
  TrackedMenuSession(const TrackedMenuSession&) = delete;
  TrackedMenuSession& operator=(const TrackedMenuSession&) = delete;

  // Every pointer action of the window family, `screen` in screen points;
  // true (consumed) while open with a level.
  bool RoutePointer(TrackedPointerAction action, const PointerEvent& event, Point screen);
  // Key presses go to the top level's menu; releases are swallowed.
  bool RouteKey(const KeyEvent& event, bool isDown);
  // Deferred work and the hover commit; once per frame.
  void Tick();
  // A popup window lost the keyboard: closes unless it went to the owner or
  // a level window.
  void WindowResigned();
  TrackedMenuState State() const;
  // A row's rectangle on the screen; empty for a bad level or row.
  Rect ItemScreenRect(int level, int row) const;

  bool SwitchRoot(int index, bool selectFirst);
  void OpenChild(int level, int row, bool selectFirst);
  void CloseFrom(int level);
  void CloseNow();
  void ApplyDeferred();
  void CommitBranch(int level, int row);
  void HoverRow(int level, int row);
  // Sets the close request and applies it unless a routing call runs.
  void RequestClose();

  bool IsOpen() const { return open_; }
  bool RoutingInProgress() const { return dispatchDepth_ > 0; }
  // The strip this session shows, while it exists; null for context sessions.
  MenuBar* Strip() const;
  int LevelCount() const { return static_cast<int>(levels_.size()); }
  const Level& LevelAt(int index) const { return levels_[static_cast<std::size_t>(index)]; }
  bool HoverArmed() const { return hoverArmed_; }

  std::uint64_t hoverDelayMs = 300;

 private:
  class DispatchScope;
  struct Hit {
    int level = -1;
    int row = -1;
    int scroll = 0;
    PointerEvent event;
  };

  TrackedMenuSession() = default;
  bool StartRoot();
  std::shared_ptr<PopupMenu> MakeMenu(std::vector<MenuItem> items) const;
  void BindLevel(int levelIndex);
  void ShowAsKey(Level& level);
  void PlaceRoot(const Rect& anchorInOwner, Size size);
  void PlaceChild(int levelIndex, Size size);
  void SetLevelFrame(int levelIndex, const Rect& frame);
  MenuScreen ScreenFor(const Rect& screenRect) const;
  int TitleAt(Point screen) const;
  Hit HitAt(Point screen, const PointerEvent& event) const;
  void HighlightPath(int upTo);
  void EndAllPresses();
  void Disarm();
  void OnMove(int title, const Hit& hit);
  void OnDown(int title, const Hit& hit, const PointerEvent& event);
  void OnUp(int title, const Hit& hit, const PointerEvent& event);
  Rect StripTitleRect(int index) const;
  const std::vector<MenuItem>* StripItems(int index) const;
  std::uint64_t NextGeneration() { return nextGeneration_++; }

  TrackedMenuHost* owner_ = nullptr;  // not owning; the host outlives its sessions
  MenuBar* bar_ = nullptr;            // followed only while barLife_ holds
  std::weak_ptr<Element> barLife_;
  bool isBar_ = false;
  Rect anchor_;
  std::vector<MenuItem> items_;
  std::vector<Level> levels_;
  int rootIndex_ = -1;
  int pressedTitle_ = -1;
  int chosenId_ = 0;
  int closeFrom_ = -1;
  std::function<void(int)> onChoose_;
  std::shared_ptr<detail::MenuDismissal> dismissal_;
  bool open_ = true;
  bool pressMode_ = false;
  bool ignoreNextRelease_ = false;
  bool pointerSeen_ = false;
  bool closeRequested_ = false;
  int dispatchDepth_ = 0;
  std::uint64_t nextGeneration_ = 1;
  int hoverLevel_ = -1;
  int hoverRow_ = -1;
  std::uint64_t hoverGeneration_ = 0;
  std::uint64_t hoverDeadlineMs_ = 0;
  bool hoverArmed_ = false;
  int pendingOpenLevel_ = -1;
  int pendingOpenRow_ = -1;
  bool pendingOpenSelectFirst_ = false;
  bool pendingOpen_ = false;
  Point lastPointer_;
};

}  // namespace zo::ui
