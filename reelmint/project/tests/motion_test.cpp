#include "reelmint/project/motion.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "reelmint/project/blend_mode.h"
#include "reelmint/project/crop.h"
#include "reelmint/project/source_framing_placement.h"
#include "zo/core/framing.h"
#include "zo/core/tick_time.h"

namespace rmt::project {
namespace {

void Key(zo::Curve& curve, long long time, double value,
         zo::Interpolation interpolation = zo::Interpolation::Linear) {
  curve.SetKey(time, value, interpolation);
}

SpatialPositionKey Spatial(long long time, SpatialInterpolation interpolation, double outX, double outY,
                           double inX, double inY) {
  return {time, interpolation, outX, outY, inX, inY};
}

void ExpectConstant(const zo::Curve& curve, double value) {
  EXPECT_TRUE(curve.keys.empty());
  EXPECT_NEAR(curve.constant, value, 1e-4);
}

// Position keys at 0, 100 and 200 ticks: (0, 0), (100, 50), (200, 0).
Motion ThreeKeyMotion() {
  Motion m;
  Key(m.positionX, 0, 0);
  Key(m.positionX, 100, 100);
  Key(m.positionX, 200, 200);
  Key(m.positionY, 0, 0);
  Key(m.positionY, 100, 50);
  Key(m.positionY, 200, 0);
  return m;
}

TEST(BlendModeTest, NamesMatchExactly) {
  for (int i = 0; i <= 13; ++i) {
    const auto mode = static_cast<BlendMode>(i);
    EXPECT_EQ(BlendModeFromName(BlendModeName(mode)), mode) << i;
  }
  EXPECT_STREQ(BlendModeName(BlendMode::ColorDodge), L"Color Dodge");
  EXPECT_STREQ(BlendModeName(static_cast<BlendMode>(14)), L"Normal");
  EXPECT_STREQ(BlendModeName(static_cast<BlendMode>(-1)), L"Normal");
  for (const wchar_t* other : {L"multiply", L"ColorDodge", L"Color  Dodge", L" Add", L""}) {
    EXPECT_EQ(BlendModeFromName(other), BlendMode::Normal) << other;
  }
}

TEST(MotionTest, WrapNamesAndScaleModes) {
  EXPECT_STREQ(UvWrapName(UvWrap::Transparent), L"Transparent");
  EXPECT_STREQ(UvWrapName(static_cast<UvWrap>(4)), L"Repeat");
  EXPECT_EQ(UvWrapFromName(L"Mirror"), UvWrap::Mirror);
  EXPECT_EQ(UvWrapFromName(L"mirror"), UvWrap::Repeat);

  EXPECT_EQ(ScaleModeForFit(zo::FramingFit::Fill), ScaleMode::AspectFill);
  EXPECT_EQ(ScaleModeForFit(zo::FramingFit::Stretch), ScaleMode::Stretch);
  EXPECT_EQ(ScaleModeForFit(static_cast<zo::FramingFit>(9)), ScaleMode::AspectFit);
  EXPECT_EQ(FramingFitForScaleMode(ScaleMode::AspectFill), zo::FramingFit::Fill);
  EXPECT_EQ(FramingFitForScaleMode(ScaleMode::Stretch), zo::FramingFit::Stretch);
  EXPECT_EQ(FramingFitForScaleMode(ScaleMode::None), zo::FramingFit::Fit);

  Motion m;
  m.scaleMode = ScaleMode::AspectFill;
  EXPECT_EQ(EffectiveScaleMode(m), ScaleMode::AspectFill);
  m.uv.enabled = true;
  EXPECT_EQ(EffectiveScaleMode(m), ScaleMode::Stretch);

  const struct {
    ScaleMode mode;
    double fw, fh, sw, sh, sx, sy;
  } cases[] = {
      {ScaleMode::None, 1920, 1080, 960, 1080, 1, 1},
      {ScaleMode::Stretch, 1920, 1080, 960, 1080, 2, 1},
      {ScaleMode::AspectFit, 1920, 1080, 960, 1080, 1, 1},
      {ScaleMode::AspectFill, 1920, 1080, 960, 1080, 2, 2},
      {ScaleMode::AspectFill, 1920, 1080, 0.5, 1080, 1, 1},
      {ScaleMode::AspectFit, NAN, 1080, 960, 1080, 1, 1},
      {static_cast<ScaleMode>(7), 1920, 1080, 960, 1080, 1, 1},
  };
  for (const auto& c : cases) {
    const auto [sx, sy] = EvaluateScaleFit(c.mode, c.fw, c.fh, c.sw, c.sh);
    EXPECT_DOUBLE_EQ(sx, c.sx);
    EXPECT_DOUBLE_EQ(sy, c.sy);
  }
}

TEST(MotionTest, DefaultsAndTests) {
  Motion m;
  EXPECT_EQ(m.scale.constant, 100);
  EXPECT_EQ(m.scaleWidth.constant, 100);
  EXPECT_TRUE(m.uniformScale);
  EXPECT_TRUE(m.uv.IsDefault());
  EXPECT_FALSE(m.IsAnimated());
  EXPECT_FALSE(m.IsDefaultFor(1920, 1080));  // not yet centred
  m.CenterIn(1920, 1080);
  EXPECT_TRUE(m.IsDefaultFor(1920, 1080));
  m.uv.enabled = true;  // not looked at
  m.scaleMode = ScaleMode::AspectFit;
  EXPECT_TRUE(m.IsDefaultFor(1920, 1080));
  EXPECT_FALSE(m.uv.IsDefault());

  Motion uvOnly = m;
  Key(uvOnly.uv.offsetU, 0, 5);
  EXPECT_FALSE(uvOnly.IsAnimated());
  Motion rotated = m;
  Key(rotated.rotation, 10, 0);  // a key at the default value still counts
  EXPECT_TRUE(rotated.IsAnimated());
  EXPECT_FALSE(rotated.IsDefaultFor(1920, 1080));
  Motion spatial = m;
  spatial.positionSpatial.push_back(Spatial(0, SpatialInterpolation::Bezier, 1, 0, 0, 0));
  EXPECT_TRUE(spatial.IsAnimated());
  EXPECT_NE(spatial, m);

  Crop crop;
  EXPECT_TRUE(crop.IsDefault());
  crop.bottom.constant = 0.5;
  EXPECT_FALSE(crop.IsDefault());
  crop.bottom.constant = 0;
  Key(crop.left, 0, 0);
  EXPECT_FALSE(crop.IsDefault());
}

TEST(MotionTest, FitInAndCenterIn) {
  Motion m;
  m.positionSpatialAspect = 2;
  Key(m.positionX, 0, 5);
  m.positionSpatial.push_back(Spatial(0, SpatialInterpolation::Bezier, 1, 1, 0, 0));
  Key(m.rotation, 0, 30);
  m.FitIn(1920, 1080, 1280, 720);
  ExpectConstant(m.positionX, 960);
  ExpectConstant(m.positionY, 540);
  ExpectConstant(m.anchorX, 640);
  ExpectConstant(m.anchorY, 360);
  ExpectConstant(m.scale, 150);
  ExpectConstant(m.scaleWidth, 150);
  EXPECT_TRUE(m.positionSpatial.empty());
  EXPECT_EQ(m.positionSpatialAspect, 1);
  EXPECT_EQ(m.rotation.keys.size(), 1u);  // rotation stays

  m.uniformScale = false;
  m.FitIn(1920, 1080, 0, 720);  // only recentres
  ExpectConstant(m.anchorX, 960);
  ExpectConstant(m.anchorY, 540);
  ExpectConstant(m.scale, 150);
  EXPECT_FALSE(m.uniformScale);
}

TEST(MotionTest, PositionFollowsBezierPath) {
  Motion m;
  Key(m.positionX, 0, 0);
  Key(m.positionX, 100, 100);
  m.positionSpatial = {Spatial(0, SpatialInterpolation::Bezier, 0, 30, 0, 0),
                       Spatial(100, SpatialInterpolation::Bezier, 0, 0, 0, 30)};
  auto [x, y] = m.EvaluatePosition(50);
  EXPECT_NEAR(x, 50, 1e-9);
  EXPECT_NEAR(y, 22.5, 1e-9);
  // The ends and beyond stay on the keys.
  std::tie(x, y) = m.EvaluatePosition(0);
  EXPECT_NEAR(y, 0, 1e-12);
  std::tie(x, y) = m.EvaluatePosition(150);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 0);

