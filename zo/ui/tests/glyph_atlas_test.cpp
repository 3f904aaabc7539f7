// The glyph and icon atlas: shelves, caching, wipes, icons, font rows and
// runs too wide for a shelf.

#include <gtest/gtest.h>

#include <string>

#include "zo/ui/display_list.h"
#include "zo/ui/glyph_atlas.h"

namespace zo::ui::render {
namespace {

TEST(GlyphAtlasTest, ShelvesReserveWithGutters) {
  GlyphAtlas atlas;
  std::uint32_t x = 0, y = 0;
  EXPECT_TRUE(atlas.Reserve(2046, 10, x, y));
  EXPECT_EQ(x, 1u);
  EXPECT_EQ(y, 1u);
  EXPECT_FALSE(atlas.Reserve(2047, 10, x, y));
  EXPECT_FALSE(atlas.Reserve(0, 10, x, y));
  EXPECT_FALSE(atlas.Overflowed());

  GlyphAtlas shelves;
  ASSERT_TRUE(shelves.Reserve(1000, 20, x, y));
  EXPECT_EQ(x, 1u);
  ASSERT_TRUE(shelves.Reserve(1000, 20, x, y));
  EXPECT_EQ(x, 1002u);
  const std::uint64_t generation = shelves.Generation();
  ASSERT_TRUE(shelves.Reserve(100, 5, x, y));
  EXPECT_EQ(x, 1u);
  EXPECT_EQ(y, 22u);
  EXPECT_EQ(shelves.Generation(), generation + 1);
  shelves.MarkUploaded();
  ASSERT_TRUE(shelves.Reserve(10, 5, x, y));
  EXPECT_EQ(shelves.DirtyRowBegin(), 22u);
  EXPECT_EQ(shelves.DirtyRowEnd(), 27u);

  // Filling the height overflows; the next frame wipes and counts it.
  while (shelves.Reserve(2000, 200, x, y)) {
  }
  EXPECT_TRUE(shelves.Overflowed());
  shelves.BeginFrame();
  EXPECT_FALSE(shelves.Overflowed());
  EXPECT_EQ(shelves.Overflows(), 1u);
  EXPECT_EQ(shelves.DirtyRowBegin(), 0u);
  EXPECT_EQ(shelves.DirtyRowEnd(), 2048u);
  ASSERT_TRUE(shelves.Reserve(5, 5, x, y));
  EXPECT_EQ(y, 1u);
  shelves.BeginFrame();  // nothing to do
  EXPECT_EQ(shelves.Overflows(), 1u);
}

TEST(GlyphAtlasTest, RunsAreRasterisedOnceAndReused) {
  DisplayList list;
  list.AddText(Rect{0, 0, 100, 20}, 0xFFFFFFFFu, L"Hello", 12, 0, 0);
  GlyphAtlas atlas;
  const GlyphRunPlacement first = atlas.Acquire(list, list.textRuns[0], 2);
  ASSERT_TRUE(first.ok);
  EXPECT_GT(first.advance, 20.0f);
  EXPECT_GT(first.lineHeight, 12.0f);
  EXPECT_GT(first.width, 0.0f);
  // The rectangle holds ink.
  int ink = 0;
  const std::uint32_t x0 = static_cast<std::uint32_t>(first.u0 * 2048), x1 = static_cast<std::uint32_t>(first.u1 * 2048);
  const std::uint32_t y0 = static_cast<std::uint32_t>(first.v0 * 2048), y1 = static_cast<std::uint32_t>(first.v1 * 2048);
  EXPECT_NEAR((x1 - x0) / 2.0f, first.width, 1e-3f);
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = x0; x < x1; ++x) ink += atlas.Pixels()[y * 2048 + x] > 128;
  }
  EXPECT_GT(ink, 50);
  const GlyphRunPlacement again = atlas.Acquire(list, list.textRuns[0], 2);
  EXPECT_EQ(again.u0, first.u0);
  EXPECT_EQ(atlas.Misses(), 1u);
  EXPECT_EQ(atlas.Hits(), 1u);
  EXPECT_EQ(atlas.EntryCount(), 1u);
  // Another pixel size is another entry.
  EXPECT_TRUE(atlas.Acquire(list, list.textRuns[0], 1).ok);
  EXPECT_EQ(atlas.EntryCount(), 2u);

  // Empty text, a zero size or white space alone fail.
  DisplayList bad;
  bad.AddText(Rect{0, 0, 10, 10}, 0, L"", 12, 0, 0);
  bad.AddText(Rect{0, 0, 10, 10}, 0, L"x", 0, 0, 0);
  bad.AddText(Rect{0, 0, 10, 10}, 0, L"   ", 12, 0, 0);
  for (const TextRunRef& run : bad.textRuns) EXPECT_FALSE(atlas.Acquire(bad, run, 1).ok);

