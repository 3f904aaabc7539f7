#pragma once
// The look vocabulary: 121 named parameters in 16 sections. This table is the
// one place where a parameter's payload slot, range and default are written;
// presets, documents, the renderer and every editor reach values through it.
//
// Invariants (checked at compile time beside the table):
//  - keys are unique and compared exactly (case and blanks count); a key is
//    also the parameter's English label;
//  - slots are unique and lie in 0 to 127; rows 0 to 87 use slot == row, later
//    rows took free slots so earlier slots never move;
//  - minimum <= default <= maximum, and every default is neutral: a look at
//    its defaults changes nothing;
//  - every section but Output has exactly one switch row (range 0 to 1,
//    default 1, on when above 0.5), and it is the section's first row in
//    table order. A section's rows need not be contiguous.
//
// Both tables are constant-initialised: safe to read from any thread at any
// time, including during static initialisation.

#include <array>
#include <cstdint>
#include <string_view>

namespace zo::look {

inline constexpr int kLookParamCount = 121;
inline constexpr int kLookSectionCount = 16;

struct LookParamDesc {
  const wchar_t* key;    // unique; also the English label
  int32_t section;       // index into kLookSections
  int32_t slot;          // payload slot 0 to 127
  double defaultValue;
  double minimum;
  double maximum;
  double step;           // increment of editing controls
  bool percent;          // a percentage (0 to 100 unless the range says otherwise)
  bool degrees;          // an angle, hue or hue shift in degrees
  bool isSwitch;         // the section's on/off switch
  int32_t videoOnly;     // nonzero: acts only between successive frames
  bool hue;              // the hue of a tint colour (always with degrees)
};

struct LookSectionDesc {
  const wchar_t* label;
  int32_t switchRow;  // row of kLookParams that switches the section, -1 for none
};

extern const std::array<LookParamDesc, kLookParamCount> kLookParams;
extern const std::array<LookSectionDesc, kLookSectionCount> kLookSections;

// The row whose key equals `key` exactly (no trimming, no case folding), or
// null.
const LookParamDesc* FindLookParam(std::wstring_view key);

// The unit word listings show for a parameter: "hue_degrees", "degrees",
// "percent" or empty, in that order of precedence.
std::string_view LookParamUnit(const LookParamDesc& param);

}  // namespace zo::look
