// The built-in cursor drawings and the sizes of native cursor images.

#include "zo/ui/cursors.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zo::ui {
namespace {

enum Glyph : int {
  kGlyphDiagonalDown,
  kGlyphDiagonalUp,
  kGlyphChevronRight,
  kGlyphChevronLeft,
  kGlyphDoubleChevronRight,
  kGlyphDoubleChevronLeft,
  kGlyphOpposedArrows,
  kGlyphChevronsInward,
  kGlyphChevronsOutward,
  kGlyphGauge,
  kGlyphScissors,
  kGlyphBarsFromLeft,
  kGlyphBarsFromRight,
  kGlyphPen,
  kGlyphPlus,
  kGlyphOpenHand,
  kGlyphClosedHand,
  kGlyphZoomIn,
  kGlyphZoomOut,
  kGlyphEyedropper,
  kGlyphMove,
  kGlyphNotAllowed,
  kGlyphArrow,
  kGlyphTextCursor,
  kGlyphHorizontalArrow,
  kGlyphVerticalArrow,
  kGlyphCrosshair,
  kGlyphCount,
};

// The shapes of each glyph inside its 24 x 24 frame, in Glyph order.
constexpr const char* kGlyphShapes[kGlyphCount] = {
    // diagonal double arrow, top-left to bottom-right
    R"(<path d="M19 13v6h-6"/><path d="M5 11V5h6"/><path d="m5 5 14 14"/>)",
    // diagonal double arrow, top-right to bottom-left
    R"(<path d="M11 19H5v-6"/><path d="M13 5h6v6"/><path d="M19 5 5 19"/>)",
    R"(<path d="m9 18 6-6-6-6"/>)",
    R"(<path d="m15 18-6-6 6-6"/>)",
    R"(<path d="m6 17 5-5-5-5"/><path d="m13 17 5-5-5-5"/>)",
    R"(<path d="m11 17-5-5 5-5"/><path d="m18 17-5-5 5-5"/>)",
    R"(<path d="M8 3 4 7l4 4"/><path d="M4 7h16"/><path d="m16 21 4-4-4-4"/><path d="M20 17H4"/>)",
    R"(<path d="m20 17-5-5 5-5"/><path d="m4 17 5-5-5-5"/>)",
    R"(<path d="m9 7-5 5 5 5"/><path d="m15 7 5 5-5 5"/>)",
    R"(<path d="m12 14 4-4"/><path d="M3.34 19a10 10 0 1 1 17.32 0"/>)",
    R"(<circle cx="6" cy="6" r="3"/><circle cx="6" cy="18" r="3"/><path d="M8.12 8.12 12 12"/>)"
    R"(<path d="M20 4 8.12 15.88"/><path d="M14.8 14.8 20 20"/>)",
    R"(<rect x="8" y="3" width="13" height="7" rx="1"/><rect x="8" y="14" width="13" height="7" rx="1"/>)"
    R"(<path d="m2 9 3 3-3 3"/>)",
    R"(<rect x="3" y="3" width="13" height="7" rx="1"/><rect x="3" y="14" width="13" height="7" rx="1"/>)"
    R"(<path d="m22 15-3-3 3-3"/>)",
    // pen nib with its tip at the top left, slit, hole and barrel
    R"(<path d="M2 2l14 5 1 6-4 4-6-1z"/><path d="M17 13l4 4-4 4-4-4"/><path d="m2 2 7.59 7.59"/>)"
    R"(<circle cx="11" cy="11" r="2"/>)",
    R"(<path d="M5 12h14"/><path d="M12 5v14"/>)",
    // open hand: four fingers, the index reaching the top at (8, 2), and the thumb
    R"(<path d="M6.5 13V3.5a1.5 1.5 0 0 1 3 0V11"/><path d="M9.5 11V4.5a1.5 1.5 0 0 1 3 0V11"/>)"
    R"(<path d="M12.5 11V5.5a1.5 1.5 0 0 1 3 0V11"/>)"
    R"(<path d="M15.5 11V8a1.5 1.5 0 0 1 3 0v6a8 8 0 0 1-8 8h-1a6 6 0 0 1-4.6-2.2l-3.3-4.1)"
    R"(a1.5 1.5 0 0 1 2.3-1.9L6.5 16V13"/>)",
    // closed hand: bent fingers as knuckles over the palm
    R"(<path d="M6.5 13v-2.5a1.5 1.5 0 0 1 3 0V12"/><path d="M9.5 10.5V9.5a1.5 1.5 0 0 1 3 0V12"/>)"
    R"(<path d="M12.5 12V9.5a1.5 1.5 0 0 1 3 0V12"/>)"
    R"(<path d="M15.5 12v-1.5a1.5 1.5 0 0 1 3 0V15a7 7 0 0 1-7 7H10a6 6 0 0 1-4.5-2.1L3.6 17.4)"
    R"(a1.5 1.5 0 0 1 2.3-1.9L6.5 16V13"/>)",
    R"(<circle cx="11" cy="11" r="8"/><path d="m21 21-4.35-4.35"/><path d="M11 8v6"/><path d="M8 11h6"/>)",
    R"(<circle cx="11" cy="11" r="8"/><path d="m21 21-4.35-4.35"/><path d="M8 11h6"/>)",
    // eyedropper: tip at the bottom left, barrel, collar and bulb
    R"(<path d="m2 22 1-3 9-9 2 2-9 9z"/><path d="m11 8 5 5"/>)"
    R"(<path d="m12 9 5-5a2.12 2.12 0 0 1 3 3l-5 5"/>)",
    R"(<path d="M12 2v20"/><path d="m15 19-3 3-3-3"/><path d="m19 9 3 3-3 3"/><path d="M2 12h20"/>)"
    R"(<path d="m5 9-3 3 3 3"/><path d="m9 5 3-3 3 3"/>)",
    R"(<circle cx="12" cy="12" r="10"/><path d="M4.929 4.929 19.07 19.071"/>)",
    // tilted arrowhead with its tip at (4.037, 4.688): the overlay's hot spot
    R"(<path d="M4.037 4.688 10.5 21l2.4-6.6 6.6-2.4z"/>)",
    R"(<polyline points="4 7 4 4 20 4 20 7"/><line x1="12" y1="4" x2="12" y2="20"/>)"
    R"(<line x1="9" y1="20" x2="15" y2="20"/>)",
    R"(<path d="m18 8 4 4-4 4"/><path d="M2 12h20"/><path d="m6 8-4 4 4 4"/>)",
    R"(<path d="M8 18 12 22 16 18"/><path d="m8 6 4-4 4 4"/><path d="M12 2v20"/>)",
    R"(<circle cx="12" cy="12" r="10"/><line x1="22" y1="12" x2="18" y2="12"/>)"
    R"(<line x1="6" y1="12" x2="2" y2="12"/><line x1="12" y1="6" x2="12" y2="2"/>)"
    R"(<line x1="12" y1="22" x2="12" y2="18"/>)",
};

