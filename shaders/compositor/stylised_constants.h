#pragma once
// Constant blocks of the stylised passes, each compiled as a kernel of its
// own. Bindings of every picture pass: texture 0 input (linear,
// clamp-to-edge), 1 output (write), 2 the film response table (Analog Finish
// only); buffer 0 the constants; grid = the frame.

#include <cstddef>
#include <cstdint>

namespace shaders::compositor {

/// The constants of Analog TV, Receiver, Chromatic Zoom, Picture Tube,
/// Swirl Bokeh and Analog Finish (528 bytes): the whole parameter table.
struct AnalogTvConstants {
  std::uint32_t outputSize[2];
  float mix;           // slot 94 / 100, clamped to 0..1
  float padding;       // the table starts on its own 16-byte register
  float params[32][4]; // slot n is component n mod 4 of vector n / 4
};

static_assert(sizeof(AnalogTvConstants) == 528);
static_assert(offsetof(AnalogTvConstants, outputSize) == 0 && offsetof(AnalogTvConstants, mix) == 8 &&
              offsetof(AnalogTvConstants, padding) == 12 && offsetof(AnalogTvConstants, params) == 16);

/// Analog Finish reads the same block.
using FilmConstants = AnalogTvConstants;

/// The constants of the Aperture placement pass (48 bytes).
struct ApertureConstants {
  std::uint32_t outputSize[2];
  float mix;
  float padding;
  float params0[4];  // shape code, Aspect, Amount, Softness
  float params1[4];  // Center, Bar Color red, green, blue
};

static_assert(sizeof(ApertureConstants) == 48);
static_assert(offsetof(ApertureConstants, outputSize) == 0 && offsetof(ApertureConstants, mix) == 8 &&
              offsetof(ApertureConstants, padding) == 12 && offsetof(ApertureConstants, params0) == 16 &&
              offsetof(ApertureConstants, params1) == 32);

/// Softness 100 % feathers a bar edge over this share of the closing axis.
inline constexpr float kApertureSoftnessSpan = 0.25f;

}  // namespace shaders::compositor
