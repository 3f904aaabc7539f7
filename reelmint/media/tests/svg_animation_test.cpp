#include "reelmint/media/svg_animation.h"
#include "reelmint/media/tests/test_media.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace rmt::media {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kSecond = 254016000000;

std::string Doc(const std::string& inner) {
  return "<svg width=\"40\" height=\"40\"><circle cx=\"20\" cy=\"20\" fill=\"red\"" + inner + "</circle></svg>";
}

// A circle whose r is animated by one element with `attributes`.
std::string Animated(const std::string& attributes, const std::string& base = " r=\"5\"") {
  return Doc(base + "><animate attributeName=\"r\" " + attributes + "/>");
}

// The attribute text the circle carries at `time`, or "(none)".
std::string RAt(SvgAnimation& animation, int64_t time) {
  const SvgRaster raster = animation.FrameAt(time);
  EXPECT_TRUE(raster.Usable()) << raster.error;
  const std::string text = animation.DocumentTextForTesting();
  const size_t at = text.find(" r=\"");
  if (at == std::string::npos) return "(none)";
  return text.substr(at + 4, text.find('"', at + 4) - at - 4);
}

TEST(SvgClock, ClockValuesAndTimeCounts) {
  const struct {
    const char* text;
    std::optional<int64_t> ticks;
  } cases[] = {
      {"00:01.5", kSecond * 3 / 2}, {"01:02:03", kSecond * 3723}, {"1:01", std::nullopt},
      {"01:60", std::nullopt},      {"1:02:03:04", std::nullopt}, {"500ms", kSecond / 2},
      {"0.5", kSecond / 2},         {"0.5s", kSecond / 2},        {"00:00.5", kSecond / 2},
      {" 2min ", kSecond * 120},    {"1h", kSecond * 3600},       {"-1s", -kSecond},
      {"indefinite", std::nullopt}, {"1s;2s", std::nullopt},      {"click", std::nullopt},
      {"2 s", std::nullopt},        {"1e300s", std::nullopt},     {"-00:01", -kSecond},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::ParseSvgClock(c.text), c.ticks) << c.text;
}

TEST(SvgAnimation, LinearValuesWithAndWithoutUnits) {
  SvgAnimation animation;
  ASSERT_TRUE(animation.OpenBytes(Animated("from=\"10\" to=\"20\" dur=\"2s\""), 0, 0)) << animation.LastError();
  EXPECT_EQ(animation.Duration(), 2 * kSecond);
  EXPECT_EQ(RAt(animation, kSecond), "15");
  EXPECT_EQ(RAt(animation, 0), "10");
  EXPECT_EQ(RAt(animation, 3 * kSecond), "5") << "after the end: the base value";
  // The raster shows it: r = 15 reaches x = 6 on the centre row; r = 10 does not.
  const SvgRaster frame = animation.FrameAt(kSecond);
  EXPECT_GT(frame.pixels->at((20 * 40 + 7) * 4 + 3), 200);

  ASSERT_TRUE(animation.OpenBytes(Animated("values=\"0px;10px\" dur=\"2s\""), 0, 0)) << animation.LastError();
  EXPECT_EQ(RAt(animation, kSecond), "5px");
  EXPECT_FALSE(animation.OpenBytes(Animated("values=\"0;10px\" dur=\"2s\""), 0, 0));
  EXPECT_EQ(animation.LastError(), "Invalid or mixed-unit SVG animation values.");
}

TEST(SvgAnimation, BeginFillRepeatAndEnd) {
  SvgAnimation a;
  // No base attribute: before begin and after the end the target has none.
  ASSERT_TRUE(a.OpenBytes(Animated("begin=\"1s\" from=\"10\" to=\"20\" dur=\"2s\"", ""), 0, 0)) << a.LastError();
  EXPECT_EQ(RAt(a, kSecond / 2), "(none)");
  EXPECT_EQ(RAt(a, 2 * kSecond), "15");
  EXPECT_EQ(RAt(a, kSecond * 7 / 2), "(none)");

  ASSERT_TRUE(a.OpenBytes(Animated("from=\"10\" to=\"20\" dur=\"2s\" repeatCount=\"1.5\" fill=\"freeze\""), 0, 0));
  EXPECT_EQ(a.Duration(), 3 * kSecond);
  EXPECT_EQ(RAt(a, 10 * kSecond), "15") << "frozen at progress 0.5";

  const struct {
    const char* attributes;
    int64_t duration;
  } durations[] = {
      {"repeatCount=\"indefinite\"", 2 * kSecond},
      {"repeatDur=\"5s\"", 5 * kSecond},
      {"repeatDur=\"5s\" repeatCount=\"2\"", 4 * kSecond},
      {"repeatDur=\"3s\" repeatCount=\"2\"", 3 * kSecond},
      {"repeatCount=\"3\" end=\"5s\"", 5 * kSecond},
      {"begin=\"1s\" end=\"2s\"", 2 * kSecond},
  };
  for (const auto& d : durations) {
    ASSERT_TRUE(a.OpenBytes(Animated(std::string("from=\"1\" to=\"2\" dur=\"2s\" ") + d.attributes), 0, 0))
        << d.attributes << ": " << a.LastError();
    EXPECT_EQ(a.Duration(), d.duration) << d.attributes;
  }
}

