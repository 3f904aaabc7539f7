#pragma once
// The one scroll bar element. It holds an offset along one axis within
// 0 .. max(content - viewport, 0), draws a track with a proportional thumb
// (and stepper buttons when the theme gives them a length) and changes the
// offset on pointer, wheel and key input. It scrolls nothing itself: owners
// set the range, move it and learn of user scrolling through `onScroll`.
//
// Invariant: after every operation the offset lies in 0 .. max(content -
// viewport, 0).
//
// UI thread only.

#include <functional>

#include "zo/ui/element.h"
#include "zo/ui/motion_target.h"

namespace zo::ui {

class ScrollBar : public Element, public MotionTarget {
 public:
  enum class Orientation { Vertical = 0, Horizontal = 1 };

  explicit ScrollBar(Orientation orientation);
  ~ScrollBar() override;

  // The bar's thickness from the theme; owners reserve it for the gutter.
  static float Thickness();

  void SetOrientation(Orientation orientation);
  Orientation GetOrientation() const { return orientation_; }
  // Both clamped to at least 0; clamps the offset without notifying.
  void SetRange(float content, float viewport);
  void SetOffset(float value, bool notify);
  void ScrollBy(float delta, bool notify);
  void ScrollPage(int pages, bool notify);

  float Content() const { return content_; }
  float Viewport() const { return viewport_; }
  float Offset() const { return offset_; }
  float MaxOffset() const;
  // content > viewport + 0.5.
  bool Scrollable() const;
  bool Dragging() const { return dragging_; }
  int PressedStepper() const { return pressedStepper_; }

  float TrackLength() const;
  Rect TrackRect() const;
  // `end` -1 for the start stepper, +1 for the end one; empty otherwise or
  // without steppers.
  Rect StepperRect(int end) const;
  Rect ThumbRect() const;

  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerWheel(const PointerEvent& event) override;
  bool OnPointerCancel(const PointerEvent& event) override;
  bool OnKeyDown(const KeyEvent& event) override;
  Size OnMeasure(const Constraints& constraints) override;
  void OnPaint(Renderer& renderer) override;
  bool AdvanceMotion(double seconds) override;

  std::function<void(float)> onScroll;
  float lineStep = 24;

 private:
  // Stores the clamped value; paint and onScroll when it changed.
  bool MoveTo(float value, bool notify);
  Rect InnerRect() const;
  float AlongAxis(Point p) const;
  bool EnabledInChain() const;
  void ApplyOrientationTexts();

  Orientation orientation_;
  float content_ = 0;
  float viewport_ = 0;
  float offset_ = 0;
  bool dragging_ = false;
  float grabOffset_ = 0;
  float dragStartOffset_ = 0;
  int pressedStepper_ = 0;
  bool pointerInStepper_ = false;
  double repeatElapsed_ = 0;
  double nextRepeat_ = 0;
};

}  // namespace zo::ui
