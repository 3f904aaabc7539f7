#pragma once
// "shutterMix": one step of Slow Shutter, mixing an extra frame into the
// accumulation. Bindings: texture 0 accumulation, 1 extra frame, 2 output
// (write); buffer 0 ShutterMixConstants; grid = its size.

#include <cstddef>
#include <cstdint>

namespace shaders::compositor {

/// The constants of one Slow Shutter mix (48 bytes).
struct ShutterMixConstants {
  std::uint32_t size[2];
  std::uint32_t extraLinear;         // the extra frame is already working light
  std::uint32_t extraPremultiplied;
  std::uint32_t extraTransfer;
  std::uint32_t extraPrimaries;
  std::uint32_t extraIgnoreAlpha;
  float weight;                      // share of the extra frame, 0..1
  float glowGain;                    // colour gain of the result
  float pad0;
  float pad1;
  float pad2;
};

static_assert(sizeof(ShutterMixConstants) == 48);
static_assert(offsetof(ShutterMixConstants, size) == 0 && offsetof(ShutterMixConstants, extraLinear) == 8 &&
              offsetof(ShutterMixConstants, extraPremultiplied) == 12 &&
              offsetof(ShutterMixConstants, extraTransfer) == 16 &&
              offsetof(ShutterMixConstants, extraPrimaries) == 20 &&
              offsetof(ShutterMixConstants, extraIgnoreAlpha) == 24 && offsetof(ShutterMixConstants, weight) == 28 &&
              offsetof(ShutterMixConstants, glowGain) == 32 && offsetof(ShutterMixConstants, pad0) == 36 &&
              offsetof(ShutterMixConstants, pad1) == 40 && offsetof(ShutterMixConstants, pad2) == 44);

}  // namespace shaders::compositor
