// Alpha conversions between the decoders, the encoders and the BGRA words
// callers exchange. All arithmetic rounds to nearest, so an opaque pixel is
// never changed and a round trip through straight alpha is exact for it.

#include <algorithm>

#include "zo/ui/image_file_internal.h"

namespace zo::ui::detail {

void PremultiplyPixels(std::uint32_t* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t p = pixels[i];
    const unsigned a = p >> 24;
    if (a == 255u) continue;
    if (a == 0u) {
      pixels[i] = 0;
      continue;
    }
    const unsigned b = MulDiv255(p & 0xFFu, a);
    const unsigned g = MulDiv255((p >> 8) & 0xFFu, a);
    const unsigned r = MulDiv255((p >> 16) & 0xFFu, a);
    pixels[i] = (std::uint32_t{a} << 24) | (r << 16) | (g << 8) | b;
  }
}

void UnpremultiplyRow(const unsigned char* premultiplied, unsigned char* straight, int width) {
  for (int x = 0; x < width; ++x, premultiplied += 4, straight += 4) {
    const unsigned a = premultiplied[3];
    if (a == 255u) {
      std::copy(premultiplied, premultiplied + 4, straight);
      continue;
    }
    if (a == 0u) {
      std::fill(straight, straight + 4, static_cast<unsigned char>(0));
      continue;
    }
    for (int c = 0; c < 3; ++c) {
      const unsigned v = (premultiplied[c] * 255u + a / 2u) / a;
      straight[c] = static_cast<unsigned char>(std::min(v, 255u));
    }
    straight[3] = static_cast<unsigned char>(a);
  }
}

void PremultiplyRow(const unsigned char* straight, unsigned char* premultiplied, int width) {
  for (int x = 0; x < width; ++x, straight += 4, premultiplied += 4) {
    const unsigned a = straight[3];
    for (int c = 0; c < 3; ++c) premultiplied[c] = static_cast<unsigned char>(MulDiv255(straight[c], a));
    premultiplied[3] = static_cast<unsigned char>(a);
  }
}

}  // namespace zo::ui::detail
