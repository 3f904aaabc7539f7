#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "reelmint/project/caption_style.h"
#include "reelmint/project/tests/record_equality.h"
#include "reelmint/project/title_text.h"
#include "reelmint/project/transcript.h"

namespace rmt::project {
namespace {

using testing::ExpectEachChangeCounts;
using testing::FieldChange;

constexpr zo::Color kWhite{1, 1, 1, 1};
constexpr zo::Color kBlack{0, 0, 0, 1};

TitleUnitProgram OneGroupProgram() {
  TitleUnitGroup group;
  group.match = L"hello";
  group.segments.push_back({});
  return TitleUnitProgram{{group}};
}

TEST(TitleTextTest, DefaultsAreThoseOfANewTitle) {
  const TitleText t;
  EXPECT_EQ(t.text, L"Title");
  EXPECT_EQ(t.fontFamily, L"Urbanist");
  EXPECT_EQ(t.fontMediaId, 0u);
  EXPECT_EQ(t.fontSize, 72);
  EXPECT_FALSE(t.bold);
  EXPECT_FALSE(t.italic);
  EXPECT_EQ(t.tracking, 0);
  EXPECT_EQ(t.lineHeight, 1.2);
  EXPECT_TRUE(t.multiline);
  EXPECT_TRUE(t.wordWrap);
  EXPECT_EQ(t.boxX, 0);
  EXPECT_EQ(t.boxY, 0);
  EXPECT_EQ(t.boxWidth, 0);
  EXPECT_EQ(t.boxHeight, 0);
  EXPECT_EQ(t.align, TextAlign::Center);
  EXPECT_EQ(t.verticalAlign, TextVerticalAlign::Middle);
  EXPECT_EQ(t.paddingLeft, 24);
  EXPECT_EQ(t.paddingTop, 12);
  EXPECT_EQ(t.paddingRight, 24);
  EXPECT_EQ(t.paddingBottom, 12);
  EXPECT_FALSE(t.hugText);
  EXPECT_EQ(t.fill, kWhite);
  EXPECT_FALSE(t.strokeEnabled);
  EXPECT_EQ(t.strokeWidth, 4);
  EXPECT_EQ(t.strokeColor, kBlack);
  EXPECT_FALSE(t.shadowEnabled);
  EXPECT_EQ(t.shadowOffsetX, 0);
  EXPECT_EQ(t.shadowOffsetY, 6);
  EXPECT_EQ(t.shadowBlur, 8);
  EXPECT_EQ(t.shadowOpacity, 60);
  EXPECT_EQ(t.shadowColor, kBlack);
  EXPECT_FALSE(t.backgroundEnabled);
  EXPECT_EQ(t.backgroundColor, (zo::Color{0, 0, 0, 192.0f / 255.0f}));
  EXPECT_EQ(static_cast<double>(t.backgroundColor.a), 0.7529411911964417);
  EXPECT_EQ(t.backgroundRadius, 0);
  EXPECT_EQ(t.backgroundFit, TitleBackgroundFit::Box);

  const TitleAnimation& a = t.animation;
  EXPECT_FALSE(a.enabled);
  EXPECT_EQ(a.preset, TitleAnimationPreset::None);
  EXPECT_EQ(a.unit, TitleAnimationUnit::Character);
  EXPECT_EQ(a.entranceDuration, 0);
  EXPECT_EQ(a.begin, 0);
  EXPECT_EQ(a.end, 0);
  EXPECT_EQ(a.timing, TitleUnitTiming::Stagger);
  EXPECT_TRUE(a.marks.empty());
  EXPECT_FALSE(a.program);

  const UnitMotion& m = a.motion;
  EXPECT_EQ(m.preset, TitleAnimationPreset::None);
  EXPECT_EQ(m.ease, TitleUnitEase::Linear);
  EXPECT_EQ(m.preState, TitleUnitPreState::Entrance);
  EXPECT_EQ(m.order, TitleUnitOrder::Forward);
  EXPECT_EQ(m.seed, 0u);
  EXPECT_EQ(m.overlap, 0.55);
  EXPECT_EQ(m.syncOffset, 0);
  EXPECT_EQ(m.unitDuration, 0);
  EXPECT_EQ(m.offsetX, 0);
  EXPECT_EQ(m.offsetY, 0);
  EXPECT_EQ(m.scaleX, 1);
  EXPECT_EQ(m.scaleY, 1);
  EXPECT_EQ(m.rotation, 0);
  EXPECT_EQ(m.skewX, 0);
  EXPECT_EQ(m.skewY, 0);
  EXPECT_EQ(m.opacity, 1);
  EXPECT_EQ(m.colorMix, 0);
  EXPECT_EQ(m.color, kWhite);

  const TitleMarquee& q = a.marquee;
  EXPECT_EQ(q.direction, TitleMarqueeDirection::Left);
  EXPECT_EQ(q.cadence, TitleMarqueeCadence::Pixel);
  EXPECT_EQ(q.alignment, TitleMarqueeAlignment::Center);
  EXPECT_EQ(q.speed, 0.2);
  EXPECT_EQ(q.pauseSeconds, 0);
  EXPECT_EQ(q.rotation, 0);
}

TEST(TitleTextTest, UnitProgramPartsHaveNeutralDefaults) {
  const TitleUnitGroup g;
  EXPECT_TRUE(g.spans.empty());
  EXPECT_EQ(g.unit, TitleAnimationUnit::Character);
  EXPECT_TRUE(g.match.empty());
  EXPECT_FALSE(g.colorEnabled);
  EXPECT_EQ(g.color, kWhite);
  EXPECT_EQ(g.opacity, 1);
  EXPECT_EQ(g.scale, 1);
  EXPECT_TRUE(g.segments.empty());

  const TitleUnitSegment s;
  EXPECT_EQ(s.begin, 0);
  EXPECT_EQ(s.end, 0);
  EXPECT_EQ(s.timing, TitleUnitTiming::Stagger);
  EXPECT_TRUE(s.marks.empty());
  EXPECT_EQ(s.shape, TitleUnitSegmentShape::Once);
  EXPECT_EQ(s.repeat, 1);
  EXPECT_EQ(s.period, 0);
  EXPECT_EQ(s.motion, UnitMotion{});
}

TEST(TitleTextTest, EqualitySeesEveryField) {
  ExpectEachChangeCounts<TitleText>(
      TitleText{}, {
                       {"text", [](TitleText& t) { t.text = L"Titles"; }},
                       {"fontFamily", [](TitleText& t) { t.fontFamily = L"Inter"; }},
                       {"fontMediaId", [](TitleText& t) { t.fontMediaId = 7; }},
                       {"fontSize", [](TitleText& t) { t.fontSize = 73; }},
                       {"bold", [](TitleText& t) { t.bold = true; }},
                       {"italic", [](TitleText& t) { t.italic = true; }},
                       {"tracking", [](TitleText& t) { t.tracking = 0.5; }},
                       {"lineHeight", [](TitleText& t) { t.lineHeight = 1.35; }},
                       {"multiline", [](TitleText& t) { t.multiline = false; }},
                       {"wordWrap", [](TitleText& t) { t.wordWrap = false; }},
                       {"boxX", [](TitleText& t) { t.boxX = 1; }},
                       {"boxY", [](TitleText& t) { t.boxY = 1; }},
                       {"boxWidth", [](TitleText& t) { t.boxWidth = 1; }},
                       {"boxHeight", [](TitleText& t) { t.boxHeight = 1; }},
                       {"align", [](TitleText& t) { t.align = TextAlign::Justify; }},
                       {"verticalAlign", [](TitleText& t) { t.verticalAlign = TextVerticalAlign::Bottom; }},
                       {"paddingLeft", [](TitleText& t) { t.paddingLeft = 0; }},
                       {"paddingTop", [](TitleText& t) { t.paddingTop = 0; }},
                       {"paddingRight", [](TitleText& t) { t.paddingRight = 0; }},
                       {"paddingBottom", [](TitleText& t) { t.paddingBottom = 0; }},
                       {"hugText", [](TitleText& t) { t.hugText = true; }},
                       {"fill.r", [](TitleText& t) { t.fill.r = 0.5f; }},
                       {"fill.a", [](TitleText& t) { t.fill.a = 0.5f; }},
                       {"strokeEnabled", [](TitleText& t) { t.strokeEnabled = true; }},
                       {"strokeWidth", [](TitleText& t) { t.strokeWidth = 5; }},
                       {"strokeColor.g", [](TitleText& t) { t.strokeColor.g = 0.5f; }},
                       {"shadowEnabled", [](TitleText& t) { t.shadowEnabled = true; }},
                       {"shadowOffsetX", [](TitleText& t) { t.shadowOffsetX = 1; }},
                       {"shadowOffsetY", [](TitleText& t) { t.shadowOffsetY = 1; }},
                       {"shadowBlur", [](TitleText& t) { t.shadowBlur = 1; }},
                       {"shadowOpacity", [](TitleText& t) { t.shadowOpacity = 1; }},
                       // The shadow is off: its colour still counts.
                       {"shadowColor.b", [](TitleText& t) { t.shadowColor.b = 0.5f; }},
                       {"backgroundEnabled", [](TitleText& t) { t.backgroundEnabled = true; }},
                       {"backgroundColor.a", [](TitleText& t) { t.backgroundColor.a = 1; }},
                       {"backgroundRadius", [](TitleText& t) { t.backgroundRadius = 4; }},
                       {"backgroundFit", [](TitleText& t) { t.backgroundFit = TitleBackgroundFit::Lines; }},
                       {"animation", [](TitleText& t) { t.animation.enabled = true; }},
                   });
}

TEST(TitleTextTest, FloatingPointFieldsCompareByOrdinaryEquality) {
  TitleText nan;
  nan.fontSize = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(nan == nan);

  TitleText negativeZero;
  negativeZero.tracking = -0.0;
  EXPECT_TRUE(negativeZero == TitleText{});
}

TEST(TitleAnimationTest, EqualitySeesEveryField) {
  ExpectEachChangeCounts<TitleAnimation>(
      TitleAnimation{},
      {
          {"enabled", [](TitleAnimation& a) { a.enabled = true; }},
          {"preset", [](TitleAnimation& a) { a.preset = TitleAnimationPreset::NeonPulse; }},
          {"unit", [](TitleAnimation& a) { a.unit = TitleAnimationUnit::Line; }},
          {"entranceDuration", [](TitleAnimation& a) { a.entranceDuration = 1; }},
          {"begin", [](TitleAnimation& a) { a.begin = 1; }},
          // Not later than begin, so unset once resolved; compared as stored.
          {"end", [](TitleAnimation& a) { a.end = -5; }},
          {"timing", [](TitleAnimation& a) { a.timing = TitleUnitTiming::Marks; }},
          {"marks", [](TitleAnimation& a) { a.marks = {0}; }},
          {"motion", [](TitleAnimation& a) { a.motion.seed = 1; }},
          {"marquee", [](TitleAnimation& a) { a.marquee.rotation = 1; }},
          {"program", [](TitleAnimation& a) { a.program = TitleUnitProgramBox(OneGroupProgram()); }},
      });
}

TEST(TitleAnimationTest, UnitMotionAndMarqueeEqualitySeeEveryField) {
  ExpectEachChangeCounts<UnitMotion>(
      UnitMotion{}, {
                        {"preset", [](UnitMotion& m) { m.preset = TitleAnimationPreset::WordPop; }},
                        {"ease", [](UnitMotion& m) { m.ease = TitleUnitEase::OutBack; }},
                        {"preState", [](UnitMotion& m) { m.preState = TitleUnitPreState::Neutral; }},
                        {"order", [](UnitMotion& m) { m.order = TitleUnitOrder::Shuffled; }},
                        {"seed", [](UnitMotion& m) { m.seed = 42; }},
                        {"overlap", [](UnitMotion& m) { m.overlap = 0.5; }},
                        {"syncOffset", [](UnitMotion& m) { m.syncOffset = 1; }},
                        {"unitDuration", [](UnitMotion& m) { m.unitDuration = 1; }},
                        {"offsetX", [](UnitMotion& m) { m.offsetX = 1; }},
                        {"offsetY", [](UnitMotion& m) { m.offsetY = 1; }},
                        {"scaleX", [](UnitMotion& m) { m.scaleX = 2; }},
                        {"scaleY", [](UnitMotion& m) { m.scaleY = 2; }},
                        {"rotation", [](UnitMotion& m) { m.rotation = 1; }},
                        {"skewX", [](UnitMotion& m) { m.skewX = 1; }},
                        {"skewY", [](UnitMotion& m) { m.skewY = 1; }},
                        {"opacity", [](UnitMotion& m) { m.opacity = 0; }},
                        {"colorMix", [](UnitMotion& m) { m.colorMix = 1; }},
                        {"color.r", [](UnitMotion& m) { m.color.r = 0; }},
                        {"color.a", [](UnitMotion& m) { m.color.a = 0; }},
                    });
  ExpectEachChangeCounts<TitleMarquee>(
      TitleMarquee{}, {
                          {"direction", [](TitleMarquee& m) { m.direction = TitleMarqueeDirection::Down; }},
                          {"cadence", [](TitleMarquee& m) { m.cadence = TitleMarqueeCadence::Sentence; }},
                          {"alignment", [](TitleMarquee& m) { m.alignment = TitleMarqueeAlignment::Start; }},
                          {"speed", [](TitleMarquee& m) { m.speed = 1; }},
                          {"pauseSeconds", [](TitleMarquee& m) { m.pauseSeconds = 1; }},
                          {"rotation", [](TitleMarquee& m) { m.rotation = 90; }},
                      });
}

TEST(TitleAnimationTest, UnitGroupAndSegmentEqualitySeeEveryField) {
  TitleUnitGroup base;
  base.segments.push_back({});
  ExpectEachChangeCounts<TitleUnitGroup>(
      base,
      {
          {"spans",
           [](TitleUnitGroup& g) {
             g.spans.push_back({0, 3});
           }},
          {"unit", [](TitleUnitGroup& g) { g.unit = TitleAnimationUnit::Word; }},
          {"match", [](TitleUnitGroup& g) { g.match = L"word"; }},
          {"colorEnabled", [](TitleUnitGroup& g) { g.colorEnabled = true; }},
          {"color.g", [](TitleUnitGroup& g) { g.color.g = 0; }},
          {"opacity", [](TitleUnitGroup& g) { g.opacity = 0.5; }},
          {"scale", [](TitleUnitGroup& g) { g.scale = 2; }},
          {"segments.size", [](TitleUnitGroup& g) { g.segments.push_back({}); }},
          {"segment.begin", [](TitleUnitGroup& g) { g.segments[0].begin = 1; }},
          {"segment.end", [](TitleUnitGroup& g) { g.segments[0].end = 1; }},
          {"segment.timing", [](TitleUnitGroup& g) { g.segments[0].timing = TitleUnitTiming::Marks; }},
          {"segment.marks", [](TitleUnitGroup& g) { g.segments[0].marks = {5}; }},
          {"segment.shape", [](TitleUnitGroup& g) { g.segments[0].shape = TitleUnitSegmentShape::Cycle; }},
          {"segment.repeat", [](TitleUnitGroup& g) { g.segments[0].repeat = 0; }},
          {"segment.period", [](TitleUnitGroup& g) { g.segments[0].period = 1; }},
          {"segment.motion", [](TitleUnitGroup& g) { g.segments[0].motion.opacity = 0; }},
      });
}

TEST(TitleAnimationTest, AbsentProgramEqualsEmptyProgramAndCopiesKeepTheirForm) {
  TitleAnimation absent;
  TitleAnimation empty;
  empty.program = TitleUnitProgramBox(TitleUnitProgram{});
  TitleAnimation filled;
  filled.program = TitleUnitProgramBox(OneGroupProgram());

  EXPECT_TRUE(absent == empty);
  EXPECT_TRUE(empty == absent);
  EXPECT_FALSE(absent == filled);
  EXPECT_FALSE(filled == empty);

  const TitleAnimation absentCopy = absent;
  const TitleAnimation emptyCopy = empty;
  EXPECT_FALSE(absentCopy.program);
  ASSERT_TRUE(emptyCopy.program);
  EXPECT_TRUE(emptyCopy.program->groups.empty());

  // Two present programs compare group by group.
  TitleAnimation other = filled;
  other.program->groups[0].match = L"other";
  EXPECT_FALSE(other == filled);
}

TEST(TitleAnimationTest, CopiesOwnTheirUnitProgram) {
  TitleText source;
  source.animation.program = TitleUnitProgramBox(OneGroupProgram());

  TitleText copy = source;
  ASSERT_TRUE(copy.animation.program);
  EXPECT_NE(copy.animation.program.Get(), source.animation.program.Get());
  copy.animation.program->groups[0].segments[0].motion.offsetY = 0.25;
  copy.animation.program->groups[0].spans.push_back({1, 2});
  EXPECT_EQ(source.animation.program->groups[0].segments[0].motion.offsetY, 0);
  EXPECT_TRUE(source.animation.program->groups[0].spans.empty());

  TitleText assigned;
  assigned = source;
  EXPECT_TRUE(assigned == source);
  EXPECT_NE(assigned.animation.program.Get(), source.animation.program.Get());

  // Assigning an absent program drops the target's program.
  assigned.animation.program = TitleUnitProgramBox();
  EXPECT_FALSE(assigned.animation.program);
}

TEST(TitleAnimationTest, SelfAssignmentAndMoveKeepValidState) {
  TitleText title;
  title.animation.program = TitleUnitProgramBox(OneGroupProgram());
  const TitleText before = title;

  TitleText& alias = title;
  title = alias;
  EXPECT_TRUE(title == before);
  ASSERT_TRUE(title.animation.program);
  EXPECT_EQ(title.animation.program->groups.size(), 1u);

  TitleText moved = std::move(title);
  EXPECT_TRUE(moved == before);
  // The moved-from title is still a usable value.
  title = before;
  EXPECT_TRUE(title == before);
}

TEST(CaptionStyleTest, DefaultsAreThoseAReadStyleStartsFrom) {
  const CaptionStyle s;
  EXPECT_EQ(s.id, 0u);
  EXPECT_TRUE(s.name.empty());
  EXPECT_FALSE(s.madeFromPreset);
  EXPECT_TRUE(s.look == TitleText{});
  EXPECT_EQ(s.fontSizeFraction, 0.042);
  EXPECT_EQ(s.opacity, 100);
  EXPECT_EQ(s.placement.anchor, CaptionAnchor::Bottom);
  EXPECT_EQ(s.placement.marginFraction, 0.1);
  EXPECT_EQ(s.placement.sideMarginFraction, -1);
  EXPECT_EQ(s.placement.widthFraction, 0);
  EXPECT_EQ(s.placement.heightFraction, 0.12);
  EXPECT_EQ(s.placement.customX, 0);
  EXPECT_EQ(s.placement.customY, 0);
  EXPECT_FALSE(s.highlight.enabled);
  EXPECT_EQ(s.highlight.spokenFill, (zo::Color{53.0f / 255.0f, 212.0f / 255.0f, 1, 1}));
  EXPECT_EQ(s.highlight.saidFill, kWhite);
  EXPECT_EQ(s.highlight.comingOpacity, 1);
  EXPECT_EQ(s.highlight.spokenScale, 1);
  EXPECT_EQ(s.highlight.attack, 254016000000 / 12);
  EXPECT_EQ(s.window, CaptionWindow::Line);
  EXPECT_EQ(s.runWords, 4);
  EXPECT_EQ(s.textCase, CaptionTextCase::AsWritten);
}

TEST(CaptionStyleTest, EqualitySeesEveryFieldIdIncluded) {
  CaptionStyle base;
  base.id = 5;
  base.name = L"Style";
  ExpectEachChangeCounts<CaptionStyle>(
      base, {
                {"id", [](CaptionStyle& s) { s.id = 6; }},
                {"name", [](CaptionStyle& s) { s.name = L"Other"; }},
                {"madeFromPreset", [](CaptionStyle& s) { s.madeFromPreset = true; }},
                {"look", [](CaptionStyle& s) { s.look.animation.marquee.speed = 1; }},
                {"fontSizeFraction", [](CaptionStyle& s) { s.fontSizeFraction = 0.05; }},
                {"opacity", [](CaptionStyle& s) { s.opacity = 50; }},
                {"anchor", [](CaptionStyle& s) { s.placement.anchor = CaptionAnchor::Custom; }},
                {"marginFraction", [](CaptionStyle& s) { s.placement.marginFraction = 0.3; }},
                {"sideMarginFraction", [](CaptionStyle& s) { s.placement.sideMarginFraction = 0; }},
                {"widthFraction", [](CaptionStyle& s) { s.placement.widthFraction = 0.5; }},
                {"heightFraction", [](CaptionStyle& s) { s.placement.heightFraction = 0.2; }},
                {"customX", [](CaptionStyle& s) { s.placement.customX = 0.1; }},
                {"customY", [](CaptionStyle& s) { s.placement.customY = 0.1; }},
                {"highlight.enabled", [](CaptionStyle& s) { s.highlight.enabled = true; }},
                {"highlight.spokenFill.b", [](CaptionStyle& s) { s.highlight.spokenFill.b = 0; }},
                {"highlight.saidFill.r", [](CaptionStyle& s) { s.highlight.saidFill.r = 0; }},
                {"highlight.comingOpacity", [](CaptionStyle& s) { s.highlight.comingOpacity = 0.35; }},
                {"highlight.spokenScale", [](CaptionStyle& s) { s.highlight.spokenScale = 1.12; }},
                {"highlight.attack", [](CaptionStyle& s) { s.highlight.attack = 0; }},
                {"window", [](CaptionStyle& s) { s.window = CaptionWindow::Run; }},
                {"runWords", [](CaptionStyle& s) { s.runWords = 3; }},
                {"textCase", [](CaptionStyle& s) { s.textCase = CaptionTextCase::Lowercase; }},
            });
}

TEST(CaptionStyleTest, CopyIsDeep) {
  CaptionStyle source;
  source.look.animation.program = TitleUnitProgramBox(OneGroupProgram());
  CaptionStyle copy = source;
  copy.name = L"Copy";
  copy.look.animation.program->groups.clear();
  EXPECT_TRUE(source.name.empty());
  EXPECT_EQ(source.look.animation.program->groups.size(), 1u);
}

Transcript SampleTranscript() {
  Transcript t;
  t.locale = L"en-US";
  t.origin = TranscriptOrigin::Whisper;
  t.words = {{0, 100, L"hello", 0.9f, false}, {120, 300, L"world", 1, true}};
  t.breakTicks = {120};
  t.cueStyleOverrides = {{0, 1, 1, 1, 0, 0, 2}};
  return t;
}

TEST(TranscriptTest, DefaultsAreEmpty) {
  const Transcript t;
  EXPECT_TRUE(t.locale.empty());
  EXPECT_EQ(t.origin, TranscriptOrigin::Manual);
  EXPECT_FALSE(t.userEdited);
  EXPECT_TRUE(t.words.empty());
  EXPECT_TRUE(t.breakTicks.empty());
  EXPECT_TRUE(t.cueStyleOverrides.empty());

  const TranscriptWord w;
  EXPECT_EQ(w.confidence, 1.0f);
  EXPECT_FALSE(w.timeInterpolated);
}

TEST(TranscriptTest, EqualitySeesEveryField) {
  ExpectEachChangeCounts<Transcript>(
      SampleTranscript(),
      {
          {"locale", [](Transcript& t) { t.locale = L"de-DE"; }},
          {"origin", [](Transcript& t) { t.origin = TranscriptOrigin::Imported; }},
          {"userEdited", [](Transcript& t) { t.userEdited = true; }},
          {"words.size", [](Transcript& t) { t.words.pop_back(); }},
          {"word.sourceStart", [](Transcript& t) { t.words[1].sourceStart = 121; }},
          {"word.sourceEnd", [](Transcript& t) { t.words[1].sourceEnd = 301; }},
          {"word.text", [](Transcript& t) { t.words[1].text = L"World"; }},
          {"word.confidence", [](Transcript& t) { t.words[0].confidence = 0.5f; }},
          {"word.timeInterpolated", [](Transcript& t) { t.words[0].timeInterpolated = true; }},
          {"breakTicks", [](Transcript& t) { t.breakTicks.clear(); }},
          {"override.sourceStart", [](Transcript& t) { t.cueStyleOverrides[0].sourceStart = 1; }},
          {"override.preset", [](Transcript& t) { t.cueStyleOverrides[0].preset = 5; }},
          {"override.boldSet", [](Transcript& t) { t.cueStyleOverrides[0].boldSet = 0; }},
          {"override.bold", [](Transcript& t) { t.cueStyleOverrides[0].bold = 0; }},
          {"override.italicSet", [](Transcript& t) { t.cueStyleOverrides[0].italicSet = 1; }},
          {"override.italic", [](Transcript& t) { t.cueStyleOverrides[0].italic = 1; }},
          {"override.align", [](Transcript& t) { t.cueStyleOverrides[0].align = 3; }},
      });
}

TEST(TranscriptTest, CopyIsDeep) {
  const Transcript source = SampleTranscript();
  Transcript copy = source;
  copy.words[0].text = L"goodbye";
  copy.words.push_back({400, 500, L"again", 1, false});
  copy.breakTicks.push_back(400);
  copy.cueStyleOverrides[0].align = 1;
  EXPECT_TRUE(source == SampleTranscript());
  EXPECT_EQ(source.words[0].text, L"hello");
}

TEST(TranscriptTest, CueOverrideCarriesStyleOnlyThroughPresetAlignOrSetFlags) {
  struct Case {
    TranscriptCueStyleOverride value;
    bool carries;
  };
  const Case cases[] = {
      {{}, false},
      // Bold and italic values without their flags inherit.
      {{10, 0, 0, 1, 0, 1, 0}, false},
      {{0, 5, 0, 0, 0, 0, 0}, true},
      {{0, 0, 0, 0, 0, 0, 1}, true},
      {{0, 0, 1, 0, 0, 0, 0}, true},  // explicitly not bold
      {{0, 0, 0, 0, 1, 0, 0}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.CarriesStyle(), c.carries)
        << int(c.value.preset) << int(c.value.boldSet) << int(c.value.bold) << int(c.value.italicSet)
        << int(c.value.italic) << int(c.value.align);
  }
}

}  // namespace
}  // namespace rmt::project
