#pragma once
// Helpers of the pass kernel tests: float pictures, dispatch by name, random
// constants that include NaN, infinities and negatives, and comparisons that
// treat NaN as equal to NaN.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "shaders/compositor/kernel_library.h"
#include "zo/platform/worker_pool.h"

namespace shaders::compositor::testing {

using zo::platform::SoftGpuPixelFormat;

/// An RGBA32Float (or RGBA16Float) picture that owns its texels.
struct Picture {
  std::uint32_t width = 0, height = 0;
  SoftGpuPixelFormat format = SoftGpuPixelFormat::kRgba32Float;
  std::vector<std::uint8_t> bytes;

  Picture() = default;
  Picture(std::uint32_t w, std::uint32_t h, SoftGpuPixelFormat f = SoftGpuPixelFormat::kRgba32Float)
      : width(w), height(h), format(f), bytes(std::size_t{w} * h * (f == SoftGpuPixelFormat::kRgba16Float ? 8 : 16)) {}

  KernelTexture View() {
    const std::size_t bpp = format == SoftGpuPixelFormat::kRgba16Float ? 8 : 16;
    return {bytes.data(), width, height, std::size_t{width} * bpp, format};
  }
  float* At(std::uint32_t x, std::uint32_t y) {
    return reinterpret_cast<float*>(bytes.data() + (std::size_t{y} * width + x) * 16);
  }
  const float* At(std::uint32_t x, std::uint32_t y) const {
    return reinterpret_cast<const float*>(bytes.data() + (std::size_t{y} * width + x) * 16);
  }
  void Fill(float r, float g, float b, float a) {
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x) {
        float* p = At(x, y);
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
      }
  }
};

inline zo::platform::WorkerPool& TestPool() {
  static zo::platform::WorkerPool pool(4);
  return pool;
}

/// Dispatches the kernel `name` over grid w x h; false with the message.
inline bool Run(std::string_view name, KernelArguments arguments, std::uint32_t w, std::uint32_t h,
                std::string* error = nullptr, bool safeMath = false) {
  KernelOptions options;
  options.safeMath = safeMath;
  const KernelEntry* entry = FindKernel(name, options);
  if (entry == nullptr) {
    if (error != nullptr) *error = "no kernel";
    return false;
  }
  arguments.gridWidth = w;
  arguments.gridHeight = h;
  std::string ignored;
  return DispatchKernel(TestPool(), *entry, arguments, error != nullptr ? error : &ignored);
}

template <typename T>
KernelBuffer Bytes(const T& value) {
  return {&value, sizeof(T)};
}

/// Random values with a share of hostile ones.
class Hostile {
 public:
  explicit Hostile(std::uint32_t seed) : engine_(seed) {}
  float Any(float lo, float hi) {
    std::uniform_int_distribution<int> pick(0, 19);
    switch (pick(engine_)) {
      case 0: return std::numeric_limits<float>::quiet_NaN();
      case 1: return std::numeric_limits<float>::infinity();
      case 2: return -std::numeric_limits<float>::infinity();
      case 3: return -1.0f;
      case 4: return 0.0f;
      case 5: return 1e30f;
      default: return Uniform(lo, hi);
    }
  }
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine_); }
  std::uint32_t Index(std::uint32_t count) { return std::uniform_int_distribution<std::uint32_t>(0, count - 1)(engine_); }
  void FillPicture(Picture& p, float lo, float hi, bool hostile) {
    for (std::uint32_t y = 0; y < p.height; ++y)
      for (std::uint32_t x = 0; x < p.width; ++x)
        for (int c = 0; c < 4; ++c) p.At(x, y)[c] = hostile ? Any(lo, hi) : Uniform(lo, hi);
  }

 private:
  std::mt19937 engine_;
};

/// Equal within a relative and absolute tolerance; NaN equals NaN, and
/// infinities must match exactly.
inline bool Near(float a, float b, float tolerance = 1e-5f) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (std::isinf(a) || std::isinf(b)) return a == b;
  return std::fabs(a - b) <= tolerance * (1.0f + std::fmax(std::fabs(a), std::fabs(b)));
}

inline ::testing::AssertionResult PicturesNear(const Picture& got, const Picture& want, float tolerance = 1e-5f) {
  for (std::uint32_t y = 0; y < want.height; ++y)
    for (std::uint32_t x = 0; x < want.width; ++x)
      for (int c = 0; c < 4; ++c)
        if (!Near(got.At(x, y)[c], want.At(x, y)[c], tolerance))
          return ::testing::AssertionFailure() << "pixel " << x << "," << y << " channel " << c << ": got "
                                               << got.At(x, y)[c] << ", want " << want.At(x, y)[c];
  return ::testing::AssertionSuccess();
}

}  // namespace shaders::compositor::testing
