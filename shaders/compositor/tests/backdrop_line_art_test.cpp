#include "shaders/compositor/backdrop_line_art.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "shaders/compositor/backdrop_fields.h"
#include "shaders/compositor/tests/effect_test_support.h"

namespace shaders::compositor {
namespace {

using namespace testing;

constexpr float kFeather = 0.01f;

TEST(BackdropLineArt, MarkMasksAreExactlyZeroBeyondTheirEdgePlusFeather) {
  struct Case {
    const char* name;
    float inside, atEdge, beyond;  // masks well inside, at the edge, at edge + feather
  };
  const Float2 o{0.0f, 0.0f};
  const Case cases[] = {
      {"line", BackdropLineMask({0.5f, 0.0f}, o, {1, 0}, 0.1f, kFeather),
       BackdropLineMask({0.5f, 0.1f}, o, {1, 0}, 0.1f, kFeather),
       BackdropLineMask({1.11f, 0.0f}, o, {1, 0}, 0.1f, kFeather)},
      {"degenerate line", BackdropLineMask({0.0f, 0.05f}, {0.2f, 0.0f}, {0.2f, 0.0f}, 0.1f, kFeather) + 1.0f,
       BackdropLineMask({0.2f, 0.1f}, {0.2f, 0.0f}, {0.2f, 0.0f}, 0.1f, kFeather),
       BackdropLineMask({0.2f, 0.11f}, {0.2f, 0.0f}, {0.2f, 0.0f}, 0.1f, kFeather)},
      {"circle", BackdropCircleFill({0.1f, 0.0f}, 0.5f, kFeather), BackdropCircleFill({0.0f, 0.5f}, 0.5f, kFeather),
       BackdropCircleFill({0.51f, 0.0f}, 0.5f, kFeather)},
      {"ring", BackdropCircleStroke({0.5f, 0.0f}, 0.5f, 0.02f, kFeather),
       BackdropCircleStroke({0.52f, 0.0f}, 0.5f, 0.02f, kFeather),
       BackdropCircleStroke({0.0f, 0.47f}, 0.5f, 0.02f, kFeather)},
      {"ellipse", BackdropEllipseFill({0.1f, 0.0f}, {0.4f, 0.2f}, kFeather),
       BackdropEllipseFill({0.0f, 0.2f}, {0.4f, 0.2f}, kFeather),
       BackdropEllipseFill({0.0f, 0.21f}, {0.4f, 0.2f}, kFeather)},
      {"box", BackdropBoxFill({0.1f, 0.1f}, {0.3f, 0.2f}, kFeather),
       BackdropBoxFill({0.3f, 0.0f}, {0.3f, 0.2f}, kFeather), BackdropBoxFill({0.0f, 0.21f}, {0.3f, 0.2f}, kFeather)},
      {"box outline", BackdropBoxStroke({0.3f, 0.1f}, {0.3f, 0.2f}, 0.02f, kFeather),
       BackdropBoxStroke({0.28f, 0.0f}, {0.3f, 0.2f}, 0.02f, kFeather),
       BackdropBoxStroke({0.0f, 0.17f}, {0.3f, 0.2f}, 0.02f, kFeather)},
      {"rounded outline", BackdropRoundedBoxStroke({0.3f, 0.0f}, {0.3f, 0.2f}, 0.1f, 0.02f, kFeather),
       BackdropRoundedBoxStroke({0.0f, 0.22f}, {0.3f, 0.2f}, 0.1f, 0.02f, kFeather),
       // The corner is rounded: the box corner itself lies outside the outline.
       BackdropRoundedBoxStroke({0.3f, 0.2f}, {0.3f, 0.2f}, 0.1f, 0.02f, kFeather)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.inside, 1.0f) << c.name;
    EXPECT_NEAR(c.atEdge, 1.0f, 1e-5f) << c.name;
    EXPECT_EQ(c.beyond, 0.0f) << c.name;
  }
  EXPECT_NEAR(BackdropBoxSignedDistance({0.6f, 0.6f}, {0.3f, 0.2f}), 0.5f, 1e-6f);
  EXPECT_NEAR(BackdropBoxSignedDistance({0.0f, 0.05f}, {0.3f, 0.2f}), -0.15f, 1e-6f);
}

TEST(BackdropLineArt, AccumulateKeepsTheLargestMaskAndTheRampOfItsRaiser) {
  BackdropMarks m;
  BackdropAccumulate(m, 0.0f, 0.9f);
  EXPECT_EQ(m.value, 0.0f);
  BackdropAccumulate(m, 0.5f, 0.3f);
  BackdropAccumulate(m, 0.4f, 1.0f);  // lower: neither coverage nor value moves
  BackdropAccumulate(m, std::nanf(""), 0.7f);
  EXPECT_EQ(m.coverage, 0.5f);
  EXPECT_EQ(m.value, 0.3f);
  BackdropAccumulate(m, 0.8f, 1.0f);
  EXPECT_EQ(m.coverage, 0.8f);
  EXPECT_EQ(m.value, 1.0f);
}

TEST(BackdropLineArt, DigitsLightTheirSegmentsAndClockSlotsSplitTheReadout) {
  // Segment midpoints, height 1: top, upper right, lower right, bottom, lower left, upper left, middle.
  const Float2 mid[7] = {{0, -0.48f}, {0.26f, -0.24f}, {0.26f, 0.24f}, {0, 0.48f},
                         {-0.26f, 0.24f}, {-0.26f, -0.24f}, {0, 0}};
  const char* lit[10] = {"1111110", "0110000", "1101101", "1111001", "0110011",
                         "1011011", "1011111", "1110000", "1111111", "1111011"};
  // Written as the usual a..g order (top, upper right, lower right, bottom, lower left, upper left, middle).
  for (std::uint32_t d = 0; d < 10; ++d) {
    for (int s = 0; s < 7; ++s) {
      const float mask = BackdropDigitMask(mid[s], d, 1.0f, 0.02f, 0.01f);
      EXPECT_EQ(mask > 0.5f, lit[d][s] == '1') << "digit " << d << " segment " << s;
    }
  }
  EXPECT_EQ(BackdropDigitMask({0.4f, 0.0f}, 8, 1.0f, 0.02f, 0.01f), 0.0f);
  // Every letter has a stroke on its left side and nothing beyond its box.
  for (std::uint32_t g = 0; g < 5; ++g) {
    EXPECT_EQ(BackdropGlyphMask({-0.28f, 0.3f}, g, 1.0f, 0.02f, 0.01f), 1.0f) << g;
    EXPECT_EQ(BackdropGlyphMask({0.0f, 0.6f}, g, 1.0f, 0.02f, 0.01f), 0.0f) << g;
  }
  const std::uint32_t clock[4] = {BackdropClockDigit(0, 7, 12), BackdropClockDigit(1, 7, 12),
                                  BackdropClockDigit(2, 7, 12), BackdropClockDigit(3, 7, 12)};
  EXPECT_EQ(clock[0], 0u);
  EXPECT_EQ(clock[1], 7u);
  EXPECT_EQ(clock[2], 1u);
  EXPECT_EQ(clock[3], 2u);
}

TEST(BackdropLineArt, PerimeterCoordinateRunsClockwiseFromTheTopLeftAndInvertsItsPoint) {
  const Float2 half{0.8f, 0.4f};  // perimeter 4.8
  EXPECT_NEAR(BackdropPerimeterCoordinate({-0.8f, -0.4f}, half), 0.0f, 1e-6f);
  EXPECT_NEAR(BackdropPerimeterCoordinate({0.0f, -0.45f}, half), 0.8f / 4.8f, 1e-6f);
  EXPECT_NEAR(BackdropPerimeterCoordinate({0.79f, 0.0f}, half), 2.0f / 4.8f, 1e-6f);
  EXPECT_NEAR(BackdropPerimeterCoordinate({0.0f, 0.4f}, half), 3.2f / 4.8f, 1e-6f);
  EXPECT_NEAR(BackdropPerimeterCoordinate({-0.8f, 0.0f}, half), 4.4f / 4.8f, 1e-6f);
  for (float f = 0.01f; f < 1.0f; f += 0.0731f) {
    const Float2 p = BackdropPerimeterPoint(f, half);
    EXPECT_NEAR(BackdropPerimeterCoordinate(p, half), f, 1e-5f) << f;
    EXPECT_NEAR(std::fabs(BackdropBoxSignedDistance(p, half)), 0.0f, 1e-6f) << f;
  }
  const Float2 wrapped = BackdropPerimeterPoint(1.25f, half), plain = BackdropPerimeterPoint(0.25f, half);
  EXPECT_NEAR(wrapped.x, plain.x, 1e-6f);
  EXPECT_NEAR(wrapped.y, plain.y, 1e-6f);
}

MetalEffect Overlay(float variant, std::initializer_list<std::pair<int, float>> controls = {}) {
  MetalEffect e = Effect(14, {{0, variant}, {2, 100.0f}, {3, 2.0f}, {6, 100.0f}});
  e.gradient[2][1] = 2.0f;
  e.gradient[1][3] = 100.0f;
  e.gradient[2][0] = 100.0f;
  e.colorStops[1][0] = 50.0f;
  e.colorStops[2][0] = 1.0f;
  e.colorStops[2][1] = e.colorStops[2][2] = e.colorStops[2][3] = 1.0f;
  e.colorStops[3][0] = 50.0f;
  for (const auto& [slot, value] : controls) SetSlot(e, slot, value);
  return e;
}

std::vector<BackdropMarks> Picture(const MetalEffect& e, Float2 size, std::uint32_t w, std::uint32_t h, bool cull) {
  std::vector<BackdropMarks> out;
  const std::uint32_t variant = static_cast<std::uint32_t>(e.parameters[0][0]);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      out.push_back(BackdropLineArt(
          e, variant, {(static_cast<float>(x) + 0.5f) / static_cast<float>(w), (static_cast<float>(y) + 0.5f) / static_cast<float>(h)},
          size, cull));
    }
  }
  return out;
}

