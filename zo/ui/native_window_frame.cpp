// The frame clock of the thread's windows, redraw requests, layout and
// painting, the worker wake and the message loop.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "zo/core/active_theme.h"
#include "zo/ui/constraints.h"
#include "zo/ui/cursors.h"
#include "zo/ui/element.h"
#include "zo/ui/focus.h"
#include "zo/ui/motion_target.h"
#include "zo/ui/native_event_loop.h"
#include "zo/ui/native_window.h"
#include "zo/ui/native_window_backend.h"
#include "zo/ui/native_window_registry.h"

namespace zo::ui {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

bool IsLive(NativeWindow* window) {
  const std::vector<NativeWindow*>& list = detail::ThreadWindowList();
  return std::find(list.begin(), list.end(), window) != list.end();
}

NativeWindow* ClockOwner() {
  for (NativeWindow* window : detail::ThreadWindowList()) {
    if (window->HasNativeWindow()) return window;
  }
  return nullptr;
}

constexpr double kMaxFrameStep = 0.1;

}  // namespace

namespace detail {

std::vector<NativeWindow*>& ThreadWindowList() {
  thread_local std::vector<NativeWindow*> list;
  return list;
}

NativeWindow::FrameDriver*& ThreadFrameDriverSlot() {
  thread_local NativeWindow::FrameDriver* driver = nullptr;
  return driver;
}

}  // namespace detail

std::vector<NativeWindow*> NativeWindow::ThreadWindows() { return detail::ThreadWindowList(); }

void NativeWindow::InvalidateAllOnThread() {
  for (NativeWindow* window : ThreadWindows()) {
    if (!IsLive(window)) continue;
    if (window->hostedRoot) window->hostedRoot->Invalidate(kDirtyAll);
    window->LayoutRoot();
    if (IsLive(window)) window->RequestRedraw(nullptr);
  }
}

void NativeWindow::SetThreadFrameDriver(FrameDriver* driver) {
  if (driver != nullptr && !AutomationTestMode()) return;
  detail::ThreadFrameDriverSlot() = driver;
}

NativeWindow::FrameDriver* NativeWindow::ThreadFrameDriver() { return detail::ThreadFrameDriverSlot(); }

bool NativeWindow::OwnsThreadFrameClock() const { return ClockOwner() == this; }

void NativeWindow::SetTickRateHz(double hz) {
  if (!(hz > 0) || !std::isfinite(hz)) hz = 60;
  hz = std::clamp(hz, 1.0, 1000.0);
  if (std::fabs(hz - tickRateHz) < 0.001) return;
  tickRateHz = hz;
  if (backend) backend->SetClockRate(tickRateHz);
}

void NativeWindow::RefreshDisplayRate() {
  displayRefreshHz = 0;
  if (!backend) return;
  const double hz = backend->DisplayRefreshHz();
  if (hz >= 2 && hz <= 999) displayRefreshHz = hz;
}

void NativeWindow::HostClockFired(double nowSeconds) {
  double dt = lastTickTime > 0 ? nowSeconds - lastTickTime : 1.0 / tickRateHz;
  lastTickTime = nowSeconds;
  if (!std::isfinite(dt)) dt = 0;
  HostTick(std::clamp(dt, 0.0, kMaxFrameStep));
}

void NativeWindow::HostTick(double seconds) {
  if (ClockOwner() == this) {
    if (FrameDriver* driver = ThreadFrameDriver()) {
      AdvanceThreadFrame(driver->StepSeconds());
      if (!driver->AfterStep() && ThreadFrameDriver() == driver) SetThreadFrameDriver(nullptr);
    } else {
      AdvanceThreadFrame(seconds);
    }
    return;
  }
  // Another window runs the thread's frame; this clock only draws this
  // window's pending frame.
  if (redrawScheduled && backend && backend->IsVisible()) OnPaint();
}

void NativeWindow::AdvanceThreadFrame(double seconds) {
  AdvanceThreadMotion(seconds);
  const std::vector<NativeWindow*> windows = ThreadWindows();
  for (NativeWindow* window : windows) {
    if (!IsLive(window) || !window->trackedMenuTick) continue;
    const std::function<void(double)> tick = window->trackedMenuTick;
    tick(seconds);
  }
  for (NativeWindow* window : windows) {
    if (!IsLive(window) || !window->onTick) continue;
    const std::function<void(double)> tick = window->onTick;
    tick(seconds);
  }
  for (NativeWindow* window : windows) {
    if (!IsLive(window) || !window->redrawScheduled || !window->backend) continue;
    if (!window->backend->IsVisible()) continue;
    window->OnPaint();
  }
}

void NativeWindow::RequestRedraw(const Element* requester) {
  redrawRequested = true;
  if (!backend || redrawScheduled) return;
  // Only the first request after a paint schedules one; the next clock tick
  // paints it.
  redrawScheduled = true;
  if (AutomationTestMode()) metrics.CountRedraw(AutomationSourceLabel(requester));
}

void NativeWindow::RequestBackdropRedraw() {
  if (!backend || redrawScheduled) return;
  redrawScheduled = true;
}

void NativeWindow::PresentPendingFrame() {
  if (redrawScheduled && backend && backend->IsVisible()) OnPaint();
}

void NativeWindow::LayoutRoot() {
  if (inLayout) {
    if (hostedRoot) hostedRoot->Invalidate(kDirtyMeasure | kDirtyArrange);
    return;
  }
  if (!hostedRoot || pixelWidth <= 0 || pixelHeight <= 0) return;
  const std::weak_ptr<void> token = lifeToken;
  inLayout = true;
  const std::shared_ptr<Element> root = hostedRoot;
  const Size size = ClientSizeDips();
  root->Measure(Constraints{size.width, size.width, size.height, size.height});
  if (token.expired()) return;
  if (hostedRoot == root) root->Arrange(Rect{0, 0, size.width, size.height});
  if (token.expired()) return;
  inLayout = false;
}

