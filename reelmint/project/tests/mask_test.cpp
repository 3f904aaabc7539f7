#include "reelmint/project/mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "reelmint/project/tests/record_equality.h"
#include "zo/core/geometry.h"

namespace rmt::project {
namespace {

constexpr char kMaskMessage[] = "A mask needs an id, a name, and 1-64 contours.";
constexpr char kEdgeModeMessage[] = "The mask edge mode is invalid.";
constexpr char kEdgeCurveMessage[] = "The mask edge curve is invalid.";
constexpr char kMaskOptionMessage[] = "Mask option animation requires valid Hold keys.";
constexpr char kShapeOptionMessage[] = "Shape option animation requires valid Hold keys.";
constexpr char kContourMessage[] = "A mask contour has an invalid or duplicate id or type.";
constexpr char kContourCurveMessage[] = "A mask contour curve is invalid or exceeds 65536 keys.";
constexpr char kScoreLimitMessage[] = "A mask exceeds the one-megapixel score limit.";
constexpr char kObjectMessage[] = "An object mask needs a bounded score image and model identity.";
constexpr char kRangeMessage[] = "The tracked mask range is invalid.";
constexpr char kFramesMessage[] = "Tracked mask frames exceed their bounds or are invalid.";
constexpr char kPointsMessage[] =
    "A mask path needs 3 points, a brush needs 1, and a mask permits 4096 points.";
constexpr char kPointIdMessage[] = "Mask point ids must be nonzero and unique.";
constexpr char kPointCurveMessage[] = "A mask point curve is invalid or exceeds 65536 keys.";
constexpr char kOutsideMessage[] =
    "This source frame is outside the tracked mask range. Track the extended clip range.";

MaskPoint Point(uint64_t id, double x, double y) {
  MaskPoint p;
  p.id = id;
  p.x = zo::Curve{x, {}};
  p.y = zo::Curve{y, {}};
  return p;
}

// Mask 1 with a rectangle (contour 7) and a path (contour 8, points 20..22).
Mask TwoContourMask() {
  Mask mask = MakeMask(MaskShape::Rectangle, 1, 7);
  MaskContour path = MakeMask(MaskShape::Path, 1, 8).contours.front();
  path.points = {Point(20, 0.1, 0.1), Point(21, 0.9, 0.1), Point(22, 0.5, 0.9)};
  mask.contours.push_back(path);
  return mask;
}

MaskContour ObjectContour(uint64_t id, int w, int h) {
  MaskContour c = MakeMask(MaskShape::Object, 1, id).contours.front();
  c.scoreWidth = w;
  c.scoreHeight = h;
  c.scores.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 128);
  c.model = "segmenter-v1";
  return c;
}

MaskTracking Tracked(long long start, long long end, std::vector<MaskTrackFrame> frames) {
  MaskTracking t;
  t.start = start;
  t.end = end;
  t.fingerprint = MaskTrackFingerprint(frames);
  t.frames = std::make_shared<const std::vector<MaskTrackFrame>>(std::move(frames));
  return t;
}

MaskTrackFrame Frame(long long time, float x, float y, float confidence = 1) {
  MaskTrackFrame f;
  f.time = time;
  f.x = x;
  f.y = y;
  f.confidence = confidence;
  return f;
}

zo::Curve HoldKeyed(double constant, double keyValue,
                    zo::Interpolation interpolation = zo::Interpolation::Hold) {
  zo::Curve c{constant, {}};
  c.SetKey(0, keyValue, interpolation);
  return c;
}

std::string Validation(const Mask& mask) {
  std::string error;
  return ValidateMask(mask, &error) ? std::string("ok") : error;
}

TEST(MaskTest, TokensAreExact) {
  EXPECT_STREQ(MaskShapeKey(MaskShape::Object), "object");
  EXPECT_STREQ(MaskShapeKey(static_cast<MaskShape>(5)), "");
  EXPECT_STREQ(MaskShapeKey(static_cast<MaskShape>(-1)), "");
  EXPECT_STREQ(MaskCombineKey(MaskCombine::Exclude), "exclude");
  for (int i = 0; i < 5; ++i) {
    MaskShape shape{};
    MaskCombine combine{};
    ASSERT_TRUE(ReadMaskShape(MaskShapeKey(static_cast<MaskShape>(i)), &shape));
    ASSERT_TRUE(ReadMaskCombine(MaskCombineKey(static_cast<MaskCombine>(i)), &combine));
    EXPECT_EQ(static_cast<int>(shape), i);
    EXPECT_EQ(static_cast<int>(combine), i);
  }
  MaskCombine combine = MaskCombine::Add;
  EXPECT_FALSE(ReadMaskCombine("Replace", &combine));
  EXPECT_FALSE(ReadMaskCombine("replace ", &combine));
  EXPECT_FALSE(ReadMaskCombine("", &combine));
  EXPECT_EQ(combine, MaskCombine::Add);
  EXPECT_TRUE(ReadMaskCombine("replace", &combine));
  EXPECT_EQ(combine, MaskCombine::Replace);
  EXPECT_FALSE(ReadMaskCombine("replace", nullptr));
  EXPECT_FALSE(ReadMaskShape("replace", nullptr));
}

TEST(MaskTest, MakeMaskDefaults) {
  const Mask rect = MakeMask(MaskShape::Rectangle, 3, 4);
  EXPECT_EQ(rect.name, L"Rectangle");
  EXPECT_TRUE(rect.enabled && rect.antialias && !rect.invert);
  EXPECT_EQ(rect.opacity.constant, 100);
  EXPECT_EQ(rect.threshold.constant, 0.5);
  ASSERT_EQ(rect.contours.size(), 1u);
  EXPECT_EQ(rect.contours[0].id, 4u);
  EXPECT_EQ(rect.contours[0].width.constant, 0.5);
  EXPECT_EQ(rect.contours[0].brushSize.constant, 24);
  EXPECT_EQ(Validation(rect), "ok");

  const Mask path = MakeMask(MaskShape::Path, 10, 11);
  EXPECT_EQ(path.name, L"Path");
  EXPECT_EQ(path.contours[0].x.constant, 0.5);
  EXPECT_EQ(path.contours[0].width.constant, 1.0);
  EXPECT_EQ(path.contours[0].height.constant, 1.0);
  EXPECT_TRUE(path.contours[0].points.empty());
  EXPECT_EQ(Validation(path), kPointsMessage);

  EXPECT_EQ(MakeMask(MaskShape::Object, 1, 2).name, L"Object (Held)");
  EXPECT_EQ(Validation(MakeMask(MaskShape::Object, 1, 2)), kObjectMessage);
  EXPECT_EQ(Validation(MakeMask(static_cast<MaskShape>(9), 1, 2)), kMaskMessage);
}

TEST(MaskTest, SelectionContours) {
  using P = zo::Point;
  const P flat[] = {{0.2f, 0.3f}, {0.6f, 0.3f}};
  EXPECT_FALSE(MakeSelectionContour(MaskShape::Rectangle, flat));
  const P drag[] = {{0.6f, 0.9f}, {0.5f, 0.5f}, {0.2f, 0.3f}};
  const auto ellipse = MakeSelectionContour(MaskShape::Ellipse, drag);
  ASSERT_TRUE(ellipse);
  EXPECT_EQ(ellipse->shape, MaskShape::Ellipse);
  EXPECT_NEAR(ellipse->x.constant, 0.4, 1e-6);
  EXPECT_NEAR(ellipse->y.constant, 0.6, 1e-6);
  EXPECT_NEAR(ellipse->width.constant, 0.4, 1e-6);
  EXPECT_NEAR(ellipse->height.constant, 0.6, 1e-6);

  const P two[] = {{0.1f, 0.1f}, {0.5f, 0.5f}};
  EXPECT_FALSE(MakeSelectionContour(MaskShape::Path, two));
  const P three[] = {{0.1f, 0.1f}, {1.0f, 0.5f}, {0.2f, 0.9f}};
  const auto path = MakeSelectionContour(MaskShape::Path, three);
  ASSERT_TRUE(path);
  ASSERT_EQ(path->points.size(), 3u);
  EXPECT_EQ(path->points[0].id, 3u);
  EXPECT_EQ(path->points[2].id, 5u);
  EXPECT_FLOAT_EQ(static_cast<float>(path->points[1].x.constant), 1.0f);
  EXPECT_EQ(path->width.constant, 1.0);

  const P outside[] = {{0.1f, 0.1f}, {1.0001f, 0.5f}, {0.2f, 0.9f}};
  EXPECT_FALSE(MakeSelectionContour(MaskShape::Path, outside));
  const P notFinite[] = {{0.1f, 0.1f}, {NAN, 0.5f}, {0.2f, 0.9f}};
  EXPECT_FALSE(MakeSelectionContour(MaskShape::Path, notFinite));
  EXPECT_FALSE(MakeSelectionContour(MaskShape::Brush, three));
  EXPECT_FALSE(MakeSelectionContour(MaskShape::Rectangle, std::span<const P>(three, 1)));
  std::vector<P> many(1025, P{0.5f, 0.5f});
  many[0] = {0.1f, 0.1f};
  EXPECT_FALSE(MakeSelectionContour(MaskShape::Path, many));
  many.pop_back();
  EXPECT_TRUE(MakeSelectionContour(MaskShape::Path, many));
}

TEST(MaskTest, AppendContour) {
  Mask mask = TwoContourMask();
  mask.contours.push_back(MakeMask(MaskShape::Ellipse, 1, 30).contours.front());
  MaskContour extra = MakeMask(MaskShape::Rectangle, 1, 999).contours.front();
  std::string error;
  ASSERT_TRUE(AppendMaskContour(mask, extra, MaskCombine::Replace, &error)) << error;
  ASSERT_EQ(mask.contours.size(), 1u);
  EXPECT_EQ(mask.contours[0].id, 31u);
  EXPECT_EQ(mask.contours[0].combine, MaskCombine::Replace);

  // Points are numbered after the contour.
  MaskContour brush = MakeMask(MaskShape::Brush, 1, 2).contours.front();
  brush.points = {Point(0, 0.5, 0.5), Point(0, 0.6, 0.6)};
  ASSERT_TRUE(AppendMaskContour(mask, brush, MaskCombine::Add, &error)) << error;
  EXPECT_EQ(mask.contours[1].id, 32u);
  EXPECT_EQ(mask.contours[1].points[0].id, 33u);
  EXPECT_EQ(mask.contours[1].points[1].id, 34u);

  // An invalid result leaves the mask as it was.
  const Mask before = mask;
  MaskContour shortPath = MakeMask(MaskShape::Path, 1, 2).contours.front();
  shortPath.points = {Point(0, 0.1, 0.1), Point(0, 0.2, 0.2)};
  EXPECT_FALSE(AppendMaskContour(mask, shortPath, MaskCombine::Add, &error));
  EXPECT_EQ(error, kPointsMessage);
  EXPECT_EQ(mask, before);

  Mask empty = MakeMask(MaskShape::Rectangle, 1, 2);
  empty.contours.clear();
  for (const MaskCombine combine : {MaskCombine::Subtract, MaskCombine::Intersect}) {
    error.clear();
    EXPECT_FALSE(AppendMaskContour(empty, extra, combine, &error));
    EXPECT_EQ(error, "Start with Add or Replace before subtracting or intersecting.");
    EXPECT_FALSE(AppendMaskContour(empty, extra, combine, nullptr));
  }
  EXPECT_TRUE(empty.contours.empty());
  EXPECT_TRUE(AppendMaskContour(empty, extra, MaskCombine::Exclude, nullptr));
  EXPECT_EQ(empty.contours.size(), 1u);

  // Ids at the top of the range wrap to 0, which is refused.
  Mask top = MakeMask(MaskShape::Rectangle, 1, UINT64_MAX);
  EXPECT_FALSE(AppendMaskContour(top, extra, MaskCombine::Add, &error));
  EXPECT_EQ(error, kContourMessage);
}

TEST(MaskTest, ValidationRulesAndMessages) {
  const struct {
    const char* what;
    std::function<void(Mask&)> change;
    const char* expect;
  } cases[] = {
      {"valid", [](Mask&) {}, "ok"},
      {"name 256", [](Mask& m) { m.name.assign(256, L'n'); }, "ok"},
      {"name 257", [](Mask& m) { m.name.assign(257, L'n'); }, kMaskMessage},
      {"no name", [](Mask& m) { m.name.clear(); }, kMaskMessage},
      {"id 0", [](Mask& m) { m.id = 0; }, kMaskMessage},
      {"no contours", [](Mask& m) { m.contours.clear(); }, kMaskMessage},
      {"64 contours",
       [](Mask& m) {
         for (uint64_t id = 100; m.contours.size() < 64; ++id)
           m.contours.push_back(MakeMask(MaskShape::Ellipse, 1, id).contours[0]);
       },
       "ok"},
      {"65 contours",
       [](Mask& m) {
         for (uint64_t id = 100; m.contours.size() < 65; ++id)
           m.contours.push_back(MakeMask(MaskShape::Ellipse, 1, id).contours[0]);
       },
       kMaskMessage},
      {"falloff 4", [](Mask& m) { m.falloff = static_cast<MaskFalloff>(4); }, kEdgeModeMessage},
      {"direction -1", [](Mask& m) { m.direction = static_cast<MaskFeatherDirection>(-1); },
       kEdgeModeMessage},
      {"constant 1e6", [](Mask& m) { m.feather.constant = 1'000'000; }, "ok"},
      {"constant -1e6", [](Mask& m) { m.expand.constant = -1'000'000; }, "ok"},
      {"constant 1e6+0.5", [](Mask& m) { m.feather.constant = 1'000'000.5; }, kEdgeCurveMessage},
      {"constant NaN", [](Mask& m) { m.threshold.constant = NAN; }, kEdgeCurveMessage},
      {"handle time inf",
       [](Mask& m) {
         m.opacity.SetKey(0, 1, zo::Interpolation::Bezier);
         m.opacity.keys[0].inHandleX = INFINITY;
       },
       kEdgeCurveMessage},
      {"handle time large",
       [](Mask& m) {
         m.opacity.SetKey(0, 1, zo::Interpolation::Bezier);
         m.opacity.keys[0].outHandleX = 5e6;
       },
       "ok"},
      {"handle value large",
       [](Mask& m) {
         m.opacity.SetKey(0, 1, zo::Interpolation::Bezier);
         m.opacity.keys[0].outHandleY = 2e6;
       },
       kEdgeCurveMessage},
      {"falloff option 3", [](Mask& m) { m.optionCurves[L"Falloff"] = HoldKeyed(0, 3); }, "ok"},
      {"falloff option 2.5", [](Mask& m) { m.optionCurves[L"Falloff"] = HoldKeyed(0, 2.5); },
       kMaskOptionMessage},
      {"falloff option 4", [](Mask& m) { m.optionCurves[L"Falloff"] = HoldKeyed(0, 4); }, kMaskOptionMessage},
      {"falloff option linear",
       [](Mask& m) { m.optionCurves[L"Falloff"] = HoldKeyed(0, 3, zo::Interpolation::Linear); },
       kMaskOptionMessage},
      {"option constant NaN",
       [](Mask& m) {
         m.optionCurves[L"Invert"] = zo::Curve{NAN, {}};
       },
       kMaskOptionMessage},
      {"mask option Combine",
       [](Mask& m) {
         m.optionCurves[L"Combine"] = zo::Curve{0, {}};
       },
       kMaskOptionMessage},
      {"contour option Combine 4", [](Mask& m) { m.contours[0].optionCurves[L"Combine"] = HoldKeyed(4, 4); },
       "ok"},
      {"contour option Invert",
       [](Mask& m) {
         m.contours[0].optionCurves[L"Invert"] = zo::Curve{0, {}};
       },
       kShapeOptionMessage},
      {"contour option Enabled 2",
       [](Mask& m) {
         m.contours[1].optionCurves[L"Enabled"] = zo::Curve{2, {}};
       },
       kShapeOptionMessage},
      {"contour id = mask id", [](Mask& m) { m.contours[0].id = 1; }, kContourMessage},
      {"contour id 0", [](Mask& m) { m.contours[1].id = 0; }, kContourMessage},
      {"contour shape 5", [](Mask& m) { m.contours[0].shape = static_cast<MaskShape>(5); }, kContourMessage},
      {"contour combine 5", [](Mask& m) { m.contours[0].combine = static_cast<MaskCombine>(5); },
       kContourMessage},
      {"contour curve NaN", [](Mask& m) { m.contours[1].blur.constant = NAN; }, kContourCurveMessage},
      {"key total 65536",
       [](Mask& m) {
         m.feather.keys.assign(65'536 - 1, zo::Keyframe{});
         m.contours[0].x.SetKey(0, 0.5, zo::Interpolation::Linear);
       },
       "ok"},
      {"key total 65537",
       [](Mask& m) {
         m.feather.keys.assign(65'536 - 1, zo::Keyframe{});
         m.contours[0].x.SetKey(0, 0.5, zo::Interpolation::Linear);
         m.contours[1].points[0].x.SetKey(0, 0.5, zo::Interpolation::Linear);
       },
       kPointCurveMessage},
      {"score bytes over",
       [](Mask& m) {
         m.contours[0] = ObjectContour(7, 1024, 1024);
         m.contours[1].scores.assign(1, 0);
       },
       kScoreLimitMessage},
      {"score bytes at limit", [](Mask& m) { m.contours[0] = ObjectContour(7, 1024, 1024); }, "ok"},
      {"object side 0", [](Mask& m) { m.contours[0] = ObjectContour(7, 0, 4); }, kObjectMessage},
      {"object scores short",
       [](Mask& m) {
         m.contours[0] = ObjectContour(7, 4, 4);
         m.contours[0].scores.pop_back();
       },
       kObjectMessage},
      {"object model 257",
       [](Mask& m) {
         m.contours[0] = ObjectContour(7, 4, 4);
         m.contours[0].model.assign(257, 'm');
       },
       kObjectMessage},
      {"object model 256",
       [](Mask& m) {
         m.contours[0] = ObjectContour(7, 4, 4);
         m.contours[0].model.assign(256, 'm');
       },
       "ok"},
      {"tracked",
       [](Mask& m) {
         m.contours[0].tracking = Tracked(0, 100, {Frame(0, 0, 0), Frame(99, 0, 0)});
       },
       "ok"},
      {"tracked no frames", [](Mask& m) { m.contours[0].tracking = Tracked(0, 100, {}); }, kRangeMessage},
      {"tracked start = end", [](Mask& m) { m.contours[0].tracking = Tracked(100, 100, {Frame(100, 0, 0)}); },
       kRangeMessage},
      {"tracked equal times",
       [](Mask& m) {
         m.contours[0].tracking = Tracked(0, 100, {Frame(5, 0, 0), Frame(5, 0, 0)});
       },
       kFramesMessage},
      {"tracked time at end", [](Mask& m) { m.contours[0].tracking = Tracked(0, 100, {Frame(100, 0, 0)}); },
       kFramesMessage},
      {"tracked before start", [](Mask& m) { m.contours[0].tracking = Tracked(0, 100, {Frame(-1, 0, 0)}); },
       kFramesMessage},
      {"tracked x NaN", [](Mask& m) { m.contours[0].tracking = Tracked(0, 100, {Frame(1, NAN, 0)}); },
       kFramesMessage},
      {"tracked confidence 1.5",
       [](Mask& m) { m.contours[0].tracking = Tracked(0, 100, {Frame(1, 0, 0, 1.5f)}); }, kFramesMessage},
      {"tracked confidence NaN",
       [](Mask& m) { m.contours[0].tracking = Tracked(0, 100, {Frame(1, 0, 0, NAN)}); }, kFramesMessage},
      {"tracked frame scores",
       [](Mask& m) {
         MaskTrackFrame f = Frame(1, 0, 0);
         f.scores.assign(3, 0);
         m.contours[0].tracking = Tracked(0, 100, {f});
       },
       kFramesMessage},
      {"tracked frame scores of object size",
       [](Mask& m) {
         m.contours[0] = ObjectContour(7, 2, 2);
         MaskTrackFrame f = Frame(1, 0, 0);
         f.scores.assign(4, 0);
         m.contours[0].tracking = Tracked(0, 100, {f});
       },
       "ok"},
      {"path of 2", [](Mask& m) { m.contours[1].points.pop_back(); }, kPointsMessage},
      {"brush of 1",
       [](Mask& m) {
         m.contours[1].shape = MaskShape::Brush;
         m.contours[1].points.resize(1);
       },
       "ok"},
      {"brush of 0",
       [](Mask& m) {
         m.contours[1].shape = MaskShape::Brush;
         m.contours[1].points.clear();
       },
       kPointsMessage},
      {"point id = contour id", [](Mask& m) { m.contours[1].points[1].id = 8; }, kPointIdMessage},
      {"point id = other contour", [](Mask& m) { m.contours[1].points[1].id = 7; }, kPointIdMessage},
      {"point id 0", [](Mask& m) { m.contours[1].points[2].id = 0; }, kPointIdMessage},
      {"point curve NaN", [](Mask& m) { m.contours[1].points[2].outY.constant = NAN; }, kPointCurveMessage},
  };
  for (const auto& c : cases) {
    Mask mask = TwoContourMask();
    c.change(mask);
    EXPECT_EQ(Validation(mask), c.expect) << c.what;
  }
  EXPECT_FALSE(ValidateMask(Mask{}, nullptr));
}

TEST(MaskTest, PointLimitCountsAcrossContours) {
  auto withPoints = [](size_t total) {
    Mask mask = MakeMask(MaskShape::Rectangle, 1, 2);
    uint64_t id = 100;
    mask.contours.clear();
    for (size_t left = total; left > 0;) {
      MaskContour brush = MakeMask(MaskShape::Brush, 1, id++).contours[0];
      const size_t count = std::min<size_t>(left, 1000);
      for (size_t i = 0; i < count; ++i) brush.points.push_back(Point(id++, 0.5, 0.5));
      left -= count;
      mask.contours.push_back(std::move(brush));
    }
    return mask;
  };
  EXPECT_EQ(Validation(withPoints(4096)), "ok");
  EXPECT_EQ(Validation(withPoints(4097)), kPointsMessage);
}

TEST(MaskTest, TrackedFrameLimitCountsAcrossContours) {
  Mask mask = MakeMask(MaskShape::Rectangle, 1, 2);
  std::vector<MaskTrackFrame> frames;
  for (long long t = 0; t < 4096; ++t) frames.push_back(Frame(t, 0, 0));
  mask.contours[0].tracking = Tracked(0, 10'000, frames);
  mask.contours.push_back(MakeMask(MaskShape::Ellipse, 1, 3).contours[0]);
  mask.contours[1].tracking = mask.contours[0].tracking;
  EXPECT_EQ(Validation(mask), "ok");
  frames.push_back(Frame(4096, 0, 0));
  mask.contours[1].tracking = Tracked(0, 10'000, frames);
  EXPECT_EQ(Validation(mask), kFramesMessage);
}

TEST(MaskTest, NamesResolveCurves) {
  Mask mask = TwoContourMask();
  mask.contours.push_back(MakeMask(MaskShape::Ellipse, 1, 70).contours[0]);
  mask.contours[1].optionCurves[L"Combine"] = zo::Curve{2, {}};

  EXPECT_EQ(ResolveMaskCurve(mask, L"Feather"), &mask.feather);
  EXPECT_EQ(ResolveMaskCurve(mask, L"Opacity"), &mask.opacity);
  EXPECT_EQ(ResolveMaskCurve(mask, L"Contour 7/Opacity"), &mask.contours[0].opacity);
  EXPECT_EQ(ResolveMaskCurve(mask, L"Contour 70/Width"), &mask.contours[2].width);
  EXPECT_EQ(ResolveMaskCurve(mask, L"Contour 8/Brush Size"), &mask.contours[1].brushSize);
  EXPECT_EQ(ResolveMaskCurve(mask, L"Contour 8/Position Y"), &mask.contours[1].y);
  EXPECT_EQ(ResolveMaskCurve(mask, L"Contour 8/Point 21/In X"), &mask.contours[1].points[1].inX);
  EXPECT_EQ(ResolveMaskCurve(mask, L"Contour 8/Point 22/Out Y"), &mask.contours[1].points[2].outY);
  EXPECT_EQ(ResolveMaskCurve(mask, L"Contour 8/Combine"), &mask.contours[1].optionCurves[L"Combine"]);
  const Mask& readOnly = mask;
  EXPECT_EQ(ResolveMaskCurve(readOnly, L"Contour 8/Point 20/X"), &mask.contours[1].points[0].x);

  for (const wchar_t* nothing :
       {L"", L"feather", L"Enabled", L"Contour 7/Combine", L"Contour 07/Width", L"Contour 9/Width",
        L"Contour 7/", L"Contour 7/Point 20/X", L"Contour 8/Point 2/X", L"Contour 8/Point 21/Z",
        L"Contour 8/Point 21/x", L"Contour 7/Width ", L"Contour 7", L"Contour 18446744073709551615/Width"}) {
    EXPECT_EQ(ResolveMaskCurve(mask, nothing), nullptr) << nothing;
  }
  // A whole name found among the mask's option curves wins.
  mask.optionCurves[L"Invert"] = zo::Curve{1, {}};
  EXPECT_EQ(ResolveMaskCurve(mask, L"Invert"), &mask.optionCurves[L"Invert"]);
}

TEST(MaskTest, OptionValues) {
  Mask mask = TwoContourMask();
  mask.falloff = MaskFalloff::EaseOut;
  mask.invert = true;
  mask.contours[0].combine = MaskCombine::Intersect;
  EXPECT_EQ(MaskOptionValue(mask, L"Falloff", 0), 3);
  EXPECT_EQ(MaskOptionValue(mask, L"Invert", 0), 1);
  EXPECT_EQ(MaskOptionValue(mask, L"Antialias", 0), 1);
  EXPECT_EQ(MaskOptionValue(mask, L"Direction", 0), 0);
  EXPECT_EQ(MaskOptionValue(mask, L"Threshold", 0), 0.5);
  EXPECT_EQ(MaskOptionValue(mask, L"Contour 7/Combine", 0), 2);
  EXPECT_EQ(MaskOptionValue(mask, L"Contour 7/Enabled", 0), 1);
  EXPECT_EQ(MaskOptionValue(mask, L"Contour 8/Point 21/X", 0), 0.9);
  EXPECT_EQ(MaskOptionValue(mask, L"Contour 9/Combine", 0), -1);
  EXPECT_EQ(MaskOptionValue(mask, L"Blur", 0), -1);

  // Once animated, the option curve wins over the field.
  zo::Curve combine{2, {}};
  combine.SetKey(100, 4, zo::Interpolation::Hold);
  combine.SetKey(200, 0, zo::Interpolation::Hold);
  mask.contours[0].optionCurves[L"Combine"] = combine;
  EXPECT_EQ(MaskOptionValue(mask, L"Contour 7/Combine", 150), 4);
  EXPECT_EQ(MaskOptionValue(mask, L"Contour 7/Combine", 250), 0);
}

TEST(MaskTest, EnablingOptionAnimation) {
  Mask mask = TwoContourMask();
  mask.direction = MaskFeatherDirection::Outside;
  ASSERT_TRUE(EnableMaskOptionAnimation(mask, L"Direction"));
  EXPECT_EQ(mask.optionCurves.at(L"Direction").constant, 2);
  mask.optionCurves[L"Direction"].SetKey(50, 1, zo::Interpolation::Hold);
  const Mask animated = mask;
  EXPECT_TRUE(EnableMaskOptionAnimation(mask, L"Direction"));  // already animated
  EXPECT_EQ(mask, animated);

  EXPECT_FALSE(EnableMaskOptionAnimation(mask, L"Feather"));
  EXPECT_FALSE(EnableMaskOptionAnimation(mask, L"Contour 7/Width"));
  EXPECT_FALSE(EnableMaskOptionAnimation(mask, L"Contour 9/Enabled"));
  EXPECT_FALSE(EnableMaskOptionAnimation(mask, L"Combine"));
  EXPECT_EQ(mask, animated);

  mask.contours[1].combine = MaskCombine::Exclude;
  ASSERT_TRUE(EnableMaskOptionAnimation(mask, L"Contour 8/Combine"));
  EXPECT_EQ(mask.contours[1].optionCurves.at(L"Combine").constant, 4);
  EXPECT_TRUE(mask.optionCurves.find(L"Combine") == mask.optionCurves.end());

  EnableAllMaskOptionAnimation(mask);
  EXPECT_EQ(mask.optionCurves.size(), 5u);
  EXPECT_EQ(mask.optionCurves.at(L"Direction").keys.size(), 1u);  // kept
  EXPECT_EQ(mask.optionCurves.at(L"Antialias").constant, 1);
  for (const MaskContour& c : mask.contours) EXPECT_EQ(c.optionCurves.size(), 2u);
  EXPECT_EQ(Validation(mask), "ok");
}

TEST(MaskTest, VisitsEveryCurveInOrder) {
  Mask mask = TwoContourMask();
  mask.contours[1].points.resize(3);
  EnableAllMaskOptionAnimation(mask);
  double next = 0;
  VisitMaskCurves(mask, [&](zo::Curve& c) { c.constant = next++; });
  EXPECT_EQ(next, 4 + 5 + 2 * (8 + 2) + 3 * 6);
  EXPECT_EQ(mask.feather.constant, 0);
  EXPECT_EQ(mask.threshold.constant, 3);
  EXPECT_EQ(mask.optionCurves.at(L"Antialias").constant, 4);  // map order
  EXPECT_EQ(mask.contours[0].x.constant, 9);
  EXPECT_EQ(mask.contours[0].blur.constant, 16);
  EXPECT_EQ(mask.contours[0].optionCurves.at(L"Combine").constant, 17);
  EXPECT_EQ(mask.contours[1].points[0].x.constant, 29);
  EXPECT_EQ(mask.contours[1].points[2].outY.constant, next - 1);
  VisitMaskCurves(mask, {});  // an empty visitor does nothing
}

TEST(MaskTest, PreserveAnimation) {
  Mask from = TwoContourMask();
  from.feather.SetKey(10, 5, zo::Interpolation::Linear);
  from.optionCurves[L"Invert"] = zo::Curve{1, {}};
  from.contours[1].x.SetKey(10, 0.3, zo::Interpolation::Linear);
  from.contours[1].points.push_back(Point(23, 0.2, 0.2));
  from.contours[1].combine = MaskCombine::Subtract;
  Mask target = TwoContourMask();
  target.name = L"Mine";
  target.contours[0].id = 70;  // no partner
  target.contours[0].x.constant = 0.25;
  target.contours[1].combine = MaskCombine::Exclude;

  PreserveMaskAnimation(target, from);
  EXPECT_EQ(target.feather, from.feather);
  EXPECT_EQ(target.optionCurves, from.optionCurves);
  EXPECT_EQ(target.contours[0].x.constant, 0.25);
  EXPECT_EQ(target.contours[1].x, from.contours[1].x);
  EXPECT_EQ(target.contours[1].points.size(), 4u);
  EXPECT_EQ(target.name, L"Mine");
  EXPECT_EQ(target.contours[1].combine, MaskCombine::Exclude);
  PreserveMaskAnimation(target, target);
  EXPECT_EQ(target.contours[1].points.size(), 4u);
}

TEST(MaskTest, ResolveTracking) {
  Mask base = TwoContourMask();
  MaskTrackFrame withScores = Frame(50, 0.1f, -0.2f);
  base.contours[0] = ObjectContour(7, 2, 1);
  withScores.scores = {9, 9};
  base.contours[0].tracking = Tracked(10, 100, {Frame(20, 0.05f, 0.0f), withScores, Frame(70, 0, 0, 0)});
  base.contours[0].tracking.identityHigh = 5;

  // Copies share the frame list and still compare equal to fresh equal lists.
  Mask copy = base;
  EXPECT_EQ(copy.contours[0].tracking.frames, base.contours[0].tracking.frames);
  copy.contours[0].tracking.frames =
      std::make_shared<const std::vector<MaskTrackFrame>>(*base.contours[0].tracking.frames);
  EXPECT_EQ(copy, base);

  Mask m = base;
  ASSERT_TRUE(ResolveMaskTracking(m, 15, nullptr));  // before the first frame: the first frame
  EXPECT_NEAR(m.contours[0].x.constant, 0.55, 1e-6);
  EXPECT_FALSE(m.contours[0].tracking.frames);
  EXPECT_EQ(m.contours[0].tracking, MaskTracking{});

  m = base;
  ASSERT_TRUE(ResolveMaskTracking(m, 69, nullptr));
  EXPECT_NEAR(m.contours[0].x.constant, 0.6, 1e-6);
  EXPECT_NEAR(m.contours[0].y.constant, 0.3, 1e-6);
  EXPECT_EQ(m.contours[0].scores, (std::vector<uint8_t>{9, 9}));

  m = base;
  ASSERT_TRUE(ResolveMaskTracking(m, 70, nullptr));  // the target was lost
  EXPECT_EQ(m.contours[0].shape, MaskShape::Object);
  EXPECT_EQ(m.contours[0].scores, std::vector<uint8_t>{0});
  EXPECT_EQ(m.contours[0].scoreWidth, 1);
  EXPECT_EQ(m.contours[0].model, "kelo-track-gap");
  EXPECT_EQ(m.contours[0].width.constant, 1.0);
  EXPECT_EQ(Validation(m), "ok");

  m = base;
  std::string error;
  EXPECT_FALSE(ResolveMaskTracking(m, 100, &error));
  EXPECT_EQ(error, kOutsideMessage);
  EXPECT_FALSE(ResolveMaskTracking(m, 9, nullptr));

  // Another target's identity: the contour keeps its untracked pose.
  m = base;
  ASSERT_TRUE(ResolveMaskTracking(m, 100, 6, 0, nullptr));
  EXPECT_EQ(m.contours[0].x.constant, 0.5);
  EXPECT_FALSE(m.contours[0].tracking.frames);
  m = base;
  EXPECT_FALSE(ResolveMaskTracking(m, 100, 5, 0, nullptr));  // same identity: resolved, out of range

  // Disabled contours are left alone.
  m = base;
  m.contours[0].enabled = false;
  ASSERT_TRUE(ResolveMaskTracking(m, 100, nullptr));
  EXPECT_TRUE(m.contours[0].tracking.frames);
}

TEST(MaskTest, TrackingEqualitySeesEveryField) {
  const MaskTracking base = Tracked(10, 100, {Frame(20, 0.1f, 0.2f)});
  testing::ExpectEachChangeCounts<MaskTracking>(
      base, {
                {"start", [](MaskTracking& t) { t.start = 11; }},
                {"end", [](MaskTracking& t) { t.end = 99; }},
                {"fingerprint", [](MaskTracking& t) { t.fingerprint ^= 1; }},
                {"identityHigh", [](MaskTracking& t) { t.identityHigh = 1; }},
                {"identityLow", [](MaskTracking& t) { t.identityLow = 1; }},
                {"no frames", [](MaskTracking& t) { t.frames.reset(); }},
                {"frame content",
                 [](MaskTracking& t) {
                   t.frames = std::make_shared<const std::vector<MaskTrackFrame>>(
                       std::vector<MaskTrackFrame>{Frame(20, 0.1f, 0.3f)});
                 }},
            });
}

TEST(MaskTest, TrackFingerprint) {
  EXPECT_EQ(MaskTrackFingerprint({}), 0x14650fb0739d0383ULL);
  // Bytes: time 1 as 8 little-endian bytes, x 0, y 0, confidence 1.0f.
  uint64_t expected = 0x14650fb0739d0383ULL;
  for (const uint8_t b : {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3f}) {
    expected = (expected ^ b) * 0x100000001b3ULL;
  }
  const std::vector<MaskTrackFrame> one = {Frame(1, 0, 0)};
  EXPECT_EQ(MaskTrackFingerprint(one), expected);

  std::vector<MaskTrackFrame> changed = one;
  changed[0].scores = {0};
  EXPECT_NE(MaskTrackFingerprint(changed), expected);
  changed = one;
  changed[0].y = 1e-7f;
  EXPECT_NE(MaskTrackFingerprint(changed), expected);
}

TEST(MaskTest, MemoryCostCountsReservedCapacity) {
  Mask mask = TwoContourMask();
  const size_t base = MaskMemoryCost(mask);
  EXPECT_GE(base, sizeof(Mask) + 2 * sizeof(MaskContour) + 3 * sizeof(MaskPoint));

  mask.feather.keys.reserve(10);
  EXPECT_EQ(MaskMemoryCost(mask), base + 10 * sizeof(zo::Keyframe));
  mask.contours[0].scores.reserve(1000);
  EXPECT_EQ(MaskMemoryCost(mask), base + 10 * sizeof(zo::Keyframe) + 1000);

  Mask withOption = TwoContourMask();
  withOption.optionCurves[L"Enabled"] = zo::Curve{1, {}};
  EXPECT_EQ(MaskMemoryCost(withOption), base + 96 + 4 * 7);

  Mask tracked = TwoContourMask();
  MaskTrackFrame f = Frame(1, 0, 0);
  f.scores.assign(64, 1);
  tracked.contours[0].tracking = Tracked(0, 10, {f});
  EXPECT_GE(MaskMemoryCost(tracked), base + sizeof(MaskTrackFrame) + 64);
}

TEST(MaskTest, CombineCoverage) {
  const struct {
    float a, b;
    int combine;
    float expect;
  } cases[] = {
      {0.3f, 0.6f, 0, 0.6f},  {0.3f, 0.6f, 1, 0.12f}, {0.3f, 0.6f, 2, 0.3f},  {0.3f, 0.6f, 3, 0.6f},
      {0.3f, 0.6f, 4, 0.54f}, {0.3f, 0.6f, 7, 0.0f},  {-1.0f, 2.0f, 0, 1.0f}, {-1.0f, 2.0f, 4, 1.0f},
      {2.0f, -1.0f, 1, 1.0f}, {NAN, 0.5f, 0, 0.5f},   {0.5f, NAN, 1, 0.5f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(CombineMaskCoverage(c.a, c.b, static_cast<MaskCombine>(c.combine)), c.expect, 1e-6)
        << c.a << " " << c.b << " " << c.combine;
  }
}

TEST(MaskTest, EdgeCoverage) {
  using D = MaskFeatherDirection;
  const struct {
    double d, feather, expand, w;
    MaskFalloff falloff;
    D direction;
    bool aa;
    float expect;
  } cases[] = {
      {3, 0, 3, 1, MaskFalloff::Smooth, D::BothSides, false, 0.0f},      // on the expanded edge
      {2.999, 0, 3, 1, MaskFalloff::Smooth, D::BothSides, false, 1.0f},  // just inside
      {0, 0, 0, 1, MaskFalloff::Smooth, D::BothSides, true, 0.5f},
      {0.25, 0, 0, 1, MaskFalloff::Smooth, D::BothSides, true, 0.25f},
      {0, 0, 0, 0, MaskFalloff::Smooth, D::BothSides, true, 0.0f},  // no filter width: hard edge
      {0, 10, 0, 0, MaskFalloff::Smooth, D::BothSides, false, 0.5f},
      {-5, 10, 0, 0, MaskFalloff::Smooth, D::BothSides, false, 1.0f},
      {5, 10, 0, 0, MaskFalloff::Smooth, D::BothSides, false, 0.0f},
      {-5, 10, 0, 0, MaskFalloff::Smooth, D::Inside, false, 0.5f},
      {-10, 10, 0, 0, MaskFalloff::Smooth, D::Inside, false, 1.0f},
      {5, 10, 0, 0, MaskFalloff::Smooth, D::Outside, false, 0.5f},
      {0, 10, 0, 0, MaskFalloff::Smooth, D::Outside, false, 1.0f},
      {-2.5, 10, 0, 0, MaskFalloff::Linear, D::BothSides, false, 0.75f},
      {-2.5, 10, 0, 0, MaskFalloff::EaseIn, D::BothSides, false, 0.5625f},
      {-2.5, 10, 0, 0, MaskFalloff::EaseOut, D::BothSides, false, 0.9375f},
      {0, -10, 0, 0, MaskFalloff::Smooth, D::BothSides, false, 0.0f},  // negative feather acts as 0
      {0, 10, 0, 1, MaskFalloff::Linear, D::BothSides, true, 0.5f},    // four samples around the edge
      {NAN, 10, 0, 1, MaskFalloff::Smooth, D::BothSides, true, 0.0f},
      {0, NAN, 0, 1, MaskFalloff::Smooth, D::BothSides, true, 0.5f},
      {0, 10, NAN, 0, MaskFalloff::Smooth, D::BothSides, false, 0.0f},
      {INFINITY, 0, INFINITY, 1, MaskFalloff::Smooth, D::BothSides, true, 0.0f},
  };
  for (const auto& c : cases) {
    const float got = MaskEdgeCoverage(c.d, c.feather, c.expand, c.w, c.falloff, c.direction, c.aa);
    EXPECT_NEAR(got, c.expect, 1e-6) << c.d << " feather " << c.feather << " expand " << c.expand;
  }
}

}  // namespace
}  // namespace rmt::project