  // A full atlas fails new runs until its next frame.
  std::uint32_t x = 0, y = 0;
  while (atlas.Reserve(2000, 300, x, y)) {
  }
  DisplayList other;
  other.AddText(Rect{0, 0, 10, 10}, 0, L"World", 12, 0, 0);
  EXPECT_FALSE(atlas.Acquire(other, other.textRuns[0], 1).ok);
  atlas.BeginFrame();
  EXPECT_EQ(atlas.EntryCount(), 0u);
  EXPECT_TRUE(atlas.Acquire(other, other.textRuns[0], 1).ok);
}

TEST(GlyphAtlasTest, RunsWiderThanAShelfStillDraw) {
  DisplayList list;
  list.AddText(Rect{0, 0, 10, 10}, 0xFFFFFFFFu, std::wstring(300, L'W'), 14, 0, 0);
  GlyphAtlas atlas;
  const GlyphRunPlacement p = atlas.Acquire(list, list.textRuns[0], 2);
  ASSERT_TRUE(p.ok);
  EXPECT_GT(p.advance * 2, 2046.0f);
  EXPECT_NEAR(p.width, p.advance, p.advance * 0.1f);  // drawn at its full width from fewer pixels
  EXPECT_LE((p.u1 - p.u0) * 2048, 2046.5f);
  EXPECT_FALSE(atlas.Overflowed());
}

TEST(GlyphAtlasTest, IconsFillOrStrokeTheirOutline) {
  GlyphAtlas atlas;
  auto pixel = [&](const GlyphRunPlacement& p, std::uint32_t dx, std::uint32_t dy) {
    return atlas.Pixels()[(static_cast<std::uint32_t>(p.v0 * 2048) + dy) * 2048 + static_cast<std::uint32_t>(p.u0 * 2048) + dx];
  };
  // No view box: 24 x 24. A filled square over the middle half.
  const GlyphRunPlacement filled =
      atlas.AcquireIcon("<svg><rect x=\"6\" y=\"6\" width=\"12\" height=\"12\"/></svg>", 24, 2);
  ASSERT_TRUE(filled.ok);
  EXPECT_EQ(filled.width, 24.0f);
  EXPECT_EQ((filled.u1 - filled.u0) * 2048, 48.0f);
  EXPECT_EQ(pixel(filled, 24, 24), 255);
  EXPECT_EQ(pixel(filled, 4, 4), 0);
  // fill="none": the outline is stroked, the middle stays empty.
  const GlyphRunPlacement stroked = atlas.AcquireIcon(
      std::string_view("<svg fill=\"none\"><rect x=\"6\" y=\"6\" width=\"12\" height=\"12\"/></svg>"), 24, 2);
  ASSERT_TRUE(stroked.ok);
  EXPECT_EQ(pixel(stroked, 24, 24), 0);
  EXPECT_EQ(pixel(stroked, 24, 12), 255);
  EXPECT_EQ(atlas.EntryCount(), 2u);
  EXPECT_TRUE(atlas.AcquireIcon("<svg><rect x=\"6\" y=\"6\" width=\"12\" height=\"12\"/></svg>", 24, 2).ok);
  EXPECT_EQ(atlas.Hits(), 1u);
  // No shapes, no markup or no size fail without caching.
  EXPECT_FALSE(atlas.AcquireIcon("<svg></svg>", 24, 1).ok);
  EXPECT_FALSE(atlas.AcquireIcon(static_cast<const char*>(nullptr), 24, 1).ok);
  EXPECT_FALSE(atlas.AcquireIcon("<svg><rect width=\"1\" height=\"1\"/></svg>", 0, 1).ok);
  EXPECT_EQ(atlas.EntryCount(), 2u);
}

TEST(GlyphAtlasTest, FamilyRowsMatchNames) {
  const Font lower = ResolveAtlasFont(L"inter", 12, false, false);
  ASSERT_TRUE(lower);
  EXPECT_EQ(lower.Face()->family, "Inter");
  const Font boldItalic = ResolveAtlasFont(L"INTER", 12, true, true);
  ASSERT_TRUE(boldItalic);
  EXPECT_TRUE(boldItalic.Face()->italic);
  EXPECT_GE(boldItalic.Face()->weight, 600);
  const Font mono = ResolveAtlasFont(L"jetbrains mono", 12, false, false);
  ASSERT_TRUE(mono);
  EXPECT_TRUE(mono.Face()->monospaced);
  // An unknown family falls back to the system font; no size, no font.
  EXPECT_TRUE(ResolveAtlasFont(L"No Such Family", 12, false, false));
  EXPECT_FALSE(ResolveAtlasFont(L"Inter", 0, false, false));
}

}  // namespace
}  // namespace zo::ui::render
