#pragma once
// The top-level window of the toolkit on this platform: one native window
// whose whole client area shows one element tree, laid out and painted with
// the window's own renderer and presented through its platform half
// (NativeWindowBackend; the X11 host). It owns the frame clock of its thread's
// windows, routes pointer and key input into the tree, keeps keyboard focus,
// the mouse cursor and the automation metrics, and offers the test entry
// points of automated UI tests.
//
// Input routing (hit testing, hover, capture, bubbling, focus, key routes,
// drags and the recorded context menus) runs through `routing`, the same
// dispatcher the headless host uses, with this window's rules around it:
// modal blocking, user-activity notes, leave events, chord protection and
// focus indication.
//
// Liveness: `lifeToken` expires first when the window is destroyed; code that
// calls out of the window takes a weak reference first and returns at once,
// touching nothing, when it has expired.
//
// Coordinates: element positions are points from the top-left of the client
// area (y down); screen positions and placements are pixels of the screen,
// y down, of the outer frame's top-left corner.
//
// UI thread only, except the worker wake's Request (any thread).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zo/core/geometry.h"
#include "zo/platform/coalesced_wake.h"
#include "zo/ui/automation_metrics.h"
#include "zo/ui/cursor_style.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/key_event.h"
#include "zo/ui/native_input_translation.h"
#include "zo/ui/pointer_event.h"
#include "zo/ui/renderer.h"
#include "zo/ui/window.h"

namespace zo::ui {

class NativeWindowBackend;
struct FrameCapture;
struct NativeWindowCreateParams;

class NativeWindow final : public Window {
 public:
  // Creation options; all zero by default.
  struct Options {
    bool secondary = false;  // not the application's primary window; stored only
    bool popup = false;      // a menu level: borderless, above others, owned by `owner`
    NativeWindow* owner = nullptr;
    float x = 0;             // popup and tool windows: top-left corner on screen
    float y = 0;
    bool alwaysOnTop = false;
    bool tool = false;       // borderless tool window; also counts as secondary
  };

  // The saved frame of a window: outer frame in screen pixels, top-left
  // corner. Any position is a real position, (0, 0) included: whether a
  // placement was saved at all is told by having one (std::optional).
  struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
  };

  enum class TaskbarProgress : int { kNone = 0, kNormal = 1, kPaused = 2, kError = 3, kIndeterminate = 4 };

  // Lets an automation recorder drive frames at a fixed pace.
  class FrameDriver {
   public:
    virtual ~FrameDriver() = default;
    virtual double StepSeconds() = 0;
    // False ends the driving.
    virtual bool AfterStep() = 0;
  };

  // Makes the platform half; tests install one that returns fakes.
  using BackendFactory =
      std::function<std::unique_ptr<NativeWindowBackend>(NativeWindow&, const NativeWindowCreateParams&)>;
  static void SetBackendFactoryForTesting(BackendFactory factory);

  // Joins the thread's window list and observes theme and language changes.
  // No native window exists until Create.
  NativeWindow();
  ~NativeWindow() override;
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  // --- Creation ---------------------------------------------------------------
  // A native window with a client area of width x height points; a null
  // title takes the application's display name. False when already created
  // or when no native window or renderer can be made (a failed window can be
  // created again).
  bool Create(const wchar_t* title, int width, int height);
  bool Create(const wchar_t* title, int width, int height, const Options& options);
  bool InitializeRenderer() const;
  bool HasNativeWindow() const { return backend != nullptr; }
  NativeWindowBackend* Backend() const { return backend.get(); }
  std::uintptr_t NativeHandle() const;

