#include "shaders/compositor/overlay_ramp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "zo/core/gradient_ramp.h"

namespace shaders::compositor {
namespace {

using zo::color::GradientRamp;

// The record a producer hands the compositor for `ramp`: stops sorted along
// the ramp (equal offsets in list order), colour encoded into the blending
// space, offsets and opacities as fractions.
MetalEffect RecordOf(const GradientRamp& ramp) {
  MetalEffect e{};
  e.gradient[0][0] = static_cast<float>(ramp.shape);
  e.gradient[0][1] = static_cast<float>(ramp.repeat);
  e.gradient[0][2] = ramp.reverse ? 1.0f : 0.0f;
  e.gradient[0][3] = ramp.dither ? 1.0f : 0.0f;
  e.gradient[1][0] = static_cast<float>(ramp.angle);
  e.gradient[1][1] = static_cast<float>(ramp.centerX);
  e.gradient[1][2] = static_cast<float>(ramp.centerY);
  e.gradient[1][3] = static_cast<float>(ramp.scale);
  e.gradient[2][0] = static_cast<float>(ramp.aspect);
  e.gradient[2][1] = static_cast<float>(ramp.colorStops.size());
  e.gradient[2][2] = static_cast<float>(ramp.opacityStops.size());
  e.gradient[2][3] = static_cast<float>(ramp.space);
  auto sorted = [](const auto& stops) {
    std::vector<std::size_t> order(stops.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return stops[a].offset < stops[b].offset; });
    return order;
  };
  const std::vector<std::size_t> colours = sorted(ramp.colorStops);
  for (std::size_t k = 0; k < colours.size(); ++k) {
    const auto& stop = ramp.colorStops[colours[k]];
    const zo::color::GradientCoords c =
        zo::color::EncodeGradientColor(ramp.space, stop.red, stop.green, stop.blue);
    float* first = e.colorStops[2 * k];
    float* second = e.colorStops[2 * k + 1];
    first[0] = static_cast<float>(stop.offset / 100.0);
    first[1] = static_cast<float>(c.c0);
    first[2] = static_cast<float>(c.c1);
    first[3] = static_cast<float>(c.c2);
    second[0] = static_cast<float>(stop.midpoint);
    second[1] = static_cast<float>(stop.interpolation);
  }
  const std::vector<std::size_t> opacities = sorted(ramp.opacityStops);
  for (std::size_t k = 0; k < opacities.size(); ++k) {
    const auto& stop = ramp.opacityStops[opacities[k]];
    e.opacityStops[k][0] = static_cast<float>(stop.offset / 100.0);
    e.opacityStops[k][1] = static_cast<float>(stop.alpha / 100.0);
    e.opacityStops[k][2] = static_cast<float>(stop.midpoint);
    e.opacityStops[k][3] = static_cast<float>(stop.interpolation);
  }
  return e;
}

GradientRamp RandomRamp(std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> pick(0, 2);
  GradientRamp ramp;
  ramp.angle = unit(rng) * 720.0 - 360.0;
  ramp.centerX = unit(rng) * 140.0 - 20.0;
  ramp.centerY = unit(rng) * 140.0 - 20.0;
  ramp.scale = unit(rng) * 250.0 + 5.0;
  ramp.aspect = unit(rng) * 250.0 + 5.0;
  ramp.space = static_cast<zo::color::GradientSpace>(pick(rng));
  const int colours = std::uniform_int_distribution<int>(0, 6)(rng);
  for (int i = 0; i < colours; ++i) {
    zo::color::GradientColorStopValue stop;
    // Coarse offsets so that equal offsets (hard edges) turn up.
    stop.offset = std::floor(unit(rng) * 5.0) * 25.0;
    stop.red = unit(rng);
    stop.green = unit(rng);
    stop.blue = unit(rng);
    stop.midpoint = unit(rng) * 100.0;
    stop.interpolation = static_cast<zo::color::GradientStopInterpolation>(pick(rng));
    ramp.colorStops.push_back(stop);
  }
  const int opacities = std::uniform_int_distribution<int>(0, 4)(rng);
  for (int i = 0; i < opacities; ++i) {
    zo::color::GradientOpacityStopValue stop;
    stop.offset = unit(rng) * 100.0;
    stop.alpha = unit(rng) * 100.0;
    stop.midpoint = unit(rng) * 100.0;
    stop.interpolation = static_cast<zo::color::GradientStopInterpolation>(pick(rng));
    ramp.opacityStops.push_back(stop);
  }
  return ramp;
}

TEST(OverlayRamp, MatchesTheCpuRampForEveryShapeRepeatAndReverse) {
  std::mt19937 rng(41);
  std::uniform_real_distribution<float> coord(-0.2f, 1.2f);
  constexpr float kAspect = 16.0f / 9.0f;
  for (int shape = 0; shape < 5; ++shape) {
    for (int repeat = 0; repeat < 3; ++repeat) {
      for (bool reverse : {false, true}) {
        for (int trial = 0; trial < 12; ++trial) {
          GradientRamp ramp = RandomRamp(rng);
          ramp.shape = static_cast<zo::color::GradientShape>(shape);
          ramp.repeat = static_cast<zo::color::GradientRepeat>(repeat);
          ramp.reverse = reverse;
          const MetalEffect e = RecordOf(ramp);
          for (int p = 0; p < 40; ++p) {
            const Float2 uv{coord(rng), coord(rng)};
            const double raw = zo::color::GradientPositionCoordinate(ramp, uv.x, uv.y, kAspect);
            const float ours = OverlayPositionCoordinate(e, uv, kAspect);
            ASSERT_NEAR(ours, raw, 2e-4 * std::max(1.0, std::fabs(raw))) << shape;
            // Sample at our own coordinate so that a hard edge at the
            // coordinate's last bit cannot flip the comparison.
            const double t = zo::color::NormalizeGradientCoordinate(ramp, ours);
            ASSERT_NEAR(OverlayNormalizeCoordinate(e, ours), t, 1e-6);
            const zo::color::GradientSample cpu = zo::color::SampleGradientRamp(ramp, t * 100.0 / 100.0);
            const OverlayRampSample gpu = OverlaySampleRamp(e, ours);
            ASSERT_NEAR(gpu.colour.r, cpu.red, 2e-4) << shape << " " << repeat << " " << reverse;
            ASSERT_NEAR(gpu.colour.g, cpu.green, 2e-4);
            ASSERT_NEAR(gpu.colour.b, cpu.blue, 2e-4);
            ASSERT_NEAR(gpu.alpha, cpu.alpha, 2e-5);
          }
        }
      }
    }
  }
}

TEST(OverlayRamp, StopEdgeCases) {
  GradientRamp ramp;
  ramp.space = zo::color::GradientSpace::Srgb;
  // No stops at all: black and opaque.
  OverlayRampSample s = OverlaySampleRamp(RecordOf(ramp), 0.3f);
  EXPECT_EQ(s.colour.r, 0.0f);
  EXPECT_EQ(s.alpha, 1.0f);

  // Two stops at one offset make a hard edge: the second applies from there.
  ramp.colorStops = {
      {0, 1, 0, 0, 50, {}}, {50, 1, 0, 0, 50, {}}, {50, 0, 0, 1, 50, {}}, {100, 0, 0, 1, 50, {}}};
  MetalEffect e = RecordOf(ramp);
  EXPECT_EQ(OverlaySampleColorCoords(e, 0.4999f).r, 1.0f);
  EXPECT_EQ(OverlaySampleColorCoords(e, 0.5f).b, 0.0f);  // the edge itself still ends the red segment
  EXPECT_EQ(OverlaySampleColorCoords(e, 0.5001f).b, 1.0f);

  // A hold stop holds to the next stop, and past the last stop the last one
  // holds even when it is a hold stop.
  ramp.colorStops = {{20, 1, 1, 1, 50, zo::color::GradientStopInterpolation::Hold},
                     {80, 0, 0, 0, 50, zo::color::GradientStopInterpolation::Hold}};
  e = RecordOf(ramp);
  EXPECT_EQ(OverlaySampleColorCoords(e, 0.0f).r, 1.0f);
  EXPECT_EQ(OverlaySampleColorCoords(e, 0.79f).r, 1.0f);
  EXPECT_EQ(OverlaySampleColorCoords(e, 0.9f).r, 0.0f);

  // The midpoint is where the blend is half done; smooth keeps that point.
  for (auto interpolation : {0.0f, 1.0f}) {
    EXPECT_NEAR(OverlaySegmentBlend(0.3f, 30.0f, interpolation), 0.5f, 1e-6f);
    EXPECT_EQ(OverlaySegmentBlend(0.0f, 30.0f, interpolation), 0.0f);
    EXPECT_EQ(OverlaySegmentBlend(1.0f, 30.0f, interpolation), 1.0f);
  }
  EXPECT_EQ(OverlaySegmentBlend(0.9f, 30.0f, 2.0f), 0.0f);
  // More than sixteen stops are never read.
  e.gradient[2][1] = 1e9f;
  e.gradient[2][2] = INFINITY;
  EXPECT_TRUE(std::isfinite(OverlaySampleColorCoords(e, 0.99f).r));
  EXPECT_TRUE(std::isfinite(OverlaySampleAlpha(e, 0.99f)));
}

TEST(OverlayRamp, DecodeKeepsOklabColoursAndNegativeLinearValues) {
  GradientRamp ramp;
  ramp.space = zo::color::GradientSpace::Oklab;
  ramp.colorStops = {{0, 0.8, 0.3, 0.1, 50, {}}, {100, 0.8, 0.3, 0.1, 50, {}}};
  const OverlayRampSample s = OverlaySampleRamp(RecordOf(ramp), 0.42f);
  EXPECT_NEAR(s.colour.r, 0.8f, 2e-4f);
  EXPECT_NEAR(s.colour.g, 0.3f, 2e-4f);
  EXPECT_NEAR(s.colour.b, 0.1f, 2e-4f);
  // A slightly negative linear value stays slightly negative.
  EXPECT_NEAR(OverlaySafeLinearToSrgb(-0.001f), -0.01292f, 1e-7f);
  const EffectRgb d = OverlayDecodeStop({-0.001f, 0.5f, 1.0f}, 1.0f);
  EXPECT_LT(d.r, 0.0f);
  EXPECT_NEAR(d.b, 1.0f, 1e-6f);
  // A space beyond the table leaves the coordinates as display values.
  const EffectRgb raw = OverlayDecodeStop({0.25f, -3.0f, 7.0f}, 9.0f);
  EXPECT_EQ(raw.g, -3.0f);
}

TEST(OverlayRamp, HostileGeometryNeverLeavesTheRamp) {
  std::mt19937 rng(5);
  const float hostile[] = {NAN, INFINITY, -INFINITY, 0.0f, -1e30f, 1e30f, -5.0f};
  for (float a : hostile) {
    for (float b : hostile) {
      MetalEffect e{};
      e.gradient[0][0] = a;
      e.gradient[0][1] = b;
      e.gradient[1][0] = b;
      e.gradient[1][3] = a;
      e.gradient[2][0] = b;
      const float t = OverlayNormalizeCoordinate(e, OverlayPositionCoordinate(e, {0.3f, 0.7f}, 1.5f));
      EXPECT_GE(t, 0.0f);
      EXPECT_LE(t, 1.0f);
    }
  }
}

}  // namespace
}  // namespace shaders::compositor
