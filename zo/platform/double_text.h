#pragma once
// Doubles as text in the "%.17g" form, without the C library or its locale.

#include <cstddef>

namespace zo::platform {

// Room WriteDoubleG17 may need, sign and exponent included.
inline constexpr size_t kDoubleG17MaxChars = 32;

// Writes a finite double with 17 significant digits, rounded to nearest (ties
// to even), in fixed form when the decimal exponent is from -4 to 16 and in
// exponent form ("e+XX", at least two exponent digits) otherwise, with
// trailing zeros and a trailing decimal point removed: exactly what
// std::to_chars(general, 17) writes. `out` must hold kDoubleG17MaxChars bytes;
// returns the end of the text.
char* WriteDoubleG17(double value, char* out);

}  // namespace zo::platform
