#include "reelmint/project/caption_schedule.h"

#include <gtest/gtest.h>

#include "reelmint/project/caption_lines.h"
#include "reelmint/project/caption_placement.h"
#include "reelmint/project/caption_style_presets.h"
#include "reelmint/project/caption_visible_text.h"
#include "reelmint/project/clip.h"
#include "reelmint/project/transcript_reading.h"

namespace rmt::project {
namespace {

constexpr long long kSecond = 254016000000LL;

// A transcript clip over the first 20 s whose one cue holds `words`, each
// given as (start, end) in tenths of a second.
Clip WordsClip(const std::vector<std::pair<int, int>>& times) {
  Clip clip;
  clip.id = 5;
  clip.kind = ClipKind::Transcript;
  clip.timelineDuration = 20 * kSecond;
  clip.sourceOut = 20 * kSecond;
  const wchar_t* names[] = {L"zero", L"one", L"two", L"three", L"four", L"five", L"six", L"seven"};
  for (size_t i = 0; i < times.size(); ++i) {
    clip.transcript.words.push_back(
        {times[i].first * kSecond / 10, times[i].second * kSecond / 10, names[i % 8], 1, false});
  }
  return clip;
}

TEST(CaptionScheduleTest, CursorAndMonotonicWordTimes) {
  // Three words of which the first two start together: the first ends where
  // the second starts and is never the spoken one.
  const Clip clip = WordsClip({{10, 15}, {10, 20}, {20, 30}});
  const TranscriptSegmentation segmentation = SegmentTranscriptDocument(clip.transcript);
  const CaptionWordSchedule schedule = CaptionWordsInClip(clip, segmentation, 12 * kSecond / 10);
  ASSERT_EQ(schedule.words.size(), 3u);
  EXPECT_TRUE(schedule.usable);
  EXPECT_EQ(schedule.words[0].start, schedule.words[0].end);
  for (long long t = 0; t < schedule.visibleEnd - schedule.visibleStart; t += kSecond / 20) {
    EXPECT_NE(CaptionWordCursorAt(schedule, t).spoken, 0);
  }
  const CaptionWordCursor atEnd = CaptionWordCursorAt(schedule, schedule.words.back().end);
  EXPECT_EQ(atEnd.spoken, -1);
  EXPECT_EQ(atEnd.said, 3u);

  // Two words starting together cannot drive per-word display; nor can a
  // reversed clip.
  const Clip two = WordsClip({{10, 15}, {10, 20}});
  EXPECT_FALSE(CaptionWordsInClip(two, SegmentTranscriptDocument(two.transcript), 12 * kSecond / 10).usable);
  Clip reversed = clip;
  reversed.reverse = true;
  EXPECT_FALSE(CaptionWordsInClip(reversed, SegmentTranscriptDocument(reversed.transcript), 12 * kSecond / 10)
                   .usable);
}

TEST(CaptionScheduleTest, WindowsShowWordsAndRuns) {
  const Clip clip = WordsClip({{0, 5}, {5, 10}, {10, 15}, {15, 20}, {20, 25}, {25, 30}, {30, 35}, {35, 40}});
  const TranscriptSegmentation segmentation = SegmentTranscriptDocument(clip.transcript);
  TranscriptRules rules = DefaultTranscriptRules();
  const CaptionClipCue cue = CaptionCueInClip(clip, segmentation, kSecond);
  ASSERT_TRUE(cue.found);
  const CaptionWordSchedule schedule = CaptionWordsInClip(clip, segmentation, kSecond);
  CaptionStyle style = BroadcastCaptionStyle();
  style.window = CaptionWindow::Run;
  style.runWords = 4;
  const auto at = [&](long long tenths) {
    return VisibleCaptionTextFor(cue, rules, schedule, tenths * kSecond / 10 - schedule.visibleStart, style);
  };
  EXPECT_EQ(at(12).text, L"zero one two");
  EXPECT_EQ(at(32).text, L"three four five six");
  EXPECT_EQ(at(32).wordIndices, (std::vector<uint64_t>{3, 4, 5, 6}));
  style.window = CaptionWindow::Word;
  EXPECT_EQ(at(12).text, L"two");
  style.window = CaptionWindow::Line;
  const CaptionVisibleText line = at(12);
  EXPECT_EQ(line.text, CaptionLineText(cue.text, rules));
  EXPECT_EQ(line.wordIndices.size(), 8u);
  EXPECT_EQ(CaptionWordsForVisible(schedule, at(32).wordIndices).words.size(), 8u);  // the line: all words
  EXPECT_EQ(CaptionWordsForVisible(schedule, {6, 99, 1}).words.size(), 2u);
  EXPECT_TRUE(CaptionWordsForVisible(schedule, {}).words.empty());
}

TEST(CaptionScheduleTest, TextCases) {
  EXPECT_EQ(ApplyCaptionTextCase(L"hELLO wORLD\nnew LINE don't", CaptionTextCase::TitleCase),
            L"Hello World\nNew Line Don't");
  EXPECT_EQ(ApplyCaptionTextCase(L"stra\u00dfe \u00e9t\u00e9 \u0161 \u03c9 \u0436", CaptionTextCase::Uppercase),
            L"STRA\u00dfE \u00c9T\u00c9 \u0160 \u03a9 \u0416");
  EXPECT_EQ(ApplyCaptionTextCase(L"\u00c9T\u00c9 \u0178 \u0130", CaptionTextCase::Lowercase),
            L"\u00e9t\u00e9 \u00ff \u0130");
  EXPECT_EQ(ApplyCaptionTextCase(L"As Written", CaptionTextCase::AsWritten), L"As Written");
  EXPECT_EQ(ApplyCaptionTextCase(L"", CaptionTextCase::Uppercase), L"");
}

TEST(CaptionPlacementTest, SideMarginsGiveWayBeforeTheFontShrinks) {
  CaptionStyle style = BroadcastCaptionStyle();
  TitleText title = CaptionTitleFor(style, L"x", 1920, 1080);
  EXPECT_NEAR(title.boxX, 192, 1e-9);
  EXPECT_NEAR(title.boxY, 842.4, 1e-9);
  EXPECT_NEAR(title.boxWidth, 1536, 1e-9);
  EXPECT_NEAR(title.boxHeight, 129.6, 1e-9);
  EXPECT_NEAR(title.fontSize, 45.36, 1e-9);
  EXPECT_TRUE(title.wordWrap);
  EXPECT_FALSE(title.hugText);

  style.placement.sideMarginFraction = 0.2;
  title = CaptionTitleFor(style, L"x", 500, 1080);
  EXPECT_NEAR(title.boxX / 500, 0.158, 1e-3);
  EXPECT_NEAR(title.boxWidth, 341.9, 0.1);
  EXPECT_NEAR(title.fontSize, 45.36, 1e-9);

  style = BroadcastCaptionStyle();
  title = CaptionTitleFor(style, L"x", 200, 1080);
  EXPECT_NEAR(title.boxX, 20, 1e-9);
  EXPECT_NEAR(title.fontSize, 112 / 6.48, 1e-9);

  style.placement.anchor = CaptionAnchor::Custom;
  style.placement.customX = 0.25;
  title = CaptionTitleFor(style, L"x", 200, 1080);
  EXPECT_NEAR(title.boxX, 50, 1e-9);
  EXPECT_EQ(title.verticalAlign, TextVerticalAlign::Top);

  style = BroadcastCaptionStyle();
  style.look.bold = true;
  style.highlight.enabled = true;
  style.highlight.spokenScale = 1.12;
  EXPECT_NEAR(CaptionMeanAdvance(style), 0.6496, 1e-12);
  style.highlight.spokenScale = 0.9;
  EXPECT_NEAR(CaptionMeanAdvance(style), 0.58, 1e-12);
  style.look.wordWrap = false;
  EXPECT_FALSE(CaptionEffectTitleFor(style, L"x", 1920, 1080).wordWrap);
  EXPECT_TRUE(CaptionTitleFor(style, L"x", 1920, 1080).wordWrap);
}

}  // namespace
}  // namespace rmt::project