  // A hold segment keeps the picture at the first key, on the path or not.
  Motion held = m;
  held.positionX.keys[0].interpolation = zo::Interpolation::Hold;
  std::tie(x, y) = held.EvaluatePosition(50);
  EXPECT_EQ(x, 0);
  EXPECT_NEAR(y, 0, 1e-12);

  m.positionSpatial.clear();
  std::tie(x, y) = m.EvaluatePosition(50);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 0);
}

TEST(MotionTest, LinearToBezierAndBackMirrorsNeighbours) {
  Motion m = ThreeKeyMotion();
  EXPECT_FALSE(m.SetPositionSpatialInterpolation(50, SpatialInterpolation::Bezier));   // no key there
  EXPECT_FALSE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::Linear));  // already linear
  EXPECT_FALSE(m.SetPositionSpatialInterpolation(100, static_cast<SpatialInterpolation>(9)));

  ASSERT_TRUE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::Bezier));
  ASSERT_EQ(m.positionSpatial.size(), 3u);
  const SpatialPositionKey& prev = m.positionSpatial[0];
  const SpatialPositionKey& mid = m.positionSpatial[1];
  const SpatialPositionKey& next = m.positionSpatial[2];
  EXPECT_EQ(mid.interpolation, SpatialInterpolation::Bezier);
  EXPECT_NEAR(mid.inTangentX, -100.0 / 3, 1e-9);
  EXPECT_NEAR(mid.inTangentY, -50.0 / 3, 1e-9);
  EXPECT_NEAR(mid.outTangentX, 100.0 / 3, 1e-9);
  EXPECT_NEAR(mid.outTangentY, -50.0 / 3, 1e-9);
  EXPECT_EQ(prev.interpolation, SpatialInterpolation::Linear);
  EXPECT_NEAR(prev.outTangentX, 100.0 / 3, 1e-9);
  EXPECT_NEAR(prev.outTangentY, 50.0 / 3, 1e-9);
  EXPECT_EQ(next.interpolation, SpatialInterpolation::Linear);
  EXPECT_NEAR(next.inTangentX, -100.0 / 3, 1e-9);
  EXPECT_NEAR(next.inTangentY, 50.0 / 3, 1e-9);

  // Linear keys report only the handles they carry, and only toward a segment.
  const SpatialTangents atFirst = m.SpatialTangentsAt(0);
  EXPECT_FALSE(atFirst.hasIn);
  EXPECT_TRUE(atFirst.hasOut);

  // The mirrored handles keep the neighbouring segment straight.
  const auto [x, y] = m.EvaluatePosition(50);
  EXPECT_NEAR(x, 50, 1e-9);
  EXPECT_NEAR(y, 25, 1e-9);

  ASSERT_TRUE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::Linear));
  EXPECT_TRUE(m.positionSpatial.empty());
}

