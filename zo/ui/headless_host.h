#pragma once
// The window-less host of an element tree. It stands where a Window would: it
// lays the tree out at a client size, paints it into an off-screen renderer,
// keeps keyboard focus, hover and pointer capture, runs in-tree drag
// sessions and feeds the tree synthetic input. Whatever a window would show
// is recorded here for inspection instead: context menus, announcements and
// menu states. The elements reach it through Element::HostHeadlessHost().
//
// Re-entrancy: element code called by the host may destroy the host, replace
// its root, dispatch further input, move focus, open a menu or start a drag.
// Every operation that calls into element code first records a checkpoint (a
// weak reference to `lifetime`, a copy of `root` that keeps the tree alive,
// and the generations it depends on) and stops, reporting failure, as soon as
// one of them changed. The element pointers `hovered`, `captured` and
// `focused` are not owning: they are followed only after ContainsElement or
// after locking the element's own weak reference, and elements that left the
// tree are dropped by DiscardDetachedInputTargets before any dispatch.
//
// One thread (the UI thread) only; nothing is locked.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zo/core/geometry.h"
#include "zo/ui/cursor_style.h"
#include "zo/ui/drag_session.h"
#include "zo/ui/menu_item.h"
#include "zo/ui/pointer_event.h"

namespace zo::ui {

class Element;
class GraphicsDeviceProvider;
class Renderer;
struct FrameCapture;

namespace detail {
class MenuDismissal;
}  // namespace detail

// How the host and the layout audits name an element: its name; else its
// accessible name between angle brackets; else "node" and `index`.
std::wstring DescribeName(const Element* element, std::size_t index);

class HeadlessHost {
 public:
  // The context menu the tree asked to show, recorded instead.
  struct ShownMenu {
    bool shown = false;
    Point position;
    std::vector<MenuItem> items;
    bool keyboard = false;
    Rect anchor;  // the rectangle the menu must not cover

    // The first item with that identifier, depth first (an item before its
    // submenu, submenus before later siblings); null when none.
    const MenuItem* Find(int id) const;
    // The first item, in the same order, whose whole text is `text` or whose
    // text before its first tab is (so "Copy" finds "Copy\tCtrl+C").
    // Case-sensitive.
    const MenuItem* Find(std::wstring_view text) const;
  };

  // One entry of the node list, depth-first pre-order.
  struct NodeInfo {
    const Element* element = nullptr;
    std::wstring name;  // DescribeName with the entry's index
    Rect bounds;        // window coordinates, from the last layout
    int depth = 0;      // 0 for the root
    bool visible = true;
    bool visibleInTree = true;  // the element and all its ancestors
  };

  // No surface until Create; input, focus, menus and inspection work on the
  // tree without one.
  HeadlessHost();
  // Expires `lifetime` first, so callbacks that run during destruction see the
  // host as gone, then ends the drag, clears the recorded menu (its dismissal
  // runs) and detaches the root.
  ~HeadlessHost();
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  // --- Set-up and geometry ---------------------------------------------------
  // Stores the pixel size (at least 1 x 1) and dots per inch (at least 96; NaN
  // gives 96) and prepares the off-screen renderer; the answer is `ready`.
  // `provider` (may be null) is kept for the graphics device.
  bool Create(unsigned width, unsigned height, float dpi, GraphicsDeviceProvider* provider);
  // False unless ready and the renderer draws on the GPU.
  bool UseGpuBackend() const;
  // Installs `newRoot` (may be null): ends the drag, clears the recorded menu
  // and forgets hover, capture and focus without telling the old elements.
  void SetRoot(std::shared_ptr<Element> newRoot);
  // Stores the pixel size (at least 1 x 1); when ready, resizes the surface and
  // invalidates the root. Answers `ready`.
  bool Resize(unsigned newWidth, unsigned newHeight);
  // Any positive value is kept; anything else becomes 96.
  void SetDpi(float newDpi);
  // The client size in dip: pixels / (dpi / 96).
  Size ClientSize() const;
  // Measures the root with the client size as exact constraints and arranges
  // it at (0, 0).
  void Layout();
  // Advances every running motion of the calling thread; the host has no
  // clock of its own, so tests step time explicitly between renders.
  static void AdvanceMotion(double seconds);

  // --- Rendering -------------------------------------------------------------
  // Lays out and paints one frame: the theme background, the tree, the drag
  // ghost, the overlay painter (a modal focus scope painted again above it)
  // and the cursor overlay. False when not ready, without a root, when the
  // frame cannot be opened, or when a painter destroyed the host.
  bool Render();
  // Renders and writes the frame as a PNG file, creating its folder.
  bool SavePng(const std::filesystem::path& path);
  // The cursor the pointer would show at `point`: asked of the captured
  // element, else the element hit there, and then their ancestors; the arrow
  // when none answers or without a root.
  CursorStyle CursorAt(Point point, KeyMod modifiers);

