#pragma once
// What a caption shows at a time: the whole cue in lines, the word being
// spoken, or a short run of words (the style's window), in the style's text
// case; the schedule narrowed to the shown words; and the spoken-word state
// a renderer draws per-word highlighting from. Pure; any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reelmint/project/caption_schedule.h"
#include "reelmint/project/caption_style.h"
#include "reelmint/project/title_unit_motion.h"
#include "reelmint/project/transcript_rules.h"
#include "zo/core/color.h"

namespace rmt::project {

/// The shown text and, for each of its word units, the index of the
/// schedule word it shows (empty when they cannot be matched).
struct CaptionVisibleText {
  std::wstring text;
  std::vector<uint64_t> wordIndices;
};

/// Everything the per-word draws of a caption need at one time.
struct CaptionSpokenState {
  CaptionWordSchedule schedule;  // the shown words
  bool highlightEnabled = false;
  zo::Color spokenFill;
  zo::Color saidFill;
  double comingOpacity = 1;
  double spokenScale = 1;
  long long attack = 0;  // ticks
  zo::Color textFill;
  bool animateWords = false;
  TitleAnimationPreset animationPreset = TitleAnimationPreset::None;
  UnitMotion unitMotion;
  long long frameDuration = 0;  // ticks; 0 or less for none

  bool operator==(const CaptionSpokenState&) const = default;
};

/// The text visible at `time` (relative to the schedule's visible start);
/// empty when the cue was not found or the window shows nothing yet.
CaptionVisibleText VisibleCaptionTextFor(const CaptionClipCue& cue, const TranscriptRules& rules,
                                         const CaptionWordSchedule& schedule, long long time,
                                         const CaptionStyle& style);

/// The text in the case; Title Case starts a word after a space, a line feed
/// or a carriage return. The mapping is the program's own, never the C
/// library locale's.
std::wstring ApplyCaptionTextCase(std::wstring_view text, CaptionTextCase textCase);

/// The schedule holding only the given words, in the order given; indices
/// past the last word are skipped. No indices: the empty schedule.
CaptionWordSchedule CaptionWordsForVisible(const CaptionWordSchedule& schedule,
                                           const std::vector<uint64_t>& wordIndices);

}  // namespace rmt::project
