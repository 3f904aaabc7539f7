// Look images: BGRA conversion, halving, the blur pyramid and the test of
// whether a look reads the pyramid.
#include "zo/core/look_fp.h"  // first: fixes floating-point contraction for this file

#include "zo/core/look_image.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "zo/core/look_payload.h"
#include "zo/core/look_sample.h"
#include "zo/core/look_slots.h"

namespace zo::look {
namespace detail {

bool LookImageFloatCount(uint64_t width, uint64_t height, size_t* count) {
  if (height != 0 && width > UINT64_MAX / height) return false;
  const uint64_t pixels = width * height;
  if (pixels > SIZE_MAX / 3) return false;
  *count = static_cast<size_t>(pixels) * 3;
  return true;
}

LookImageView LookImageView::Of(const LookImage& image) {
  LookImageView view;
  if (!image.IsUsable()) return view;
  view.pixels = image.pixels.data();
  view.width = image.width;
  view.height = image.height;
  view.widthF = static_cast<float>(image.width);
  view.heightF = static_cast<float>(image.height);
  return view;
}

Vec3 Sample(const LookImage& image, float u, float v) { return SampleView(LookImageView::Of(image), u, v); }

LookImage HalveImage(const LookImage& image) {
  LookImage out;
  out.width = std::max<uint32_t>(1, image.width / 2);
  out.height = std::max<uint32_t>(1, image.height / 2);
  size_t count = 0;
  // Never larger than a source that could exist; a 0 x 0 source gives 1 x 1.
  LookImageFloatCount(out.width, out.height, &count);
  out.pixels.assign(count, 0.0f);
  const LookImageView source = LookImageView::Of(image);
  if (source.pixels == nullptr) return out;
  const float outW = static_cast<float>(out.width);
  const float outH = static_cast<float>(out.height);
  const float du = 0.5f / source.widthF;
  const float dv = 0.5f / source.heightF;
  float* dst = out.pixels.data();
  for (uint32_t y = 0; y < out.height; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / outH;
    const float v0 = ClampCoord(v - dv);
    const float v1 = ClampCoord(v + dv);
    for (uint32_t x = 0; x < out.width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / outW;
      const float u0 = ClampCoord(u - du);
      const float u1 = ClampCoord(u + du);
      const Vec3 sum = SampleView(source, u0, v0) + SampleView(source, u1, v0) + SampleView(source, u0, v1) +
                       SampleView(source, u1, v1);
      const Vec3 mean = sum * 0.25f;
      dst[0] = mean.r;
      dst[1] = mean.g;
      dst[2] = mean.b;
      dst += 3;
    }
  }
  return out;
}

}  // namespace detail

bool LookImage::IsUsable() const {
  if (width == 0 || height == 0) return false;
  size_t count = 0;
  return detail::LookImageFloatCount(width, height, &count) && pixels.size() >= count;
}

LookImage LookImageFromBgra8(const uint8_t* bgra, int width, int height, uint64_t rowStride, int maxWidth) {
  if (bgra == nullptr || width < 1 || height < 1) return {};
  const uint64_t w = static_cast<uint64_t>(width);
  const uint64_t h = static_cast<uint64_t>(height);
  const uint64_t stride = rowStride != 0 ? rowStride : w * 4;
  // The source spans (h - 1) * stride + w * 4 bytes; a span that overflows
  // cannot be a buffer the caller holds.
  if (h - 1 != 0 && stride > (UINT64_MAX - w * 4) / (h - 1)) return {};
  if ((h - 1) * stride + w * 4 > SIZE_MAX) return {};

  std::array<float, 256> decode;
  for (int c = 0; c < 256; ++c) {
    const float x = std::min(static_cast<float>(c) / 255.0f, 1.0f);
    decode[static_cast<size_t>(c)] = x < 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
  }

  const uint64_t limit = static_cast<uint64_t>(std::max(maxWidth, 1));
  const uint64_t factor = std::max<uint64_t>(1, (w + limit - 1) / limit);
  LookImage out;
  out.width = static_cast<uint32_t>(std::max<uint64_t>(1, w / factor));
  out.height = static_cast<uint32_t>(std::max<uint64_t>(1, h / factor));
  size_t count = 0;
  if (!detail::LookImageFloatCount(out.width, out.height, &count) || count > out.pixels.max_size()) return {};
  out.pixels.assign(count, 0.0f);

  // A source with fewer rows than the factor makes its single output row from
  // the rows that exist, averaged over the pixels actually read.
  const uint64_t blockRows = std::min(factor, h);
  const float scale = 1.0f / static_cast<float>(factor * blockRows);
  float* dst = out.pixels.data();
  for (uint64_t y = 0; y < out.height; ++y) {
    for (uint64_t x = 0; x < out.width; ++x) {
      float sumR = 0, sumG = 0, sumB = 0;
      for (uint64_t sy = y * factor; sy < y * factor + blockRows; ++sy) {
        const uint8_t* p = bgra + static_cast<size_t>(sy * stride + x * factor * 4);
        for (uint64_t sx = 0; sx < factor; ++sx, p += 4) {
          sumB += decode[p[0]];
          sumG += decode[p[1]];
          sumR += decode[p[2]];
        }
      }
      dst[0] = sumR * scale;
      dst[1] = sumG * scale;
      dst[2] = sumB * scale;
      dst += 3;
    }
  }
  return out;
}

LookPyramid BuildLookPyramid(const LookImage& source) {
  LookPyramid pyramid;
  if (!source.IsUsable()) return pyramid;
  pyramid.levels[0] = detail::HalveImage(source);
  for (int level = 1; level < kLookPyramidLevels; ++level) {
    pyramid.levels[static_cast<size_t>(level)] = detail::HalveImage(pyramid.levels[static_cast<size_t>(level - 1)]);
  }
  return pyramid;
}

bool LookNeedsPyramid(float lens, float soften, float clarity, float diffusion, float halation,
                      float halationAmount, float bloom, float streaks, float streakAmount, float focus,
                      float focusAmount) {
  if (lens > 0.5f && (soften > 0.0f || clarity != 0.0f || diffusion > 0.0f)) return true;
  if (halation > 0.5f && (halationAmount > 0.0f || bloom > 0.0f)) return true;
  if (streaks > 0.5f && streakAmount > 0.0f) return true;
  return focus > 0.5f && focusAmount > 0.0f;
}

bool LookNeedsPyramid(const LookPayload& payload) {
  namespace slot = detail::slot;
  auto v = [&](int s) { return payload.slots[static_cast<size_t>(s)]; };
  return LookNeedsPyramid(v(slot::kLens), v(slot::kSoften), v(slot::kClarity), v(slot::kDiffusion),
                          v(slot::kHalation), v(slot::kHalationAmount), v(slot::kBloom), v(slot::kStreaks),
                          v(slot::kStreakAmount), v(slot::kFocus), v(slot::kFocusAmount));
}

}  // namespace zo::look
