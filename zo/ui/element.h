#pragma once
// The base of every widget, panel, dialog and view: a retained tree of
// elements that lay themselves out, paint through a Renderer and receive
// input from whatever hosts the tree (a native Window or a HeadlessHost).
//
// Invariants:
// - Elements are always owned by std::shared_ptr; each owns its children and
//   knows its parent by a plain pointer.
// - A child's `parent` is the element whose `children` holds it; an element is
//   held in at most one `children` vector, and the tree has no cycles.
// - Every element of a subtree attached to a window has that window in
//   `hostWindow`; `headlessHost` is set on the root of a headless tree only and
//   found by walking up.
//
// Re-entrancy: virtual handlers may change the tree, remove their own element
// or replace the host's root. The non-virtual operations that call them keep
// the element alive for the rest of the call, and walks over children tolerate
// children that come and go meanwhile. Deferred work that must notice such
// changes compares `detachCount`, `parent` and a HostOwnerCheckpoint with what
// it captured.
//
// Everything here runs on the UI thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zo/core/geometry.h"
#include "zo/ui/anchors.h"
#include "zo/ui/dirty_flags.h"
#include "zo/ui/key_event.h"
#include "zo/ui/style.h"

namespace zo::ui {

class ContextMenuBuilder;
class HeadlessHost;
struct DragPayload;
struct MenuItem;
class PresentationMotion;
class Renderer;
class Window;
struct Constraints;
struct DragEvent;
struct PointerEvent;
enum CursorStyle : std::int32_t;

class Element : public std::enable_shared_from_this<Element> {
 public:
  // A context-menu request: where (window coordinates) and whether it came
  // from the keyboard.
  struct ContextMenuRequest {
    Point point;
    bool keyboard = false;
  };

  // Which host owned the element when captured. Exactly one of `window` and
  // `headless` is set, or neither when the element had no host. Holds the
  // host's root at capture time (keeping it alive) and a weak reference to the
  // host's lifetime token; the host pointers are read only while that token
  // lives.
  struct HostOwnerCheckpoint {
    Window* window = nullptr;
    HeadlessHost* headless = nullptr;
    std::shared_ptr<Element> root;
    std::weak_ptr<void> lifetime;
  };

  // Detached, visible, enabled, every dirty bit set.
  Element();
  // Tells the window to forget the subtree, detaches the children from the
  // window and releases them last to first.
  virtual ~Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  // --- Accessibility of virtual children ------------------------------------
  virtual std::size_t AccessibleVirtualCount() const;
  virtual std::wstring AccessibleVirtualName(std::size_t index) const;
  virtual bool AccessibleVirtualNameAlreadyTranslated(std::size_t index) const;
  virtual Rect AccessibleVirtualRect(std::size_t index) const;
  virtual bool AccessibleVirtualRectClipped(std::size_t index) const;
  virtual bool AccessibleVirtualSelected(std::size_t index) const;
  virtual bool AccessibleVirtualEnabled(std::size_t index) const;
  virtual int AccessibleVirtualRole(std::size_t index) const;
  virtual void AccessibleActivateVirtual(std::size_t index);

  // Where a keyboard-opened context menu opens: the centre of the visible part
  // of the first selected virtual child, else the centre of `bounds`.
  virtual Point KeyboardContextMenuPoint() const;
  // True lets a press on the element drag the native window.
  virtual bool WindowDragHandle() const;
  // True stops window dragging for the element and everything below it.
  virtual bool BlocksWindowDrag() const;
  // The topmost element at `window` (window coordinates), or null.
  virtual Element* HitTest(Point window);

  // --- Pointer input (true: handled) -----------------------------------------
  virtual bool OnPointerEnter(const PointerEvent& event);
  virtual bool OnPointerLeave(const PointerEvent& event);
  virtual bool OnPointerMove(const PointerEvent& event);
  virtual bool OnPointerDown(const PointerEvent& event);
  virtual bool OnPointerUp(const PointerEvent& event);
  virtual bool OnPointerWheel(const PointerEvent& event);
  virtual bool OnPointerCancel(const PointerEvent& event);
  virtual bool WantsTouchDrag(Point point) const;
  virtual bool ScrollsHorizontally() const;
  virtual bool ScrollsVertically() const;
  virtual bool HasContextMenu() const;
  virtual bool ZoomsOnPinch() const;
  virtual bool OnPointerModifiersChanged(Point point, KeyMod modifiers);
  virtual bool OnDoubleClick(const PointerEvent& event);

  // --- Keyboard and focus ------------------------------------------------------
  virtual bool OnKeyDown(const KeyEvent& event);
  virtual bool OnKeyUp(const KeyEvent& event);
  virtual bool OnChar(const KeyEvent& event);
  virtual bool WantsTextInput() const;
  virtual bool WantsTypeAheadKeys() const;
  virtual void OnFocusGained();
  virtual void OnFocusLost();
  virtual void OnEnabledChanged();
  virtual void OnHoverChanged(bool hovered);

