#include "reelmint/project/caption_effect_table.h"

namespace rmt::project {
namespace {

constexpr const wchar_t* kChoices10[] = {L"Left", L"Center", L"Right", L"Justify"};
constexpr const wchar_t* kChoices11[] = {L"Top", L"Middle", L"Bottom"};
constexpr const wchar_t* kChoices41[] = {L"Box", L"Text", L"Lines"};
constexpr const wchar_t* kChoices42[] = {L"Bottom Center", L"Top Center", L"Lower Left", L"Custom"};
constexpr const wchar_t* kChoices61[] = {L"Line", L"Word", L"Rolling Words"};
constexpr const wchar_t* kChoices63[] = {L"As Written", L"Uppercase", L"Title Case", L"Lowercase"};

constexpr CaptionEffectRow kRows[kCaptionEffectParamCount] = {
    {L"Source Track", EffectParamKind::Reference, 0, 0, 0, 1, false, nullptr, 0},
    {L"Font", EffectParamKind::Text, 0, 0, 0, 1, false, nullptr, 0},
    {L"Font Media", EffectParamKind::Reference, 0, 0, 0, 1, false, nullptr, 0},
    {L"Size", EffectParamKind::Number, 0.1, 100, 0.1998, 100, false, nullptr, 0},
    {L"Opacity", EffectParamKind::Number, 0, 100, 0.2, 1, false, nullptr, 0},
    {L"Bold", EffectParamKind::Number, 0, 1, 0.002, 1, true, nullptr, 0},
    {L"Italic", EffectParamKind::Number, 0, 1, 0.002, 1, true, nullptr, 0},
    {L"Tracking", EffectParamKind::Number, -1000, 1000, 4, 1, false, nullptr, 0},
    {L"Line Height", EffectParamKind::Number, 0.1, 10, 0.0198, 1, false, nullptr, 0},
    {L"Word Wrap", EffectParamKind::Number, 0, 1, 0.002, 1, true, nullptr, 0},
    {L"Alignment", EffectParamKind::Choice, 0, 3, 0, 1, false, kChoices10, 4},
    {L"Vertical Alignment", EffectParamKind::Choice, 0, 2, 0, 1, false, kChoices11, 3},
    {L"Padding Left", EffectParamKind::Number, 0, 1000, 2, 1, false, nullptr, 0},
    {L"Padding Top", EffectParamKind::Number, 0, 1000, 2, 1, false, nullptr, 0},
    {L"Padding Right", EffectParamKind::Number, 0, 1000, 2, 1, false, nullptr, 0},
    {L"Padding Bottom", EffectParamKind::Number, 0, 1000, 2, 1, false, nullptr, 0},
    {L"Fill/Red", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Fill/Green", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Fill/Blue", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Fill/Alpha", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Outline", EffectParamKind::Number, 0, 1, 0.002, 1, true, nullptr, 0},
    {L"Outline Width", EffectParamKind::Number, 0, 1000, 2, 1, false, nullptr, 0},
    {L"Outline Color/Red", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Outline Color/Green", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Outline Color/Blue", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Outline Color/Alpha", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Shadow", EffectParamKind::Number, 0, 1, 0.002, 1, true, nullptr, 0},
    {L"Shadow X", EffectParamKind::Number, -2000, 2000, 8, 1, false, nullptr, 0},
    {L"Shadow Y", EffectParamKind::Number, -2000, 2000, 8, 1, false, nullptr, 0},
    {L"Shadow Blur", EffectParamKind::Number, 0, 1000, 2, 1, false, nullptr, 0},
    {L"Shadow Opacity", EffectParamKind::Number, 0, 100, 0.2, 1, false, nullptr, 0},
    {L"Shadow Color/Red", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Shadow Color/Green", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Shadow Color/Blue", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Shadow Color/Alpha", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Background", EffectParamKind::Number, 0, 1, 0.002, 1, true, nullptr, 0},
    {L"Background Color/Red", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Background Color/Green", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Background Color/Blue", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Background Color/Alpha", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Corner Radius", EffectParamKind::Number, 0, 1000, 2, 1, false, nullptr, 0},
    {L"Background Fit", EffectParamKind::Choice, 0, 2, 0, 1, false, kChoices41, 3},
    {L"Anchor", EffectParamKind::Choice, 0, 3, 0, 1, false, kChoices42, 4},
    {L"Margin", EffectParamKind::Number, 0, 50, 0.1, 100, false, nullptr, 0},
    {L"Side Margin", EffectParamKind::Number, -100, 50, 0.3, 100, false, nullptr, 0},
    {L"Width", EffectParamKind::Number, 0, 100, 0.2, 100, false, nullptr, 0},
    {L"Height", EffectParamKind::Number, 0, 100, 0.2, 100, false, nullptr, 0},
    {L"Position X", EffectParamKind::Number, -100, 200, 0.6, 100, false, nullptr, 0},
    {L"Position Y", EffectParamKind::Number, -100, 200, 0.6, 100, false, nullptr, 0},
    {L"Highlight Active Word", EffectParamKind::Number, 0, 1, 0.002, 1, true, nullptr, 0},
    {L"Active Word Color/Red", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Active Word Color/Green", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Active Word Color/Blue", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Active Word Color/Alpha", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Previous Word Color/Red", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Previous Word Color/Green", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Previous Word Color/Blue", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Previous Word Color/Alpha", EffectParamKind::Number, 0, 1, 0.002, 1, false, nullptr, 0},
    {L"Future Word Opacity", EffectParamKind::Number, 0, 100, 0.2, 100, false, nullptr, 0},
    {L"Active Word Scale", EffectParamKind::Number, 1, 400, 0.798, 100, false, nullptr, 0},
    {L"Highlight Attack", EffectParamKind::Number, 0, 10000, 20, 1000.0 / 254016000000.0, false, nullptr, 0},
    {L"Display", EffectParamKind::Choice, 0, 2, 0, 1, false, kChoices61, 3},
    {L"Rolling Words", EffectParamKind::Number, 2, 8, 0.012, 1, false, nullptr, 0},
    {L"Text Case", EffectParamKind::Choice, 0, 3, 0, 1, false, kChoices63, 4},
    {L"Animation", EffectParamKind::Animation, 0, 0, 0, 1, false, nullptr, 0},
    {L"Characters Per Line", EffectParamKind::Number, 1, 1000, 1.998, 1, false, nullptr, 0},
    {L"Lines", EffectParamKind::Number, 1, 100, 0.198, 1, false, nullptr, 0},
    {L"Minimum Cue Duration", EffectParamKind::Number, 0, 60, 0.12, 1.0 / 254016000000.0, false, nullptr, 0},
    {L"Maximum Cue Duration", EffectParamKind::Number, 0.01, 600, 1.19998, 1.0 / 254016000000.0, false, nullptr, 0},
    {L"Minimum Cue Gap", EffectParamKind::Number, 0, 60, 0.12, 1.0 / 254016000000.0, false, nullptr, 0},
    {L"Reading Speed", EffectParamKind::Number, 1, 1000, 1.998, 1, false, nullptr, 0},
};

}  // namespace

const CaptionEffectRow& CaptionEffectTableRow(size_t index) { return kRows[index]; }

}  // namespace rmt::project
