#include "zo/audio/fft_radix2.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

namespace zo::dsp {

bool FftRadix2(std::span<float> re, std::span<float> im, bool inverse) {
  const size_t n = re.size();
  if (im.size() != n || n == 0 || (n & (n - 1)) != 0) return false;

  // Bit-reversal permutation.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j |= bit;
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }

  // Butterfly stages; the twiddle is advanced by one complex rotation per
  // butterfly, carried in double so that it does not drift over 256 steps.
  const double sign = inverse ? 1.0 : -1.0;
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = sign * 2.0 * std::numbers::pi / static_cast<double>(len);
    const double stepRe = std::cos(angle);
    const double stepIm = std::sin(angle);
    const size_t half = len / 2;
    for (size_t start = 0; start < n; start += len) {
      double wRe = 1.0;
      double wIm = 0.0;
      for (size_t k = 0; k < half; ++k) {
        const size_t a = start + k;
        const size_t b = a + half;
        const float tRe = static_cast<float>(wRe * re[b] - wIm * im[b]);
        const float tIm = static_cast<float>(wRe * im[b] + wIm * re[b]);
        re[b] = re[a] - tRe;
        im[b] = im[a] - tIm;
        re[a] += tRe;
        im[a] += tIm;
        const double nextRe = wRe * stepRe - wIm * stepIm;
        wIm = wRe * stepIm + wIm * stepRe;
        wRe = nextRe;
      }
    }
  }

  if (inverse) {
    const float scale = 1.0f / static_cast<float>(n);
    for (size_t i = 0; i < n; ++i) {
      re[i] *= scale;
      im[i] *= scale;
    }
  }
  return true;
}

}  // namespace zo::dsp