  // --- Drag and drop -----------------------------------------------------------
  virtual bool OnDragEnter(const DragEvent& event);
  virtual void OnDragLeave();
  // The drop effect; 0 none.
  virtual int OnDragOver(const DragEvent& event);
  virtual bool OnDrop(const DragEvent& event);

  // --- Context menus, cursor, tooltip ----------------------------------------
  virtual bool OnContextMenu(Point point);
  // Defaults to OnContextMenu.
  virtual bool OnKeyboardContextMenu(Point point);
  // 0: no preference, the host asks the parent.
  virtual CursorStyle OnQueryCursor(Point point);
  // Defaults to the one-argument form.
  virtual CursorStyle OnQueryCursor(Point point, KeyMod modifiers);
  // Defaults to `tooltip`.
  virtual std::wstring_view OnQueryTooltip(Point point) const;
  // Defaults to `tooltipImage`.
  virtual std::uint32_t OnQueryTooltipImage(Point point) const;

  // --- Context menus and drags through the host ----------------------------
  // Runs the element's context-menu handler; with a contributing ancestor the
  // handler's menus, the contribution and the guards of the chain are merged
  // into one menu (zo/ui/context_menu.h). True: handled.
  bool DispatchContextMenu(const ContextMenuRequest& request);
  // While a context menu is being built on this thread, adds the items to it
  // and answers true. Otherwise shows the menu through the window, else
  // records it in the nearest headless host, with callbacks that run only
  // while this element lives; without a host the dismissal runs at once and
  // the answer is false.
  bool ShowHostContextMenu(Point point, std::vector<MenuItem> items, std::function<void(int)> onChoose,
                           bool keyboard, Rect anchor, std::function<void()> onDismiss);
  // Each (identifier, text) pair becomes a plain enabled item; no keyboard
  // flag, no anchor.
  bool ShowHostContextMenu(Point point, const std::vector<std::pair<int, std::wstring>>& items,
                           std::function<void(int)> onChoose, std::function<void()> onDismiss);
  // Starts a drag through the window, else the nearest headless host. False,
  // starting nothing, for an empty payload or without a host.
  bool BeginHostDrag(DragPayload payload, std::function<void(Renderer&, Point)> ghost);

  // --- Layout --------------------------------------------------------------------
  // Defaults to `minimumSize`.
  virtual Size OnMinimumSize() const;
  // The smallest size an anchored element accepts on a non-stretched axis.
  virtual Size OnAnchoredMinimumSize() const;
  // Called after the element (and its subtree) moved to another window.
  virtual void OnHostWindowChanged(Window* previous);
  // The content size, margin excluded. The default stacks the visible
  // children: the widest child's width by the sum of their heights, plus
  // padding and border.
  virtual Size OnMeasure(const Constraints& constraints);
  // Defaults to ArrangeChildren.
  virtual void OnArrange(const Rect& content);

  // --- Painting --------------------------------------------------------------------
  virtual void OnPaint(Renderer& renderer);
  // Draws the style's background and border through the chrome painter.
  virtual void OnPaintBackground(Renderer& renderer);
  // Drawn after the children (focus rings, overlays).
  virtual void OnPaintForeground(Renderer& renderer);
  // Paints the visible (or fading) children in order.
  virtual void OnPaintChildren(Renderer& renderer);
  // Stacks the children top to bottom at the content width, or places the
  // anchored ones by their anchors.
  virtual void ArrangeChildren(const Rect& content);

  // --- Tree ----------------------------------------------------------------------
  // A null child, this element itself or one of its ancestors is ignored. A
  // child with a parent is removed there first; re-adding a child moves it to
  // the end.
  void AddChild(std::shared_ptr<Element> child);
  // As AddChild, at min(index, number of children).
  void InsertChild(std::size_t index, std::shared_ptr<Element> child);
  // Nothing for null or a non-child.
  void RemoveChild(Element* child);
  void ClearChildren();
  Element* RootElement();
  const Element* RootElement() const;
  // Pre-order, exact match; empty when none.
  std::shared_ptr<Element> FindByName(std::wstring_view name);
  // Whether `other` is anywhere in this element's tree (from its root).
  bool TreeContains(const Element* other) const;
  // Sets the window on the subtree; children are told before their parent.
  void SetHostWindow(Window* window);
  // Makes `window` drop its references into this subtree, without callbacks.
  void ForgetSubtreeFromHost(Window* window);

  // --- Visibility, enabling, tooltip -------------------------------------------
  void SetVisible(bool visible);
  bool IsVisibleInTree() const;
  void SetPresentationMotion(bool on);
  bool IsDismissing() const;
  // 1 without presentation motion.
  float PresentationOpacity() const;
  // The rise of the nearest presentation motion at or above, in layout units.
  float PresentationRise() const;
  void SetEnabled(bool enabled);
  // Stores the reason when disabling, clears it when enabling, even when the
  // enabled state does not change.
  void SetEnabled(bool enabled, std::wstring reason);
  void SetTooltip(std::wstring text);

