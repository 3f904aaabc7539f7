#include "reelmint/project/title_json.h"

#include <gtest/gtest.h>

#include <string>

#include "reelmint/project/tests/json_test_values.h"

namespace rmt::project {
namespace {

using testing::Parse;
using testing::ThroughText;
using testing::ValueSource;
using zo::platform::Json;

zo::Color RandomColor(ValueSource& s) {
  return {static_cast<float>(s.Unit()), static_cast<float>(s.Unit()), static_cast<float>(s.Unit()),
          static_cast<float>(s.Unit())};
}

UnitMotion RandomMotion(ValueSource& s) {
  UnitMotion m;
  if (s.Flag()) return m;
  m.ease = static_cast<TitleUnitEase>(s.Int(0, 3));
  m.preState = static_cast<TitleUnitPreState>(s.Int(0, 1));
  m.order = static_cast<TitleUnitOrder>(s.Int(0, 4));
  m.seed = static_cast<uint32_t>(s.Int(0, 1 << 30)) * 3u;
  m.overlap = s.Unit();
  m.syncOffset = s.Ticks();
  m.unitDuration = s.Ticks();
  m.offsetX = s.Number();
  m.scaleY = s.Number();
  m.skewY = s.Number();
  m.opacity = s.Unit();
  m.colorMix = s.Unit();
  m.color = RandomColor(s);
  return m;
}

TitleText RandomTitle(ValueSource& s) {
  TitleText t;
  t.text = s.Text();
  t.fontFamily = s.Text();
  t.fontMediaId = static_cast<uint64_t>(s.Int(0, 3));
  t.fontSize = s.Number();
  t.bold = s.Flag();
  t.lineHeight = s.Number();
  t.wordWrap = s.Flag();
  t.boxWidth = s.Number();
  t.align = static_cast<TextAlign>(s.Int(0, 3));
  t.verticalAlign = static_cast<TextVerticalAlign>(s.Int(0, 2));
  t.paddingBottom = s.Number();
  t.fill = RandomColor(s);
  t.strokeColor = RandomColor(s);
  t.shadowColor = RandomColor(s);
  t.backgroundColor = RandomColor(s);
  t.backgroundFit = static_cast<TitleBackgroundFit>(s.Int(0, 2));
  TitleAnimation& a = t.animation;
  a.enabled = s.Flag();
  a.preset = static_cast<TitleAnimationPreset>(s.Int(0, 18));
  a.unit = static_cast<TitleAnimationUnit>(s.Int(0, 2));
  a.begin = s.Int(0, 1000000);
  if (s.Flag()) {
    a.end = a.begin + s.Int(1, 1000000);
    a.entranceDuration = a.end - a.begin;
  }
  a.timing = static_cast<TitleUnitTiming>(s.Int(0, 1));
  for (int i = s.Int(0, 3); i > 0; --i) a.marks.push_back(s.Ticks());
  a.motion = RandomMotion(s);
  if (s.Flag()) {
    a.marquee = {static_cast<TitleMarqueeDirection>(s.Int(0, 3)), static_cast<TitleMarqueeCadence>(s.Int(0, 3)),
                 static_cast<TitleMarqueeAlignment>(s.Int(0, 2)), 0.01 + s.Unit(), s.Unit() * 60, s.Unit() * 90};
  }
  if (s.Flag()) {
    TitleUnitProgram program;
    for (int g = s.Int(1, 3); g > 0; --g) {
      TitleUnitGroup group;
      for (int i = s.Int(0, 2); i > 0; --i) group.spans.emplace_back(s.Int(0, 50), s.Int(0, 50));
      group.unit = static_cast<TitleAnimationUnit>(s.Int(0, 2));
      if (s.Flag()) group.match = s.Text();
      group.colorEnabled = s.Flag();
      if (s.Flag()) group.color = RandomColor(s);
      if (s.Flag()) group.opacity = s.Unit();
      if (s.Flag()) group.scale = s.Number();
      for (int i = s.Int(0, 2); i > 0; --i) {
        TitleUnitSegment segment;
        segment.begin = s.Ticks();
        segment.end = s.Ticks();
        segment.timing = static_cast<TitleUnitTiming>(s.Int(0, 1));
        for (int m = s.Int(0, 2); m > 0; --m) segment.marks.push_back(s.Ticks());
        segment.shape = static_cast<TitleUnitSegmentShape>(s.Int(0, 1));
        segment.repeat = s.Int(0, 5);
        segment.period = s.Flag() ? s.Ticks() : 0;
        segment.motion = RandomMotion(s);
        segment.motion.preset = static_cast<TitleAnimationPreset>(s.Int(0, 18));
        group.segments.push_back(segment);
      }
      program.groups.push_back(std::move(group));
    }
    a.program = TitleUnitProgramBox(std::move(program));
  }
  return t;
}

TEST(TitleJsonTest, SeededRoundTrips) {
  ValueSource source(31);
  for (int i = 0; i < 200; ++i) {
    const TitleText title = RandomTitle(source);
    TitleText back;
    back.text = L"stale";
    std::string error;
    ASSERT_TRUE(ReadTitle(ThroughText(TitleJson(title)), &back, &error)) << error;
    EXPECT_EQ(back, title) << i;
  }
}

TEST(TitleJsonTest, DefaultTitleShapeAndEmptyObject) {
  const Json json = TitleJson(TitleText());
  EXPECT_FALSE(json.Has("fontMediaId"));
  EXPECT_EQ(json["animation"],
            Parse(R"({"begin": 0, "enabled": false, "end": 0, "preset": "none", "unit": "character"})"));
  TitleText title;
  title.text = L"x";
  ASSERT_TRUE(ReadTitle(Parse("{}"), &title, nullptr));
  EXPECT_EQ(title, TitleText());
  ASSERT_TRUE(ReadTitle(Parse(R"({"align": 1})"), &title, nullptr));
  EXPECT_EQ(title.align, TextAlign::Center);
}

TEST(TitleJsonTest, AnimationWindowFromOlderDurations) {
  struct Case {
    const char* animation;
    long long begin, end, duration;
  } cases[] = {
      {R"({"entranceDuration": 5, "begin": 10})", 10, 15, 5},
      {R"({"entranceDuration": 5, "begin": 10, "end": 40})", 10, 40, 30},
      {R"({"begin": 2194698240000000000})", 2194698240000000000LL, 0, 0},
  };
  for (const Case& c : cases) {
    TitleText title;
    ASSERT_TRUE(ReadTitle(Parse(std::string(R"({"animation": )") + c.animation + "}"), &title, nullptr)) << c.animation;
    EXPECT_EQ(title.animation.begin, c.begin);
    EXPECT_EQ(title.animation.end, c.end);
    EXPECT_EQ(title.animation.entranceDuration, c.duration);
  }
  TitleText title;
  title.animation.begin = 100;
  title.animation.end = 50;
  EXPECT_EQ(TitleJson(title)["animation"]["end"].AsInt(-1), 0);
  title.animation.begin = 9223372036854775000LL;
  title.animation.entranceDuration = 9223372036854775000LL;
  EXPECT_EQ(TitleJson(title)["animation"]["end"].AsInt(0), 9223372036854775807LL);
}

TEST(TitleJsonTest, PresetKeysIncludingRetiredOnes) {
  TitleText title;
  ASSERT_TRUE(ReadTitle(Parse(R"({"animation": {"preset": "ashReveal"}})"), &title, nullptr));
  EXPECT_EQ(title.animation.preset, TitleAnimationPreset::TypeOn);
  EXPECT_EQ(TitleJson(title)["animation"]["preset"].AsString(""), "typewriter");
  ASSERT_TRUE(ReadTitle(Parse(R"({"animation": {"preset": "tooMuchEntrance"}})"), &title, nullptr));
  EXPECT_EQ(title.animation.preset, TitleAnimationPreset::Pop);
  ASSERT_TRUE(ReadTitle(Parse(R"({"animation": {"preset": "Pop"}})"), &title, nullptr));
  EXPECT_EQ(title.animation.preset, TitleAnimationPreset::None);
  EXPECT_STREQ(TitleAnimationKey(static_cast<TitleAnimationPreset>(19)), "none");
  EXPECT_FALSE(ReadTitleAnimationPresetKey("pop", nullptr));
}

TEST(TitleJsonTest, MarqueeClampsAndDefaultIsNotWritten) {
  TitleMarquee marquee;
  ASSERT_TRUE(ReadMarquee(Parse(R"({"speed": 10, "pauseSeconds": -3, "rotation": 400})"), &marquee, nullptr));
  EXPECT_EQ(marquee.speed, 4);
  EXPECT_EQ(marquee.pauseSeconds, 0);
  EXPECT_EQ(marquee.rotation, 180);
  TitleText title;
  ASSERT_TRUE(ReadTitle(Parse(R"({"animation": {"marquee": {"speed": 0.2, "direction": "Up"}}})"), &title, nullptr));
  EXPECT_EQ(title.animation.marquee, TitleMarquee());
  EXPECT_FALSE(TitleJson(title)["animation"].Has("marquee"));
}

TEST(TitleJsonTest, ProgramGroupsAndSegmentRepeat) {
  TitleText title;
  ASSERT_TRUE(ReadTitle(Parse(R"({"animation": {"program": {"groups": []}}})"), &title, nullptr));
  EXPECT_FALSE(title.animation.program);
  ASSERT_TRUE(ReadTitle(Parse(R"({"animation": {"program": {"groups": [{"segments": [{"repeat": 0}]}]}}})"), &title,
                        nullptr));
  ASSERT_TRUE(title.animation.program);
  EXPECT_EQ(title.animation.program->groups[0].segments[0].repeat, 0);
  // Negative counts mean the same as 0 and are written as 0 so the file loads again.
  title.animation.program->groups[0].segments[0].repeat = -4;
  TitleText back;
  ASSERT_TRUE(ReadTitle(TitleJson(title), &back, nullptr));
  EXPECT_EQ(back.animation.program->groups[0].segments[0].repeat, 0);
}

TEST(TitleJsonTest, RefusalsKeepTheTitle) {
  const std::string marks4096 = [] {
    std::string s = "[";
    for (int i = 0; i < 4096; ++i) s += i ? ",1" : "1";
    return s + "]";
  }();
  const std::string marks4097 = marks4096.substr(0, marks4096.size() - 1) + ",1]";
  TitleText ok;
  ASSERT_TRUE(ReadTitle(Parse(R"({"animation": {"marks": )" + marks4096 + "}}"), &ok, nullptr));
  EXPECT_EQ(ok.animation.marks.size(), 4096u);
  struct Case {
    std::string text;
    const char* sentence;
  } cases[] = {
      {"7", "Expected a title object."},
      {R"({"align": "Center"})", "A title has an unknown horizontal alignment."},
      {R"({"verticalAlign": "center"})", "A title has an unknown vertical alignment."},
      {R"({"fill": {"r": 1e999}})", "A color contains a non-finite component."},
      {R"({"backgroundColor": []})", "Expected a color object."},
      {R"({"backgroundFit": "plate"})", "A title has an unknown plate fit."},
      {R"({"animation": []})", "Expected a title animation object."},
      {R"({"animation": {"entranceDuration": -1}})", "A title animation has a negative entrance duration."},
      {R"({"animation": {"begin": 2194698240000000001}})",
       "A title animation begin is outside the range a project can hold."},
      {R"({"animation": {"marks": [1e300]}})", "A title animation mark is outside the range a project can hold."},
      {R"({"animation": {"marks": )" + marks4097 + "}}",
       "A title animation carries more marks than a project can hold."},
      {R"({"animation": {"motion": 1}})", "Expected a title unit motion object."},
      {R"({"animation": {"motion": {"syncOffset": -9223372036854775807}}})",
       "A title animation sync offset is outside the range a project can hold."},
      {R"({"animation": {"marquee": "left"}})", "Expected a title marquee object."},
      {R"({"animation": {"program": []}})", "Expected a title unit program object."},
      {R"({"animation": {"program": {"groups": {}}}})", "A title unit program has no group list."},
      {R"({"animation": {"program": {"groups": [1]}}})", "Expected a title unit group object."},
      {R"({"animation": {"program": {"groups": [{"spans": [1]}]}}})", "A title unit group has an invalid range."},
      {R"({"animation": {"program": {"groups": [{"spans": [{"end": -1}]}]}}})",
       "A title unit group has a negative range."},
      {R"({"animation": {"program": {"groups": [{"treatment": 1}]}}})", "Expected a title unit treatment object."},
      {R"({"animation": {"program": {"groups": [{"segments": [1]}]}}})", "Expected a title unit segment object."},
      {R"({"animation": {"program": {"groups": [{"segments": [{"repeat": -1}]}]}}})",
       "A title animation segment repeats a number of times a project cannot hold."},
      {R"({"animation": {"program": {"groups": [{"segments": [{"repeat": 2147483648}]}]}}})",
       "A title animation segment repeats a number of times a project cannot hold."},
      {R"({"animation": {"program": {"groups": [{"segments": [{"period": -1e300}]}]}}})",
       "A title animation segment period is outside the range a project can hold."},
  };
  for (const Case& c : cases) {
    Json json;
    if (!Json::Parse(c.text, &json)) continue;  // a parser that refuses overflow is fine too
    TitleText title;
    title.text = L"kept";
    std::string error;
    EXPECT_FALSE(ReadTitle(json, &title, &error)) << c.text;
    EXPECT_EQ(error, c.sentence) << c.text;
    EXPECT_EQ(title.text, L"kept");
  }
}

}  // namespace
}  // namespace rmt::project
