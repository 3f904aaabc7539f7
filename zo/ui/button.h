#pragma once
// Push buttons. Button shows a caption and an optional icon on a face drawn
// by the current chrome painter, with hover fading, pressed and toggled
// states, four colour kinds (normal, primary, warning, destructive) and a
// focus ring. IconButton is a square button meant for an icon alone.
//
// A button activates on a primary-button release inside it after a press
// that began on it, and on Return or Space (Down too for a button that opens
// a menu), only while it and every ancestor are enabled. Activation flips
// `checked` on a toggle button, then calls `onClick`. A click does not take
// keyboard focus; the button is a tab stop.
//
// Owners set the flag fields, `icon` and `onClick` directly and invalidate as
// needed. UI thread only.

#include <functional>
#include <string>

#include "zo/core/color.h"
#include "zo/ui/element.h"
#include "zo/ui/motion_target.h"
#include "zo/ui/motion_value.h"

namespace zo::ui {

class Button : public Element, public MotionTarget {
 public:
  // A tab stop with a transparent border, the theme's medium spacing as side
  // padding, extra-small plus double-extra-small spacing above and below and
  // the theme's control corner radius.
  explicit Button(std::wstring text);
  ~Button() override;

  // Nothing for an equal text; otherwise measured again.
  void SetText(std::wstring text);
  // The face colour for the current state and kind under the current chrome
  // painter.
  Color ResolvedFaceColor() const;

  bool BlocksWindowDrag() const override;
  bool OnPointerLeave(const PointerEvent& event) override;
  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerCancel(const PointerEvent& event) override;
  bool OnKeyDown(const KeyEvent& event) override;
  void OnHoverChanged(bool hovered) override;
  Size OnMeasure(const Constraints& constraints) override;
  void OnPaint(Renderer& renderer) override;
  void OnPaintBackground(Renderer& renderer) override;
  bool AdvanceMotion(double seconds) override;

  std::function<void()> onClick;      // called on every activation
  std::function<void()> onAuxiliary;  // for the owner's own use; the button never calls it
  std::wstring text;                  // interface text, translated when measured and drawn
  const char* icon = nullptr;         // SVG markup drawn left of the text, or alone and centred; not owned
  bool opensMenu = false;             // Down activates; reported as a menu button
  bool expanded = false;              // a menu button's open state, for accessibility
  bool primary = false;               // the default action of its context
  bool destructive = false;           // kind colour: the theme's danger colour
  bool warning = false;               // kind colour: the theme's warning colour (wins over destructive)
  bool flat = false;                  // no face at rest, only a hover or active fill
  bool toggle = false;                // each activation flips `checked`
  bool checked = false;
  bool pointerDown = false;     // a primary press began here and has not ended
  bool pressedInside = false;   // that press is down and the pointer is inside
  bool showsFocusRing = false;  // draw the ring even without keyboard focus
  MotionValue hoverMotion;      // eased hover amount, 0 to 1
  bool animatesHover = false;   // fade with `hoverMotion` instead of the plain hovered flag

 protected:
  // The hover amount, 0 to 1, that colours the face at rest.
  float HoverAmount() const;
  // Toggles, then calls `onClick`.
  void Activate();
};

class IconButton : public Button {
 public:
  // `size` is the side of the square in dip. No fixed padding; the theme's
  // small corner radius.
  IconButton(std::wstring text, float size);
  ~IconButton() override;

  Size OnMeasure(const Constraints& constraints) override;

  float size = 0;
};

}  // namespace zo::ui