bool SameMarks(const std::vector<BackdropMarks>& a, const std::vector<BackdropMarks>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!Close(a[i].coverage, b[i].coverage, 0.0f) || !Close(a[i].value, b[i].value, 0.0f)) return false;
  }
  return true;
}

TEST(BackdropLineArt, CullingChangesNoValueOverRandomControls) {
  std::mt19937 rng(31);
  const Float2 sizes[] = {{3840, 2160}, {1080, 1920}, {640, 480}, {37, 21}};
  for (float variant : {24.0f, 25.0f, 26.0f, 27.0f, 28.0f, 29.0f}) {
    for (int trial = 0; trial < 16; ++trial) {
      MetalEffect e = Overlay(variant);
      const bool hostile = trial >= 11;
      for (int slot = 12; slot < 18; ++slot) {
        SetSlot(e, slot, hostile ? HostileFloat(rng, 0.0f, 100.0f)
                                 : std::uniform_real_distribution<float>(0.0f, slot == 13 ? 30.0f : 8.0f)(rng));
      }
      SetSlot(e, 5, hostile ? HostileFloat(rng, 0.0f, 100.0f) : std::uniform_real_distribution<float>(0, 60)(rng));
      SetSlot(e, 10, std::floor(std::uniform_real_distribution<float>(0, 50)(rng)));
      if (trial % 3 == 1) {
        SetSlot(e, 6, 70.0f);
        SetSlot(e, 7, 20.0f);
        SetSlot(e, 8, 5.0f);
      }
      const Float2 size = sizes[trial % 4];
      SCOPED_TRACE(::testing::Message() << "variant " << variant << " trial " << trial);
      // A coarse grid of samples stands in for the frame.
      ASSERT_TRUE(SameMarks(Picture(e, size, 56, 32, true), Picture(e, size, 56, 32, false)));
    }
  }
}

