#pragma once
// The replaceable painter of framework chrome. Elements draw their background
// through the painter published in gChromePainter, so a look can be swapped as
// a whole. Until another painter is published, a plain painter draws boxes:
// a fill (rounded when the radius exceeds 0.5) and an outline when the stroke
// width is above 0 and the stroke is visible (alpha above 0.001).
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
  Frame = 0,
  Panel = 1,  // an element's background surface
  Button = 2,
  ButtonPressed = 3,
  Well = 4,
  OverlaySurface = 5,
  FocusRing = 6,
  Separator = 7,
  ArrowUp = 10,
  ArrowDown = 11,
  ArrowLeft = 12,
  ArrowRight = 13,
  ScrollThumb = 14,
  ScrollTrack = 15,
  SelectedRow = 21,
  Disclosure = 23,
  CaptionBand = 30,
  CaptionClose = 31,
  CaptionMenu = 35,
  CaptionTitle = 36,
};

enum ChromeState : std::uint16_t {
  kChromeStateNone = 0,
  kChromeStateHot = 0x01,
  kChromeStatePressed = 0x02,
  kChromeStateFocused = 0x04,
  kChromeStateDisabled = 0x08,
  kChromeStateSelected = 0x10,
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
};

class ChromePainter {
 public:
  virtual ~ChromePainter() = default;
  // Draws the primitive; returns the content area left inside it.
  virtual Rect DrawPrimitive(Renderer& renderer, ChromePrimitive primitive,
                             const ChromeOptions& options) const = 0;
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
