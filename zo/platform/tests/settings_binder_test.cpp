#include "zo/platform/settings_binder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "zo/platform/json.h"

namespace zo::platform {
namespace {

Json Source(std::string_view key, Json value) {
  Json source = Json::MakeObject();
  source.Set(std::string(key), std::move(value));
  return source;
}

TEST(SettingsBinderTest, MissingOrUnsuitableValuesGiveTheFallback) {
  Json source = Json::MakeObject();
  source.Set("count", Json("seven"));
  source.Set("bytes", Json(-4));
  source.Set("ratio", Json(Json::Array{Json(1)}));
  source.Set("name", Json(3));
  source.Set("label", Json(false));
  bool flag = false;
  int count = 1;
  unsigned long long bytes = 1;
  double ratio = 1;
  std::string name = "x";
  std::wstring label = L"x";
  SettingsBinder binder{&source, nullptr};
  binder.Field("missing", flag, true)
      .Field("count", count, 7)                 // holds a string
      .Field("bytes", bytes, 9ULL)              // holds a negative number
      .Field("ratio", ratio, 0.5)               // holds an array
      .Field("name", name, std::string("dflt"))  // holds a number
      .Field("label", label, std::wstring(L"dflt"));
  EXPECT_TRUE(flag);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(bytes, 9u);
  EXPECT_EQ(ratio, 0.5);
  EXPECT_EQ(name, "dflt");
  EXPECT_EQ(label, L"dflt");
}

TEST(SettingsBinderTest, ReadingConvertsBetweenNumberKinds) {
  struct Case {
    Json value;
    long long asInt;
    int asNarrowInt;
    unsigned long long asUint;
  } cases[] = {
      {Json(2.5), 3, 3, 3},
      {Json(-2.5), -3, -3, 99},  // negative: fallback for unsigned
      {Json(true), 1, 1, 1},
      {Json(std::uint64_t{1} << 63), 99, 99, std::uint64_t{1} << 63},
      // Values that do not fit an int saturate instead of keeping low bits.
      {Json(std::int64_t{4294967301}), 4294967301, std::numeric_limits<int>::max(), 4294967301},
      {Json(std::int64_t{-4294967301}), -4294967301, std::numeric_limits<int>::min(), 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.Write());
    const Json source = Source("v", c.value);
    long long wide = 0;
    int narrow = 0;
    unsigned long long unsignedWide = 0;
    SettingsBinder{&source, nullptr}.Field("v", wide, 99LL);
    SettingsBinder{&source, nullptr}.Field("v", narrow, 99);
    SettingsBinder{&source, nullptr}.Field("v", unsignedWide, 99ULL);
    EXPECT_EQ(wide, c.asInt);
    EXPECT_EQ(narrow, c.asNarrowInt);
    EXPECT_EQ(unsignedWide, c.asUint);
  }
  const Json big = Source("v", Json(std::uint64_t{4294967301}));
  unsigned int small = 0;
  SettingsBinder{&big, nullptr}.Field("v", small, 1u);
  EXPECT_EQ(small, std::numeric_limits<unsigned int>::max());
}

TEST(SettingsBinderTest, RangedBindingsClampAndWriteTheClampedValue) {
  struct Case {
    Json value;
    int expected;
  } cases[] = {
      {Json(99999), 16384},
      {Json(-5), 640},
      {Json(1920), 1920},
      // Clamped as the file held it, not by its low 32 bits (which are 700).
      {Json(std::int64_t{4294967296 + 700}), 16384},
      {Json(1e30), 16384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.Write());
    const Json source = Source("maxWidth", c.value);
    Json destination;
    int width = 0;
    SettingsBinder{&source, &destination}.Field("maxWidth", width, 1920, 640, 16384);
    EXPECT_EQ(width, c.expected);
    EXPECT_EQ(destination.Write(), "{\"maxWidth\":" + std::to_string(c.expected) + "}");
  }
}

TEST(SettingsBinderTest, SavingWritesEachTypeAndClampsTheVariable) {
  bool flag = true;
  int count = -3;
  unsigned int small = 4;
  long long big = -1LL << 40;
  unsigned long long bytes = 20;
  float gain = 7.5f;
  double ratio = 0.25;
  std::string name = "clip";
  std::wstring label = L"Caf\u00e9 \u65e5\u672c";
  Json destination(5);  // not an object yet
  SettingsBinder{nullptr, &destination}
      .Field("flag", flag, false)
      .Field("count", count, 0)
      .Field("small", small, 0u)
      .Field("big", big, 0LL)
      .Field("bytes", bytes, 0ULL, 0ULL, 10ULL)
      .Field("gain", gain, 1.0f, 0.0f, 2.0f)
      .Field("ratio", ratio, 1.0)
      .Field("name", name, std::string())
      .Field("label", label, std::wstring());
  EXPECT_EQ(bytes, 10u);
  EXPECT_EQ(gain, 2.0f);
  EXPECT_EQ(destination.Write(),
            "{\"big\":-1099511627776,\"bytes\":10,\"count\":-3,\"flag\":true,\"gain\":2,"
            "\"label\":\"Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\",\"name\":\"clip\",\"ratio\":0.25,\"small\":4}");
  EXPECT_TRUE(destination["small"].IsUint());
  EXPECT_TRUE(destination["count"].IsInt());
  EXPECT_TRUE(destination["gain"].IsDouble());

  // Reading the written object back gives the same values.
  std::wstring labelBack;
  unsigned int smallBack = 0;
  SettingsBinder{&destination, nullptr}.Field("label", labelBack, std::wstring()).Field("small", smallBack, 0u);
  EXPECT_EQ(labelBack, label);
  EXPECT_EQ(smallBack, 4u);
}

TEST(SettingsBinderTest, WithBothObjectsTheSettingsAreNormalisedInOnePass) {
  Json settings = Json::MakeObject();
  settings.Set("scale", Json(9.0));
  settings.Set("unknown", Json("kept"));
  double scale = 0;
  Json out = settings;
  SettingsBinder{&settings, &out}.Field("scale", scale, 1.0, 0.5, 4.0).Field("missing", scale, 2.0);
  EXPECT_EQ(out.Write(), "{\"missing\":2,\"scale\":4,\"unknown\":\"kept\"}");
}

TEST(SettingsBinderTest, WithoutObjectsOnlyRangesApply) {
  int clamped = 50;
  int plain = 50;
  SettingsBinder binder;
  binder.Field("a", clamped, 0, 0, 10).Field("b", plain, 0);
  EXPECT_EQ(clamped, 10);
  EXPECT_EQ(plain, 50);
}

TEST(SettingsBinderTest, NotANumberReadsAsTheFallbackAndIsNeverWritten) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Json source = Source("ratio", Json(nan));
  double ratio = 0;
  float gain = 0;
  Json destination;
  SettingsBinder{&source, &destination}.Field("ratio", ratio, 0.75).Field("ratio", gain, 1.5f, 0.0f, 2.0f);
  EXPECT_EQ(ratio, 0.75);
  EXPECT_EQ(gain, 1.5f);

