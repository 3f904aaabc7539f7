#include "zo/audio/denoise_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace zo::dsp {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct ClampRow {
  const char* name;
  float DenoiseSettings::*field;
  float below, low, above, high;
};

// One row per float field: a value under the range and one over it land on
// the bounds; a NaN passes through unchanged.
TEST(DenoiseSettingsTest, ClampsEveryFloatFieldIntoItsRange) {
  using S = DenoiseSettings;
  const std::vector<ClampRow> rows = {
      {"strength", &S::strength, -1, 0, 3, 2},
      {"reductionLimitDb", &S::reductionLimitDb, -5, 0, 60, 48},
      {"sensitivityDb", &S::sensitivityDb, -20, -12, 13, 12},
      {"smoothing", &S::smoothing, -0.5f, 0, 1.5f, 1},
      {"rumbleCutHz", &S::rumbleCutHz, -10, 0, 500, 400},
      {"outputMix", &S::outputMix, -1, 0, 2, 1},
      {"musicRejection", &S::musicRejection, -1, 0, 1.5f, 1},
      {"pauseDucking", &S::pauseDucking, -1, 0, 1.5f, 1},
      {"centerFocus", &S::centerFocus, -1, 0, 1.5f, 1},
      {"clarityDb", &S::clarityDb, -3, 0, 20, 12},
      {"warmthDb", &S::warmthDb, -20, -12, 20, 12},
      {"airDb", &S::airDb, -20, -12, 20, 12},
      {"deEss", &S::deEss, -1, 0, 1.5f, 1},
      {"leveling", &S::leveling, -1, 0, 1.5f, 1},
  };
  for (const ClampRow& row : rows) {
    SCOPED_TRACE(row.name);
    DenoiseSettings s;
    s.*row.field = row.below;
    EXPECT_EQ(ClampDenoiseSettings(s).*row.field, row.low);
    s.*row.field = row.above;
    EXPECT_EQ(ClampDenoiseSettings(s).*row.field, row.high);
    const float inside = (row.low + row.high) / 2;
    s.*row.field = inside;
    EXPECT_EQ(ClampDenoiseSettings(s).*row.field, inside);
    s.*row.field = kNaN;
    EXPECT_TRUE(std::isnan(ClampDenoiseSettings(s).*row.field));
    EXPECT_FALSE(DenoiseSettingsFinite(s));
    s.*row.field = -kInf;
    EXPECT_FALSE(DenoiseSettingsFinite(s));
  }
}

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