constexpr const char* kSvgOpen =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" )"
    R"(stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)";
constexpr const char* kSvgClose = "</svg>";

// Whole documents, built once (thread-safe) and never freed.
const char* GlyphSvg(Glyph glyph) {
  static const std::array<std::string, kGlyphCount> documents = [] {
    std::array<std::string, kGlyphCount> built;
    for (int i = 0; i < kGlyphCount; ++i) built[i] = std::string(kSvgOpen) + kGlyphShapes[i] + kSvgClose;
    return built;
  }();
  return documents[glyph].c_str();
}

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRed = 0xFFE5484D;
constexpr std::uint32_t kAmber = 0xFFF5C518;
constexpr Rect kDefaultRect{3, 3, 26, 26};
constexpr Rect kFullRect{0, 0, 32, 32};

CursorDrawing OneLayer(Glyph glyph, std::uint32_t color = kWhite, Point hotSpot = {16, 16},
                       Rect rect = kDefaultRect) {
  CursorDrawing d;
  d.layers[0] = CursorSvgLayer{GlyphSvg(glyph), rect, color};
  d.layerCount = 1;
  d.hotSpot = hotSpot;
  return d;
}

}  // namespace

bool UsesStockCursor(CursorStyle style) {
  return (style >= kCursorArrow && style <= kCursorResizeUpDown) || style == kCursorCrosshair;
}