  // A variable holding NaN is saved as the fallback.
  double held = nan;
  Json saved;
  SettingsBinder{nullptr, &saved}.Field("held", held, 0.25);
  EXPECT_EQ(held, 0.25);
  EXPECT_EQ(saved.Write(), "{\"held\":0.25}");

  // A normaliser that produces NaN leaves the key out.
  double odd = 1;
  Json skipped = Json::MakeObject();
  SettingsBinder{nullptr, &skipped}.Field("odd", odd, 1.0, [nan](double) { return nan; });
  EXPECT_TRUE(std::isnan(odd));
  EXPECT_FALSE(skipped.Has("odd"));
}

TEST(SettingsBinderTest, OwnNormalisersRunBetweenReadingAndWriting) {
  const Json source = Source("step", Json(7));
  Json destination;
  int step = 0;
  SettingsBinder{&source, &destination}.Field("step", step, 2, [](int v) { return v - v % 2; });
  EXPECT_EQ(step, 6);
  EXPECT_EQ(destination.Write(), "{\"step\":6}");
}

TEST(SettingsBinderTest, FloatsBeyondTheirRangeSaturate) {
  const Json source = Source("gain", Json(1e300));
  float gain = 0;
  SettingsBinder{&source, nullptr}.Field("gain", gain, 1.0f);
  EXPECT_EQ(gain, std::numeric_limits<float>::max());
}

}  // namespace
}  // namespace zo::platform
