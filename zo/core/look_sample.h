#pragma once
// The bilinear read every look stage uses, the halving step of the pyramid and
// the size arithmetic of look images. Internal to the look library.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "zo/core/look_color.h"
#include "zo/core/look_image.h"

namespace zo::look::detail {

// width * height * 3 in size_t; false when it does not fit.
bool LookImageFloatCount(uint64_t width, uint64_t height, size_t* count);

// A read-only view of a usable image, checked once per render so reads do not
// re-check the size. A view of an image that is not usable has no pixels and
// reads black.
struct LookImageView {
  const float* pixels = nullptr;
  int64_t width = 0;
  int64_t height = 0;
  float widthF = 0;
  float heightF = 0;

  static LookImageView Of(const LookImage& image);
};

// Coordinates clamp to [0, 1]; NaN reads at 0, so it never reaches an integer
// conversion.
inline float ClampCoord(float u) { return u > 0.0f ? (u < 1.0f ? u : 1.0f) : 0.0f; }

// floor(x) as an integer for finite |x| < 2^62, without a library floor
// (baseline x86-64 has no rounding instruction). Exact: the truncation is
// corrected when it rounded up.
inline int64_t FloorToInt(float x) {
  const int64_t t = static_cast<int64_t>(x);
  return static_cast<float>(t) > x ? t - 1 : t;
}

inline Vec3 SampleView(const LookImageView& image, float u, float v) {
  if (image.pixels == nullptr) return {};
  const float x = ClampCoord(u) * image.widthF - 0.5f;
  const float y = ClampCoord(v) * image.heightF - 0.5f;
  // x lies in [-0.5, width - 0.5], so floor(x) lies in [-1, width - 1]
  // (and likewise for y): only one side of each clamp can bind.
  const int64_t ix = FloorToInt(x);
  const int64_t iy = FloorToInt(y);
  const float fx = x - static_cast<float>(ix);  // floor(x) is exact in float
  const float fy = y - static_cast<float>(iy);
  const int64_t c0 = std::max<int64_t>(ix, 0);
  const int64_t c1 = std::min<int64_t>(ix + 1, image.width - 1);
  const int64_t r0 = std::max<int64_t>(iy, 0);
  const int64_t r1 = std::min<int64_t>(iy + 1, image.height - 1);
  const float* row0 = image.pixels + static_cast<size_t>(r0 * image.width) * 3;
  const float* row1 = image.pixels + static_cast<size_t>(r1 * image.width) * 3;
  const float* a = row0 + c0 * 3;
  const float* b = row0 + c1 * 3;
  const float* c = row1 + c0 * 3;
  const float* d = row1 + c1 * 3;
  auto blend = [&](int k) { return Lerp(Lerp(a[k], b[k], fx), Lerp(c[k], d[k], fx), fy); };
  return {blend(0), blend(1), blend(2)};
}

// The bilinear read of any image; black when it is not usable.
Vec3 Sample(const LookImage& image, float u, float v);

// The image at half size (at least 1 x 1), each pixel the mean of four reads
// at the source's half-texel offsets; zeros when the source is not usable.
LookImage HalveImage(const LookImage& image);

}  // namespace zo::look::detail