  // --- Showing and placement ------------------------------------------------
  void Show();
  void ShowNoActivate();
  void ShowMaximized();
  void Hide();
  bool IsHidden() const;
  bool IsActive() const;
  // In automation test mode always a centred window of the given size;
  // otherwise the placement when it has a positive size (maximised when it
  // says so), else maximised.
  void ShowPrimaryAtStartup(int width, int height, const Placement* placement);
  void ActivateAndCenter(int width, int height);
  void ResizeClient(int width, int height);
  // Width and height must be positive; `maximized` is not applied here.
  void ApplyPlacement(const Placement& placement);
  // A maximised or full-screen window reports its remembered windowed frame.
  Placement GetPlacement() const;
  // A placement of these values when width and height are positive, at any
  // position; otherwise none.
  static std::optional<Placement> RestorablePlacement(int x, int y, int width, int height, bool maximized);
  void HostWindowedPlacementChanged();
  void SetAlwaysOnTop(bool onTop);
  void SetFullscreen(bool on);
  void HostFullscreenChanged(bool on);
  void RaiseWithinApplication();
  Size OuterSizeDips() const;
  Size ClientSizeDips() const;
  Point ToDips(Point pixels) const;
  Point ScreenToClient(Point screen) const;
  bool IsTopLevelAtScreenPoint(Point screen) const;
  // Grabs pointer and keyboard for a tracked menu running in this window.
  bool GrabInput();
  void UngrabInput();

  // --- Title, closing, root ---------------------------------------------------
  void SetTitle(std::wstring_view title);
  void RequestClose();
  // `onCloseRequested` when set, else true.
  bool HostCloseRequested() const;
  void RequestApplicationExit();
  void SetRoot(std::shared_ptr<Element> root);
  void RebuildHostedRoot();
  void OnSize(unsigned width, unsigned height);
  void HostDisplayChanged();
  void OnThemeChanged();
  void OnUiLanguageChanged();
  bool ApplyUiScale(float scale);
  bool StepUiScale(int steps);
  void SetNativeCursorHidden(bool hidden);
  // No launcher progress exists on this desktop: the values are kept only.
  void SetTaskbarProgress(TaskbarProgress kind, float value);
  void DetachElementTreeForDestruction();

  // --- Frame clock, redraw and painting -------------------------------------
  static std::vector<NativeWindow*> ThreadWindows();
  static void InvalidateAllOnThread();
  // One frame of the thread: motions, tracked menus, tick callbacks, then
  // every window with a scheduled redraw is painted.
  static void AdvanceThreadFrame(double seconds);
  // Installed only in automation test mode; null always clears.
  static void SetThreadFrameDriver(FrameDriver* driver);
  static FrameDriver* ThreadFrameDriver();
  bool OwnsThreadFrameClock() const;
  // Not a positive finite number: 60; else clamped to 1..1000.
  void SetTickRateHz(double hz);
  void RefreshDisplayRate();
  void HostTick(double seconds);
  // The window's clock fired at `nowSeconds` (monotonic): the elapsed time
  // since the last tick, clamped to 0..0.1 s, goes to HostTick.
  void HostClockFired(double nowSeconds);
  void RequestRedraw(const Element* requester) override;
  void RequestBackdropRedraw() override;
  void PresentPendingFrame();
  void LayoutRoot();
  // Paints a scheduled frame. A frame that cannot be drawn stays scheduled
  // and is retried at the next clock tick, not at once.
  void OnPaint();
  bool RenderFrame(const wchar_t* capturePath, FrameCapture* capture);
  void NoteUserInput();
  void DispatchWorkerWake();
  // Handles up to `maxEvents` queued native events (all when 0 or less)
  // without waiting.
  void PumpMessages(int maxEvents);
  // Shows the window and runs the thread's event loop until StopMessageLoop.
  void RunMessageLoop();
  static void StopMessageLoop();

  // --- Automation metrics -----------------------------------------------------
  void SetAutomationMetric(std::string_view name, double value) override;
  const double* AutomationMetric(std::string_view name) const override;
  void RecordAutomationMetricMax(std::string_view name, double value);
  void ResetAutomationMetrics();
  bool WriteAutomationMetrics(const std::filesystem::path& file);

