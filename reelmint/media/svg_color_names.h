#pragma once
// The CSS colour keywords an SVG paint may name.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace rmt::media::detail {

// 0xRRGGBB for a lower-case keyword, none for an unknown name.
std::optional<uint32_t> LookupSvgColorName(std::string_view name);
size_t SvgColorNameCount();

}  // namespace rmt::media::detail
