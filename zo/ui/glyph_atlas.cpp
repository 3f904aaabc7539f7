// The glyph and icon atlas: shelf packing, run and icon rasterising, and
// the frame-by-frame wipe rules.

#include "zo/ui/glyph_atlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/ui/coverage_mask.h"
#include "zo/ui/font_family.h"
#include "zo/ui/font_resolution.h"
#include "zo/ui/svg_icon_path.h"
#include "zo/ui/text_engine_layout.h"

namespace zo::ui {

Font ResolveAtlasFont(std::wstring_view familyName, float pixelSize, bool bold, bool italic) {
  if (!(pixelSize > 0)) return Font{};
  return NamedProportionalFont(familyName, pixelSize, bold, italic);
}

namespace render {
namespace {

constexpr std::uint32_t kLimit = GlyphAtlas::kSize - 1;  // 2047: the far gutter
constexpr std::uint32_t kMaxEntrySide = kLimit - 1;      // 2046

struct RunKey {
  std::wstring text;
  float pixelSize = 0;
  std::uint16_t family = 0;
  std::uint16_t flags = 0;
  std::uint64_t themeGeneration = 0;

  bool operator==(const RunKey&) const = default;
};

struct RunKeyHash {
  std::size_t operator()(const RunKey& key) const {
    std::size_t h = std::hash<std::wstring>()(key.text);
    std::uint32_t size = 0;
    std::memcpy(&size, &key.pixelSize, sizeof size);
    h ^= (std::size_t{size} + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
    h ^= (std::size_t{key.family} << 16 | key.flags) * 0x100000001B3ull;
    h ^= static_cast<std::size_t>(key.themeGeneration) * 0xC2B2AE3D27D4EB4Full;
    return h;
  }
};

// Rasterising density that keeps a w x h image within one shelf: 1 when it
// fits, else the largest factor that makes it fit.
float FitDensity(double w, double h) {
  const double longest = std::max(w, h);
  // A pixel to spare, so that rounding up cannot push the image past a shelf.
  return longest > kMaxEntrySide ? static_cast<float>((kMaxEntrySide - 1) / longest) : 1.0f;
}

}  // namespace

struct GlyphAtlas::Impl {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(std::size_t{kSize} * kSize, 0);
  std::unordered_map<RunKey, GlyphRunPlacement, RunKeyHash> runs;
  std::uint32_t cursorX = 1;
  std::uint32_t shelfTop = 1;
  std::uint32_t shelfHeight = 0;
  std::uint64_t generation = 0;
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;
  std::uint64_t themeGeneration = ThemeGeneration();
  bool overflowed = false;
  std::uint64_t overflows = 0;
  std::uint32_t dirtyRowBegin = 0;
  std::uint32_t dirtyRowEnd = kSize;

