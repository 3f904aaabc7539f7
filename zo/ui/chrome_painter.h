#pragma once
// The replaceable painter of framework chrome. Elements draw their background
// through the painter published in gChromePainter, so a look can be swapped as
// a whole. Until another painter is published, a plain painter draws boxes:
// a fill (rounded when the radius exceeds 0.5) and an outline when the stroke
// width is above 0 and the stroke is visible (alpha above 0.001); it draws
// nothing for the disabled-content overlay.
//
// UI thread only.

#include <cstdint>

#include "zo/core/color.h"
#include "zo/core/geometry.h"

namespace zo {
enum class SurfaceMaterial : std::uint8_t;
}  // namespace zo

namespace zo::ui {

class Renderer;

// The numbers are the contract with callers.
enum class ChromePrimitive : std::uint32_t {
  Panel = 1,             // an element's background surface
  ButtonFace = 2,        // a push button at rest or hovered
  ButtonFaceActive = 3,  // a pressed or toggled-on button
  FieldFrame = 4,        // a text field's frame, a check box or radio circle
  FocusRing = 6,         // keyboard focus outline
  Highlight = 21,        // selected text or items
  Caret = 22,            // the text caret
  DisabledContent = 37,  // an overlay over the content of a disabled control
};

// Bit set; combinations are valid.
enum ChromeState : std::uint16_t {
  kChromeStateNone = 0,
  kChromeStateHovered = 0x01,
  kChromeStatePressed = 0x02,
  kChromeStateFocused = 0x04,
  kChromeStateDisabled = 0x08,
  kChromeStateChecked = 0x10,  // checked, toggled on or selected
  kChromeStatePrimary = 0x20,  // the default action of its context
};

constexpr ChromeState operator|(ChromeState a, ChromeState b) {
  return static_cast<ChromeState>(static_cast<std::uint16_t>(a) | static_cast<std::uint16_t>(b));
}

struct ChromeOptions {
  Rect rect;
  ChromeState state = kChromeStateNone;
  std::uint8_t variant = 0;
  Color fill;
  Color stroke;
  float strokeWidth = 0;
  float cornerRadius = 0;
  float inset = 0;
  SurfaceMaterial material{};
  bool raised = false;  // shaded as standing above its surface (an enabled button at rest)
};

class ChromePainter {
 public:
  virtual ~ChromePainter() = default;
  // Draws the primitive; returns the content area left inside it.
  virtual Rect DrawPrimitive(Renderer& renderer, ChromePrimitive primitive,
                             const ChromeOptions& options) const = 0;

  // Style queries the controls consult before choosing colours.
  // Default actions (primary buttons) are filled with their kind's colour.
  virtual bool UsesFilledDefaultAction() const { return true; }
  // Pressed chrome is drawn inverted (dark ink on the kind's colour).
  virtual bool InvertsPressedChrome() const { return false; }
  // How far the content of a pressed control moves.
  virtual Point PressedContentOffset() const { return Point{}; }
};

// The painter elements draw with; never null. Owned elsewhere: whoever
// publishes a painter keeps it alive while it is published.
extern const ChromePainter* gChromePainter;

// The plain painter described above.
const ChromePainter& PlainChromePainter();

}  // namespace zo::ui
