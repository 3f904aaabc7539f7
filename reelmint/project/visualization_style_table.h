#pragma once
// The constant text tables of the music-visualisation styles, by style value.
// Internal to the style lookups.

#include <cstdint>

namespace rmt::project::detail {

inline constexpr int32_t kVisualizationStyleCount = 71;

extern const wchar_t* const kStyleNames[kVisualizationStyleCount];
extern const char* const kStyleSlugs[kVisualizationStyleCount];
extern const char* const kStyleDescriptions[kVisualizationStyleCount];

}  // namespace rmt::project::detail
