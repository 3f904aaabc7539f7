#pragma once
// An in-place iterative radix-2 complex FFT over separate real and imaginary
// arrays. The forward transform uses e^(-2πi·k·n/N) and is not scaled; the
// inverse uses e^(+2πi·k·n/N) and scales by 1/N. No allocation.

#include <span>

namespace zo::dsp {

// Transforms `re` and `im` in place. False (nothing changed) unless both spans
// have the same length and that length is a power of two.
bool FftRadix2(std::span<float> re, std::span<float> im, bool inverse);

}  // namespace zo::dsp