TEST(BackdropLineArt, OverlayCoversOnlyItsMarks) {
  const Float2 size{1920, 1080};
  MetalEffect e = Overlay(24.0f, {{13, 6.0f}, {14, 3.0f}, {15, 2.0f}});
  // The frame centre shows the picture; a corner bracket's tip is covered.
  EXPECT_EQ(BackdropContribution(e, {0.5f, 0.5f}, 1.0f, size).alpha, 0.0f);
  // Frame edge: half frame (0.889, 0.5) less the 6 % inset.
  const Float2 tip{(0.5f * 1920.0f / 1080.0f - 0.06f) * 1080.0f / 1920.0f + 0.5f, 0.5f - 0.44f};
  EXPECT_NEAR(BackdropContribution(e, tip, 1.0f, size).alpha, 1.0f, 1e-5f);
  EXPECT_NEAR(BackdropContribution(e, tip, 0.5f, size).alpha, 0.5f, 1e-5f);
  std::vector<BackdropMarks> marks = Picture(e, size, 192, 108, true);
  int covered = 0;
  for (const BackdropMarks& m : marks) covered += m.coverage > 0.0f ? 1 : 0;
  EXPECT_GT(covered, 0);
  EXPECT_LT(covered, static_cast<int>(marks.size()) / 10);
  // The scope (open at its centre), the monitor and the trace likewise.
  for (float v : {25.0f, 26.0f, 27.0f, 28.0f, 29.0f}) EXPECT_EQ(BackdropContribution(Overlay(v), {0.5f, 0.5f}, 1.0f, size).alpha, 0.0f) << v;
}

