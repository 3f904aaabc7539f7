// Frames of the headless host: layout, painting into the off-screen renderer,
// PNG capture and the cursor the pointer would show.

#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>

#include "zo/core/active_theme.h"
#include "zo/ui/cursors.h"
#include "zo/ui/element.h"
#include "zo/ui/focus.h"
#include "zo/ui/frame_capture.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/image_file.h"
#include "zo/ui/renderer.h"

namespace zo::ui {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

bool IsIdentity(const Matrix3x2& m) {
  return m.m11 == 1 && m.m12 == 0 && m.m21 == 0 && m.m22 == 1 && m.dx == 0 && m.dy == 0;
}

// Where a cursor or tooltip question starts: the element holding the capture
// while it is still in the tree, else the element hit at the point.
Element* PointerQueryStart(HeadlessHost& host, Point point) {
  if (host.captured != nullptr && host.ContainsElement(host.captured)) return host.captured;
  return host.root ? host.root->HitTest(point) : nullptr;
}

}  // namespace

bool HeadlessHost::Render() { return RenderFrame(nullptr); }

bool HeadlessHost::RenderFrame(FrameCapture* capture) {
  if (!ready || !root || !renderer) return false;
  const std::weak_ptr<void> token = lifetime;
  // Held for the whole frame: a painter may destroy the host or replace its
  // renderer, and the frame must still be closed on the renderer it opened.
  const std::shared_ptr<Renderer> r = renderer;
  const auto gone = [&] { return token.expired(); };

  const Clock::time_point t0 = Clock::now();
  Layout();
  if (gone()) return false;
  const std::shared_ptr<Element> painted = root;
  if (!painted) return false;
  const Clock::time_point t1 = Clock::now();
  if (!r->BeginDraw()) {
    layoutMs = Milliseconds(t0, t1);
    beginMs = paintMs = endMs = 0;
    return false;
  }
  r->Clear(GetTheme().windowBackground);
  const Clock::time_point t2 = Clock::now();

  const bool pushed = !IsIdentity(transform);
  if (pushed) r->PushTransform(transform);
  painted->Paint(*r);
  if (!gone()) dragSession.PaintGhost(*r);
  if (!gone() && overlayPainter) {
    // A copy runs: the painter may replace or clear itself.
    const std::function<void(Renderer&)> overlay = overlayPainter;
    overlay(*r);
    if (!gone() && overlayPainter) {
      // A modal scope stays above the overlay.
      Element* scope = TopmostFocusScope(painted.get());
      if (scope != nullptr && scope != painted.get()) {
        const std::shared_ptr<Element> keep = scope->weak_from_this().lock();
        if (keep) keep->Paint(*r);
      }
    }
  }
  if (pushed) r->PopTransform();
  if (!gone() && showCursorOverlay && hasPointer) {
    const std::shared_ptr<Element> tree = root;
    const Point at = pointer;
    const CursorStyle style = QueryCursorFrom(PointerQueryStart(*this, at), at, pointerModifiers);
    PaintOverlayCursor(*r, style, at, 48);
  }

  const Clock::time_point t3 = Clock::now();
  const bool result = r->EndDraw(nullptr, capture);
  const Clock::time_point t4 = Clock::now();
  if (gone()) return false;
  layoutMs = Milliseconds(t0, t1);
  beginMs = Milliseconds(t1, t2);
  paintMs = Milliseconds(t2, t3);
  endMs = Milliseconds(t3, t4);
  return result;
}

bool HeadlessHost::SavePng(const std::filesystem::path& path) {
  if (!ready) return false;
  FrameCapture capture;
  if (!RenderFrame(&capture) || !capture.valid) return false;
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  return SavePngFile(path, capture.pixels.data(), static_cast<int>(capture.width),
                     static_cast<int>(capture.height), true);
}

CursorStyle HeadlessHost::CursorAt(Point point, KeyMod modifiers) {
  if (!root) return kCursorArrow;
  const std::shared_ptr<Element> tree = root;
  return QueryCursorFrom(PointerQueryStart(*this, point), point, modifiers);
}

}  // namespace zo::ui
