#include "reelmint/project/graphic_parameter_value_json.h"

#include <gtest/gtest.h>

#include <string>

#include "reelmint/project/tests/json_test_values.h"

namespace rmt::project {
namespace {

using testing::Parse;
using testing::ThroughText;
using testing::ValueSource;
using zo::platform::Json;

GraphicParameterValue RandomValue(ValueSource& source) {
  GraphicParameterValue value;
  value.type = static_cast<GraphicParameterType>(source.Int(0, 7));
  switch (value.type) {
    case GraphicParameterType::Text:
      value.text = source.Text();
      break;
    case GraphicParameterType::Number:
      value.number = source.Curve();
      break;
    case GraphicParameterType::Color:
      value.color = {source.Curve(), source.Curve(), source.Curve(), source.Curve()};
      break;
    case GraphicParameterType::Toggle:
      value.toggle = source.Flag();
      break;
    case GraphicParameterType::Choice:
      value.choice = source.Int(-5, 100000);
      break;
    case GraphicParameterType::Point:
      value.x = source.Curve();
      value.y = source.Curve();
      break;
    case GraphicParameterType::Sound:
      value.sound = "sound." + std::to_string(source.Int(0, 99));
      break;
    case GraphicParameterType::Media:
      value.mediaId = static_cast<uint64_t>(source.Int(0, 1 << 30));
      if (source.Flag()) value.sourceIn = source.Ticks();
      if (source.Flag()) value.sourceOut = source.Ticks();
      break;
  }
  return value;
}

TEST(GraphicParameterValueJsonTest, SeededRoundTrips) {
  ValueSource source(1234);
  for (int i = 0; i < 300; ++i) {
    const GraphicParameterValue value = RandomValue(source);
    GraphicParameterValue back;
    back.choice = 99;
    std::string error;
    ASSERT_TRUE(ReadGraphicParameterValue(ThroughText(GraphicParameterValueJson(value)), &back, &error)) << error;
    EXPECT_EQ(back, value) << i;
  }
}

TEST(GraphicParameterValueJsonTest, WritesOnlyThePayloadOfItsType) {
  GraphicParameterValue toggle;
  toggle.type = GraphicParameterType::Toggle;
  toggle.text = L"left over";
  toggle.toggle = true;
  const Json json = GraphicParameterValueJson(toggle);
  EXPECT_FALSE(json.Has("text"));
  GraphicParameterValue back;
  ASSERT_TRUE(ReadGraphicParameterValue(json, &back, nullptr));
  EXPECT_TRUE(back.text.empty());
  EXPECT_TRUE(back.toggle);

  GraphicParameterValue outside;
  outside.type = static_cast<GraphicParameterType>(42);
  outside.text = L"x";
  EXPECT_EQ(GraphicParameterValueJson(outside), Parse(R"({"type": "text"})"));
}

TEST(GraphicParameterValueJsonTest, MediaSourceRangeUnsetUnlessAnInteger) {
  GraphicParameterValue value;
  ASSERT_TRUE(ReadGraphicParameterValue(Parse(R"({"type": "media", "mediaId": 12})"), &value, nullptr));
  EXPECT_EQ(value.mediaId, 12u);
  EXPECT_EQ(value.sourceIn, kGraphicSourceUnset);
  EXPECT_EQ(value.sourceOut, kGraphicSourceUnset);
  const Json written = GraphicParameterValueJson(value);
  EXPECT_FALSE(written.Has("sourceIn"));
  EXPECT_FALSE(written.Has("sourceOut"));
  ASSERT_TRUE(ReadGraphicParameterValue(Parse(R"({"type": "media", "sourceIn": "5", "sourceOut": 7})"), &value,
                                        nullptr));
  EXPECT_EQ(value.sourceIn, kGraphicSourceUnset);
  EXPECT_EQ(value.sourceOut, 7);
  ASSERT_TRUE(ReadGraphicParameterValue(Parse(R"({"type": "choice", "choice": 4294967297})"), &value, nullptr));
  EXPECT_EQ(value.choice, 1);
  ASSERT_TRUE(ReadGraphicParameterValue(Parse(R"({"type": "choice", "choice": 1e300})"), &value, nullptr));
}

TEST(GraphicParameterValueJsonTest, RefusalsKeepTheTarget) {
  struct Case {
    const char* text;
    const char* sentence;
  } cases[] = {
      {R"([])", "Expected a Graphic parameter value object."},
      {R"({})", "A Graphic parameter value has an invalid type."},
      {R"({"type": "Number"})", "A Graphic parameter value has an invalid type."},
      {R"({"type": 1})", "A Graphic parameter value has an invalid type."},
      {R"({"type": "number"})", "Expected a curve object."},
      {R"({"type": "point", "x": {"constant": 3}})", "Expected a curve object."},
      {R"({"type": "color", "color": 5})", "Expected a Graphic color object."},
      {R"({"type": "color", "color": {"red": {"constant": 0.5}, "green": {"constant": 0},
          "blue": {"constant": 0}}})",
       "Expected a curve object."},
  };
  for (const Case& c : cases) {
    GraphicParameterValue value;
    value.type = GraphicParameterType::Sound;
    value.sound = "kept";
    std::string error;
    EXPECT_FALSE(ReadGraphicParameterValue(Parse(c.text), &value, &error)) << c.text;
    EXPECT_EQ(error, c.sentence) << c.text;
    EXPECT_EQ(value.sound, "kept");
    EXPECT_FALSE(ReadGraphicParameterValue(Parse(c.text), &value, nullptr));
  }
}

TEST(GraphicParameterValueJsonTest, GraphicColorRoundTrip) {
  ValueSource source(7);
  const GraphicColor color{source.Curve(), source.Curve(), source.Curve(), source.Curve()};
  GraphicColor back;
  ASSERT_TRUE(ReadGraphicColor(ThroughText(GraphicColorJson(color)), &back, nullptr));
  EXPECT_EQ(back, color);
}

}  // namespace
}  // namespace rmt::project
