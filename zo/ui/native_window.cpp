// The native window as a whole: creation, showing and placement, full
// screen, title, closing, the hosted root, theme, language and interface
// scale changes, and the order of destruction.

#include "zo/ui/native_window.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "zo/core/active_theme.h"
#include "zo/core/app_info.h"
#include "zo/core/text.h"
#include "zo/core/ui_scale.h"
#include "zo/core/ui_text.h"
#include "zo/ui/constraints.h"
#include "zo/ui/element.h"
#include "zo/ui/native_event_loop.h"
#include "zo/ui/native_window_backend.h"
#include "zo/ui/native_window_registry.h"

namespace zo::ui {
namespace {

NativeWindow::BackendFactory& TestFactory() {
  static NativeWindow::BackendFactory factory;
  return factory;
}

}  // namespace

void NativeWindow::SetBackendFactoryForTesting(BackendFactory factory) { TestFactory() = std::move(factory); }

NativeWindow::NativeWindow() : lifeToken(std::make_shared<unsigned char>(0)) {
  // The worker wake posts its guarded handler to the UI thread's loop.
  std::function<void()> handler = wake.GuardUiCallback([this] { DispatchWorkerWake(); });
  wake.Connect([handler] {
    PostToUiThread(handler);
    return true;
  });
  detail::ThreadWindowList().push_back(this);
  languageObserver = AddUiLanguageObserver([this] { OnUiLanguageChanged(); });
  themeObserver = AddThemeObserver([this] { OnThemeChanged(); });
}

NativeWindow::~NativeWindow() {
  wake.Close();
  if (nativeCursorHidden && backend) backend->SetCursorHidden(false);
  DetachElementTreeForDestruction();
  std::vector<NativeWindow*>& list = detail::ThreadWindowList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  for (NativeWindow* other : list) {
    if (other->owner == this) other->owner = nullptr;
  }
  RemoveUiLanguageObserver(languageObserver);
  RemoveThemeObserver(themeObserver);
  if (backend) {
    backend->UngrabInput();
    backend->Hide();
    backend.reset();
  }
}

void NativeWindow::DetachElementTreeForDestruction() {
  lifeToken.reset();
  modalBlocker = nullptr;
  for (NativeWindow* other : detail::ThreadWindowList()) {
    if (other->modalBlocker == this) other->modalBlocker = nullptr;
  }
  if (std::shared_ptr<Element> root = hostedRoot) {
    root->ForgetSubtreeFromHost(this);
    root->SetHostWindow(nullptr);
  }
  routing.focused = nullptr;
  routing.hovered = nullptr;
  routing.captured = nullptr;
  routing.capturedButton = kPointerButtonNone;
  std::shared_ptr<Element> keepHosted = std::move(hostedRoot);
  std::shared_ptr<Element> keepClient = std::move(clientRoot);
  routing.SetRoot(nullptr);
}

bool NativeWindow::Create(const wchar_t* title, int width, int height) {
  Options options;
  options.popup = popup;
  options.tool = tool;
  options.alwaysOnTop = alwaysOnTop;
  options.secondary = secondary;
  options.owner = owner;
  return Create(title, width, height, options);
}

bool NativeWindow::Create(const wchar_t* title, int width, int height, const Options& options) {
  if (backend) return false;
  secondary = options.secondary || options.tool;
  popup = options.popup;
  tool = options.tool;
  alwaysOnTop = options.alwaysOnTop;
  owner = options.popup ? options.owner : nullptr;

  NativeWindowCreateParams params;
  std::wstring shown = title != nullptr ? std::wstring(title) : GetAppInfo().displayName;
  params.titleUtf8 = ToUtf8(ApplyUiTextRewrite(std::move(shown)));
  params.width = std::max(width, 1);
  params.height = std::max(height, 1);
  params.popup = popup;
  params.tool = tool;
  params.alwaysOnTop = alwaysOnTop;
  params.x = options.x;
  params.y = options.y;
  params.owner = owner != nullptr ? owner->backend.get() : nullptr;
  params.minimumSize = !popup && !tool;

  backend = TestFactory() ? TestFactory()(*this, params) : CreatePlatformWindowBackend(*this, params);
  if (!backend) return false;
  RememberWindowedFrame();
  RefreshDisplayRate();
  scale = std::max(backend->Scale(), 1.0f);
  renderer.SetDpi(72.0f * scale);
  if (!renderer.Initialize(static_cast<RenderView*>(backend.get()), true)) {
    backend.reset();
    return false;
  }
  if (AutomationTestMode()) renderer.countDraws = true;
  const unsigned w = std::max<std::uint32_t>(backend->DrawableWidth(), 1);
  const unsigned h = std::max<std::uint32_t>(backend->DrawableHeight(), 1);
  OnSize(w, h);
  lastTickTime = 0;
  backend->SetClockRate(tickRateHz);
  return true;
}

bool NativeWindow::InitializeRenderer() const { return renderer.IsInitialized(); }

std::uintptr_t NativeWindow::NativeHandle() const { return backend ? backend->NativeHandle() : 0; }

// --- Showing and placement ---------------------------------------------------

void NativeWindow::ShowAndActivate() {
  if (!backend) return;
  backend->Show(!popup);
  RequestRedraw(nullptr);
}

void NativeWindow::Show() { ShowAndActivate(); }

void NativeWindow::ShowNoActivate() {
  if (!backend) return;
  backend->Show(false);
  RequestRedraw(nullptr);
}

void NativeWindow::ShowMaximized() {
  if (!backend) return;
  if (!fullscreen && !backend->IsFullscreen() && !backend->IsMaximized()) {
    RememberWindowedFrame();
    backend->SetMaximized(true);
  }
  ShowAndActivate();
}

void NativeWindow::Hide() {
  if (backend) backend->Hide();
}

bool NativeWindow::IsHidden() const { return backend && !backend->IsVisible(); }

bool NativeWindow::IsActive() const { return backend && backend->IsActive(); }

void NativeWindow::ShowPrimaryAtStartup(int width, int height, const Placement* placement) {
  if (AutomationTestMode()) {
    ActivateAndCenter(width, height);
    return;
  }
  if (placement != nullptr && placement->width > 0 && placement->height > 0 && backend) {
    const Rect frame{static_cast<float>(placement->x), static_cast<float>(placement->y),
                     static_cast<float>(placement->width), static_cast<float>(placement->height)};
    backend->SetOuterFrame(frame);
    windowedFrame = frame;
    windowedFrameValid = true;
    if (!placement->maximized) {
      ShowAndActivate();
      return;
    }
  }
  ShowMaximized();
}

void NativeWindow::ActivateAndCenter(int width, int height) {
  if (!backend) return;
  backend->SetAlwaysOnTop(false);
  backend->CenterWithClientSize(width, height);
  ShowAndActivate();
}

void NativeWindow::ResizeClient(int width, int height) { ActivateAndCenter(width, height); }

void NativeWindow::ApplyPlacement(const Placement& placement) {
  if (!backend || placement.width <= 0 || placement.height <= 0) return;
  const Rect frame{static_cast<float>(placement.x), static_cast<float>(placement.y),
                   static_cast<float>(placement.width), static_cast<float>(placement.height)};
  backend->SetOuterFrame(frame);
  windowedFrame = frame;
  windowedFrameValid = true;
}

NativeWindow::Placement NativeWindow::GetPlacement() const {
  Placement placement;
  if (!backend) return placement;
  const bool maximized = backend->IsMaximized();
  Rect frame = backend->OuterFrame();
  if ((maximized || fullscreen || backend->IsFullscreen()) && windowedFrameValid) frame = windowedFrame;
  placement.x = static_cast<int>(frame.x);
  placement.y = static_cast<int>(frame.y);
  placement.width = static_cast<int>(frame.width);
  placement.height = static_cast<int>(frame.height);
  placement.maximized = maximized;
  return placement;
}

std::optional<NativeWindow::Placement> NativeWindow::RestorablePlacement(int x, int y, int width, int height,
                                                                         bool maximized) {
  if (width <= 0 || height <= 0) return std::nullopt;
  return Placement{x, y, width, height, maximized};
}

void NativeWindow::RememberWindowedFrame() {
  if (!backend || fullscreen || backend->IsFullscreen() || backend->IsMaximized()) return;
  const Rect frame = backend->OuterFrame();
  if (frame.width <= 0 || frame.height <= 0) return;
  windowedFrame = frame;
  windowedFrameValid = true;
}

void NativeWindow::HostWindowedPlacementChanged() { RememberWindowedFrame(); }

void NativeWindow::SetAlwaysOnTop(bool onTop) {
  alwaysOnTop = onTop;
  if (backend) backend->SetAlwaysOnTop(onTop);
}

void NativeWindow::SetFullscreen(bool on) {
  if (!backend || on == fullscreen) return;
  if (on) RememberWindowedFrame();
  fullscreen = on;
  RebuildHostedRoot();
  if (backend) backend->SetFullscreen(on);
}

void NativeWindow::HostFullscreenChanged(bool on) {
  if (on == fullscreen) return;
  fullscreen = on;
  RebuildHostedRoot();
}

void NativeWindow::RaiseWithinApplication() {
  if (backend) backend->Raise();
}

Size NativeWindow::OuterSizeDips() const {
  if (!backend) return Size{1400, 900};
  const Rect frame = backend->OuterFrame();
  const float s = std::max(scale, 0.01f);
  return Size{frame.width / s, frame.height / s};
}

Size NativeWindow::ClientSizeDips() const {
  const float s = std::max(scale, 0.01f);
  return Size{static_cast<float>(pixelWidth) / s, static_cast<float>(pixelHeight) / s};
}

Point NativeWindow::ToDips(Point pixels) const {
  const float s = std::max(scale, 0.01f);
  return Point{pixels.x / s, pixels.y / s};
}

Point NativeWindow::ScreenToClient(Point screen) const {
  return backend ? backend->ScreenToClient(screen) : Point{0, 0};
}

bool NativeWindow::IsTopLevelAtScreenPoint(Point screen) const {
  return backend && backend->IsTopLevelAt(screen);
}

bool NativeWindow::GrabInput() { return backend && backend->GrabInput(); }

void NativeWindow::UngrabInput() {
  if (backend) backend->UngrabInput();
}

// --- Title, closing, root ------------------------------------------------------

void NativeWindow::SetTitle(std::wstring_view title) {
  if (!backend) return;
  backend->SetTitle(ToUtf8(ApplyUiTextRewrite(std::wstring(title))));
}

void NativeWindow::RequestClose() {
  if (backend) backend->RequestClose();
}

bool NativeWindow::HostCloseRequested() const { return onCloseRequested ? onCloseRequested() : true; }

bool NativeWindow::HostShouldClose() {
  if (modalBlocker != nullptr) {
    modalBlocker->RaiseWithinApplication();
    return false;
  }
  return HostCloseRequested();
}

void NativeWindow::RequestApplicationExit() { StopMessageLoop(); }

void NativeWindow::HostActivated(bool active) {
  if (active) {
    if (modalBlocker != nullptr) {
      modalBlocker->RaiseWithinApplication();
      return;
    }
    const std::weak_ptr<void> token = lifeToken;
    if (onActiveChanged) onActiveChanged(true);
    if (token.expired()) return;
    RequestRedraw(nullptr);
    return;
  }
  chordKey = 0;
  routing.chordRestartKey = 0;
  const std::weak_ptr<void> token = lifeToken;
  if (onActiveChanged) onActiveChanged(false);
  if (token.expired()) return;
  RequestRedraw(nullptr);
}

void NativeWindow::SetRoot(std::shared_ptr<Element> root) {
  routing.dragSession.End();
  clientRoot = std::move(root);
  RebuildHostedRoot();
}

void NativeWindow::RebuildHostedRoot() {
  const std::weak_ptr<void> token = lifeToken;
  routing.dragSession.End();
  if (routing.focused != nullptr && hostedRoot && routing.ContainsElement(routing.focused)) {
    routing.SetFocus(nullptr);
    if (token.expired()) return;
  }
  routing.focused = nullptr;
  routing.hovered = nullptr;
  routing.captured = nullptr;
  routing.capturedButton = kPointerButtonNone;
  if (std::shared_ptr<Element> old = hostedRoot; old && old != clientRoot) {
    old->SetHostWindow(nullptr);
    if (token.expired()) return;
  }
  if (composeHostedRoot) {
    const auto compose = composeHostedRoot;
    std::shared_ptr<Element> composed = compose(clientRoot);
    if (token.expired()) return;
    hostedRoot = std::move(composed);
  } else {
    hostedRoot = clientRoot;
  }
  routing.SetRoot(hostedRoot);
  if (token.expired()) return;
  if (hostedRoot) {
    hostedRoot->SetHostWindow(this);
    if (token.expired()) return;
    LayoutRoot();
    if (token.expired()) return;
    RequestRedraw(nullptr);
  }
}

void NativeWindow::OnSize(unsigned width, unsigned height) {
  pixelWidth = static_cast<int>(width);
  pixelHeight = static_cast<int>(height);
  if (width == 0 || height == 0) return;
  renderer.Resize(width, height);
  const std::weak_ptr<void> token = lifeToken;
  LayoutRoot();
  if (token.expired()) return;
  RequestRedraw(nullptr);
}

void NativeWindow::HostResized(unsigned width, unsigned height, float newScale) {
  RememberWindowedFrame();
  ApplyScale(newScale);
  if (hostedRoot) hostedRoot->Invalidate(kDirtyAll);
  OnSize(std::max(width, 1u), std::max(height, 1u));
}

void NativeWindow::ApplyScale(float newScale) {
  scale = std::isfinite(newScale) ? std::max(newScale, 1.0f) : 1.0f;
  renderer.SetDpi(72.0f * scale);
}

void NativeWindow::HostMoved() { RememberWindowedFrame(); }

void NativeWindow::HostExposed() { RequestRedraw(nullptr); }

void NativeWindow::HostDisplayChanged() { RefreshDisplayRate(); }

void NativeWindow::OnThemeChanged() {
  if (!hostedRoot) return;
  const std::weak_ptr<void> token = lifeToken;
  hostedRoot->Invalidate(kDirtyAll);
  LayoutRoot();
  if (token.expired()) return;
  RequestRedraw(nullptr);
}

void NativeWindow::OnUiLanguageChanged() { OnThemeChanged(); }

bool NativeWindow::ApplyUiScale(float newScale) {
  const std::weak_ptr<void> token = lifeToken;
  SetUiScale(newScale);
  if (hostedRoot) {
    hostedRoot->Invalidate(kDirtyAll);
    LayoutRoot();
    if (token.expired()) return true;
  }
  const float applied = UiScale();
  if (onUiScaleChanged) {
    onUiScaleChanged(applied);
    if (token.expired()) return true;
  }
  Announce(L"Interface size " + UiScaleLabel(applied));
  RequestRedraw(nullptr);
  return true;
}

bool NativeWindow::StepUiScale(int steps) {
  const float current = UiScale();
  const float target = SteppedUiScale(current, steps);
  if (target == current) return false;
  return ApplyUiScale(target);
}

void NativeWindow::SetNativeCursorHidden(bool hidden) {
  if (hidden == nativeCursorHidden) return;
  nativeCursorHidden = hidden;
  if (backend) backend->SetCursorHidden(hidden);
}

void NativeWindow::SetTaskbarProgress(TaskbarProgress kind, float value) {
  // Nothing is drawn: the values are kept for the day a launcher shows them.
  taskbarKind = kind;
  taskbarValue = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

// --- Element tree seam -------------------------------------------------------------

void NativeWindow::Announce(const std::wstring& text) { routing.RecordAnnouncement(text); }

void NativeWindow::SetMenuChecked(int command, bool checked) {
  if (menuCheckedRoute) {
    const auto route = menuCheckedRoute;
    route(command, checked);
    return;
  }
  routing.RecordMenuChecked(command, checked);
}

void NativeWindow::SetMenuEnabled(int command, bool enabled) {
  if (menuEnabledRoute) {
    const auto route = menuEnabledRoute;
    route(command, enabled);
    return;
  }
  routing.RecordMenuEnabled(command, enabled);
}

void NativeWindow::ForgetElement(const Element* element) {
  if (element == nullptr) return;
  if (routing.focused == element) routing.focused = nullptr;
  if (routing.hovered == element) routing.hovered = nullptr;
  if (routing.captured == element) {
    routing.captured = nullptr;
    routing.capturedButton = kPointerButtonNone;
  }
}

void NativeWindow::ShowContextMenu(Point point, const std::vector<MenuItem>& items, std::function<void(int)> onChoose,
                                   bool keyboard, Rect anchor, std::function<void()> onDismiss) {
  ++menuGeneration;
  if (contextMenuRoute) {
    const auto route = contextMenuRoute;
    route(point, items, std::move(onChoose), keyboard, anchor, std::move(onDismiss));
    return;
  }
  routing.RecordMenu(point, items, std::move(onChoose), keyboard, anchor, std::move(onDismiss));
}

void NativeWindow::BeginDrag(DragPayload payload, std::function<void(Renderer&, Point)> ghost) {
  const std::weak_ptr<void> token = lifeToken;
  routing.pointer = lastPointer;
  routing.BeginDrag(std::move(payload), std::move(ghost));
  if (token.expired()) return;
  RequestRedraw(nullptr);
}

void NativeWindow::SetFocusElement(Element* element) {
  if (element != nullptr && !element->focusable) element = nullptr;
  routing.SetFocus(element);
}

Element* NativeWindow::FocusElement() const { return routing.FocusElement(); }

void NativeWindow::SetFocusVisible(bool visible) {
  if (visible == focusVisible) return;
  focusVisible = visible;
  if (hostedRoot) hostedRoot->Invalidate(kDirtyPaint);
}

}  // namespace zo::ui
