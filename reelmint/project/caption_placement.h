#pragma once
// A caption drawn as a title: the caption style's look with its box placed
// by the style's anchor and margins and its font sized to the frame, the
// side margins giving way when the shortest useful line would not fit.
// Geometry in pixels; pure; any thread.

#include <string>

#include "reelmint/project/caption_style.h"
#include "reelmint/project/title_text.h"

namespace rmt::project {

/// 0.58 for a bold look, else 0.54, times the spoken scale when the
/// highlight is on and enlarges words.
double CaptionMeanAdvance(const CaptionStyle& style);
/// 8 characters for the Word window, 12 otherwise.
int CaptionMinLineCharactersFor(const CaptionStyle& style);

/// The style's look with `text`, placed and sized for a width x height
/// frame, multi-line and word wrap on, hug text off.
TitleText CaptionTitleFor(const CaptionStyle& style, const std::wstring& text, int width, int height);
/// As CaptionTitleFor, with the look's own word-wrap flag (Captions effect).
TitleText CaptionEffectTitleFor(const CaptionStyle& style, const std::wstring& text, int width, int height);

}  // namespace rmt::project