  // --- Focus -----------------------------------------------------------------
  // Moves keyboard focus to `element`, which must be in the tree, enabled up
  // the chain and visible; anything else (null included) clears the focus.
  // Focusability is the caller's choice. Handlers may move focus on, change
  // the tree, replace the root or destroy the host: a newer focus request
  // wins, and an element that became unable to hold focus while gaining it
  // loses it again before this returns.
  void SetFocus(Element* element);
  // `focused` while it is in the tree, else null.
  Element* FocusElement() const;
  // Lays the tree out and moves focus to the next (previous) tab stop. False
  // when there is none or the host was interrupted.
  bool FocusNext(bool backwards);
  // The root or one of its descendants. Searched from the root down, so a
  // stale pointer is never followed.
  bool ContainsElement(const Element* element) const;
  // Drops hover and capture of elements that left the tree or are disabled
  // up their chain, and focus of those that also are hidden; elements still
  // in the tree are told (SetHovered, OnPointerCancel, SetFocused). False
  // when a handler destroyed the host, replaced the root or dispatched
  // further input meanwhile: the caller stops.
  bool DiscardDetachedInputTargets();

  // --- Recorded menus and announcements ---------------------------------------
  void RecordAnnouncement(std::wstring text);
  void RecordMenuChecked(int command, bool checked);
  void RecordMenuEnabled(int command, bool enabled);
  // The recorded value; empty when nothing was recorded for the identifier.
  std::optional<bool> MenuChecked(int command) const;
  std::optional<bool> MenuEnabled(int command) const;
  // Records a menu in place of the previous one, whose dismissal runs first.
  // Nothing is recorded when the host is going away or installing a root,
  // when that dismissal recorded a menu of its own, or without items;
  // `onDismiss` of a menu that is not recorded runs before this returns.
  void RecordMenu(Point position, std::vector<MenuItem> items, std::function<void(int)> onChoose,
                  bool keyboard, Rect anchor, std::function<void()> onDismiss);
  // Forgets the recorded menu and then runs its dismissal.
  void ClearMenu();
  // Chooses `id` in the recorded menu as a user would. False without a menu
  // or choice callback, for a disabled item, and, when the menu has a
  // dismissal, for 0 or an identifier that names no command item. With a
  // dismissal the menu closes (dismissal first) before the choice runs.
  bool InvokeMenuCommand(int id);
  // InvokeMenuCommand of the item ShownMenu::Find(text) finds; false if none.
  bool InvokeMenuItem(std::wstring_view text);

  // --- Inspection ------------------------------------------------------------
  std::vector<NodeInfo> Nodes() const;
  // Appends `element` and its subtree in pre-order; `parentVisible` tells
  // whether the parent is visible in the tree.
  void CollectNodes(const Element* element, int depth, bool parentVisible, std::vector<NodeInfo>& list) const;
  // The first element of the tree (pre-order) with that name, or null.
  Element* Find(std::wstring_view name) const;
  // The bounds of Find(name); empty when nothing matches.
  Rect BoundsOf(std::wstring_view name) const;
  // One line per node: indentation, name, bounds of the last layout and the
  // hidden marks. Does not lay out.
  std::wstring DumpLayout() const;
  // The tooltip text (image identifier) at the point, asked of the captured
  // element, else the element hit there.
  std::wstring TooltipAt(Point point);
  std::uint32_t TooltipImageAt(Point point);

  // --- Pointer input (true: an element or the drag session handled it) -------
  // The root's hit test at the point, ignoring capture; null without a root.
  Element* HitTest(Point point);
  bool PointerMove(Point point, KeyMod mods);
  bool PointerDown(Point point, PointerButton button, KeyMod mods);
  bool PointerUp(Point point, PointerButton button, KeyMod mods);
  // Releases the capture and tells the element that held it.
  bool CancelPointerGesture();
  // Asks the element hit at the point, then its ancestors, for a context menu.
  bool ContextMenu(Point point);
  // As ContextMenu, stopping when `expectedInputGeneration` moved on.
  bool DispatchContextMenu(Point point, std::uint64_t expectedInputGeneration);
  bool Click(Point point, KeyMod mods);
  // Move, press and release; `interrupted` is set when a handler destroyed the
  // host, replaced the root or dispatched input of its own in between.
  bool ClickSequence(Point point, PointerButton button, KeyMod mods, bool& interrupted);
  bool DoubleClick(Point point, KeyMod mods);
  bool DoubleClick(Point point, PointerButton button, KeyMod mods);
  // DoubleClickPressSequence and, when that was handled, the release. The
  // answer is the double-click press's.
  bool DoubleClickSequence(Point point, PointerButton button, KeyMod mods, bool& interrupted);
  bool DoubleClickPress(Point point, KeyMod mods);
  bool DoubleClickPress(Point point, PointerButton button, KeyMod mods);
  // A click, then OnDoubleClick (click count 2) in place of the second press;
  // a handled double click holds the capture.
  bool DoubleClickPressSequence(Point point, PointerButton button, KeyMod mods, bool& interrupted);
  // A double click, a third click and OnDoubleClick with click count 3.
  bool TripleClick(Point point, KeyMod mods);
  // Left press at `from`, `steps` moves (at least one) ending at `to`, release
  // at `to`; an unhandled press is released at `from` without moves.
  bool Drag(Point from, Point to, int steps, KeyMod mods);

