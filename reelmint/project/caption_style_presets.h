#pragma once
// The built-in caption style presets, the names and file tokens of the
// caption style enumerations, style clean-up and per-cue overrides.

#include <cstdint>
#include <string_view>

#include "reelmint/project/caption_style.h"
#include "reelmint/project/transcript.h"

namespace rmt::project {

enum class CaptionStylePreset : int32_t {
  Broadcast = 0,
  OpenCaption = 1,
  Newsroom = 2,
  BoldSocial = 3,
  Minimal = 4,
  Spoken = 5,
  SpokenPop = 6,
  LinePulse = 7,
  UpperRun = 8,
  Clear = 9,
  QuietPanel = 10,
  Editorial = 11,
  Signal = 12,
  WordFocus = 13,
  SoftPulse = 14,
  InkLabel = 15,
  Studio = 16,
  VioletLine = 17,
  WordStep = 18,
  RunningLine = 19,
  WarmVoice = 20,
};
inline constexpr int32_t kCaptionStylePresetCount = 21;

// The preset's style (id 0, made-from-preset set); Broadcast for a number
// outside 1..20.
CaptionStyle MakeCaptionStyle(CaptionStylePreset preset);
// One process-wide Broadcast style, built on first use.
const CaptionStyle& BroadcastCaptionStyle();
// A copy of the style with the cue's override applied; null: a plain copy.
CaptionStyle CaptionStyleForCue(const CaptionStyle& style, const TranscriptCueStyleOverride* cueOverride);

// "Broadcast" outside 1..20.
const wchar_t* CaptionStylePresetName(CaptionStylePreset preset);
// Empty outside 0..20.
const wchar_t* CaptionStylePresetSummary(CaptionStylePreset preset);
const wchar_t* CaptionAnchorDisplayName(CaptionAnchor anchor);
const wchar_t* CaptionWindowDisplayName(CaptionWindow window);
const wchar_t* CaptionTextCaseDisplayName(CaptionTextCase textCase);
const char* CaptionWindowToken(CaptionWindow window);
const char* CaptionTextCaseToken(CaptionTextCase textCase);
// Exact, case-sensitive; an empty token reads as value 0. False, and `out`
// untouched, for any other text.
bool ReadCaptionWindowToken(std::string_view token, CaptionWindow* out);
bool ReadCaptionTextCaseToken(std::string_view token, CaptionTextCase* out);

// Clamped to 2..8.
int32_t NormalizeCaptionRunWords(int32_t runWords);
// Clamps the run words and turns a Marquee animation off; null does nothing.
void SanitizeCaptionStyle(CaptionStyle* style);
// The style has to be burnt into the picture: a highlight, a window other
// than Line, or a look animated unit by unit.
bool CaptionStyleNeedsBurnIn(const CaptionStyle& style);

}  // namespace rmt::project
