// Span conversions between halves and floats. On x86-64 processors with F16C
// eight values convert per instruction; groups holding a NaN go through the
// scalar form, whose NaN bits the instructions do not reproduce (they quiet a
// signalling half and keep a float's payload).

#include <cstddef>
#include <cstdint>

#include "shaders/ui/half_float.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZO_HALF_F16C 1
#endif

namespace shaders::ui {
namespace {

void HalvesToFloatsScalar(const std::uint16_t* in, float* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out[i] = HalfToFloatInline(in[i]);
}

void FloatsToHalvesScalar(const float* in, std::uint16_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out[i] = FloatToHalfInline(in[i]);
}

#if ZO_HALF_F16C
[[gnu::target("avx,f16c")]] void HalvesToFloatsF16c(const std::uint16_t* in, float* out, std::size_t count) {
  std::size_t i = 0;
  const __m128i magnitudeMask = _mm_set1_epi16(0x7FFF);
  const __m128i infinity = _mm_set1_epi16(0x7C00);
  for (; i + 8 <= count; i += 8) {
    const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i nan = _mm_cmpgt_epi16(_mm_and_si128(h, magnitudeMask), infinity);
    if (_mm_movemask_epi8(nan) != 0) {
      HalvesToFloatsScalar(in + i, out + i, 8);
      continue;
    }
    _mm256_storeu_ps(out + i, _mm256_cvtph_ps(h));
  }
  HalvesToFloatsScalar(in + i, out + i, count - i);
}

[[gnu::target("avx,f16c")]] void FloatsToHalvesF16c(const float* in, std::uint16_t* out, std::size_t count) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256 f = _mm256_loadu_ps(in + i);
    if (_mm256_movemask_ps(_mm256_cmp_ps(f, f, _CMP_UNORD_Q)) != 0) {
      FloatsToHalvesScalar(in + i, out + i, 8);
      continue;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_cvtps_ph(f, _MM_FROUND_TO_NEAREST_INT));
  }
  FloatsToHalvesScalar(in + i, out + i, count - i);
}
#endif

struct Converters {
  void (*toFloats)(const std::uint16_t*, float*, std::size_t) = &HalvesToFloatsScalar;
  void (*toHalves)(const float*, std::uint16_t*, std::size_t) = &FloatsToHalvesScalar;
  bool hardware = false;
};

const Converters& Chosen() {
  static const Converters converters = [] {
    Converters c;
#if ZO_HALF_F16C
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx") && __builtin_cpu_supports("f16c")) {
      c.toFloats = &HalvesToFloatsF16c;
      c.toHalves = &FloatsToHalvesF16c;
      c.hardware = true;
    }
#endif
    return c;
  }();
  return converters;
}

}  // namespace

void HalvesToFloats(const std::uint16_t* in, float* out, std::size_t count) { Chosen().toFloats(in, out, count); }

void FloatsToHalves(const float* in, std::uint16_t* out, std::size_t count) { Chosen().toHalves(in, out, count); }

bool HalfSpansUseHardware() { return Chosen().hardware; }

}  // namespace shaders::ui
