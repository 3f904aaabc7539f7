#pragma once
// "filmEmulationPass", Analog Finish: camera-profile decode, exposure and
// warmth, halation, the stock's response cube, print processing and tone,
// grain, flicker, dust and gate weave. Input and output are premultiplied
// linear Rec. 709. Bindings: see stylised_constants.h; texture 2 is the
// stock's 65-point response cube bound as a 65 x 4225 RGBA float texture
// (grid point (r, g, b) at texel (r, g + 65 b)).

#include <cstdint>

namespace shaders::compositor {

/// The stock a Response value selects: clamped to 0..3 and rounded half up;
/// a value that is not finite selects stock 3.
std::uint32_t FilmResponseStock(float response);

/// The film pass's hash of a cell and a seed, in 0..1 (32-bit wrap-around;
/// coordinates and seed convert to integers saturating).
float FilmHash(float x, float y, float seed);

}  // namespace shaders::compositor