TEST(MotionTest, LinearNeighbourKeepsItsOtherHandle) {
  Motion m = ThreeKeyMotion();
  ASSERT_TRUE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::Bezier));
  m.positionSpatial[0].inTangentX = 7;  // the first key carries something else too
  ASSERT_TRUE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::Linear));
  ASSERT_EQ(m.positionSpatial.size(), 1u);
  EXPECT_EQ(m.positionSpatial[0].time, 0);
  EXPECT_EQ(m.positionSpatial[0].outTangentX, 0);
  EXPECT_EQ(m.positionSpatial[0].inTangentX, 7);
}

TEST(MotionTest, ContinuousAndAutoBezier) {
  Motion m = ThreeKeyMotion();
  ASSERT_TRUE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::Bezier));
  m.positionSpatial[1].inTangentX = -10;
  m.positionSpatial[1].inTangentY = 0;
  m.positionSpatial[1].outTangentX = 0;
  m.positionSpatial[1].outTangentY = 20;
  ASSERT_TRUE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::ContinuousBezier));
  const SpatialPositionKey* key = m.SpatialKeyAt(100);
  ASSERT_NE(key, nullptr);
  // The out handle keeps its direction and length; the in handle its length.
  EXPECT_NEAR(key->outTangentX, 0, 1e-12);
  EXPECT_NEAR(key->outTangentY, 20, 1e-12);
  EXPECT_NEAR(key->inTangentX, 0, 1e-12);
  EXPECT_NEAR(key->inTangentY, -10, 1e-12);

  ASSERT_TRUE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::AutoBezier));
  key = m.SpatialKeyAt(100);
  EXPECT_EQ(key->outTangentX, 0);
  EXPECT_EQ(key->inTangentY, 0);
  // Automatic handles run along the line from the previous to the next key.
  const SpatialTangents t = m.SpatialTangentsAt(100);
  ASSERT_TRUE(t.hasIn && t.hasOut);
  const double len = std::hypot(100.0, 50.0) / 3;
  EXPECT_NEAR(t.outX, len, 1e-9);
  EXPECT_NEAR(t.outY, 0, 1e-9);
  EXPECT_NEAR(t.inX, -len, 1e-9);
  EXPECT_NEAR(t.inY, 0, 1e-9);

  // Setting one handle of an automatic key keeps the pair continuous...
  EXPECT_FALSE(m.SetPositionSpatialTangent(100, false, NAN, 0, false));
  EXPECT_FALSE(m.SetPositionSpatialTangent(200, false, 1, 0, false));  // no segment after the last key
  ASSERT_TRUE(m.SetPositionSpatialTangent(100, false, 0, 10, false));
  key = m.SpatialKeyAt(100);
  EXPECT_EQ(key->interpolation, SpatialInterpolation::ContinuousBezier);
  EXPECT_NEAR(key->inTangentX, 0, 1e-9);
  EXPECT_NEAR(key->inTangentY, -len, 1e-9);
  EXPECT_FALSE(m.SetPositionSpatialTangent(100, false, 0, 10, false));  // nothing changes
  // ...and breaking continuity makes it bezier with independent handles.
  ASSERT_TRUE(m.SetPositionSpatialTangent(100, true, 5, 5, true));
  key = m.SpatialKeyAt(100);
  EXPECT_EQ(key->interpolation, SpatialInterpolation::Bezier);
  EXPECT_EQ(key->inTangentX, 5);
  EXPECT_EQ(key->outTangentY, 10);
}