void NativeWindow::OnPaint() {
  redrawScheduled = false;
  // No backdrop-only presentation exists in the renderer: every frame paints
  // the tree.
  redrawRequested = false;
  const std::weak_ptr<void> token = lifeToken;
  const bool ok = RenderFrame(nullptr, nullptr);
  if (token.expired() || ok) return;
  // Kept scheduled: the next clock tick tries again, rather than looping
  // here on a frame that cannot be drawn.
  redrawRequested = true;
  redrawScheduled = true;
}

bool NativeWindow::RenderFrame(const wchar_t* capturePath, FrameCapture* capture) {
  if (inLayout) return false;
  const std::weak_ptr<void> token = lifeToken;
  const std::shared_ptr<Element> root = hostedRoot;
  const Clock::time_point t0 = Clock::now();
  if (root) {
    const float width = static_cast<float>(pixelWidth) / std::max(scale, 0.01f);
    const bool dirty = (root->dirty & (kDirtyMeasure | kDirtyArrange)) != 0;
    if (dirty || std::fabs(root->bounds.width - width) > 0.01f) {
      LayoutRoot();
      if (token.expired()) return false;
      metrics.stageLayoutMs += Ms(t0, Clock::now());
      if (hostedRoot != root) return false;
    }
  }
  const Clock::time_point b0 = Clock::now();
  const bool begun = renderer.BeginDraw();
  metrics.stageBeginMs += Ms(b0, Clock::now());
  if (!begun) return false;

  const Clock::time_point p0 = Clock::now();
  bool painted = false;
  if (backdropPainter) {
    const std::function<bool(Renderer&)> backdrop = backdropPainter;
    painted = backdrop(renderer);
    if (token.expired()) return false;
  }
  const Clock::time_point c0 = Clock::now();
  metrics.stageBackdropMs += Ms(p0, c0);
  renderer.Clear(painted ? Color{0, 0, 0, 0} : GetTheme().windowBackground);
  metrics.stageClearMs += Ms(c0, Clock::now());
  if (root) {
    root->Paint(renderer);
    if (token.expired()) return false;
  }
  routing.dragSession.PaintGhost(renderer);
  if (overlayPainter) {
    const std::function<void(Renderer&)> overlay = overlayPainter;
    overlay(renderer);
    if (token.expired()) return false;
    if (overlayPainter && root) {
      Element* scope = TopmostFocusScope(root.get());
      if (scope != nullptr && scope != root.get()) {
        if (const std::shared_ptr<Element> keep = scope->weak_from_this().lock()) keep->Paint(renderer);
        if (token.expired()) return false;
      }
    }
  }
  if (largePointer && pointerInside) {
    Element* start = routing.captured != nullptr ? routing.captured : ElementFromPoint(lastPointer);
    if (token.expired()) return false;
    PaintOverlayCursor(renderer, QueryCursorFrom(start, lastPointer, lastModifiers), lastPointer, 48);
    if (token.expired()) return false;
  }
  const Clock::time_point e0 = Clock::now();
  metrics.stageTreeMs += Ms(p0, e0);
  const double paintMs = Ms(p0, e0);
  metrics.stagePaintMs += paintMs;
  const bool ok = renderer.EndDraw(capturePath, capture);
  if (ok) ++presentedFrames;
  const Clock::time_point e1 = Clock::now();
  const double endMs = Ms(e0, e1);
  metrics.stageEndMs += endMs;
  ++metrics.stageFrames;
  metrics.RecordFrame(Ms(t0, e1), Ms(t0, e1), 0, paintMs, endMs);
  ++metrics.framesRendered;
  return ok;
}

void NativeWindow::NoteUserInput() {
  lastUserInputMs = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
  ++userInputCount;
}

void NativeWindow::DispatchWorkerWake() {
  if (!wake.TakePending()) return;
  RequestRedraw(nullptr);
  if (onTick) {
    // Worker results are drained at once instead of at the next tick.
    const std::function<void(double)> tick = onTick;
    tick(0);
  }
}

void NativeWindow::PumpMessages(int maxEvents) { PumpNativeEvents(maxEvents); }

void NativeWindow::RunMessageLoop() {
  if (backend) Show();
  RunNativeEventLoop();
}

void NativeWindow::StopMessageLoop() { StopNativeEventLoop(); }

// --- Automation metrics ------------------------------------------------------------

void NativeWindow::SetAutomationMetric(std::string_view name, double value) { metrics.Set(name, value); }

const double* NativeWindow::AutomationMetric(std::string_view name) const { return metrics.Find(name); }

void NativeWindow::RecordAutomationMetricMax(std::string_view name, double value) {
  metrics.RecordMax(name, value);
}

void NativeWindow::ResetAutomationMetrics() { metrics.Reset(&renderer); }

bool NativeWindow::WriteAutomationMetrics(const std::filesystem::path& file) {
  AutomationWindowFacts facts;
  facts.presentedFrames = presentedFrames;
  facts.pixelWidth = pixelWidth;
  facts.pixelHeight = pixelHeight;
  facts.scale = scale;
  facts.displayRefreshHz = displayRefreshHz;
  facts.tickRateHz = tickRateHz;
  return metrics.Write(file, facts, &renderer);
}

}  // namespace zo::ui
