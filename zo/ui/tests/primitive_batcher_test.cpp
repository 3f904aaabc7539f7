// The primitive batcher: instances, batch splits, skipped commands, placed
// text and icons, still marks and retries.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "zo/ui/display_list.h"
#include "zo/ui/primitive_batcher.h"

namespace zo::ui::render {
namespace {

// Places every run and icon with fixed metrics, or fails them all; may
// claim to be full until reset.
class FakeProvider : public CoverageProvider {
 public:
  GlyphRunPlacement AcquireRun(const DisplayList&, const TextRunRef&, float) override {
    ++runCalls;
    return Placement();
  }
  GlyphRunPlacement AcquireIcon(std::string_view markup, float size, float) override {
    lastIcon = std::string(markup);
    lastIconSize = size;
    return Placement();
  }
  bool Full() const override { return full; }
  void Reset() override {
    ++resets;
    full = false;
    fail = false;
  }

  GlyphRunPlacement Placement() const {
    if (fail) return {};
    GlyphRunPlacement p;
    p.ok = true;
    p.u0 = 0.1f;
    p.v0 = 0.2f;
    p.u1 = 0.3f;
    p.v1 = 0.4f;
    p.width = 44;
    p.height = 14;
    p.offsetX = 0.25f;
    p.offsetY = 1;
    p.advance = 40;
    p.lineHeight = 16;
    return p;
  }