TEST(MotionTest, BadAspectGivesFinitePath) {
  for (const double aspect : {0.0, -1.0, double(NAN), double(INFINITY)}) {
    Motion m = ThreeKeyMotion();
    m.positionSpatialAspect = aspect;
    ASSERT_TRUE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::AutoBezier));
    for (const long long t : {0LL, 30LL, 100LL, 170LL}) {
      const auto [x, y] = m.EvaluatePosition(t);
      EXPECT_TRUE(std::isfinite(x) && std::isfinite(y)) << aspect << " at " << t;
    }
  }
}

TEST(MotionTest, ShiftAndScaleSpatialKeys) {
  Motion m;
  m.positionSpatial = {Spatial(1, SpatialInterpolation::Bezier, 1, 0, 0, 0),
                       Spatial(2, SpatialInterpolation::Bezier, 2, 0, 0, 0),
                       Spatial(10, SpatialInterpolation::Bezier, 3, 0, 0, 0)};
  m.ScalePositionSpatialKeys(zo::Rational{1, 2});
  ASSERT_EQ(m.positionSpatial.size(), 2u);
  EXPECT_EQ(m.positionSpatial[0].time, 1);
  EXPECT_EQ(m.positionSpatial[0].outTangentX, 1);  // the earlier key stays
  EXPECT_EQ(m.positionSpatial[1].time, 5);
  m.ScalePositionSpatialKeys(zo::Rational{0, 1});
  EXPECT_EQ(m.positionSpatial[1].time, 5);

  m.ShiftPositionSpatialKeys(100);
  EXPECT_EQ(m.positionSpatial[0].time, 101);
  m.positionSpatial = {Spatial(LLONG_MAX - 1, SpatialInterpolation::Bezier, 1, 0, 0, 0),
                       Spatial(LLONG_MAX, SpatialInterpolation::Bezier, 2, 0, 0, 0)};
  m.ShiftPositionSpatialKeys(10);
  ASSERT_EQ(m.positionSpatial.size(), 1u);
  EXPECT_EQ(m.positionSpatial[0].time, LLONG_MAX);
  EXPECT_EQ(m.positionSpatial[0].outTangentX, 1);
}

