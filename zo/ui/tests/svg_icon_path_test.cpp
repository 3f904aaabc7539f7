// The SVG icon reader: view boxes, shapes, path data and its malformed forms,
// and icons drawn on the bitmap path.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "zo/ui/display_list.h"
#include "zo/ui/svg_icon_path.h"
#include "zo/ui/tests/render_probe.h"

namespace zo::ui {
namespace {

using render::CreateIconPath;
using render::IconPath;
using Verb = IconPath::Verb;

std::string Verbs(const IconPath& path) {
  std::string out;
  for (Verb v : path.verbs) out += "MLCZ"[static_cast<int>(v)];
  return out;
}

Point LastPoint(const IconPath& path) { return path.points.back(); }

TEST(SvgIconPathTest, ViewBoxes) {
  struct Case {
    const char* markup;
    Size expected;
  } cases[] = {
      {nullptr, {24, 24}},
      {"<svg>", {24, 24}},
      {"<svg viewBox=\"0 0 16 12\">", {16, 12}},
      {"<svg viewBox='0,0,20,10'>", {20, 10}},
      {"<svg viewBox=\"0 0 0 12\">", {24, 24}},
      {"<svg viewBox=\"0 0 x 12\">", {24, 24}},
      {"<svg viewBox>", {24, 24}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detail::ParseSvgViewBox(c.markup), c.expected) << (c.markup ? c.markup : "null");
  }
  const render::IconSvgTraits traits = render::ReadIconSvgTraits(
      "<svg viewBox=\"0 0 16 12\" fill=\"none\" fill-rule=\"evenodd\"><path d=\"M0 0\" fill=\"red\"/></svg>");
  EXPECT_EQ(traits.viewBox, (Size{16, 12}));
  EXPECT_FALSE(traits.filled);
  EXPECT_TRUE(traits.evenOdd);
  const render::IconSvgTraits plain = render::ReadIconSvgTraits("<svg viewBox=\"0 0 a 12\">");
  EXPECT_EQ(plain.viewBox, (Size{24, 24}));
  EXPECT_TRUE(plain.filled);
  EXPECT_FALSE(plain.evenOdd);
}

TEST(SvgIconPathTest, PathDataCommands) {
  // Pairs after the first repeat as line-to.
  IconPath path = CreateIconPath("<path d=\"M1 2 3 4 5 6\"/>");
  EXPECT_EQ(Verbs(path), "MLL");
  EXPECT_EQ(LastPoint(path), (Point{5, 6}));

  // Relative h, v and a close: a right triangle whose close returns to (10, 10).
  path = CreateIconPath("<path d=\"M10 10h5v5z l1 1\"/>");
  EXPECT_EQ(Verbs(path), "MLLZL");
  EXPECT_EQ(path.points[1], (Point{15, 10}));
  EXPECT_EQ(path.points[2], (Point{15, 15}));
  EXPECT_EQ(path.points[3], (Point{11, 11}));  // relative to the subpath start after Z

  // S after L takes the current point as its first control; after C it
  // reflects the last control.
  path = CreateIconPath("<path d=\"M0 0 L10 0 S20 10 30 0\"/>");
  ASSERT_EQ(Verbs(path), "MLC");
  EXPECT_EQ(path.points[2], (Point{10, 0}));
  path = CreateIconPath("<path d=\"M0 0 C0 10 10 10 10 0 s10 -10 20 0\"/>");
  ASSERT_EQ(Verbs(path), "MCC");
  EXPECT_EQ(path.points[4], (Point{10, -10}));
  EXPECT_EQ(LastPoint(path), (Point{30, 0}));

  // Quadratic curves are raised to cubic ones; T reflects the control.
  path = CreateIconPath("<path d=\"M0 0 Q15 15 30 0 T60 0\"/>");
  ASSERT_EQ(Verbs(path), "MCC");
  EXPECT_EQ(path.points[1], (Point{10, 10}));
  EXPECT_NEAR(path.points[4].y, -10.0f, 1e-4f);
}

TEST(SvgIconPathTest, Arcs) {
  // Radii too small for the end points are scaled until they just reach:
  // a half circle of radius 10 from (0, 0) to (20, 0).
  IconPath small = CreateIconPath("<path d=\"M0 0 A1 1 0 0 1 20 0\"/>");
  ASSERT_GE(small.verbs.size(), 3u);
  EXPECT_EQ(LastPoint(small), (Point{20, 0}));
  // Two quarter pieces: the first ends at the top of a radius-10 circle.
  ASSERT_EQ(Verbs(small), "MCC");
  EXPECT_NEAR(small.points[3].x, 10.0f, 1e-4f);
  EXPECT_NEAR(std::fabs(small.points[3].y), 10.0f, 1e-4f);
  // Flags written with a separator and as two adjacent digits read the same.
  const IconPath spaced = CreateIconPath("<path d=\"M0 0 A10 10 0 1 1 20 0\"/>");
  const IconPath packed = CreateIconPath("<path d=\"M0 0 A10 10 0 1120 0\"/>");
  EXPECT_EQ(spaced.points, packed.points);
  EXPECT_EQ(spaced.verbs, packed.verbs);
  // A zero radius is a line.
  EXPECT_EQ(Verbs(CreateIconPath("<path d=\"M0 0 a0 5 0 0 0 7 7\"/>")), "ML");
}

TEST(SvgIconPathTest, ShapesAndMalformedInput) {
  EXPECT_EQ(Verbs(CreateIconPath("<svg><line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/></svg>")), "ML");
  EXPECT_EQ(Verbs(CreateIconPath("<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>")), "MLLLZ");
  EXPECT_EQ(Verbs(CreateIconPath("<polygon points=\"0,0 4,0 4,4\"/>")), "MLLZ");
  EXPECT_EQ(Verbs(CreateIconPath("<polyline points=\"0,0 4,0 4,4 9\"/>")), "MLL");
  EXPECT_EQ(Verbs(CreateIconPath("<circle cx=\"5\" cy=\"5\" r=\"2\"/>")).back(), 'Z');
  // A rounded rectangle with rx only uses it for both radii.
  EXPECT_NE(Verbs(CreateIconPath("<rect width=\"10\" height=\"10\" rx=\"2\"/>")).find('C'), std::string::npos);
  // "x" first occurs inside "rx": x reads rx's value.
  const IconPath odd = CreateIconPath("<rect rx=\"0\" x=\"5\" y=\"1\" width=\"2\" height=\"2\"/>");
  EXPECT_EQ(odd.points[0], (Point{0, 1}));

  struct Case {
    const char* markup;
    const char* verbs;
  } cases[] = {
      {"<path d=\"L1 1\"/>", ""},               // a line before any move
      {"<path d=\"z M1 1\"/>", "M"},            // a close before the first move is ignored
      {"<path d=\"M1 1 L2\"/>", "M"},           // an incomplete command adds nothing
      {"<path d=\"M1 1 X2 2\"/>", "M"},         // an unknown letter ends the parse
      {"<path d=\"M1 1 L2 2 # 3\"/>", "ML"},    // an unreadable number ends it too
      {"<path d=\"M1 1 Z3 3\"/>", "MZ"},        // numbers after Z end it
      {"<path d=\"5 5\"/>", ""},                // no command at all
      {"<path d=\"M1e1 -.5-2+3\"/>", "ML"},     // exponents, signs, leading points
      {"<g><svg></svg>", ""},                   // tags that add nothing
      {"<path d=\"M1 1 L2 2\"", ""},            // an unclosed tag
  };
  for (const Case& c : cases) EXPECT_EQ(Verbs(CreateIconPath(c.markup)), c.verbs) << c.markup;
  EXPECT_EQ(CreateIconPath("<path d=\"M1e1 -.5-2+3\"/>").points[1], (Point{-2, 3}));
}

constexpr char kWideIcon[] = "<svg viewBox=\"0 0 16 12\"><rect x=\"0\" y=\"0\" width=\"16\" height=\"12\"/></svg>";

TEST(SvgIconPathTest, BitmapPathDrawsFittedTintedIcons) {
  // A 16 x 12 view box in a 32 x 32 box: a 32 x 24 icon, 4 dip above and below.
  const FrameCapture frame = testing::RenderFrame(
      40, 40, [](Renderer& r) { r.DrawSvgIcon(kWideIcon, Rect{4, 4, 32, 32}, Color{0, 0, 1, 1}); });
  EXPECT_EQ(testing::PixelAt(frame, 10, 7).a, 0);
  EXPECT_EQ(testing::PixelAt(frame, 10, 8).a, 255);
  EXPECT_EQ(testing::PixelAt(frame, 10, 8).b, 255);
  EXPECT_EQ(testing::PixelAt(frame, 10, 8).r, 0);
  EXPECT_EQ(testing::PixelAt(frame, 35, 31).a, 255);
  EXPECT_EQ(testing::PixelAt(frame, 35, 32).a, 0);
  EXPECT_NEAR(testing::Coverage(frame), 32.0 * 24.0, 1.0);

  // Stroked when the root says fill="none"; the GPU path records the markup.
  render::DisplayList list;
  const FrameCapture ring = testing::RenderFrame(24, 24, [&](Renderer& r) {
    r.SetRecordingListForTesting(&list);
    r.DrawSvgIcon("<svg fill=\"none\"><rect x=\"4\" y=\"4\" width=\"16\" height=\"16\"/></svg>", Rect{0, 0, 24, 24},
                  Color{1, 1, 1, 1});
    r.SetRecordingListForTesting(nullptr);
  });
  EXPECT_EQ(testing::PixelAt(ring, 12, 12).a, 0);
  EXPECT_EQ(testing::PixelAt(ring, 12, 4).a, 255);
  ASSERT_EQ(list.iconRefs.size(), 1u);
  EXPECT_EQ(list.MarkupOf(list.iconRefs[0]).substr(0, 16), "<svg fill=\"none\"");
}

}  // namespace
}  // namespace zo::ui
