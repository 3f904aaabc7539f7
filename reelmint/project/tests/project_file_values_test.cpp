#include "reelmint/project/project_file_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "reelmint/project/curve_json.h"
#include "reelmint/project/tests/json_test_values.h"
#include "zo/core/color.h"
#include "zo/core/curve.h"
#include "zo/core/tick_time.h"

namespace rmt::project {
namespace {

using testing::Parse;
using zo::platform::Json;

TEST(DocumentIdTest, ReadsRangeRoundingAndRefusals) {
  unsigned long long id = 77;
  std::string error;
  EXPECT_FALSE(ReadDocumentId(Json(-1), "clip", &id, &error));
  EXPECT_EQ(error, "A clip has a negative id, which is not an id.");
  EXPECT_EQ(id, 77u);
  EXPECT_TRUE(ReadDocumentId(Json(281474976710656LL), "clip", &id, &error));
  EXPECT_EQ(id, 281474976710656ULL);
  EXPECT_FALSE(ReadDocumentId(Json(281474976710657LL), "bin", &id, &error));
  EXPECT_EQ(error, "A bin has an id outside the range a project can hold.");
  EXPECT_FALSE(ReadDocumentId(Json(std::numeric_limits<uint64_t>::max()), "bin", &id, nullptr));
  EXPECT_EQ(id, 281474976710656ULL);
  // Numbers beyond the 64-bit range read as the accessors' default, 0.
  EXPECT_TRUE(ReadDocumentId(Json(1e300), "bin", &id, nullptr));
  EXPECT_EQ(id, 0u);
  EXPECT_FALSE(ReadDocumentId(Json(-1e300), "bin", &id, nullptr));
  EXPECT_TRUE(ReadDocumentId(Json(12.5), "clip", &id, nullptr));
  EXPECT_EQ(id, 13u);
  EXPECT_FALSE(ReadDocumentId(Json(-2), "effect", &id, &error));
  EXPECT_EQ(error, "An effect has a negative id, which is not an id.");
  EXPECT_TRUE(ReadDocumentId(Json("12"), "clip", &id, nullptr));
  EXPECT_EQ(id, 0u);
  id = 5;
  EXPECT_TRUE(ReadDocumentId(Json(std::nan("")), "clip", &id, nullptr));
  EXPECT_EQ(id, 0u);
}

TEST(DocumentIdTest, CounterOnlyRisesAndStopsAtTheIdRange) {
  unsigned long long counter = 10;
  RaiseIdCounter(&counter, 7);
  EXPECT_EQ(counter, 10u);
  RaiseIdCounter(&counter, kMaxDocumentId);
  EXPECT_EQ(counter, kMaxDocumentId);
  counter = 3;
  RaiseIdCounter(&counter, ~0ULL);
  EXPECT_EQ(counter, kMaxDocumentId);
}

TEST(RationalJsonTest, ReducesMovesSignAndRefusesZeroDenominator) {
  struct Case {
    const char* text;
    long long num;
    long long den;
  } cases[] = {
      {R"({"num": -30000, "den": -1001})", 30000, 1001},
      {R"({"num": 50, "den": -2})", -25, 1},
      {R"({"num": 0, "den": 7})", 0, 1},
      {R"({"num": 24})", 24, 1},
      {R"({"num": -9223372036854775808, "den": -9223372036854775808})", 1, 1},
      {R"({"num": -9223372036854775808, "den": 3})", std::numeric_limits<long long>::min(), 3},
  };
  for (const Case& c : cases) {
    zo::Rational r;
    std::string error;
    ASSERT_TRUE(ReadRational(Parse(c.text), &r, &error)) << c.text << error;
    EXPECT_EQ(r.num, c.num) << c.text;
    EXPECT_EQ(r.den, c.den) << c.text;
  }
  zo::Rational kept{5, 7};
  std::string error;
  EXPECT_FALSE(ReadRational(Parse(R"({"num": 30, "den": 0})"), &kept, &error));
  EXPECT_EQ(error, "A rational denominator is zero.");
  EXPECT_FALSE(ReadRational(Json("30/1"), &kept, &error));
  EXPECT_EQ(error, "Expected a rational object.");
  EXPECT_EQ(kept.num, 5);
  EXPECT_EQ(kept.den, 7);
  zo::Rational back;
  ASSERT_TRUE(ReadRational(RationalJson({30000, 1001}), &back, nullptr));
  EXPECT_EQ(back.num, 30000);
  EXPECT_EQ(back.den, 1001);
}

TEST(ColorJsonTest, ClampsDefaultsAlphaAndRefusesNonFinite) {
  zo::Color c;
  ASSERT_TRUE(ReadColor(Parse(R"({"r": 2, "g": -1})"), &c, nullptr));
  EXPECT_EQ(c, (zo::Color{1, 0, 0, 1}));
  Json inf = Json::MakeObject();
  inf.Set("g", std::numeric_limits<double>::infinity());
  std::string error;
  EXPECT_FALSE(ReadColor(inf, &c, &error));
  EXPECT_EQ(error, "A color contains a non-finite component.");
  EXPECT_FALSE(ReadColor(Json::MakeObject().Set("a", std::nan("")), &c, nullptr));
  EXPECT_FALSE(ReadColor(Json(Json::Array{}), &c, &error));
  EXPECT_EQ(error, "Expected a color object.");
  EXPECT_EQ(c, (zo::Color{1, 0, 0, 1}));
  const zo::Color color{0.25f, 0.5f, 0.125f, 0.75f};
  ASSERT_TRUE(ReadColor(ColorJson(color), &c, nullptr));
  EXPECT_EQ(c, color);
}

TEST(CurveJsonTest, RoundTripsKeysAndHandles) {
  zo::Curve curve;
  curve.constant = 3.5;
  curve.SetKey({-10, 1.5, zo::Interpolation::Hold, 0.1, 0.2, 0.3, 0.4});
  curve.SetKey({1000, -2, zo::Interpolation::Bezier, 0.5, -0.25, 0.75, 1.25});
  curve.SetKey({2000, 7, zo::Interpolation::Linear, 0.33, 0, 0.33, 0});
  zo::Curve back;
  ASSERT_TRUE(ReadCurve(CurveJson(curve), &back, nullptr));
  EXPECT_EQ(back, curve);
  ASSERT_TRUE(ReadCurve(Parse(R"({"constant": 4})"), &back, nullptr));
  EXPECT_TRUE(back.keys.empty());
  EXPECT_EQ(back.constant, 4);
}

TEST(CurveJsonTest, LaterKeyAtSameTickWinsAndDefaultsApply) {
  zo::Curve c;
  ASSERT_TRUE(ReadCurve(Parse(R"({"keys": [{"time": 5, "value": 1}, {"time": 5, "value": 2},
                                            {"time": 1}]})"),
                        &c, nullptr));
  ASSERT_EQ(c.keys.size(), 2u);
  EXPECT_EQ(c.keys[0].time, 1);
  EXPECT_EQ(c.keys[1].value, 2);
  EXPECT_EQ(c.keys[1].interpolation, zo::Interpolation::Linear);
  EXPECT_EQ(c.keys[1].outHandleX, 0.33);
  EXPECT_EQ(c.keys[1].inHandleX, 0.33);
}

TEST(CurveJsonTest, RefusalsLeaveCurveUntouched) {
  struct Case {
    const char* text;
    const char* sentence;
  } cases[] = {
      {"[1]", "Expected a curve object."},
      {"null", "Expected a curve object."},
      {R"({"keys": {}})", "Curve keys must be an array."},
      {R"({"keys": [3]})", "A curve key is not an object."},
      {R"({"keys": [{"interpolation": "Linear"}]})", "A curve key has an unknown interpolation."},
      {R"({"keys": [{"value": 1e999}]})", "A curve key contains a non-finite value."},
      {R"({"constant": -1e999})", "A curve constant is not finite."},
  };
  for (const Case& c : cases) {
    zo::Curve curve{9, {}};
    std::string error;
    Json json;
    if (!Json::Parse(c.text, &json)) continue;  // a parser that refuses overflow is fine too
    EXPECT_FALSE(ReadCurve(json, &curve, &error)) << c.text;
    EXPECT_EQ(error, c.sentence) << c.text;
    EXPECT_EQ(curve.constant, 9);
  }
  EXPECT_FALSE(ReadCurve(Json::MakeObject(), nullptr, nullptr));
}

}  // namespace
}  // namespace rmt::project
