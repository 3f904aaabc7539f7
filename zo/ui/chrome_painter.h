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
  Window = 0,
  Panel = 1,  // an element's background surface; a card
  Group = 2,  // a push button face at rest or hovered
  Button = 3,  // a pressed, toggled-on or filled default-action face
  Field = 4,  // a text field's or text area's sunken frame, a check box, a radio circle
  Popup = 5,  // overlay cards and popup surfaces
  FocusRing = 6,
  Divider = 7,
  CheckMark = 8,
  RadioDot = 9,
  ChevronUp = 10,
  ChevronDown = 11,
  ChevronLeft = 12,
  ChevronRight = 13,
  ScrollThumb = 14,
  ScrollTrack = 15,
  SliderTrack = 16,
  SliderThumb = 17,
  ProgressTrack = 18,
  ProgressFill = 19,
  Tab = 20,
  TextSelection = 21,  // selected text, selected rows
  Caret = 22,
  Disclosure = 23,
  CloseGlyph = 24,
  MenuBarTitle = 25,
  MenuRow = 26,
  MenuCheck = 27,
  SubmenuArrow = 28,
  Tooltip = 29,
  CaptionBand = 30,
  CaptionClose = 31,
  CaptionMinimize = 32,
  CaptionMaximize = 33,
  CaptionRestore = 34,
  CaptionMenu = 35,
  CaptionTitle = 36,
  Content = 37,  // an overlay over a control's content (e.g. when disabled)
};

// Bit set; combinations are valid.
enum ChromeState : std::uint16_t {
  kChromeStateNone = 0,
  kChromeStateHot = 0x01,  // hovered
  kChromeStatePressed = 0x02,
  kChromeStateFocused = 0x04,
  kChromeStateDisabled = 0x08,
  kChromeStateSelected = 0x10,  // checked, toggled on or selected
  kChromeStatePrimary = 0x20,   // the default action of its context
  kChromeStateWindowActive = 0x40,
};

// What a painter asks of a window caption band.
struct CaptionLayout {
  bool menuButton = true;
  bool closeLeft = false;
  bool minimizeButton = true;
  bool maximizeButton = true;
  bool closeRight = true;
  bool centredTitle = false;
  bool plainTitle = false;  // the band uses the base surface colour
  float titlePadding = 12;
  Thickness insets;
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
  // Scroll bars use a thumb of fixed length instead of a proportional one.
  virtual bool FixedScrollThumb() const { return false; }
  // A scroll bar with nothing to scroll paints nothing.
  virtual bool HidesIdleScrollBars() const { return false; }
  // Room reserved around popups and overlay cards for their shadow.
  virtual Thickness OverlayShadowInsets() const { return {}; }
  // Insets around hosted window content and dialog content frames.
  virtual Thickness WindowFrameInsets() const { return {}; }
  // The caption band the painter draws for window-style dialogs.
  virtual CaptionLayout GetCaptionLayout() const;
  // Dialogs draw a window caption band.
  virtual bool UsesWindowChrome() const { return false; }
};

// The painter elements draw with; never null. Owned elsewhere: whoever
// publishes a painter keeps it alive while it is published.
extern const ChromePainter* gChromePainter;

// The plain painter described above.
const ChromePainter& PlainChromePainter();

}  // namespace zo::ui
