#include "shaders/compositor/film_texture.h"

#include <array>
#include <cmath>

namespace shaders::compositor {
namespace {

constexpr std::uint32_t kSize = kFilmTextureSize;
constexpr std::uint32_t kMask = kSize - 1;

std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t stream) {
  std::uint32_t h = x * 0x8DA6B343u + y * 0xD8163841u + stream * 0xCB1AB31Fu + 0x9E3779B9u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}
float Unit(std::uint32_t x, std::uint32_t y, std::uint32_t stream) {
  return static_cast<float>(Hash(x, y, stream) & 0xFFFFFFu) / 16777216.0f;
}

std::uint8_t Byte(float v) {
  const float c = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
  return static_cast<std::uint8_t>(std::lround(c * 255.0f));
}

// Grain: the sum of four uniform draws is close to normal; a light 3-tap
// blur (wrapping) gives the grain a size of about one and a half texels.
void FillGrain(std::array<float, kSize * kSize>& field, std::uint32_t stream) {
  std::array<float, kSize * kSize> raw{};
  for (std::uint32_t y = 0; y < kSize; ++y) {
    for (std::uint32_t x = 0; x < kSize; ++x) {
      float sum = 0.0f;
      for (std::uint32_t k = 0; k < 4; ++k) sum += Unit(x, y, stream * 8 + k);
      raw[y * kSize + x] = sum - 2.0f;  // mean 0, deviation ~0.58
    }
  }
  for (std::uint32_t y = 0; y < kSize; ++y) {
    for (std::uint32_t x = 0; x < kSize; ++x) {
      float sum = 0.0f;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const float w = (dx == 0 ? 2.0f : 1.0f) * (dy == 0 ? 2.0f : 1.0f);
          sum += w * raw[((y + dy) & kMask) * kSize + ((x + dx) & kMask)];
        }
      }
      field[y * kSize + x] = 0.5f + sum / 16.0f * 0.55f;
    }
  }
}

// Dust: sparse round specks of varied size and density.
void FillDust(std::array<float, kSize * kSize>& field) {
  field.fill(0.0f);
  constexpr std::uint32_t kSpecks = 90;
  for (std::uint32_t i = 0; i < kSpecks; ++i) {
    const float cx = Unit(i, 0, 31) * kSize;
    const float cy = Unit(i, 1, 31) * kSize;
    const float radius = 0.6f + 3.4f * Unit(i, 2, 31) * Unit(i, 3, 31);
    const float density = 0.45f + 0.55f * Unit(i, 4, 31);
    const int reach = static_cast<int>(std::ceil(radius + 1.0f));
    for (int dy = -reach; dy <= reach; ++dy) {
      for (int dx = -reach; dx <= reach; ++dx) {
        const int px = static_cast<int>(std::floor(cx)) + dx;
        const int py = static_cast<int>(std::floor(cy)) + dy;
        const float ex = static_cast<float>(px) + 0.5f - cx;
        const float ey = static_cast<float>(py) + 0.5f - cy;
        const float d = std::sqrt(ex * ex + ey * ey);
        const float cover = radius + 0.5f - d;
        if (cover <= 0.0f) continue;
        float& texel = field[(static_cast<std::uint32_t>(py) & kMask) * kSize +
                             (static_cast<std::uint32_t>(px) & kMask)];
        const float value = density * (cover > 1.0f ? 1.0f : cover);
        if (value > texel) texel = value;
      }
    }
  }
}

// Scratches: a few thin vertical scores whose strength wanders along y.
void FillScratches(std::array<float, kSize * kSize>& field) {
  field.fill(0.0f);
  constexpr std::uint32_t kScratches = 7;
  for (std::uint32_t i = 0; i < kScratches; ++i) {
    const float x0 = Unit(i, 0, 57) * kSize;
    const float drift = (Unit(i, 1, 57) - 0.5f) * 6.0f;
    const float strength = 0.4f + 0.6f * Unit(i, 2, 57);
    const float phase = Unit(i, 3, 57) * 6.2831853f;
    for (std::uint32_t y = 0; y < kSize; ++y) {
      const float t = static_cast<float>(y) / kSize * 6.2831853f;
      const float x = x0 + drift * std::sin(t + phase);  // whole periods, so it wraps
      const float along = strength * (0.6f + 0.4f * std::sin(3.0f * t + phase));
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = static_cast<int>(std::floor(x)) + dx;
        const float d = std::fabs(static_cast<float>(px) + 0.5f - x);
        const float cover = 1.0f - d / 1.2f;
        if (cover <= 0.0f) continue;
        float& texel = field[y * kSize + (static_cast<std::uint32_t>(px) & kMask)];
        const float value = along * cover;
        if (value > texel) texel = value;
      }
    }
  }
}

std::array<std::uint8_t, kFilmTextureBytes> Build() {
  static std::array<float, kSize * kSize> red, green, dust, scratch;
  FillGrain(red, 1);
  FillGrain(green, 2);
  FillDust(dust);
  FillScratches(scratch);
  std::array<std::uint8_t, kFilmTextureBytes> bytes{};
  for (std::uint32_t i = 0; i < kSize * kSize; ++i) {
    bytes[i * 4 + 0] = Byte(dust[i]);
    bytes[i * 4 + 1] = Byte(green[i]);
    bytes[i * 4 + 2] = Byte(red[i]);
    bytes[i * 4 + 3] = Byte(scratch[i]);
  }
  return bytes;
}

}  // namespace

const std::uint8_t* FilmTextureBgra() {
  static const std::array<std::uint8_t, kFilmTextureBytes> texels = Build();
  return texels.data();
}

}  // namespace shaders::compositor