  // --- Pointer input ------------------------------------------------------------
  // Delivers one pointer action: tracked menu first (HostNativePointer),
  // then capture or hit testing, hover, focus on press, double clicks, wheel
  // bubbling and right-button context menus.
  void HostPointer(NativePointerAction action, PointerEvent event);
  void DispatchPointerModifiers(Point point, KeyMod modifiers);
  void RefreshPointerModifiers(KeyMod modifiers);
  // Drops focus, hover and capture targets that left the tree or are
  // disabled. False when a notified element destroyed the window or moved
  // the focus.
  bool ValidateInputTargets();
  Element* ElementFromPoint(Point point);
  bool CancelPointerGesture();
  bool DeliverPointerCancel(Element* element);
  void RefreshCursor();
  // Whether a press at the point drags a tool window: no element from the
  // one hit up to the root blocks window dragging and at least one is a
  // drag handle. False for other windows, popups, in full screen and
  // without a root.
  bool HostWindowDragRegion(Point point) const;

  // --- Keys and focus -----------------------------------------------------------
  bool HostKey(const KeyEvent& event, bool down);
  bool HostCharacter(wchar_t character, KeyMod modifiers);
  bool FocusNext(bool backward);
  void SetFocusVisible(bool visible);

  // --- Events from the platform half -------------------------------------------
  // An input event the platform read; synthetic ones are dropped outside
  // automation test mode.
  void HostNativePointer(NativePointerAction action, const PointerEvent& event, Point screen, bool synthetic);
  // A key press or release; the press's printable character follows as
  // HostCharacter when the key went unhandled without the primary modifier.
  void HostNativeKey(const NativeKeyFacts& facts, bool down, bool synthetic);
  // The close button: false keeps the window open.
  bool HostShouldClose();
  void HostActivated(bool active);
  // New drawable size and scale.
  void HostResized(unsigned pixelWidth, unsigned pixelHeight, float newScale);
  void HostMoved();
  void HostExposed();

  // --- Test input injection (automation test mode only) ----------------------
  // 1 left down, 2 left up, 3 double click, 4/5 right down/up, 6/7 other
  // down/up, anything else a move.
  bool InjectPointer(int kind, Point point);
  bool InjectWheel(Point point, float delta, KeyMod modifiers);
  bool InjectKey(int key, KeyMod modifiers, bool down, bool repeat);
  bool InjectCharacter(wchar_t character, KeyMod modifiers);
  // Whether injection is allowed now: automation test mode, a build that
  // carries the test switch, and not inside an automation link command.
  static bool InjectionAllowed();
  // Native test operations: they go through the platform translation, and
  // are not gated by test mode.
  void NativeKeyDownForTests(int key, bool ctrl, bool alt, bool shift);
  void NativeModifiersChangedForTests(KeyMod modifiers);
  void NativePointerClickForTests(Point point, bool ctrl, bool alt, bool shift);

  // --- Window (element tree seam) -------------------------------------------------
  void Announce(const std::wstring& text) override;
  void SetMenuChecked(int command, bool checked) override;
  void SetMenuEnabled(int command, bool enabled) override;
  Renderer* GetRenderer() override { return &renderer; }
  std::shared_ptr<Element> HostedRoot() const override { return hostedRoot; }
  std::weak_ptr<void> LifeToken() const override { return lifeToken; }
  void ForgetElement(const Element* element) override;
  void ShowContextMenu(Point point, const std::vector<MenuItem>& items, std::function<void(int)> onChoose,
                       bool keyboard, Rect anchor, std::function<void()> onDismiss) override;
  void BeginDrag(DragPayload payload, std::function<void(Renderer&, Point)> ghost) override;
  void SetFocusElement(Element* element) override;
  Element* FocusElement() const override;
  bool KeyboardFocusVisible() const override { return focusVisible; }

