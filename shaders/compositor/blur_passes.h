#pragma once
// Constants of the Gaussian Blur passes, "smallGaussianBlur" (one nine-tap
// pass) and "kawaseBlurPass" (one step of a dual-Kawase reduction or
// expansion). Bindings of both: texture 0 input, 1 output (write), 2 dry
// picture; buffer 0 BlurConstants; grid = the output texture's size.

#include <cstddef>
#include <cstdint>

namespace shaders::compositor {

/// The constants of one blur pass (32 bytes).
struct BlurConstants {
  std::uint32_t inputSize[2];
  float offset;                     // footprint step, in input pixels
  std::uint32_t transparentOutside; // reads outside 0..1 are transparent black
  float mixAmount;                  // wet/dry of the chain's last pass; 1 elsewhere
  float pad0;
  float pad1;
  float pad2;
};

static_assert(sizeof(BlurConstants) == 32);
static_assert(offsetof(BlurConstants, inputSize) == 0 && offsetof(BlurConstants, offset) == 8 &&
              offsetof(BlurConstants, transparentOutside) == 12 && offsetof(BlurConstants, mixAmount) == 16 &&
              offsetof(BlurConstants, pad0) == 20 && offsetof(BlurConstants, pad1) == 24 &&
              offsetof(BlurConstants, pad2) == 28);

}  // namespace shaders::compositor
