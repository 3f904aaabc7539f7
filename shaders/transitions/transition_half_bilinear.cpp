// The bilinear blend of four half-float texels by the processor's half-float
// conversion, chosen once where the processor has it.
#include <cstddef>
#include <cstdint>

#include "shaders/transitions/transition_prelude.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace shaders::transitions::detail {
namespace {

#if defined(__x86_64__) || defined(__i386__)
// vcvtph2ps is exact for every half; the blend is the portable one's
// operation for operation (no fused multiply-add), so results agree bit for bit.
[[gnu::target("avx,f16c")]] Float4 HalfBilinearF16c(const std::uint8_t* rowA, const std::uint8_t* rowB,
                                                     std::size_t xa, std::size_t xb, float fx, float fy) {
  const __m128 a = _mm_cvtph_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowA + xa * 8)));
  const __m128 b = _mm_cvtph_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowA + xb * 8)));
  const __m128 c = _mm_cvtph_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowB + xa * 8)));
  const __m128 d = _mm_cvtph_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowB + xb * 8)));
  const __m128 tx = _mm_set1_ps(fx);
  const __m128 top = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), tx));
  const __m128 bottom = _mm_add_ps(c, _mm_mul_ps(_mm_sub_ps(d, c), tx));
  const __m128 blended = _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), _mm_set1_ps(fy)));
  alignas(16) float out[4];
  _mm_store_ps(out, blended);
  return {out[0], out[1], out[2], out[3]};
}
#endif

}  // namespace

TransitionHalfBilinear TransitionHardwareHalfBilinear() {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("avx") && __builtin_cpu_supports("f16c")) return &HalfBilinearF16c;
#endif
  return nullptr;
}

}  // namespace shaders::transitions::detail