  // --- Fields (window) -------------------------------------------------------------
  std::unique_ptr<NativeWindowBackend> backend;
  bool secondary = false;
  bool popup = false;
  bool tool = false;
  bool alwaysOnTop = false;
  bool fullscreen = false;
  NativeWindow* owner = nullptr;  // popup owner
  Renderer renderer;
  std::shared_ptr<Element> hostedRoot;
  std::shared_ptr<unsigned char> lifeToken;
  bool inLayout = false;
  std::shared_ptr<Element> clientRoot;
  NativeWindow* modalBlocker = nullptr;
  std::function<void(bool)> onActiveChanged;
  std::function<void(float)> onUiScaleChanged;
  float scale = 1.0f;
  int pixelWidth = 0;
  int pixelHeight = 0;
  std::function<void()> onSystemPreferencesChanged;
  std::function<bool()> onCloseRequested;
  int languageObserver = 0;
  int themeObserver = 0;
  bool nativeCursorHidden = false;
  TaskbarProgress taskbarKind = TaskbarProgress::kNone;
  float taskbarValue = 0;
  Rect windowedFrame;
  bool windowedFrameValid = false;

  // --- Fields (frame clock) -----------------------------------------------------
  bool redrawScheduled = false;
  bool redrawRequested = true;
  std::function<void(double)> onTick;
  platform::CoalescedWake wake;
  std::uint64_t presentedFrames = 0;
  double tickRateHz = 60;
  double displayRefreshHz = 0;
  std::function<bool(Renderer&)> backdropPainter;
  std::function<void(Renderer&)> overlayPainter;
  std::uint64_t userInputCount = 0;
  std::uint64_t lastUserInputMs = 0;
  double lastTickTime = 0;  // monotonic seconds of the last clock tick; 0 before the first

  // --- Fields (automation metrics) ---------------------------------------------
  AutomationMetrics metrics;

  // --- Fields (input) ------------------------------------------------------------
  // The dispatcher of pointer, key, focus, drag and menu routing; its root is
  // always `hostedRoot`.
  HeadlessHost routing;
  std::uint64_t pointerGeneration = 0;
  std::uint64_t menuGeneration = 0;
  Point lastPointer;
  KeyMod lastModifiers = kKeyModNone;
  bool pointerInside = false;
  bool largePointer = false;
  bool focusVisible = true;
  int chordKey = 0;  // a key pressed with Ctrl or Alt, until released
  // Asked with keys no element handled; answers whether it handled them.
  std::function<bool(const KeyEvent&, bool down)> keyFallback;
  ClickCounter clicks;
  // Where menu sessions plug in: a running tracked menu sees pointer and key
  // input first (true: consumed) and is ticked every frame.
  std::function<bool(NativePointerAction, const PointerEvent&, Point screen)> trackedMenuPointer;
  std::function<bool(const KeyEvent&, bool down)> trackedMenuKey;
  std::function<void(double)> trackedMenuTick;
  // Where the window's menus plug in (NativeWindowMenus): context menus,
  // native menu item states, and the root actually hosted around the
  // client root (the menu strip above it). Unset: menus are recorded in
  // `routing` and the client root is hosted as it is.
  std::function<void(Point, const std::vector<MenuItem>&, std::function<void(int)>, bool, Rect,
                     std::function<void()>)>
      contextMenuRoute;
  std::function<void(int, bool)> menuCheckedRoute;
  std::function<void(int, bool)> menuEnabledRoute;
  std::function<std::shared_ptr<Element>(const std::shared_ptr<Element>&)> composeHostedRoot;
  CursorStyle appliedCursor = kCursorNoPreference;

 private:
  void RememberWindowedFrame();
  void ShowAndActivate();
  void ApplyScale(float newScale);
  void PointerLeave(const std::weak_ptr<void>& token, const std::shared_ptr<Element>& root);
};

// While alive on a thread, commands arriving over the automation link are
// running there, and test input injection is refused.
class AutomationLinkScope {
 public:
  AutomationLinkScope();
  ~AutomationLinkScope();
  AutomationLinkScope(const AutomationLinkScope&) = delete;
  AutomationLinkScope& operator=(const AutomationLinkScope&) = delete;
  static bool Active();
};

}  // namespace zo::ui
