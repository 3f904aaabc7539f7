#pragma once
// The renderer's text state: the measure and trim caches, the counters, the
// text-fit audit, and the caches of the two drawing paths (laid-out lines
// with their glyph paths for the bitmap, paragraph line breaks for the
// display list). Internal to the text code of zo/ui; owned by one renderer
// and used on its UI thread only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "zo/core/geometry.h"
#include "zo/ui/renderer.h"
#include "zo/ui/text_engine.h"
#include "zo/ui/text_engine_layout.h"

namespace zo::ui {

namespace detail {

// Hash combining shared by the text keys: seed ^= v + golden + (seed << 6)
// + (seed >> 2), floats by their bits with +0 and -0 alike, signed integers
// sign-extended.
inline void HashCombine(std::uint64_t& seed, std::uint64_t v) {
  seed ^= v + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}
std::uint64_t FloatHashBits(float value);
inline std::uint64_t SignedHashBits(std::int32_t value) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
}

// Key of a laid-out single line on the bitmap path. The box width is part
// of the key only when the line is trimmed to it; colour is applied when
// the line is filled, so it is no part of the key.
struct TextLineKey {
  std::wstring text;  // after translation, before trimming
  float boxWidth = 0;
  std::int32_t size = 0;  // tenths
  std::int32_t bold = 0;
  std::int32_t italic = 0;
  std::int32_t family = 0;
  std::int32_t trim = 0;
  std::uint64_t themeGeneration = 0;

  bool operator==(const TextLineKey&) const = default;
};
struct TextLineKeyHash {
  std::size_t operator()(const TextLineKey& key) const;
};

// A laid-out line ready to fill: one path per glyph run, in dip relative to
// the line's origin on the baseline. A path per run keeps each face's own
// contour orientation, so non-zero filling never punches holes across faces.
struct HeldTextLine {
  std::vector<GlyphOutline> paths;
  float width = 0;
  float ascent = 0;
  float descent = 0;
  float leading = 0;
};

struct ParagraphKey {
  std::wstring text;
  float boxWidth = 0;
  float boxHeight = 0;
  std::int32_t size = 0;  // tenths of the effective size
  std::int32_t bold = 0;
  std::int32_t horizontal = 0;
  std::int32_t family = 0;
  std::uint64_t themeGeneration = 0;

  bool operator==(const ParagraphKey&) const = default;
};
struct ParagraphKeyHash {
  std::size_t operator()(const ParagraphKey& key) const;
};

struct ParagraphLine {
  float y = 0;       // top of the line box from the top of the paragraph box
  float height = 0;  // ascent + descent + leading
  std::wstring text;
};
struct ParagraphLayout {
  float frameHeight = 0;
  std::vector<ParagraphLine> lines;
};

// One glyph at one size of one face.
struct GlyphKey {
  const FontFaceInfo* face = nullptr;
  float size = 0;
  std::uint32_t glyph = 0;

  bool operator==(const GlyphKey&) const = default;
};
struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& key) const;
};

inline constexpr std::size_t kParagraphCacheCapacity = 4096;
inline constexpr std::size_t kGlyphCacheCapacity = 8192;

}  // namespace detail

struct Renderer::TextState {
  std::unordered_map<TextLayoutKey, Size, TextLayoutKeyHash> measureCache;
  std::deque<TextLayoutKey> measureOrder;
  TextCounters counters;
  std::unordered_map<TextLayoutKey, TextTrimMetrics, TextLayoutKeyHash> trimCache;
  std::deque<TextLayoutKey> trimOrder;
  std::wstring trimmedText;  // scratch of DrawText
  bool textFitDiagnostics = false;
  Rect textFitRegion;
  std::vector<std::wstring> textOverflows;

  std::unordered_map<detail::TextLineKey, detail::HeldTextLine, detail::TextLineKeyHash> lineCache{2048};
  std::deque<detail::TextLineKey> lineOrder;
  std::unordered_map<detail::ParagraphKey, detail::ParagraphLayout, detail::ParagraphKeyHash> paragraphCache;
  // Glyph outlines the fills are built from; emptied when full.
  std::unordered_map<detail::GlyphKey, GlyphOutline, detail::GlyphKeyHash> glyphCache;
};

}  // namespace zo::ui
