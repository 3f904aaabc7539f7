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
  Panel = 1,  // an element's background surface
};

enum ChromeState : std::uint16_t {
  kChromeStateNone = 0,
  kChromeStateDisabled = 0x08,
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
};

// The painter elements draw with; never null. Owned elsewhere: whoever
// publishes a painter keeps it alive while it is published.
extern const ChromePainter* gChromePainter;

// The plain painter described above.
const ChromePainter& PlainChromePainter();

}  // namespace zo::ui