  // --- Host plumbing: the window first, else the nearest headless host ------
  HeadlessHost* HostHeadlessHost() const;
  HostOwnerCheckpoint CaptureHostOwner() const;
  // True while the recorded host lives, still hosts this element and still
  // has the recorded root.
  bool IsHostOwnerCurrent(const HostOwnerCheckpoint& checkpoint) const;
  // Each returns false (or null) when no host exists.
  bool RequestHostRedraw();
  bool RequestHostBackdropRedraw();
  // False for an empty text, host or not.
  bool AnnounceToHost(const std::wstring& text);
  bool SetHostMenuChecked(int command, bool checked);
  bool SetHostMenuEnabled(int command, bool on);
  Renderer* HostRenderer() const;

  // --- Layout protocol -------------------------------------------------------------
  void Invalidate(DirtyFlags flags);
  // Marks the element and requests what its ancestors must redo: measure
  // rises unless it passes a measure boundary (that is not the origin), above
  // which only arrange and paint are requested. Asks the window for a redraw
  // on the way.
  void InvalidateFrom(DirtyFlags flags, const Element* origin);
  // Stores and returns `desiredSize` (margin included). Hidden elements
  // measure 0 x 0.
  Size Measure(const Constraints& constraints);
  // `slot` includes the margin; `bounds` excludes it.
  void Arrange(const Rect& slot);
  // Padding in pixels, from the theme roles when the first horizontal or the
  // first vertical role is set, else `padding` times the interface scale.
  Thickness ResolvedPadding() const;
  // Stored on the root; changing them invalidates measure and arrange there.
  void SetWindowSafeAreaInsets(const Thickness& insets);
  const Thickness& WindowSafeAreaInsets() const;
  // The part of the window's safe area that covers this element.
  Thickness SafeAreaInset() const;
  void SetRespectsSafeArea(bool respects);

  // --- Painting and hit testing --------------------------------------------------
  // Paints the element and its subtree: opacity, dimming, rise, background,
  // clip, content, children, foreground.
  void Paint(Renderer& renderer);
  Point ToLocal(Point window) const;
  Point ToWindow(Point local) const;
  void SetHovered(bool hovered);

  // --- Focus: the host keeps the focus element; `focused` mirrors it ----------
  // Asks the host to focus this element; true when the element holds focus
  // afterwards (false when a focus handler moved focus on or closed the host).
  bool RequestFocus();
  // Gives focus up if this element has it; true when it did.
  bool ReleaseFocus();
  bool HasHostFocus() const;
  // The host's focus element; null without a host.
  Element* HostFocusElement() const;
  // Called by the host only: stores the flag, runs OnFocusGained or
  // OnFocusLost and repaints. An unchanged value does nothing.
  void SetFocused(bool on);
  // Focused, and the window shows keyboard focus (or there is no window).
  bool IsFocusVisible() const;

  // --- Data ------------------------------------------------------------------------
  // Asked, when a context menu is built, for a check that must still pass when
  // a command is chosen.
  std::function<std::function<bool()>()> contextMenuGuard;
  Style style;
  Anchors anchors;
  Thickness windowSafeArea;  // the window's safe-area insets; meaningful on the root only
  bool respectsSafeArea = false;
  Size fixedSize;  // a positive component replaces the measured size
  Size minimumSize;
  Size maximumSize{1e9f, 1e9f};
  float flexGrow = 0;
  float flexShrink = 1;
  bool measureBoundary = false;  // measure requests from below stop here
  Rect bounds;                   // window coordinates, margin excluded
  Size desiredSize;              // last measure, margin included
  DirtyFlags dirty = kDirtyAll;
  bool visible = true;
  bool risesWithMotion = false;
  std::unique_ptr<PresentationMotion> presentationMotion;
  bool enabled = true;
  bool focusable = false;
  bool hitTestVisible = true;
  bool hitTestSelf = true;
  bool focused = false;
  bool tabStop = true;
  bool focusScope = false;
  bool hovered = false;
  bool pressed = false;
  bool clipChildren = false;
  bool paintSuppressed = false;
  bool overlapsSiblings = false;
  bool rootOverlay = false;  // arranged by the root over its whole bounds
  std::wstring name;
  std::wstring accessibleName;
  bool accessibleNameTranslated = false;
  std::wstring tooltip;
  std::uint32_t tooltipImage = 0;
  std::wstring disabledReason;
  Element* parent = nullptr;
  std::function<void(Element&, const ContextMenuRequest&, ContextMenuBuilder&)> contextMenuContributor;
  std::uint64_t detachCount = 0;  // bumped each time the element is taken out of a parent
  Window* hostWindow = nullptr;
  HeadlessHost* headlessHost = nullptr;
  std::vector<std::shared_ptr<Element>> children;  // paint order: last on top

 private:
  void AttachChild(std::size_t index, std::shared_ptr<Element> child);
  // The border width in pixels (role or explicit value).
  float ResolvedBorderWidth() const;
  // Disabled while every ancestor is enabled: the one element of a disabled
  // chain that dims.
  bool IsDimmed() const;
  // This element and every ancestor are enabled.
  bool IsEnabledInChain() const;
};

}  // namespace zo::ui
