// Native cursors: the platform's own shapes from the cursor theme, and the
// framework-drawn ones built once per style and size and kept for the
// process.

#include "zo/ui/native_cursor_image.h"
#include "zo/ui/x11_display.h"

#include <cmath>
#include <cstring>

#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>

namespace zo::ui {
namespace {

struct StockShape {
  int style;
  const char* themeName;
  unsigned fontShape;  // the core font's shape when the theme has none
};

constexpr StockShape kStock[] = {
    {kCursorArrow, "left_ptr", XC_left_ptr},
    {kCursorPointingHand, "hand2", XC_hand2},
    {kCursorText, "xterm", XC_xterm},
    {kCursorResizeLeftRight, "sb_h_double_arrow", XC_sb_h_double_arrow},
    {kCursorResizeUpDown, "sb_v_double_arrow", XC_sb_v_double_arrow},
    {kCursorCrosshair, "crosshair", XC_crosshair},
};

::Cursor StockCursor(Display* display, int style) {
  for (const StockShape& shape : kStock) {
    if (shape.style != style) continue;
    ::Cursor cursor = XcursorLibraryLoadCursor(display, shape.themeName);
    if (cursor == 0) cursor = XCreateFontCursor(display, shape.fontShape);
    return cursor;
  }
  return 0;
}

::Cursor BuiltCursor(Display* display, int style, float scale) {
  const CursorImage image = RasterizeCursorImage(static_cast<CursorStyle>(style), scale);
  if (image.pixels.empty()) return 0;
  XcursorImage* native = XcursorImageCreate(image.width, image.height);
  if (native == nullptr) return 0;
  native->xhot = static_cast<XcursorDim>(image.hotX);
  native->yhot = static_cast<XcursorDim>(image.hotY);
  // Premultiplied B G R A bytes are premultiplied ARGB words on this
  // little-endian machine, as Xcursor wants them.
  std::memcpy(native->pixels, image.pixels.data(),
              static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
  const ::Cursor cursor = XcursorImageLoadCursor(display, native);
  XcursorImageDestroy(native);
  return cursor;
}

}  // namespace

::Cursor X11CursorForStyle(X11Display& x, int style, float scale) {
  if (style <= kCursorNoPreference || style >= kCursorStyleCount) style = kCursorArrow;
  const int pixels = static_cast<int>(std::lround(32.0f * scale));
  const std::uint64_t key = (static_cast<std::uint64_t>(style) << 16) | static_cast<std::uint64_t>(pixels & 0xffff);
  if (auto it = x.cursors.find(key); it != x.cursors.end()) return it->second;
  ::Cursor cursor = StockCursor(x.display, style);
  if (cursor == 0) cursor = BuiltCursor(x.display, style, scale);
  if (cursor == 0) {
    // Not cached: tried again at the next refresh.
    return style == kCursorArrow ? 0 : X11CursorForStyle(x, kCursorArrow, scale);
  }
  x.cursors[key] = cursor;
  return cursor;
}

}  // namespace zo::ui
