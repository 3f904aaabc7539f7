#pragma once
// The shared make-up of the presets the catalogue builds itself: the header
// every such preset starts from, its font records, the ease-out key pair its
// animations use, the word reveal and emphasis groups of its text programs,
// and parameter records with the usual defaults. Times are seconds, stored as
// ticks rounded to the nearest tick.

#include <string>
#include <string_view>

#include "reelmint/project/graphic_definition.h"

namespace rmt::project {

// How a preset builder finds a built-in font record by key: the record, or
// null when no built-in font has the key.
using PresetFontLookup = const GraphicFontAsset* (*)(std::string_view key);

// The lookup the catalogue builds with. The built-in font table is not part
// of this library yet, so it knows no font and every preset carries empty
// font records in place of the real ones.
PresetFontLookup CatalogFontLookup();

long long PresetTicks(double seconds);

// A definition with the header every inline preset shares: 1920 × 1080,
// fit "fit" at "center", 4 s long with the given intro and no outro, id 0,
// description left empty for the catalogue's completion step.
GraphicDefinition InlinePreset(std::string presetId, uint32_t presetVersion, std::string sourceHash,
                               std::wstring name, std::wstring category, double introSeconds);

// Appends a copy of the font record of `key`, or an empty record when the
// lookup has none, so that `fonts` holds one entry per key looked up.
void AppendPresetFont(GraphicDefinition& definition, std::string_view key, PresetFontLookup lookup);

// Two Bezier keys: `from` at start leaving fast, settling on `to` at end.
zo::Curve EaseOutPair(double from, double to, double start, double end);

GraphicColor PresetColor(double r, double g, double b, double a);

// An entrance segment from begin to end with the given ease and overlap; the
// motion starts from identity (the caller sets offsets, scales, opacity).
TitleUnitSegment EntranceSegment(double begin, double end, TitleUnitEase ease, double overlap);

// A "word" group with no match and no colour treatment around one segment.
TitleUnitGroup WordRevealGroup(TitleUnitSegment segment);
// A "word" group drawing every word equal to `match` in `color`.
TitleUnitGroup EmphasisGroup(std::wstring match, zo::Color color, TitleUnitSegment segment);

// Parameter records with minimum 0, maximum 1, no choices and no detail.
GraphicParameterDefinition TextParameter(std::string id, std::wstring label, std::wstring group,
                                         std::wstring text);
GraphicParameterDefinition ColorParameter(std::string id, std::wstring label, std::wstring group,
                                          GraphicColor color, bool keyframable);
GraphicParameterDefinition NumberParameter(std::string id, std::wstring label, std::wstring group,
                                           double value, double minimum, double maximum, bool keyframable);
GraphicParameterDefinition ToggleParameter(std::string id, std::wstring label, std::wstring group, bool on);

// A drop shadow filter with angle 0 and no x offset.
GraphicFilter PresetDropShadow(zo::Color color, double amount, double radius, double offsetY);

}  // namespace rmt::project