CursorDrawing CursorSvgForStyle(CursorStyle style) {
  switch (style) {
    case kCursorResizeDiagonalDown:
      return OneLayer(kGlyphDiagonalDown);
    case kCursorResizeDiagonalUp:
      return OneLayer(kGlyphDiagonalUp);
    case kCursorChevronRight:
      return OneLayer(kGlyphChevronRight, kRed);
    case kCursorChevronLeft:
      return OneLayer(kGlyphChevronLeft, kRed);
    case kCursorDoubleChevronRight:
      return OneLayer(kGlyphDoubleChevronRight, kAmber);
    case kCursorDoubleChevronLeft:
      return OneLayer(kGlyphDoubleChevronLeft, kAmber);
    case kCursorOpposedArrows:
      return OneLayer(kGlyphOpposedArrows);
    case kCursorChevronsInward:
      return OneLayer(kGlyphChevronsInward);
    case kCursorChevronsOutward:
      return OneLayer(kGlyphChevronsOutward);
    case kCursorGauge:
      return OneLayer(kGlyphGauge);
    case kCursorScissors:
      return OneLayer(kGlyphScissors);
    case kCursorBarsFromLeft:
      return OneLayer(kGlyphBarsFromLeft, kWhite, {7, 16});
    case kCursorBarsFromRight:
      return OneLayer(kGlyphBarsFromRight, kWhite, {25, 16});
    case kCursorPen:
      return OneLayer(kGlyphPen, kWhite, {5, 5});
    case kCursorPenPlus: {
      CursorDrawing d = OneLayer(kGlyphPen, kWhite, {5, 5}, Rect{2, 2, 24, 24});
      d.layers[1] = CursorSvgLayer{GlyphSvg(kGlyphPlus), Rect{19, 19, 11, 11}, kWhite};
      d.layerCount = 2;
      return d;
    }
    case kCursorOpenHand:
      return OneLayer(kGlyphOpenHand);
    case kCursorClosedHand:
      return OneLayer(kGlyphClosedHand);
    case kCursorZoomIn:
      return OneLayer(kGlyphZoomIn, kWhite, {14, 14});
    case kCursorZoomOut:
      return OneLayer(kGlyphZoomOut, kWhite, {14, 14});
    case kCursorEyedropper:
      return OneLayer(kGlyphEyedropper, kWhite, {4, 28});
    case kCursorMove:
      return OneLayer(kGlyphMove);
    case kCursorNotAllowed:
      return OneLayer(kGlyphNotAllowed, kRed);
    default:
      return CursorDrawing{};
  }
}

CursorDrawing OverlayCursorSvgForStyle(CursorStyle style) {
  switch (style) {
    case kCursorNoPreference:
    case kCursorBlank29:
    case kCursorBlank30:
      return CursorDrawing{};
    case kCursorArrow:
      return OneLayer(kGlyphArrow, kWhite, {5.382667f, 6.250667f}, kFullRect);
    case kCursorPointingHand:
      return OneLayer(kGlyphOpenHand, kWhite, {10.666667f, 2.666667f}, kFullRect);
    case kCursorText:
      return OneLayer(kGlyphTextCursor);
    case kCursorResizeLeftRight:
      return OneLayer(kGlyphHorizontalArrow);
    case kCursorResizeUpDown:
      return OneLayer(kGlyphVerticalArrow);
    case kCursorCrosshair:
      return OneLayer(kGlyphCrosshair);
    default:
      return CursorSvgForStyle(style);
  }
}

CursorImage BuildCursorImage(CursorStyle style, float scale) {
  if (UsesStockCursor(style)) return {};
  const CursorDrawing drawing = CursorSvgForStyle(style);
  if (drawing.layerCount == 0) return {};
  const float s = std::isnan(scale) ? 1.0f : std::clamp(scale, 0.5f, 4.0f);
  const std::int32_t side = std::max(static_cast<std::int32_t>(std::lround(32.0f * s)), std::int32_t{16});
  const auto hot = [&](float v) {
    return std::clamp(static_cast<std::int32_t>(std::lround(s * v)), std::int32_t{0}, side - 1);
  };
  CursorImage image;
  image.width = side;
  image.height = side;
  image.hotX = hot(drawing.hotSpot.x);
  image.hotY = hot(drawing.hotSpot.y);
  return image;
}

}  // namespace zo::ui
