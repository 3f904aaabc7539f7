#include "reelmint/project/caption_style_presets.h"

#include <cstdint>

namespace rmt::project {
namespace {

struct PresetText {
  const wchar_t* name;
  const wchar_t* summary;
};

constexpr PresetText kPresetTexts[] = {
    {L"Broadcast", L"White on a plate, bottom center inside title safe."},
    {L"Open Caption", L"No plate. An outline and a shadow carry the contrast."},
    {L"Newsroom", L"Left aligned on one square plate, in the lower third."},
    {L"Bold Social", L"Large and heavy, high on the frame, on an opaque plate."},
    {L"Minimal", L"Small, no plate, one soft shadow."},
    {L"Spoken", L"Spoken Word on, in the Bold Social placement."},
    {L"Spoken Pop", L"Window Word, Word Pop motion."},
    {L"Line Pulse", L"The spoken word grows a little. Words to come sit dimmed."},
    {L"Upper Run", L"A run of four words in uppercase, each fading in."},
    {L"Clear", L"White type with a firm outline, bottom centered."},
    {L"Quiet Panel", L"A soft dark plate with a brief entrance."},
    {L"Editorial", L"Warm serif lettering with generous spacing."},
    {L"Signal", L"Bold yellow type with a dark outline."},
    {L"Word Focus", L"A stable line with a cyan speaking word."},
    {L"Soft Pulse", L"A stable line with restrained spoken-word emphasis."},
    {L"Ink Label", L"Dark lettering on a pale plate."},
    {L"Studio", L"Left-aligned white lettering on a dark panel."},
    {L"Violet Line", L"A stable line with violet spoken-word emphasis."},
    {L"Word Step", L"One outlined word at a time."},
    {L"Running Line", L"A short uppercase running phrase."},
    {L"Warm Voice", L"Warm spoken-word emphasis on a dark plate."},
};

}  // namespace

const wchar_t* CaptionStylePresetName(CaptionStylePreset preset) {
  const auto n = static_cast<int32_t>(preset);
  return n >= 1 && n < kCaptionStylePresetCount ? kPresetTexts[n].name : kPresetTexts[0].name;
}

const wchar_t* CaptionStylePresetSummary(CaptionStylePreset preset) {
  const auto n = static_cast<int32_t>(preset);
  return n >= 0 && n < kCaptionStylePresetCount ? kPresetTexts[n].summary : L"";
}

}  // namespace rmt::project