TEST(SvgAnimation, SetDiscretePacedAndSplines) {
  SvgAnimation a;
  ASSERT_TRUE(a.OpenBytes(Doc(" r=\"5\"><set attributeName=\"r\" to=\"7.5\" begin=\"1s\" dur=\"1s\"/>"), 0, 0))
      << a.LastError();
  EXPECT_EQ(RAt(a, kSecond * 3 / 2), "7.5");
  EXPECT_EQ(RAt(a, 3 * kSecond), "5");

  ASSERT_TRUE(a.OpenBytes(Animated("values=\"1;2;3\" dur=\"3s\" calcMode=\"discrete\""), 0, 0));
  EXPECT_EQ(RAt(a, kSecond / 2), "1");
  EXPECT_EQ(RAt(a, kSecond), "2");
  EXPECT_EQ(RAt(a, kSecond * 5 / 2), "3");

  // Paced 0;10;30: key times 0, 1/3, 1, so 10 is reached a third of the way.
  ASSERT_TRUE(a.OpenBytes(Animated("values=\"0;10;30\" dur=\"3s\" calcMode=\"paced\" keyTimes=\"junk\""), 0, 0))
      << a.LastError();
  EXPECT_EQ(RAt(a, kSecond), "10");
  EXPECT_EQ(RAt(a, 2 * kSecond), "20");

  // A straight easing spline gives linear values.
  ASSERT_TRUE(a.OpenBytes(Animated("values=\"0;100\" dur=\"1s\" calcMode=\"spline\" keySplines=\"0 0, 1 1\""), 0, 0))
      << a.LastError();
  EXPECT_NEAR(std::stod(RAt(a, kSecond / 4)), 25, 1e-6);
  ASSERT_TRUE(a.OpenBytes(Animated("values=\"0;100\" dur=\"1s\" calcMode=\"spline\" keySplines=\".5 0 .5 1\""), 0, 0));
  EXPECT_LT(std::stod(RAt(a, kSecond / 4)), 25) << "ease in-out starts slow";
}

TEST(SvgAnimation, RefusalsNameWhatIsMissing) {
  const struct {
    std::string doc;
    const char* error;
  } cases[] = {
      {Animated("from=\"1\" to=\"2\" dur=\"1s\" additive=\"sum\""),
       "SVG animation attribute is not implemented: additive"},
      {Doc(" r=\"5\"><animate attributeName=\"fill\" from=\"1\" to=\"2\" dur=\"1s\"/>"),
       "SVG animation of this attribute is not implemented: fill"},
      {Doc(" r=\"5\"><animate attributeName=\"r\" from=\"1\" to=\"2\" dur=\"1s\"/>"
           "<animate attributeName=\"r\" from=\"1\" to=\"2\" dur=\"1s\"/>"),
       "Composed SVG animations of the same attribute are not implemented."},
      {Doc(" r=\"5\"><animate attributeName=\"r\" from=\"1\" to=\"2\" dur=\"1s\"/><animateTransform/>"),
       "This SVG animation element is not implemented: animateTransform"},
      {Animated("to=\"2\" dur=\"1s\""), "SVG underlying-value animation is not implemented."},
      {Animated("from=\"1\" dur=\"1s\""), "The SVG animation has no target value."},
      {Animated("from=\"1\" to=\"2\""), "This SVG animation requires a finite positive duration."},
      {Animated("from=\"1\" to=\"2\" dur=\"0s\""), "This SVG animation requires a finite positive duration."},
      {Animated("from=\"1\" to=\"2\" dur=\"1s\" begin=\"click\""), "This SVG animation begin time is not implemented."},
      {Animated("from=\"1\" to=\"2\" dur=\"1s\" repeatCount=\"0\""), "This SVG animation repeat count is not implemented."},
      {Animated("from=\"1\" to=\"2\" dur=\"1s\" begin=\"2s\" end=\"1s\""), "This SVG animation end time is not implemented."},
      {Animated("from=\"1\" to=\"2\" dur=\"1s\" fill=\"hold\""), "Invalid SVG animation fill mode."},
      {Animated("from=\"1\" to=\"2\" dur=\"1s\" calcMode=\"cubic\""), "This SVG calculation mode is not implemented."},
      {Animated("values=\"1;2\" keyTimes=\"0;0.5\" dur=\"1s\""), "Invalid SVG animation key times."},
      {Animated("values=\"1;2\" keyTimes=\"0.1;1\" dur=\"1s\""), "Invalid SVG animation key times."},
      {Animated("values=\"1;2\" calcMode=\"spline\" dur=\"1s\""), "Invalid SVG animation key splines."},
      {Animated("values=\"1;2\" calcMode=\"spline\" keySplines=\"0 0 1 2\" dur=\"1s\""),
       "Invalid SVG animation key splines."},
      {Animated("values=\"1;;2\" dur=\"1s\""), "Invalid or mixed-unit SVG animation values."},
      {Animated("from=\"1\" to=\"2\" dur=\"1s\" attributeType=\"CSS\""), "SVG CSS animation targets are not implemented."},
      {Animated("from=\"1\" to=\"2\" dur=\"36000000s\" repeatCount=\"2\""),
       "The SVG animation duration exceeds the timeline limit."},
      {Doc(" r=\"5\">"), "The SVG contains no supported animation tracks."},
  };
  for (const auto& c : cases) {
    SvgAnimation a;
    EXPECT_FALSE(a.OpenBytes(c.doc, 0, 0)) << c.doc;
    EXPECT_EQ(a.LastError(), c.error) << c.doc;
    EXPECT_EQ(a.Duration(), 0);
    EXPECT_EQ(a.FrameAt(0).error, c.error) << "a failed open keeps no tracks";
  }
  SvgAnimation closed;
  EXPECT_EQ(closed.FrameAt(0).error, "The SVG animation is not open.");
  SvgAnimation big;
  EXPECT_FALSE(big.OpenBytes(Animated("from=\"1\" to=\"2\" dur=\"1s\""), 8193, 1));
  EXPECT_EQ(big.LastError(), "The SVG animation raster dimensions exceed the supported limit.");
}