TEST(MotionTest, ReconcileFollowsMovedKeys) {
  Motion m;
  Key(m.positionX, 0, 0);
  Key(m.positionX, 100, 100);
  Key(m.positionY, 200, 0);
  m.positionSpatial = {Spatial(0, SpatialInterpolation::Bezier, 1, 0, 0, 0),
                       Spatial(100, SpatialInterpolation::Bezier, 2, 0, 0, 0),
                       Spatial(200, SpatialInterpolation::Bezier, 3, 0, 0, 0)};
  EXPECT_EQ(m.PositionKeyTimes(), (std::vector<long long>{0, 100, 200}));

  // One key moves from 100 to 150: its spatial key follows.
  std::vector<long long> before = m.PositionKeyTimes();
  m.positionX.RemoveKeyAt(100);
  Key(m.positionX, 150, 100);
  m.ReconcilePositionSpatialKeys(before);
  ASSERT_EQ(m.positionSpatial.size(), 3u);
  EXPECT_EQ(m.positionSpatial[1].time, 150);
  EXPECT_EQ(m.positionSpatial[1].outTangentX, 2);

  // Two keys removed and one added: nothing moves, both spatial keys go.
  before = m.PositionKeyTimes();
  m.positionX.RemoveKeyAt(150);
  m.positionY.RemoveKeyAt(200);
  Key(m.positionY, 300, 0);
  m.ReconcilePositionSpatialKeys(before);
  ASSERT_EQ(m.positionSpatial.size(), 1u);
  EXPECT_EQ(m.positionSpatial[0].time, 0);
}

TEST(MotionTest, ApplySourceFraming) {
  Crop crop;
  Motion m;
  Key(m.positionX, 0, 1);
  m.positionSpatial.push_back(Spatial(0, SpatialInterpolation::Bezier, 1, 0, 0, 0));

  zo::SourceFraming full;
  full.fit = zo::FramingFit::Fill;
  ApplySourceFraming(crop, m, full, 1920, 1080, 1000, 500);
  EXPECT_EQ(m.scaleMode, ScaleMode::AspectFill);
  EXPECT_TRUE(crop.IsDefault());
  EXPECT_TRUE(m.IsDefaultFor(1920, 1080));
  EXPECT_TRUE(m.uniformScale);

  zo::SourceFraming boxed;
  boxed.x = 0.5f;
  boxed.width = 0.5f;
  boxed.height = 0.5f;
  boxed.cropLeft = 0.1f;
  boxed.cropRight = 0.1f;
  ApplySourceFraming(crop, m, boxed, 1920, 1080, 1000, 500);
  EXPECT_EQ(m.scaleMode, ScaleMode::None);
  ExpectConstant(crop.left, 10);
  ExpectConstant(crop.right, 10);
  ExpectConstant(crop.top, 0);
  ExpectConstant(m.positionX, 1440);
  ExpectConstant(m.positionY, 270);
  ExpectConstant(m.anchorX, 500);
  ExpectConstant(m.anchorY, 250);
  ExpectConstant(m.scale, 108);
  ExpectConstant(m.scaleWidth, 108);
  EXPECT_TRUE(m.uniformScale);
  EXPECT_TRUE(m.positionSpatial.empty());

  boxed.fit = zo::FramingFit::Stretch;
  ApplySourceFraming(crop, m, boxed, 1920, 1080, 1000, 500);
  ExpectConstant(m.scaleWidth, 120);
  ExpectConstant(m.scale, 108);
  EXPECT_FALSE(m.uniformScale);

  // Unusable frame and source sizes count as one pixel.
  ApplySourceFraming(crop, m, boxed, NAN, 0, -5, NAN);
  EXPECT_TRUE(std::isfinite(m.positionX.constant) && std::isfinite(m.anchorY.constant));
  EXPECT_TRUE(std::isfinite(m.scale.constant) && std::isfinite(m.scaleWidth.constant));
}

}  // namespace
}  // namespace rmt::project
