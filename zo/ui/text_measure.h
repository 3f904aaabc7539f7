#pragma once
// Measuring text without a renderer, for layout code: the size a text takes
// in a style, backed by one process-wide cache of 2048 sizes that forgets in
// insertion order. Keys carry the theme generation, so a theme change makes
// every earlier entry unreachable.
//
// A size of 0 or less is the theme's text size (its monospaced text size for
// the monospaced family). A wrap width of 100000 or more measures one line
// (width at most the wrap width, height ascent + descent + leading); below
// that the text is wrapped at the width and the height rounded up to a whole
// dip. Wrap widths are held to [1, 1000000].
//
// Threading: the style is resolved against the active theme, which belongs
// to the UI thread; the cache itself is locked, so measuring from several
// UI threads is safe.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "zo/core/geometry.h"
#include "zo/ui/font_family.h"

namespace zo::ui {

// (0, 0) for an empty text or when no font can be made. With `translate`
// the text is interface text and measured as translated.
Size MeasureUiText(std::wstring_view text, float size, bool bold, float wrapWidth, FontFamily family,
                   bool translate, bool italic);

// The height of one line ("Mg") in the style.
float UiTextLineHeight(float size, bool bold, FontFamily family, bool italic);

namespace detail {

struct UiTextMeasureCacheStats {
  std::size_t entries = 0;
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;
};
UiTextMeasureCacheStats UiTextMeasureCacheStatistics();
// Empties the process-wide cache and zeroes its statistics (tests).
void ResetUiTextMeasureCache();

}  // namespace detail
}  // namespace zo::ui