  // --- Wheel and pinch (bubble from the element hit; capture ignored) --------
  bool Wheel(Point point, float delta, KeyMod mods);
  bool WheelHorizontal(Point point, float delta, KeyMod mods);
  bool WheelPrecise(Point point, float delta, KeyMod mods);
  bool WheelPrecise2D(Point point, float dx, float dy, KeyMod mods);
  // Also fills the step: wheelX = delta / 53.
  bool WheelHorizontalPrecise(Point point, float delta, KeyMod mods);
  bool Pinch(Point point, float scale, KeyMod mods);
  bool DispatchWheel(PointerEvent event);

  // --- Keys --------------------------------------------------------------------
  bool KeyDown(int key, KeyMod mods, bool repeat);
  // As above, with the character the press typed carried to the elements.
  bool KeyDown(const KeyEvent& event);
  bool KeyUp(int key, KeyMod mods);
  bool Char(wchar_t character, KeyMod mods);

  // --- Drag and drop -----------------------------------------------------------
  // Starts a drag of the payload at the last pointer position, cancelling a
  // running one first. False when that cancellation destroyed the host,
  // replaced the root or started another drag.
  bool TryBeginDrag(DragPayload payload, DragGhostPainter ghost);
  // TryBeginDrag, result discarded. What Element::BeginHostDrag calls.
  void BeginDrag(DragPayload payload, DragGhostPainter ghost);
  // Moves the running drag; the drop effect.
  DropEffect DragTo(Point point, KeyMod mods);
  bool DropAt(Point point, KeyMod mods);
  // Cancels the drag and, unless a handler interfered, releases the capture.
  void CancelDrag();
  // Begins a drag, moves it to `from` and `to` and drops it there.
  bool DragAndDrop(DragPayload payload, Point from, Point to, KeyMod mods);

  // --- State -------------------------------------------------------------------
  // Every operation that calls into element code takes a weak reference to
  // this first and treats an expired token as a destroyed host.
  std::shared_ptr<void> lifetime;
  // Advanced at the start of every pointer move, press, release, wheel,
  // pinch, context-menu request and gesture cancellation, and by SetRoot.
  std::uint64_t inputGeneration = 0;
  // Advanced by SetFocus unless the focus stays on the same valid element,
  // and by SetRoot.
  std::uint64_t focusGeneration = 0;
  std::uint64_t rootGeneration = 0;            // advanced by SetRoot
  std::uint64_t installingRootGeneration = 0;  // the generation a running SetRoot installs
  bool replacingRoot = false;                  // true while SetRoot runs
  std::uint64_t menuGeneration = 0;            // advanced by every ClearMenu
  // The off-screen renderer; elements reach it through Element::HostRenderer.
  // Shared so that a frame being painted keeps it even when a painter
  // destroys the host.
  std::shared_ptr<Renderer> renderer;
  GraphicsDeviceProvider* graphicsDevice = nullptr;  // not owned; may be null
  std::shared_ptr<Element> root;                     // its headlessHost points back here
  ShownMenu shownMenu;
  std::vector<std::wstring> announcements;
  std::uint64_t redrawRequests = 0;
  std::map<int, bool> menuChecked;
  std::map<int, bool> menuEnabled;
  std::function<void(int)> menuChoice;
  std::shared_ptr<detail::MenuDismissal> menuDismissal;
  DragSession dragSession;  // its generation is the drag generation
  // Runs after the tree and the drag ghost in Render.
  std::function<void(Renderer&)> overlayPainter;
  bool showCursorOverlay = false;  // paint the pointer's cursor into frames
  KeyMod pointerModifiers = kKeyModNone;
  int chordRestartKey = 0;      // key code of a pending chord restart; 0 none
  bool hasPointer = false;      // an input event set `pointer`
  Matrix3x2 transform;          // applied to the whole paint unless the identity
  Element* hovered = nullptr;   // not owning
  Element* captured = nullptr;  // not owning
  PointerButton capturedButton = kPointerButtonNone;
  Element* focused = nullptr;       // not owning
  std::optional<Point> pressPoint;  // set while a press is dispatched
  Point pointer;                    // the last pointer position, window coordinates
  std::uint32_t width = 1;          // pixels
  std::uint32_t height = 1;
  float dpi = 96;
  bool ready = false;  // the off-screen renderer initialised
  // Wall-clock durations of the last Render, in milliseconds.
  double layoutMs = 0;
  double beginMs = 0;
  double paintMs = 0;
  double endMs = 0;

 private:
  // Render, with the frame's pixels captured when `capture` is set.
  bool RenderFrame(FrameCapture* capture);
  // The modifier-key step shared by KeyDown and KeyUp; false when a handler
  // interrupted the host.
  bool ForwardModifierChange(KeyMod mods);
};

}  // namespace zo::ui