TEST(SvgProbe, StillAnimatedAndRefused) {
  const SvgProbe still = ProbeSvgBytes("<svg width=\"12.4\" height=\"0.2\"><text/></svg>");
  EXPECT_TRUE(still.error.empty()) << still.error;
  EXPECT_EQ(still.width, 12);
  EXPECT_EQ(still.height, 1);
  EXPECT_EQ(still.durationTicks, 0);
  EXPECT_EQ(still.unsupportedFeatures, std::vector<std::string>{"text"});

  const SvgProbe animated = ProbeSvgBytes(Animated("from=\"1\" to=\"2\" dur=\"2s\""));
  EXPECT_EQ(animated.durationTicks, 2 * kSecond);
  EXPECT_TRUE(animated.unsupportedFeatures.empty()) << "SMIL is drawn";
  const SvgProbe brief = ProbeSvgBytes(Animated("from=\"1\" to=\"2\" dur=\"10ms\""));
  EXPECT_EQ(brief.durationTicks, 8467200000) << "at least 1/30 s";

  const SvgProbe css = ProbeSvgBytes(
      "<svg width=\"4\" height=\"4\"><style>@keyframes k {}</style><circle r=\"2\"><animate attributeName=\"r\""
      " from=\"1\" to=\"2\" dur=\"1s\"/></circle></svg>");
  EXPECT_EQ(css.animationError, "SVG CSS and scripted animation evaluation is not implemented.");
  EXPECT_EQ(css.durationTicks, 0);
  EXPECT_NE(std::find(css.unsupportedFeatures.begin(), css.unsupportedFeatures.end(), "SVG animation (SMIL)"),
            css.unsupportedFeatures.end());

  EXPECT_EQ(ProbeSvgBytes("<svg").error.substr(0, 31), "The SVG XML is invalid at byte ");
}

TEST(SvgProbe, FileErrors) {
  const fs::path dir = rmt::media::testing::TestScratchDir("svg_probe_test");
  EXPECT_EQ(ProbeSvgFile(dir / "missing.svg").error, "The SVG file was not found or is not a regular file.");
  EXPECT_EQ(ProbeSvgFile(dir).error, "The SVG file was not found or is not a regular file.");
  std::ofstream(dir / "empty.svg").close();
  EXPECT_EQ(ProbeSvgFile(dir / "empty.svg").error, "The SVG file is empty or could not be read.");
  {
    std::ofstream(dir / "big.svg") << "<svg/>";
  }
  fs::resize_file(dir / "big.svg", 16777217);
  EXPECT_EQ(ProbeSvgFile(dir / "big.svg").error, "This SVG is larger than 16 MB. Export a simpler file and import that.");
  std::ofstream(dir / "ok.svg") << "<svg width=\"3\" height=\"5\"/>";
  const SvgProbe ok = ProbeSvgFile(dir / "ok.svg");
  EXPECT_EQ(ok.width, 3);
  EXPECT_EQ(ok.height, 5);
}

}  // namespace
}  // namespace rmt::media
