#include "zo/ui/display_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "zo/ui/packed_color.h"

namespace zo::ui::render {
namespace {

Rect CommandRect(const Command& c) { return Rect{c.rect[0], c.rect[1], c.rect[2], c.rect[3]}; }

bool Same(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

Point Apply(const Matrix3x2& m, Point p) {
  return Point{p.x * m.m11 + p.y * m.m21 + m.dx, p.x * m.m12 + p.y * m.m22 + m.dy};
}

TEST(DisplayListTest, KindNamesClassesAndPackedColours) {
  const struct {
    int kind;
    const char* name;
    int cls;
  } kCases[] = {{0, "rect", 1},     {1, "pattern", 1}, {2, "rounded rect", 2}, {3, "line", 1},
                {4, "circle", 1},   {5, "text run", 3}, {6, "image", 4},       {7, "icon", 5},
                {8, "triangle", 1}, {9, "unknown", 0},  {255, "unknown", 0}};
  for (const auto& c : kCases) {
    EXPECT_STREQ(ToString(static_cast<CommandKind>(c.kind)), c.name) << c.kind;
    EXPECT_EQ(ClassOf(static_cast<CommandKind>(c.kind)), c.cls) << c.kind;
  }
  EXPECT_EQ(PackColor(Color{1.2f, -0.1f, 0.5f, 1}), 0xFFFF0080u);
  EXPECT_EQ(PackColor(Color{NAN, 0, 0, 0}), 0u);
  const Color back = UnpackColor(0x80FF0040u);
  EXPECT_FLOAT_EQ(back.a, 128 / 255.0f);
  EXPECT_FLOAT_EQ(back.r, 1.0f);
  EXPECT_FLOAT_EQ(back.b, 64 / 255.0f);
}

TEST(DisplayListTest, CommandsCarryFieldsAndTheStackState) {
  DisplayList list;
  list.AddRect(Rect{1, 2, 3, 4}, 0xFF102030u);
  list.PushOpacity(0.5f);
  list.AddRect(Rect{0, 0, 1, 1}, 0xFF102030u);
  list.AddRoundedRectOutline(Rect{0, 0, 10, 10}, 3, 0xFFFFFFFFu, 300);
  list.AddRoundedRectOutline(Rect{0, 0, 10, 10}, 3, 0xFFFFFFFFu, -1);
  list.AddPattern(Rect{0, 0, 4, 4}, 0xFF000000u, 4, 0);
  list.AddCircle(Point{10, 20}, 5, 0xFF000000u);
  list.AddLine(Point{1, 2}, Point{3, 4}, 0xFF000000u, 2);
  list.AddImage(Rect{0, 0, 8, 8}, 7, 0.5f);
  list.PopOpacity();
  list.PopOpacity();  // the bottom entry stays

  ASSERT_EQ(list.commands.size(), 8u);
  EXPECT_EQ(list.commands[0].color, 0xFF102030u);  // opacity 1: untouched
  EXPECT_EQ(list.commands[1].color, 0x80102030u);  // alpha 255 * 0.5 rounds to 128
  EXPECT_EQ(list.commands[2].data, 65533u);        // 255.99 * 256 + 0.5, truncated
  EXPECT_EQ(list.commands[2].flags, kCommandOutline);
  EXPECT_EQ(list.commands[3].data, 0u);
  EXPECT_EQ(list.commands[4].metric, 1.0f);  // cell size 0 becomes 1
  EXPECT_EQ(list.commands[4].data, 4u);
  EXPECT_TRUE(Same(CommandRect(list.commands[5]), Rect{5, 15, 10, 10}));
  EXPECT_EQ(list.commands[5].metric, 5.0f);
  EXPECT_TRUE(Same(CommandRect(list.commands[6]), Rect{1, 2, 3, 4}));
  EXPECT_EQ(list.commands[7].metric, 0.25f);  // image opacity x current opacity
  EXPECT_EQ(list.commands[7].color, 0u);
  EXPECT_EQ(list.opacityStack.size(), 1u);
  for (const Command& c : list.commands) EXPECT_EQ(c.batchClass, ClassOf(static_cast<CommandKind>(c.kind)));
}

TEST(DisplayListTest, SideTablesAndTheirBounds) {
  DisplayList list;
  list.AddText(Rect{0, 0, 50, 10}, 0xFF000000u, L"ab", 12, 1, kTextRunBold);
  list.AddText(Rect{0, 0, 50, 10}, 0xFF000000u, L"cde", 12, 1, 0);
  list.AddIconMarkup(Rect{0, 0, 16, 16}, 0xFF000000u, "<svg/>");
  EXPECT_EQ(list.TextOf(list.textRuns[1]), L"cde");
  EXPECT_EQ(list.MarkupOf(list.iconRefs[0]), "<svg/>");
  EXPECT_EQ(list.commands[1].data, 1u);
  EXPECT_TRUE(list.TextOf(TextRunRef{4, 2}).empty());  // runs past the pool
  EXPECT_TRUE(list.TextOf(TextRunRef{9, 0}).empty());
  EXPECT_EQ(list.TextOf(TextRunRef{9, 0}).data(), nullptr);
  EXPECT_TRUE(list.MarkupOf(IconRef{0xFFFFFFFFu, 2}).empty());  // offset + length wraps in 32 bits

  // A degenerate triangle is dropped; a real one keeps its corners.
  list.AddTriangle(Point{0, 0}, Point{1, 1}, Point{2, 2}, 0xFF000000u, 7);
  EXPECT_TRUE(list.triangles.empty());
  list.AddTriangle(Point{0, 0}, Point{4, 0}, Point{0, 3}, 0xFF000000u, 7);
  ASSERT_EQ(list.triangles.size(), 1u);
  EXPECT_TRUE(Same(CommandRect(list.commands.back()), Rect{0, 0, 4, 3}));

  // Graded images: the identity entry comes first.
  const float matrix[20] = {0.5f};
  list.AddImageGraded(Rect{0, 0, 1, 1}, 3, 1, 0, 0, 1, 1, matrix, true, true);
  ASSERT_EQ(list.colorMatrices.size(), 2u);
  EXPECT_EQ(list.colorMatrices[0].m[15], 1.0f);
  EXPECT_EQ(list.images.back().colorMatrix, 1u);
  EXPECT_EQ(list.images.back().linearSource, 1);

  DisplayList copy;
  copy = list;
  EXPECT_EQ(copy.commands.size(), list.commands.size());
  list.Clear();
  EXPECT_TRUE(list.commands.empty() && list.textPool.empty() && list.colorMatrices.empty());
  EXPECT_EQ(list.stillMark, -1);
  EXPECT_EQ(list.clipRects.size(), 1u);
  EXPECT_EQ(copy.TextOf(copy.textRuns[0]), L"ab");
}

TEST(DisplayListTest, ClipsIntersectAndReuseEqualRectangles) {
  DisplayList list;
  list.PushClip(Rect{0, 0, 100, 100}, false);
  ASSERT_EQ(list.clipRects.size(), 2u);
  list.PushClip(Rect{0, 0, 100, 100}, false);  // equal to the current clip
  EXPECT_EQ(list.clipRects.size(), 2u);
  EXPECT_EQ(list.clipStack.back(), 1u);
  list.PushTransform(Matrix3x2{1, 0, 0, 1, 50, 50});
  list.PushClip(Rect{0, 0, 100, 100}, false);
  EXPECT_TRUE(Same(list.CurrentClipRect(), Rect{50, 50, 50, 50}));
  list.PushClip(Rect{500, 500, 10, 10}, false);  // apart: an empty clip, never negative
  EXPECT_EQ(list.CurrentClipRect().width, 0.0f);
  list.AddRect(Rect{0, 0, 1, 1}, 0xFF000000u);
  EXPECT_EQ(list.commands.back().clipIndex, list.clipStack.back() & 0xFFFFu);
  EXPECT_EQ(list.commands.back().transformIndex, 1u);
  for (int i = 0; i < 10; ++i) list.PopClip();
  EXPECT_EQ(list.clipStack.size(), 1u);
}

TEST(DisplayListTest, ClipShapesOnlyUnderRotationAndInherited) {
  DisplayList list;
  list.PushTransform(Matrix3x2{2, 0, 0, 3, 10, 10});  // scale and translation
  list.PushClip(Rect{0, 0, 10, 10}, true);
  EXPECT_EQ(list.clipStack.back() >> 16, 0u);
  list.PopClip();

  const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
  const Matrix3x2 rotation{c, s, -s, c, 40, 20};
  list.PushTransform(rotation);
  const Rect local{10, 20, 30, 10};
  list.PushClip(local, true);
  const std::uint32_t shape = list.clipStack.back() >> 16;
  ASSERT_NE(shape, 0u);
  // The shape matrix takes screen points of the local rectangle's corners to
  // the corners of [-1, 1]^2.
  const Matrix3x2& m = list.transforms[shape];
  const Point topLeft = Apply(m, Apply(rotation, Point{10, 20}));
  const Point bottomRight = Apply(m, Apply(rotation, Point{40, 30}));
  EXPECT_NEAR(topLeft.x, -1, 1e-4);
  EXPECT_NEAR(topLeft.y, -1, 1e-4);
  EXPECT_NEAR(bottomRight.x, 1, 1e-4);
  EXPECT_NEAR(bottomRight.y, 1, 1e-4);
  list.PushClip(Rect{0, 0, 5, 5}, false);  // a nested clip inherits the shape
  EXPECT_EQ(list.clipStack.back() >> 16, shape);
  list.AddRect(Rect{0, 0, 1, 1}, 0xFF000000u);
  EXPECT_EQ(list.commands.back().clipTransformIndex, shape);
}

TEST(DisplayListTest, IndexTablesStopAtSixteenBits) {
  DisplayList list;
  for (int i = 0; i < 70000; ++i) list.PushTransform(Matrix3x2{1, 0, 0, 1, static_cast<float>(i), 0});
  EXPECT_EQ(list.transforms.size(), kMaxIndexedEntries + 1);
  EXPECT_EQ(list.transformStack.back(), kMaxIndexedEntries);  // the enclosing transform again
  list.PushClip(Rect{0, 0, 5, 5}, false);
  list.AddRect(Rect{0, 0, 1, 1}, 0xFF000000u);
  EXPECT_EQ(list.commands.back().transformIndex, kMaxIndexedEntries);
}

TEST(DisplayListTest, LayersAndSealing) {
  DisplayList list;
  list.AddRect(Rect{0, 0, 1, 1}, 0xFF000000u);
  list.AddRect(Rect{0, 0, 1, 1}, 0xFF000000u);
  list.AddText(Rect{0, 0, 1, 1}, 0xFF000000u, L"x", 10, 0, 0);
  list.AddRect(Rect{0, 0, 1, 1}, 0xFF000000u);
  list.Seal();
  ASSERT_EQ(list.ranges.size(), 3u);
  EXPECT_EQ(list.ranges[0].batchClass, 1);
  EXPECT_EQ(list.ranges[0].count, 2u);
  EXPECT_EQ(list.ranges[1].batchClass, 3);
  EXPECT_EQ(list.ranges[2].first, 3u);
  list.stillMark = 1;
  list.Seal();
  ASSERT_EQ(list.ranges.size(), 4u);
  EXPECT_EQ(list.ranges[0].count, 1u);

  // Layers never nest; an empty one disappears; layer contents never share
  // a range with what is outside.
  list.Clear();
  EXPECT_FALSE(list.BeginLayer(Rect{20000000, 0, 5, 5}, BlendMode::Multiply, 1));  // outside every clip
  ASSERT_TRUE(list.BeginLayer(Rect{0, 0, 10, 10}, BlendMode::Screen, 2));
  EXPECT_FALSE(list.BeginLayer(Rect{0, 0, 10, 10}, BlendMode::Normal, 1));
  list.EndLayer();
  EXPECT_TRUE(list.layers.empty());
  list.AddRect(Rect{0, 0, 1, 1}, 0xFF000000u);
  ASSERT_TRUE(list.BeginLayer(Rect{0, 0, 10, 10}, BlendMode::Screen, 2));
  list.AddRect(Rect{0, 0, 1, 1}, 0xFF000000u);
  list.AddRect(Rect{0, 0, 1, 1}, 0xFF000000u);
  list.EndLayer();
  list.AddRect(Rect{0, 0, 1, 1}, 0xFF000000u);
  ASSERT_EQ(list.layers.size(), 1u);
  EXPECT_EQ(list.layers[0].opacity, 1.0f);
  EXPECT_EQ(list.layers[0].blendMode, 2);
  list.Seal();
  ASSERT_EQ(list.ranges.size(), 3u);
  EXPECT_EQ(list.ranges[0].layer, 0u);
  EXPECT_EQ(list.ranges[1].layer, 1u);
  EXPECT_EQ(list.ranges[1].count, 2u);
  EXPECT_EQ(list.ranges[2].layer, 0u);
  EXPECT_TRUE(list.sealed);
  list.AddRect(Rect{0, 0, 1, 1}, 0xFF000000u);
  EXPECT_FALSE(list.sealed);
}

TEST(DisplayListTest, ResourceKeyHash) {
  EXPECT_EQ(HashResourceKey(""), 2166136261u);
  EXPECT_EQ(HashResourceKey("a"), 0xE40C292Cu);
  EXPECT_EQ(HashResourceKey("foobar"), 0xBF9CF968u);
}

}  // namespace
}  // namespace zo::ui::render
