#pragma once
// Colour lookup tables in the .cube text format: one 1D table or one cubic 3D
// table with an optional title and input domain. The parser is strict: it
// rejects anything else with a message naming the line, and leaves the
// caller's table untouched unless the whole text is valid.
//
// A valid table (IsValid) has size 2 to 65, a finite domain with
// domainMin < domainMax per channel, exactly size (1D) or size^3 (3D) finite
// triples. A table that is not valid is never sampled.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zo::color {

struct CubeLut {
  int32_t is3d = 1;   // nonzero: cubic 3D table; 0: 1D table
  uint32_t size = 0;  // entries per axis, 2 to 65
  std::array<float, 3> domainMin{0.0f, 0.0f, 0.0f};  // input that maps to the first entry
  std::array<float, 3> domainMax{1.0f, 1.0f, 1.0f};  // input that maps to the last entry
  // Output triples. 3D: red varies fastest, so grid point (r, g, b) is at
  // r + size * (g + size * b).
  std::vector<std::array<float, 3>> values;

  bool IsValid() const;
};

// The largest .cube file LoadCubeLut reads. A complete 65^3 table is a few
// megabytes of text.
inline constexpr std::uintmax_t kMaxCubeLutFileBytes = 64u * 1024u * 1024u;

// Parses a whole .cube text. On success replaces *lut entirely and returns
// true; on failure returns false, leaves *lut unchanged and, when `error` is
// not null, stores a message ("Line N: ..." for faults on a line).
bool ParseCubeLut(std::string_view text, CubeLut* lut, std::string* error);

// Reads a .cube file as bytes and parses it as ParseCubeLut does. Files
// larger than kMaxCubeLutFileBytes are refused unread.
bool LoadCubeLut(const std::filesystem::path& path, CubeLut* lut, std::string* error);

// Looks up one RGB colour. Runs the full validity check on each call, so it
// suits single lookups; returns false, writing nothing, for a null pointer or
// an invalid table.
bool SampleCubeLut(const CubeLut& lut, const float* rgb, float* out);

// Applies the table in place to `count` interleaved 16-bit RGB pixels, mixed
// with the original by `strength` (clamped to 0 to 1). Does nothing for null
// pixels, a zero count, strength 0 or an invalid table. Allocates nothing.
void ApplyCubeLutRgb16(const CubeLut& lut, uint16_t* pixels, size_t count, float strength);

}  // namespace zo::color