TEST(BackdropLineArt, FieldRecorderReadoutLoopsAndFixedShowsTwelve) {
  const Float2 size{1920, 1080};
  auto readout = [&](float readoutOption, float phase) {
    // The readout row, minus the recording light's corner.
    MetalEffect e = Overlay(24.0f, {{13, 6.0f}, {14, 2.0f}, {15, readoutOption}, {5, phase}});
    std::vector<BackdropMarks> row;
    for (int x = 0; x < 96; ++x) {
      for (int y = 0; y < 16; ++y) {
        const Float2 uv{0.5f + (static_cast<float>(x) - 48.0f) / 1920.0f, 0.06f + static_cast<float>(y) / 1080.0f};
        row.push_back(BackdropLineArt(e, 24, uv, size, true));
      }
    }
    return row;
  };
  // The counter's first and last frames of its four-second loop agree; it counts seconds.
  EXPECT_TRUE(SameMarks(readout(0.0f, 0.0f), readout(0.0f, 4.0f)));
  EXPECT_TRUE(SameMarks(readout(0.0f, 1.2f), readout(0.0f, 9.7f)));
  EXPECT_FALSE(SameMarks(readout(0.0f, 1.2f), readout(0.0f, 2.2f)));
  // Fixed reads 00:12 at every phase, which the counter never shows.
  const std::vector<BackdropMarks> fixed = readout(1.0f, 0.3f);
  EXPECT_TRUE(SameMarks(fixed, readout(1.0f, 3.3f)));
  for (float phase : {0.0f, 1.0f, 2.0f, 3.0f}) EXPECT_FALSE(SameMarks(fixed, readout(0.0f, phase)));
  // No readout at all.
  for (const BackdropMarks& m : readout(2.0f, 1.0f)) ASSERT_EQ(m.coverage, 0.0f);
}

TEST(BackdropLineArt, WatchtowerCounterLoopsEveryFiveSecondsAndScopeSways) {
  const Float2 size{1920, 1080};
  auto corner = [&](float phase) {
    // The bottom-left quarter: counter and corner guide, no pulsing light.
    MetalEffect e = Overlay(26.0f, {{13, 42.0f}, {5, phase}});
    std::vector<BackdropMarks> out;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 80; ++x) {
        out.push_back(BackdropLineArt(e, 26, {static_cast<float>(x) / 320.0f, 0.75f + static_cast<float>(y) / 160.0f},
                                      size, true));
      }
    }
    return out;
  };
  EXPECT_TRUE(SameMarks(corner(0.5f), corner(5.5f)));
  EXPECT_FALSE(SameMarks(corner(0.5f), corner(1.5f)));
  // Sway moves the lens; without it the breathing changes nothing.
  auto ring = [&](float sway, float phase) {
    return Picture(Overlay(25.0f, {{15, sway}, {16, 12.0f}, {5, phase}}), size, 96, 54, true);
  };
  EXPECT_TRUE(SameMarks(ring(0.0f, 0.0f), ring(0.0f, 1.3f)));
  EXPECT_FALSE(SameMarks(ring(100.0f, 0.0f), ring(100.0f, 1.3f)));
}

TEST(BackdropLineArt, InkNotesDrawLeftToRightAndGentleTraceKeepsEveryMark) {
  const Float2 size{1280, 720};
  auto covered = [&](float motion, float phase) {
    // One mark, Draw and Erase or Gentle Trace, with no hold.
    const std::vector<BackdropMarks> marks =
        Picture(Overlay(28.0f, {{13, 1.0f}, {14, 3.0f}, {17, motion}, {5, phase}}), size, 128, 72, true);
    int n = 0;
    for (const BackdropMarks& m : marks) n += m.coverage > 0.0f ? 1 : 0;
    return n;
  };
  // Drawing over the first 28 % of the six-second loop: more is drawn as it goes.
  const int early = covered(0.0f, 0.5f), later = covered(0.0f, 1.5f);
  EXPECT_GT(early, 0);
  EXPECT_GT(later, early);
  // Erased before the loop ends; Gentle Trace keeps the whole mark drawn.
  EXPECT_EQ(covered(0.0f, 5.9f), 0);
  EXPECT_GE(covered(2.0f, 5.9f), later);
  // Stroke is at least one pixel.
  EXPECT_TRUE(SameMarks(Picture(Overlay(28.0f, {{14, 0.3f}, {5, 1.0f}}), size, 128, 72, true),
                        Picture(Overlay(28.0f, {{14, 1.0f}, {5, 1.0f}}), size, 128, 72, true)));
}

TEST(BackdropLineArt, LineWeightBelowAPixelStillDrawsHalfAPixel) {
  const Float2 size{640, 360};
  struct Case {
    float variant;
    int weightSlot;
  };
  for (const Case& c : {Case{24.0f, 14}, Case{25.0f, 14}, Case{27.0f, 14}, Case{29.0f, 15}}) {
    const float variant = c.variant;
    auto picture = [&](float weight) {
      return Picture(Overlay(variant, {{c.weightSlot, weight}}), size, 160, 90, true);
    };
    const std::vector<BackdropMarks> thin = picture(0.2f);
    EXPECT_TRUE(SameMarks(thin, picture(1.0f))) << variant;
    EXPECT_TRUE(SameMarks(thin, picture(-4.0f))) << variant;
    EXPECT_FALSE(SameMarks(thin, picture(4.0f))) << variant;
    float peak = 0.0f;
    for (const BackdropMarks& m : thin) peak = std::fmax(peak, m.coverage);
    EXPECT_GT(peak, 0.2f) << variant;
  }
}

}  // namespace
}  // namespace shaders::compositor
