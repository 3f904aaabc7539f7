#include "reelmint/project/motion_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "reelmint/project/tests/json_test_values.h"

namespace rmt::project {
namespace {

using testing::Parse;
using testing::ThroughText;
using testing::ValueSource;
using zo::platform::Json;

UvTransform RandomUv(ValueSource& source) {
  UvTransform uv;
  if (source.Flag()) return uv;
  uv.enabled = source.Flag();
  uv.wrap = static_cast<UvWrap>(source.Int(0, 3));
  uv.offsetU = source.Curve();
  uv.offsetV = source.Curve();
  uv.velocityU = source.Curve();
  uv.velocityV = source.Curve();
  uv.tileU = source.Curve();
  uv.tileV = source.Curve();
  uv.rotation = source.Curve();
  return uv;
}

Motion RandomMotion(ValueSource& source) {
  Motion m;
  m.scaleMode = static_cast<ScaleMode>(source.Int(0, 3));
  m.scaleFilter = source.Int(0, 2);
  if (source.Flag()) {
    m.background = {static_cast<float>(source.Unit()), static_cast<float>(source.Unit()),
                    static_cast<float>(source.Unit()), 0.5f};
  }
  m.positionX = source.Curve();
  m.positionY = source.Curve();
  long long time = source.Ticks();
  for (int i = source.Int(0, 3); i > 0; --i) {
    time += source.Int(1, 1000000);
    m.positionSpatial.push_back({time, static_cast<SpatialInterpolation>(source.Int(0, 3)), source.Number(),
                                 source.Number(), source.Number(), source.Number()});
  }
  if (source.Flag()) m.positionSpatialAspect = source.Unit() + 0.01;
  m.scale = source.Curve();
  m.scaleWidth = source.Curve();
  m.uniformScale = source.Flag();
  m.rotation = source.Curve();
  m.anchorX = source.Curve();
  m.anchorY = source.Curve();
  m.uv = RandomUv(source);
  return m;
}

TEST(MotionJsonTest, SeededRoundTrips) {
  ValueSource source(2024);
  for (int i = 0; i < 200; ++i) {
    const Motion motion = RandomMotion(source);
    Motion back;
    std::string error;
    ASSERT_TRUE(ReadMotion(ThroughText(MotionJson(motion)), &back, &error)) << error;
    EXPECT_EQ(back, motion) << i;
  }
}

TEST(MotionJsonTest, DefaultsAreLeftOutAndReadBack) {
  Motion motion;
  motion.background = {0.5f, 0.25f, 1.0f, 0.0f};
  const Json json = MotionJson(motion);
  for (const char* key : {"positionSpatialAspect", "positionSpatial", "scaleMode", "scaleFilter", "background", "uv"}) {
    EXPECT_FALSE(json.Has(key)) << key;
  }
  Motion back;
  ASSERT_TRUE(ReadMotion(json, &back, nullptr));
  EXPECT_EQ(back, Motion());

  motion.scaleMode = static_cast<ScaleMode>(9);
  motion.scaleFilter = 7;
  const Json outside = MotionJson(motion);
  EXPECT_EQ(outside["scaleMode"].AsString(""), "none");
  EXPECT_EQ(outside["scaleFilter"].AsString(""), "auto");
  ASSERT_TRUE(ReadMotion(outside, &back, nullptr));
  EXPECT_EQ(back.scaleMode, ScaleMode::None);
  EXPECT_EQ(back.scaleFilter, 0);
  for (const char* token : {"none", "fill", "AspectFit"}) EXPECT_EQ(ScaleModeFromName(token), ScaleMode::None);
  EXPECT_EQ(ScaleModeFromName("aspectFill"), ScaleMode::AspectFill);
}

Json MotionWith(const std::string& extra) {
  std::string text = "{";
  for (const char* key : {"positionX", "positionY", "scale", "scaleWidth", "rotation", "anchorX", "anchorY"}) {
    if (text.size() > 1) text += ", ";
    text += "\"" + std::string(key) + "\": {\"constant\": 0}";
  }
  if (!extra.empty()) text += ", " + extra;
  return Parse(text + "}");
}

// The parser refuses numbers that overflow, so non-finite values are set directly.
constexpr double kInf = std::numeric_limits<double>::infinity();

Json WithMember(Json json, const char* key, Json value) {
  json.Set(key, std::move(value));
  return json;
}

TEST(MotionJsonTest, SpatialKeysAndAspect) {
  Motion motion;
  ASSERT_TRUE(ReadMotion(MotionWith(R"("positionSpatial": [{"time": 99}])"), &motion, nullptr));
  ASSERT_EQ(motion.positionSpatial.size(), 1u);
  EXPECT_EQ(motion.positionSpatial[0], (SpatialPositionKey{99, SpatialInterpolation::Linear, 0, 0, 0, 0}));
  ASSERT_TRUE(ReadMotion(WithMember(MotionWith(R"("uv": {"wrap": "repeat"})"), "background",
                                    Json(Json::MakeObject().Set("r", kInf))),
                         &motion, nullptr));
  EXPECT_EQ(motion.background, zo::Color());
  EXPECT_TRUE(motion.uv.IsDefault());
}

TEST(MotionJsonTest, RefusalsKeepTheTarget) {
  struct Case {
    Json json;
    const char* sentence;
  } cases[] = {
      {Json(3), "Expected a motion object."},
      {MotionWith(R"("positionSpatialAspect": 0)"), "Motion spatial coordinate aspect must be positive and finite."},
      {MotionWith(R"("positionSpatialAspect": -2)"), "Motion spatial coordinate aspect must be positive and finite."},
      {WithMember(MotionWith(""), "positionSpatialAspect", kInf),
       "Motion spatial coordinate aspect must be positive and finite."},
      {MotionWith(R"("positionSpatial": {})"), "Motion positionSpatial must be an array."},
      {MotionWith(R"("positionSpatial": null)"), "Motion positionSpatial must be an array."},
      {MotionWith(R"("positionSpatial": [1])"), "A spatial Position key is not an object."},
      {MotionWith(R"("positionSpatial": [{"interpolation": "Bezier"}])"),
       "A spatial Position key has an unknown interpolation."},
      {WithMember(MotionWith(""), "positionSpatial", Json(Json::Array{Json(Json::MakeObject().Set("inTangentY", -kInf))})),
       "A spatial Position tangent is not finite."},
      {WithMember(MotionWith(""), "positionSpatialAspect", std::nan("")),
       "Motion spatial coordinate aspect must be positive and finite."},
      {MotionWith(R"("positionSpatial": [{"time": 5}, {"time": 5}])"),
       "Spatial Position keys must have unique increasing times."},
      {MotionWith(R"("uv": [])"), "Expected a UV transform object."},
      {MotionWith(R"("uv": {"tileU": 1})"), "Expected a curve object."},
      {Parse(R"({"positionX": {"constant": 0}})"), "Expected a curve object."},
  };
  for (const Case& c : cases) {
    Motion motion;
    motion.uniformScale = false;
    std::string error;
    EXPECT_FALSE(ReadMotion(c.json, &motion, &error)) << c.json.Write();
    EXPECT_EQ(error, c.sentence) << c.json.Write();
    EXPECT_FALSE(motion.uniformScale);
  }
}

TEST(MotionJsonTest, UvReadsOnlyPresentCurvesAndExactWraps) {
  UvTransform uv;
  ASSERT_TRUE(ReadUvTransform(Parse(R"({"enabled": true, "wrap": "edge", "tileV": {"constant": 3}})"), &uv, nullptr));
  EXPECT_TRUE(uv.enabled);
  EXPECT_EQ(uv.wrap, UvWrap::Edge);
  EXPECT_EQ(uv.tileU.constant, 1);
  EXPECT_EQ(uv.tileV.constant, 3);
  ASSERT_TRUE(ReadUvTransform(Parse(R"({"wrap": "Mirror"})"), &uv, nullptr));
  EXPECT_EQ(uv.wrap, UvWrap::Repeat);
  EXPECT_EQ(UvTransformJson(UvTransform()).Size(), 9u);
}

}  // namespace
}  // namespace rmt::project
