#pragma once
// Helpers shared by the look tests: payloads by key and tiny images.

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <utility>

#include "zo/core/look_image.h"
#include "zo/core/look_params.h"
#include "zo/core/look_payload.h"
#include "zo/core/look_renderer.h"

namespace zo::look::looktest {

// The defaults with the given values stored raw (unclamped) in their slots.
inline LookPayload Payload(std::initializer_list<std::pair<const wchar_t*, double>> values) {
  LookPayload payload = LookPayload::Defaults();
  for (const auto& [key, value] : values) {
    const LookParamDesc* row = FindLookParam(key);
    EXPECT_NE(row, nullptr) << "unknown key";
    if (row != nullptr) payload.slots[static_cast<size_t>(row->slot)] = static_cast<float>(value);
  }
  return payload;
}

inline LookImage Flat(uint32_t width, uint32_t height, std::array<float, 3> rgb) {
  LookImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<size_t>(width) * height * 3);
  for (size_t n = 0; n < image.pixels.size(); n += 3) {
    image.pixels[n] = rgb[0];
    image.pixels[n + 1] = rgb[1];
    image.pixels[n + 2] = rgb[2];
  }
  return image;
}

// A deterministic picture with smooth gradients, saturated patches and some
// highlights above 1, so every stage has something to act on.
inline LookImage TestPicture(uint32_t width, uint32_t height) {
  LookImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<size_t>(width) * height * 3);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      float* p = &image.pixels[(static_cast<size_t>(y) * width + x) * 3];
      const float u = (x + 0.5f) / width;
      const float v = (y + 0.5f) / height;
      p[0] = 0.05f + 0.8f * u;
      p[1] = 0.05f + 0.6f * v;
      p[2] = 0.1f + 0.5f * (1.0f - u) * v;
      if ((x / 7 + y / 5) % 9 == 0) {
        p[0] = 2.5f;  // a highlight for bloom, streaks and halation
        p[1] = 2.2f;
        p[2] = 1.8f;
      }
      if ((x * 13 + y * 7) % 23 == 0) {
        p[0] = 0.7f;  // a skin-like patch
        p[1] = 0.42f;
        p[2] = 0.3f;
      }
    }
  }
  return image;
}

// Renders one pixel (a 1 x 1 image, so uv is the centre) with the two-argument
// form and returns it.
inline std::array<float, 3> RenderOne(const LookPayload& payload, std::array<float, 3> rgb) {
  LookImage image = Flat(1, 1, rgb);
  RenderLook(image, payload);
  return {image.pixels[0], image.pixels[1], image.pixels[2]};
}

}  // namespace zo::look::looktest
