#include "zo/audio/denoise_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace zo::dsp {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct ClampRow {
  const char* field;
  std::function<void(DenoiseSettings&, float)> set;
  std::function<float(const DenoiseSettings&)> get;
  float below, low, above, high;
};

#define ZO_FIELD(name) \
  #name, [](DenoiseSettings& s, float v) { s.name = v; }, [](const DenoiseSettings& s) { return s.name; }

// One row per float field: a value under the range and one over it land on
// the bounds; a NaN passes through unchanged.
TEST(DenoiseSettingsTest, ClampsEveryFloatFieldIntoItsRange) {
  const std::vector<ClampRow> rows = {
      {ZO_FIELD(strength), -1, 0, 3, 2},
      {ZO_FIELD(reductionLimitDb), -5, 0, 60, 48},
      {ZO_FIELD(sensitivityDb), -20, -12, 13, 12},
      {ZO_FIELD(smoothing), -0.5f, 0, 1.5f, 1},
      {ZO_FIELD(rumbleCutHz), -10, 0, 500, 400},
      {ZO_FIELD(outputMix), -1, 0, 2, 1},
      {ZO_FIELD(musicRejection), -1, 0, 1.5f, 1},
      {ZO_FIELD(pauseDucking), -1, 0, 1.5f, 1},
      {ZO_FIELD(centerFocus), -1, 0, 1.5f, 1},
      {ZO_FIELD(clarityDb), -3, 0, 20, 12},
      {ZO_FIELD(warmthDb), -20, -12, 20, 12},
      {ZO_FIELD(airDb), -20, -12, 20, 12},
      {ZO_FIELD(deEss), -1, 0, 1.5f, 1},
      {ZO_FIELD(leveling), -1, 0, 1.5f, 1},
  };
  for (const ClampRow& row : rows) {
    SCOPED_TRACE(row.field);
    DenoiseSettings s;
    row.set(s, row.below);
    EXPECT_EQ(row.get(ClampDenoiseSettings(s)), row.low);
    row.set(s, row.above);
    EXPECT_EQ(row.get(ClampDenoiseSettings(s)), row.high);
    const float inside = (row.low + row.high) / 2;
    row.set(s, inside);
    EXPECT_EQ(row.get(ClampDenoiseSettings(s)), inside);
    row.set(s, kNaN);
    EXPECT_TRUE(std::isnan(row.get(ClampDenoiseSettings(s))));
    EXPECT_FALSE(DenoiseSettingsFinite(s));
    row.set(s, -kInf);
    EXPECT_FALSE(DenoiseSettingsFinite(s));
  }
}
#undef ZO_FIELD

TEST(DenoiseSettingsTest, ModeOutsideItsThreeValuesBecomesZeroAndFlagsStayAsGiven) {
  for (const auto& [mode, want] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 0}, {7, 0}, {-1, 0}}) {
    DenoiseSettings s;
    s.mode = mode;
    EXPECT_EQ(ClampDenoiseSettings(s).mode, want) << mode;
  }
  DenoiseSettings s;
  s.fullBand = 5;
  s.voiceMaterial = -3;
  const DenoiseSettings c = ClampDenoiseSettings(s);
  EXPECT_EQ(c.fullBand, 5);
  EXPECT_EQ(c.voiceMaterial, -3);
  EXPECT_TRUE(DenoiseSettingsFinite(s));  // integer fields are not checked
  EXPECT_EQ(ClampDenoiseSettings(DenoiseSettings{}), DenoiseSettings{});
}

}  // namespace
}  // namespace zo::dsp
