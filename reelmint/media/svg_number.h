#pragma once
// Numbers as SVG writes them, read without the C library's locale.

#include <cstddef>
#include <optional>
#include <string_view>

namespace rmt::media::detail {

// Reads the number at the start of `text` (after an optional '+' or '-'):
// digits with an optional fraction, at least one digit in all, and an
// optional exponent taken only when a digit follows. `consumed` is set to
// the length read. None when there is no number, the value is not finite, or
// a number with a non-zero digit converts to zero.
std::optional<double> ReadSvgNumberPrefix(std::string_view text, size_t& consumed);

// `text` without leading and trailing ASCII white space.
std::string_view TrimSvg(std::string_view text);

}  // namespace rmt::media::detail
