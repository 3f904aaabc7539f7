#pragma once
// The five title layout presets: laying a title out in the frame as one,
// recognising which one it still matches, size-to-text and display names.

#include <cstdint>
#include <optional>
#include <string>

#include "reelmint/project/title_text.h"

namespace rmt::project {

enum class TitlePreset : int32_t { Plain = 0, LowerThird = 1, CenteredCard = 2, Subtitle = 3, Credits = 4 };

// Lays the title out as the preset (Plain for unknown values) in a frame of
// width x height pixels; a plate that was already on keeps its radius.
void ApplyTitleLayoutPreset(TitleText& title, TitlePreset preset, int width, int height);
// A default title with the text, laid out as the preset.
TitleText MakeTitle(TitlePreset preset, int width, int height, std::wstring text);
// The first preset whose layout the title still has, or none.
std::optional<TitlePreset> MatchTitleLayoutPreset(const TitleText& title, int width, int height);
// A guess from the style alone; never Plain.
TitlePreset PresetOf(const TitleText& title);
// Turns size-to-text on and widens the box about its alignment to the safe
// margin; a box already wider is never narrowed.
void EnableTitleSizeToText(TitleText& title, int width, int height);

const wchar_t* TitlePresetName(TitlePreset preset);
const wchar_t* TitlePresetDescription(TitlePreset preset);
const wchar_t* TextAlignDisplayName(TextAlign align);
const wchar_t* TextVerticalAlignDisplayName(TextVerticalAlign align);

}  // namespace rmt::project
