// The log grade and print stages, each against values worked out by hand
// from its formula (in double precision, so the float chain is checked rather
// than restated).

#include <gtest/gtest.h>

#include <cmath>

#include "look_test_util.h"
#include "zo/core/look_frame.h"

namespace zo::look {
namespace {

using looktest::Payload;
using looktest::RenderOne;

double ToLogC(double x) {
  x = std::max(x, 0.0);
  return x > 0.010591 ? 0.247190 * std::log10(5.555556 * x + 0.052272) + 0.385537 : 5.367655 * x + 0.092809;
}
double FromLogC(double t) {
  return t > 0.149658 ? (std::pow(2.0, (t - 0.385537) / 0.247190 * 3.321928) - 0.052272) / 5.555556
                      : (t - 0.092809) / 5.367655;
}
double Luma(double r, double g, double b) { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }

TEST(LookGradeTest, LogCRoundTrip) {
  EXPECT_NEAR(detail::LinearToLogC(0.18f), 0.391006, 2e-6);  // mid grey
  EXPECT_NEAR(detail::LinearToLogC(0.0f), 0.092809, 1e-7);
  EXPECT_EQ(detail::LinearToLogC(-3.0f), detail::LinearToLogC(0.0f));
  for (float x : {0.0f, 0.001f, 0.010591f, 0.02f, 0.18f, 0.5f, 1.0f, 4.0f, 30.0f}) {
    const float back = detail::LogCToLinear(detail::LinearToLogC(x));
    EXPECT_NEAR(back, x, 2e-6 + 2e-5 * x) << x;
  }
  // The two pieces meet at the break point.
  EXPECT_NEAR(detail::LinearToLogC(0.0105909f), detail::LinearToLogC(0.0105911f), 1e-5);
}

TEST(LookGradeTest, SaturationZeroIsLumaInLogC) {
  const auto grey = RenderOne(Payload({{L"Saturation", 0}}), {0.6f, 0.3f, 0.1f});
  const double expected = FromLogC(Luma(ToLogC(0.6), ToLogC(0.3), ToLogC(0.1)));
  EXPECT_NEAR(grey[0], expected, 1e-5);
  EXPECT_EQ(grey[0], grey[1]);
  EXPECT_EQ(grey[1], grey[2]);
}

TEST(LookGradeTest, ContrastPivotsInLogC) {
  const double x = 0.3;
  const auto c50 = RenderOne(Payload({{L"Contrast", 50}}), {0.3f, 0.3f, 0.3f});
  EXPECT_NEAR(c50[0], FromLogC((ToLogC(x) - 0.435) * 3.0 + 0.435), 1e-5);
  // A channel at the pivot stays put.
  const float atPivot = static_cast<float>(FromLogC(0.435));
  const auto pivot = RenderOne(Payload({{L"Contrast", 30}}), {atPivot, atPivot, atPivot});
  EXPECT_NEAR(pivot[0], atPivot, 1e-6);
  // 100 behaves as 99; -100 as -99.
  EXPECT_EQ(RenderOne(Payload({{L"Contrast", 100}}), {0.3f, 0.1f, 0.7f}),
            RenderOne(Payload({{L"Contrast", 99}}), {0.3f, 0.1f, 0.7f}));
  EXPECT_EQ(RenderOne(Payload({{L"Contrast", -100}}), {0.3f, 0.1f, 0.7f}),
            RenderOne(Payload({{L"Contrast", -99}}), {0.3f, 0.1f, 0.7f}));
  // Positioning controls alone activate nothing: not even the log round trip.
  for (const wchar_t* key : {L"Pivot", L"Shoulder Start"}) {
    const std::array<float, 3> in = {0.123f, 0.456f, 2.5f};
    EXPECT_EQ(RenderOne(Payload({{key, 70}}), in), in);
  }
}

TEST(LookGradeTest, FadeShadowsAndShoulder) {
  const double t = ToLogC(0.2);
  const auto fade = RenderOne(Payload({{L"Fade", 100}}), {0.2f, 0.2f, 0.2f});
  EXPECT_NEAR(fade[0], FromLogC(t * 0.72 + 0.16), 1e-5);

  // Shadows 100 on a dark grey: level below 0.15 gets the full quarter.
  const double dark = ToLogC(0.0);
  const auto shadows = RenderOne(Payload({{L"Shadows", 100}}), {0.0f, 0.0f, 0.0f});
  EXPECT_NEAR(shadows[0], FromLogC(dark + 0.25), 1e-5);

  // Shoulder 100 from 45: a LogC value above the start rolls off.
  const double bright = ToLogC(4.0);
  const double over = bright - 0.45, range = 0.55;
  const double rolled = range * (1 - std::exp(-over / range));
  const auto shoulder = RenderOne(Payload({{L"Shoulder", 100}}), {4.0f, 4.0f, 4.0f});
  EXPECT_NEAR(shoulder[0], FromLogC(0.45 + rolled), 1e-4);
}

TEST(LookGradeTest, WheelsLiftGainAndGamma) {
  // Shadow Luma 100: lift 0.15 riding the dark end.
  const double t = ToLogC(0.05);
  const auto lift = RenderOne(Payload({{L"Shadow Luma", 100}}), {0.05f, 0.05f, 0.05f});
  EXPECT_NEAR(lift[0], FromLogC(t + 0.15 * (1 - t)), 1e-5);
  // Highlight Luma 100: gain 0.25.
  const auto gain = RenderOne(Payload({{L"Highlight Luma", 100}}), {0.5f, 0.5f, 0.5f});
  EXPECT_NEAR(gain[0], FromLogC(ToLogC(0.5) * 1.25), 1e-5);
  // A midtone setting that drives 1 + gamma to 0.05 or below uses exponent 20.
  const auto gamma = RenderOne(Payload({{L"Midtone Luma", -400}}), {30.0f, 30.0f, 30.0f});
  EXPECT_NEAR(gamma[0], FromLogC(std::pow(ToLogC(30.0), 20.0)), 1e-5);
}

TEST(LookGradeTest, HueShiftRespectsSkinProtect) {
  const LookPayload look = Payload({{L"Hue Shift", 90}, {L"Skin Protect", 100}});
  // Skin: hue about 0.07 turns, saturation well above 0.3.
  const std::array<float, 3> skin = {0.60f, 0.38f, 0.26f};
  const auto kept = RenderOne(look, skin);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(kept[static_cast<size_t>(k)], skin[static_cast<size_t>(k)], 1e-4);
  // A blue sky turns.
  const std::array<float, 3> sky = {0.10f, 0.25f, 0.60f};
  const auto turned = RenderOne(look, sky);
  EXPECT_GT(std::fabs(turned[0] - sky[0]) + std::fabs(turned[2] - sky[2]), 0.1f);
}

TEST(LookGradeTest, MonochromeWithIsolation) {
  const LookPayload look = Payload({{L"Monochrome", 100}, {L"Isolate Range", 40}, {L"Isolate Hue", 0}});
  const auto red = RenderOne(look, {0.8f, 0.05f, 0.05f});
  EXPECT_GT(red[0], red[1] * 3);  // saturated red stays in colour
  const auto grey = RenderOne(look, {0.3f, 0.3f, 0.3f});
  EXPECT_NEAR(grey[0], grey[2], 1e-6);
  // With Color off the isolation is ignored: weights 30/59/11 of LogC.
  LookPayload off = look;
  off.slots[24] = 0;  // Color
  const auto plain = RenderOne(off, {0.8f, 0.05f, 0.05f});
  const double expected = FromLogC(0.30 * ToLogC(0.8) + 0.59 * ToLogC(0.05) + 0.11 * ToLogC(0.05));
  EXPECT_NEAR(plain[0], expected, 1e-5);
  EXPECT_NEAR(plain[0], plain[1], 1e-6);
}

TEST(LookGradeTest, FilmCurveIsSmoothstepInLogC) {
  const double t = ToLogC(0.8);
  const auto film = RenderOne(Payload({{L"Film Curve", 100}}), {0.8f, 0.8f, 0.8f});
  EXPECT_NEAR(film[0], FromLogC(t * t * (3 - 2 * t)), 1e-5);
}

TEST(LookPrintTest, PrintContrastBothWays) {
  // -100: black lifts to 0.055^2, white drops to 0.925^2, excess above 1 kept.
  const LookPayload soft = Payload({{L"Print Contrast", -100}});
  EXPECT_NEAR(RenderOne(soft, {0, 0, 0})[0], 0.003025, 1e-7);
  EXPECT_NEAR(RenderOne(soft, {1, 1, 1})[0], 0.855625, 1e-6);
  EXPECT_NEAR(RenderOne(soft, {2, 2, 2})[0], 1.855625, 1e-6);
  // +100 on 0.09: c = 0.3 moves 90 % toward c^2 / (c^2 + (1 - c)^2).
  const double c = 0.3, s = c * c / (c * c + (1 - c) * (1 - c));
  const double moved = c + (s - c) * 0.9;
  EXPECT_NEAR(RenderOne(Payload({{L"Print Contrast", 100}}), {0.09f, 0.09f, 0.09f})[0], moved * moved, 1e-6);
}

TEST(LookPrintTest, PrintToneAndDensity) {
  // Tone 100 on grey 0.25: c = 0.5, c += c (1 - c) (0.24, 0.02, -0.28).
  const auto tone = RenderOne(Payload({{L"Print Tone", 100}}), {0.25f, 0.25f, 0.25f});
  EXPECT_NEAR(tone[0], std::pow(0.5 + 0.25 * 0.24, 2), 1e-6);
  EXPECT_NEAR(tone[1], std::pow(0.5 + 0.25 * 0.02, 2), 1e-6);
  EXPECT_NEAR(tone[2], std::pow(0.5 - 0.25 * 0.28, 2), 1e-6);

  // Density 100 on a green that is far from the skin locus (guard 1).
  const double r = 0.5, g = 0.7, b = 0.3;  // square roots of the input
  const double grey = Luma(r, g, b), span = g - b, green = g - r;
  auto moved = [&](double c, double extra) { return c + ((c - grey) * 0.40 - span * 0.12 + extra); };
  const auto dense = RenderOne(Payload({{L"Color Density", 100}}), {0.25f, 0.49f, 0.09f});
  EXPECT_NEAR(dense[0], std::pow(moved(r, green * 0.10), 2), 1e-5);
  EXPECT_NEAR(dense[1], std::pow(moved(g, 0.0), 2), 1e-5);
  EXPECT_NEAR(dense[2], std::pow(moved(b, -green * 0.16), 2), 1e-5);
  // Grey has no colour to deepen.
  const auto neutral = RenderOne(Payload({{L"Color Density", 100}}), {0.3f, 0.3f, 0.3f});
  EXPECT_NEAR(neutral[0], 0.3f, 1e-6);
}

}  // namespace
}  // namespace zo::look