  bool fail = false;
  bool full = false;
  int resets = 0;
  int runCalls = 0;
  std::string lastIcon;
  float lastIconSize = 0;
};

TEST(PrimitiveBatcherTest, UnsealedListBuildsNothing) {
  DisplayList list;
  list.AddRect(Rect{0, 0, 4, 4}, 0xFF000000u);
  PrimitiveBatcher batcher;
  EXPECT_TRUE(batcher.Build(list, nullptr, 1, false, false));
  EXPECT_FALSE(batcher.Valid());
  EXPECT_TRUE(batcher.Primitives().empty());
  EXPECT_TRUE(batcher.Batches().empty());
}

TEST(PrimitiveBatcherTest, ShapesRecordTheirParameters) {
  DisplayList list;
  list.PushClip(Rect{1, 2, 30, 40}, false);
  list.AddPattern(Rect{0, 0, 8, 8}, 0xFF112233u, 5, 0);
  list.AddRoundedRectOutline(Rect{0, 0, 10, 10}, 3, 0xFFFFFFFFu, 1.5f);
  list.AddLine(Point{1, 2}, Point{3, 4}, 0xFFFFFFFFu, 2);
  list.AddCircle(Point{5, 5}, 2, 0xFFFFFFFFu);
  list.AddRectOutline(Rect{0, 0, 5, 5}, 0xFFFFFFFFu, 0.5f);
  list.AddTriangle(Point{0, 0}, Point{4, 0}, Point{0, 4}, 0xFFFFFFFFu, 5);
  list.PopClip();
  list.Seal();
  PrimitiveBatcher batcher;
  ASSERT_TRUE(batcher.Build(list, nullptr, 2, false, false));
  const auto& p = batcher.Primitives();
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[0].shape, kShapePattern);
  EXPECT_EQ(p[0].stroke, 5.0f);
  EXPECT_EQ(p[0].radius, 1.0f);
  EXPECT_EQ(p[0].clip[0], 1.0f);
  EXPECT_EQ(p[0].clip[3], 42.0f);
  EXPECT_EQ(p[1].shape, kShapeRoundedRect);
  EXPECT_EQ(p[1].stroke, 1.5f);
  EXPECT_EQ(p[1].radius, 3.0f);
  EXPECT_EQ(p[2].shape, kShapeLine);
  EXPECT_EQ(p[2].bounds[2], 3.0f);
  EXPECT_EQ(p[2].stroke, 2.0f);
  EXPECT_EQ(p[3].shape, kShapeCircle);
  EXPECT_EQ(p[4].stroke, 0.5f);
  EXPECT_EQ(p[5].shape, kShapeTriangle);
  EXPECT_EQ(p[5].uv[1], 4.0f);
  EXPECT_EQ(p[5].uv[2], 5.0f);
  // Classes 1, 2, 1: three batches.
  ASSERT_EQ(batcher.Batches().size(), 3u);
  EXPECT_EQ(batcher.Batches()[1].kind, 2);
  EXPECT_EQ(batcher.Batches()[2].first, 2u);
  EXPECT_EQ(batcher.Batches()[2].count, 4u);
  EXPECT_EQ(batcher.Transforms().size(), 1u);
  EXPECT_EQ(batcher.Transforms()[0].rows[0], 1.0f);
}

TEST(PrimitiveBatcherTest, ImagesBatchBySlotAndSkipMissingOnes) {
  struct Case {
    std::vector<std::uint32_t> slots;
    std::vector<std::uint32_t> batchCounts;
    std::uint32_t skipped;
  } cases[] = {
      {{7, 7}, {2}, 0},
      {{7, 9, 7}, {1, 1, 1}, 0},
      {{7, 0xFFFFFFFFu, 7}, {2}, 1},
  };
  for (const Case& c : cases) {
    DisplayList list;
    for (std::uint32_t slot : c.slots) list.AddImage(Rect{0, 0, 4, 4}, slot, 0.5f);
    list.Seal();
    PrimitiveBatcher batcher;
    ASSERT_TRUE(batcher.Build(list, nullptr, 1, false, false));
    std::vector<std::uint32_t> counts;
    for (const Batch& b : batcher.Batches()) counts.push_back(b.count);
    EXPECT_EQ(counts, c.batchCounts);
    EXPECT_EQ(batcher.SkippedCount(), c.skipped);
    EXPECT_EQ(batcher.Batches()[0].image, 7);
    EXPECT_EQ(batcher.Primitives()[0].color, 0x80FFFFFFu);
    EXPECT_EQ(batcher.Primitives()[0].shape, kShapeImage);
  }
  // Graded, linear and nearest images carry their matrix and flags.
  DisplayList list;
  const float m[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.1f, 0, 0, 0};
  list.AddImageGraded(Rect{0, 0, 4, 4}, 3, 1, 0, 0, 1, 1, m, true, true);
  list.Seal();
  PrimitiveBatcher batcher;
  ASSERT_TRUE(batcher.Build(list, nullptr, 1, false, false));
  EXPECT_EQ(batcher.Primitives()[0].colorMatrixIndex, 1u);
  EXPECT_EQ(batcher.Primitives()[0].stroke, 3.0f);
  ASSERT_EQ(batcher.ColorMatrices().size(), 2u);
  EXPECT_EQ(batcher.ColorMatrices()[1].m[16], 0.1f);
}

TEST(PrimitiveBatcherTest, TextAndIconsArePlacedThroughTheProvider) {
  DisplayList list;
  list.AddText(Rect{10, 5, 100, 20}, 0xFF00FF00u, L"label", 12, 0, 1 << kTextRunHorizontalShift);
  list.AddIconMarkup(Rect{0, 0, 30, 20}, 0xFFFFFFFFu, "<svg/>");
  list.Seal();

  // Without a provider, text and icons count as skipped.
  PrimitiveBatcher batcher;
  ASSERT_TRUE(batcher.Build(list, nullptr, 1, false, false));
  EXPECT_EQ(batcher.SkippedCount(), 2u);
  EXPECT_TRUE(batcher.Primitives().empty());

  FakeProvider provider;
  ASSERT_TRUE(batcher.Build(list, &provider, 1.5f, false, false));
  ASSERT_EQ(batcher.Primitives().size(), 2u);
  const Primitive& text = batcher.Primitives()[0];
  // Centred: 10 + (100 - 40) / 2 + 0.25 = 40.25, snapped to the 1.5 grid.
  EXPECT_FLOAT_EQ(text.bounds[0], std::round(40.25f * 1.5f) / 1.5f);
  EXPECT_FLOAT_EQ(text.bounds[1], std::round(6.0f * 1.5f) / 1.5f);
  EXPECT_EQ(text.bounds[2], 44.0f);
  EXPECT_EQ(text.shape, kShapeGlyph);
  EXPECT_EQ(text.radius, 1.0f);
  EXPECT_EQ(text.uv[3], 0.4f);
  // Clipped at the sides of its box, not above or below.
  EXPECT_EQ(text.clip[0], 10.0f);
  EXPECT_EQ(text.clip[2], 110.0f);
  EXPECT_LT(text.clip[1], -1e6f);
  const Primitive& icon = batcher.Primitives()[1];
  EXPECT_EQ(icon.radius, 0.0f);
  EXPECT_EQ(provider.lastIcon, "<svg/>");
  EXPECT_EQ(provider.lastIconSize, 20.0f);
  EXPECT_FLOAT_EQ(icon.bounds[0], std::round((30 - 44) * 0.5f * 1.5f) / 1.5f);

  // Failed placements are skipped; a full provider is reset and the build
  // runs once more.
  provider.fail = true;
  ASSERT_TRUE(batcher.Build(list, &provider, 1, false, false));
  EXPECT_EQ(batcher.SkippedCount(), 2u);
  provider.fail = true;
  provider.full = true;
  EXPECT_TRUE(batcher.Build(list, &provider, 1, false, false));
  EXPECT_EQ(provider.resets, 1);
  EXPECT_EQ(batcher.RetriedBuilds(), 1u);
  EXPECT_EQ(batcher.Primitives().size(), 2u);
}

TEST(PrimitiveBatcherTest, StillMarkLimitsTheBuild) {
  DisplayList list;
  for (int i = 0; i < 5; ++i) list.AddRect(Rect{0, 0, 1, 1}, 0xFF000000u);
  list.stillMark = 5;
  list.AddRoundedRect(Rect{0, 0, 4, 4}, 1, 0xFF000000u);
  list.Seal();
  PrimitiveBatcher batcher;
  ASSERT_TRUE(batcher.Build(list, nullptr, 1, false, true));
  EXPECT_EQ(batcher.Primitives().size(), 1u);
  EXPECT_EQ(batcher.StillBatchIndex(), 0u);
  ASSERT_TRUE(batcher.Build(list, nullptr, 1, false, false));
  EXPECT_EQ(batcher.Primitives().size(), 6u);
  EXPECT_EQ(batcher.StillBatchIndex(), 1u);
  list.stillMark = -1;
  list.Seal();
  ASSERT_TRUE(batcher.Build(list, nullptr, 1, false, true));
  EXPECT_EQ(batcher.StillBatchIndex(), batcher.Batches().size());
}

}  // namespace
}  // namespace zo::ui::render