  // Copies a tightly packed w x h mask into the atlas at (x, y).
  void Blit(const std::uint8_t* mask, std::uint32_t w, std::uint32_t h, std::uint32_t x, std::uint32_t y) {
    for (std::uint32_t row = 0; row < h; ++row) {
      std::memcpy(pixels.data() + std::size_t{y + row} * kSize + x, mask + std::size_t{row} * w, w);
    }
  }
};

GlyphAtlas::GlyphAtlas() : impl_(std::make_unique<Impl>()) {}
GlyphAtlas::~GlyphAtlas() = default;

const std::uint8_t* GlyphAtlas::Pixels() const { return impl_->pixels.data(); }
std::uint64_t GlyphAtlas::Generation() const { return impl_->generation; }
std::size_t GlyphAtlas::EntryCount() const { return impl_->runs.size(); }
std::uint64_t GlyphAtlas::Hits() const { return impl_->hits; }
std::uint64_t GlyphAtlas::Misses() const { return impl_->misses; }
std::uint64_t GlyphAtlas::Overflows() const { return impl_->overflows; }
bool GlyphAtlas::Overflowed() const { return impl_->overflowed; }
std::uint32_t GlyphAtlas::DirtyRowBegin() const { return impl_->dirtyRowBegin; }
std::uint32_t GlyphAtlas::DirtyRowEnd() const { return impl_->dirtyRowEnd; }

bool GlyphAtlas::Reserve(std::uint32_t w, std::uint32_t h, std::uint32_t& x, std::uint32_t& y) {
  Impl& a = *impl_;
  if (w == 0 || h == 0 || w >= kLimit) return false;
  if (a.cursorX + w > kLimit) {
    a.cursorX = 1;
    a.shelfTop = a.shelfTop + a.shelfHeight + 1;
    a.shelfHeight = 0;
  }
  if (std::uint64_t{a.shelfTop} + h > kLimit) {
    a.overflowed = true;
    return false;
  }
  x = a.cursorX;
  y = a.shelfTop;
  a.cursorX += w + 1;
  a.shelfHeight = std::max(a.shelfHeight, h);
  a.dirtyRowBegin = std::min(a.dirtyRowBegin, y);
  a.dirtyRowEnd = std::max(a.dirtyRowEnd, y + h);
  ++a.generation;
  return true;
}

GlyphRunPlacement GlyphAtlas::Acquire(const DisplayList& list, const TextRunRef& run, float scale) {
  Impl& a = *impl_;
  const std::wstring_view text = list.TextOf(run);
  if (text.empty() || !(run.fontSize > 0)) return {};
  if (!(scale > 0)) scale = 1;
  RunKey key{std::wstring(text), scale * run.fontSize, run.fontFamily,
             static_cast<std::uint16_t>(run.runFlags & (kTextRunBold | kTextRunItalic)), ThemeGeneration()};
  if (const auto found = a.runs.find(key); found != a.runs.end()) {
    ++a.hits;
    return found->second;
  }
  ++a.misses;
  if (a.overflowed) return {};

  const Font font = ResolveAtlasFont(FontFamilyNameOf(run.fontFamily), key.pixelSize,
                                     (run.runFlags & kTextRunBold) != 0, (run.runFlags & kTextRunItalic) != 0);
  if (!font) return {};
  const TextLayout line = TextLayout::Create(text, font);
  if (!line.IsValid()) return {};

  // The outlines of every run, placed on the baseline at the line's start.
  std::vector<GlyphOutline> outlines;
  std::vector<Point> origins;
  float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (const GlyphRun& glyphRun : line.Runs()) {
    for (std::size_t g = 0; g < glyphRun.glyphs.size(); ++g) {
      GlyphOutline outline;
      if (!LoadGlyphOutline(glyphRun.font, glyphRun.glyphs[g], outline) || outline.points.empty()) continue;
      const Point origin{glyphRun.positions[g] + glyphRun.offsets[g].x, glyphRun.offsets[g].y};
      for (const Point& p : outline.points) {
        minX = std::min(minX, p.x + origin.x);
        maxX = std::max(maxX, p.x + origin.x);
        minY = std::min(minY, p.y + origin.y);
        maxY = std::max(maxY, p.y + origin.y);
      }
      outlines.push_back(std::move(outline));
      origins.push_back(origin);
    }
  }
  if (outlines.empty() || !(maxX > minX) || !(maxY > minY)) return {};
  // Whole pixels around the ink, so the glyphs keep their phase on the grid.
  const double left = std::floor(minX) - 1, top = std::floor(minY) - 1;
  const double inkW = std::ceil(maxX) + 1 - left, inkH = std::ceil(maxY) + 1 - top;
  const float density = FitDensity(inkW, inkH);
  const std::uint32_t w = std::min(kMaxEntrySide, static_cast<std::uint32_t>(std::ceil(inkW * density)));
  const std::uint32_t h = std::min(kMaxEntrySide, static_cast<std::uint32_t>(std::ceil(inkH * density)));
  if (w == 0 || h == 0) return {};
  std::vector<std::uint8_t> mask(std::size_t{w} * h, 0);
  const Matrix3x2 toPixels{density, 0, 0, density, static_cast<float>(-left * density),
                           static_cast<float>(-top * density)};
  if (!RasterizeOutlineMask(outlines.data(), origins.data(), outlines.size(), toPixels, mask.data(), w, h, w)) {
    return {};
  }
  std::uint32_t x = 0, y = 0;
  if (!Reserve(w, h, x, y)) return {};
  a.Blit(mask.data(), w, h, x, y);

  GlyphRunPlacement placement;
  placement.ok = true;
  placement.u0 = static_cast<float>(x) / kSize;
  placement.v0 = static_cast<float>(y) / kSize;
  placement.u1 = static_cast<float>(x + w) / kSize;
  placement.v1 = static_cast<float>(y + h) / kSize;
  placement.width = w / density / scale;
  placement.height = h / density / scale;
  placement.offsetX = static_cast<float>(left) / scale;
  placement.offsetY = static_cast<float>(line.Ascent() + top) / scale;
  placement.advance = line.Width() / scale;
  placement.lineHeight = line.Height() / scale;
  a.runs.emplace(std::move(key), placement);
  return placement;
}

GlyphRunPlacement GlyphAtlas::AcquireIcon(std::string_view markup, float size, float scale) {
  scratch_.assign(markup);
  return AcquireIcon(scratch_.c_str(), size, scale);
}

GlyphRunPlacement GlyphAtlas::AcquireIcon(const char* markup, float size, float scale) {
  Impl& a = *impl_;
  if (markup == nullptr || !(size > 0)) return {};
  if (!(scale > 0)) scale = 1;
  const double side = double{size} * scale + 0.5;
  if (!(side < 4294967295.0)) return {};
  const std::uint32_t s = static_cast<std::uint32_t>(side);
  if (s == 0) return {};
  RunKey key;
  key.text.assign(markup, markup + std::strlen(markup));
  for (wchar_t& c : key.text) c = static_cast<wchar_t>(static_cast<unsigned char>(c));
  key.pixelSize = static_cast<float>(s);
  key.family = 0xFFFF;
  if (const auto found = a.runs.find(key); found != a.runs.end()) {
    ++a.hits;
    return found->second;
  }
  ++a.misses;
  if (a.overflowed) return {};
  const IconPath path = CreateIconPath(markup);
  if (path.Empty()) return {};
  const IconSvgTraits traits = ReadIconSvgTraits(markup);
  // An icon larger than a shelf is drawn from a smaller bitmap.
  const std::uint32_t bitmapSide = std::min(s, kMaxEntrySide);
  const float k = std::min(bitmapSide / traits.viewBox.width, bitmapSide / traits.viewBox.height);
  const Matrix3x2 toPixels{k, 0, 0, k, (bitmapSide - traits.viewBox.width * k) / 2,
                           (bitmapSide - traits.viewBox.height * k) / 2};
  const MaskPaint paint = !traits.filled ? MaskPaint::Stroke
                          : traits.evenOdd ? MaskPaint::FillEvenOdd
                                           : MaskPaint::FillNonZero;
  std::vector<std::uint8_t> mask(std::size_t{bitmapSide} * bitmapSide, 0);
  if (!RasterizeIconMask(path, toPixels, paint, 2.0f, mask.data(), bitmapSide, bitmapSide, bitmapSide)) return {};
  std::uint32_t x = 0, y = 0;
  if (!Reserve(bitmapSide, bitmapSide, x, y)) return {};
  a.Blit(mask.data(), bitmapSide, bitmapSide, x, y);
  GlyphRunPlacement placement;
  placement.ok = true;
  placement.u0 = static_cast<float>(x) / kSize;
  placement.v0 = static_cast<float>(y) / kSize;
  placement.u1 = static_cast<float>(x + bitmapSide) / kSize;
  placement.v1 = static_cast<float>(y + bitmapSide) / kSize;
  placement.width = placement.height = s / scale;
  a.runs.emplace(std::move(key), placement);
  return placement;
}

void GlyphAtlas::Wipe() {
  Impl& a = *impl_;
  std::fill(a.pixels.begin(), a.pixels.end(), 0);
  a.runs.clear();
  a.cursorX = 1;
  a.shelfTop = 1;
  a.shelfHeight = 0;
  a.overflowed = false;
  a.dirtyRowBegin = 0;
  a.dirtyRowEnd = kSize;
  ++a.generation;
}

void GlyphAtlas::BeginFrame() {
  Impl& a = *impl_;
  const std::uint64_t theme = ThemeGeneration();
  if (theme != a.themeGeneration) {
    a.themeGeneration = theme;
    Wipe();
  } else if (a.overflowed) {
    ++a.overflows;
    Wipe();
  }
}

void GlyphAtlas::Clear() { Wipe(); }

void GlyphAtlas::MarkUploaded() {
  impl_->dirtyRowBegin = kSize;
  impl_->dirtyRowEnd = 0;
}

}  // namespace render
}  // namespace zo::ui
