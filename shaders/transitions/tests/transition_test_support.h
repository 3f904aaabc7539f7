#pragma once
// Pictures made in memory for the fragment tests, and a context that binds
// them as a pass would.

#include <cstdint>
#include <cstring>
#include <vector>

#include "shaders/transitions/transition_fragment.h"
#include "shaders/ui/half_float.h"

namespace shaders::transitions::testing {

/// An RGBA16Float picture whose texels are stored as given (as halves).
struct HalfPicture {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint16_t> halves;

  HalfPicture(std::uint32_t w, std::uint32_t h) : width(w), height(h), halves(std::size_t{w} * h * 4, 0) {}
  std::uint16_t* At(std::uint32_t x, std::uint32_t y) { return &halves[(std::size_t{y} * width + x) * 4]; }
  void Set(std::uint32_t x, std::uint32_t y, Float4 p) {
    std::uint16_t* t = At(x, y);
    t[0] = shaders::ui::FloatToHalf(p.r);
    t[1] = shaders::ui::FloatToHalf(p.g);
    t[2] = shaders::ui::FloatToHalf(p.b);
    t[3] = shaders::ui::FloatToHalf(p.a);
  }
  void Fill(Float4 p) {
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x) Set(x, y, p);
  }
  /// A premultiplied pattern that differs from texel to texel; `salt` makes
  /// the outgoing and incoming pictures differ.
  void Pattern(float salt) {
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        const float a = 0.25f + 0.75f * static_cast<float>((x * 7 + y * 3) % 11) / 10.0f;
        const float r = static_cast<float>((x * 13 + y * 5 + 1) % 17) / 16.0f;
        const float g = static_cast<float>((x * 3 + y * 11 + 7) % 19) / 18.0f;
        const float b = salt;
        Set(x, y, {r * a, g * a, b * a, a});
      }
    }
  }
  KernelTexture View() {
    KernelTexture t;
    t.texels = reinterpret_cast<std::uint8_t*>(halves.data());
    t.width = width;
    t.height = height;
    t.rowBytes = std::size_t{width} * 8;
    t.format = zo::platform::SoftGpuPixelFormat::kRgba16Float;
    return t;
  }
};

/// A BGRA8 picture, bytes in memory order b, g, r, a.
struct BytePicture {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> bytes;

  BytePicture(std::uint32_t w, std::uint32_t h) : width(w), height(h), bytes(std::size_t{w} * h * 4, 0) {}
  void Set(std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    std::uint8_t* p = &bytes[(std::size_t{y} * width + x) * 4];
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = a;
  }
  KernelTexture View() {
    KernelTexture t;
    t.texels = bytes.data();
    t.width = width;
    t.height = height;
    t.rowBytes = std::size_t{width} * 4;
    t.format = zo::platform::SoftGpuPixelFormat::kBgra8Unorm;
    return t;
  }
};

/// A context of an output of `w` × `h` at `progress` with both sides present.
inline TransitionContext MakeContext(std::uint32_t w, std::uint32_t h, float progress) {
  TransitionContext c;
  c.constants.progress = progress;
  c.constants.intensity = 1.0f;
  c.constants.aspect = static_cast<float>(w) / static_cast<float>(h);
  c.constants.outputWidth = static_cast<float>(w);
  c.constants.outputHeight = static_cast<float>(h);
  c.constants.hasOutgoing = 1.0f;
  c.constants.hasIncoming = 1.0f;
  return c;
}

inline Float2 PixelCentre(std::uint32_t x, std::uint32_t y) {
  return {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
}
inline Float2 UvOf(const TransitionContext& c, Float2 centre) {
  return {centre.x / c.constants.outputWidth, centre.y / c.constants.outputHeight};
}

}  // namespace shaders::transitions::testing
