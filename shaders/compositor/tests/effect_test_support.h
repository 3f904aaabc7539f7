#pragma once
// Small fixtures for the effect walk tests: float textures made in memory and
// layer constants that read them as linear premultiplied pictures.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "shaders/compositor/blend_kernels.h"
#include "shaders/compositor/compositor_constants.h"
#include "shaders/compositor/effect_walk.h"
#include "shaders/compositor/kernel_library.h"

namespace shaders::compositor::testing {

/// An RGBA32Float picture held in memory.
struct TestTexture {
  std::uint32_t width = 0, height = 0;
  std::vector<float> texels;

  TestTexture(std::uint32_t w, std::uint32_t h) : width(w), height(h), texels(std::size_t{w} * h * 4, 0.0f) {}
  void Set(std::uint32_t x, std::uint32_t y, Float4 p) {
    float* t = &texels[(std::size_t{y} * width + x) * 4];
    t[0] = p.r;
    t[1] = p.g;
    t[2] = p.b;
    t[3] = p.a;
  }
  void Fill(Float4 p) {
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x) Set(x, y, p);
  }
  KernelTexture View() {
    KernelTexture t;
    t.texels = reinterpret_cast<std::uint8_t*>(texels.data());
    t.width = width;
    t.height = height;
    t.rowBytes = std::size_t{width} * 16;
    t.format = zo::platform::SoftGpuPixelFormat::kRgba32Float;
    return t;
  }
};

/// Constants of a layer whose source is linear and premultiplied.
inline LayerConstants LinearLayer(std::uint32_t width, std::uint32_t height, std::uint32_t effectCount) {
  LayerConstants c{};
  c.sourceSize[0] = width;
  c.sourceSize[1] = height;
  c.outputSize[0] = width;
  c.outputSize[1] = height;
  c.sourcePremultiplied = 1;
  c.sourceTransfer = 3;
  c.effectCount = effectCount;
  return c;
}

inline MetalEffect Effect(std::uint32_t kind, std::initializer_list<std::pair<int, float>> slots,
                          float mix = 100.0f) {
  MetalEffect e{};
  e.header[0] = kind;
  e.parameters[kEffectMixSlot / 4][kEffectMixSlot % 4] = mix;
  for (const auto& [slot, value] : slots) e.parameters[slot / 4][slot % 4] = value;
  return e;
}

inline void SetSlot(MetalEffect& e, int slot, float value) { e.parameters[slot / 4][slot % 4] = value; }

/// Floats with a share of NaN, infinities, zero and negatives.
inline float HostileFloat(std::mt19937& rng, float lo, float hi) {
  std::uniform_int_distribution<int> pick(0, 19);
  std::uniform_real_distribution<float> value(lo, hi);
  switch (pick(rng)) {
    case 0:
      return std::nanf("");
    case 1:
      return INFINITY;
    case 2:
      return -INFINITY;
    case 3:
      return 0.0f;
    case 4:
      return -value(rng);
    default:
      return value(rng);
  }
}

inline Float4 Mix4Reference(Float4 a, Float4 b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline float SrgbDecodeReference(float v) {
  return v < 0.04045f ? v / 12.92f : static_cast<float>(std::pow((v + 0.055) / 1.055, 2.4));
}

/// Equal bit for bit, or both NaN, or within a tolerance relative to `scale`.
inline bool Close(float a, float b, float tolerance, float scale = 1.0f) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (a == b) return true;
  scale = std::fmax(scale, std::fmax(1.0f, std::fmax(std::fabs(a), std::fabs(b))));
  return std::fabs(a - b) <= tolerance * scale;
}
/// Channel by channel, relative to the largest finite channel of either pixel
/// (mixing channels cancels digits of the small ones).
inline bool Close4(Float4 a, Float4 b, float tolerance) {
  float scale = 1.0f;
  for (float v : {a.r, a.g, a.b, a.a, b.r, b.g, b.b, b.a}) {
    if (std::isfinite(v)) scale = std::fmax(scale, std::fabs(v));
  }
  return Close(a.r, b.r, tolerance, scale) && Close(a.g, b.g, tolerance, scale) &&
         Close(a.b, b.b, tolerance, scale) && Close(a.a, b.a, tolerance, scale);
}
inline bool Same4(Float4 a, Float4 b) { return std::memcmp(&a, &b, sizeof(Float4)) == 0; }

}  // namespace shaders::compositor::testing
