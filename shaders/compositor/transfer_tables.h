#pragma once
// Table forms of the transfer curves the layer reads evaluate per pixel, for
// the fast maths mode only (the precise mode keeps the library calls). Each
// is a fine table of the curve in double precision with linear interpolation;
// the tests measure the largest error against the exact curve.

namespace shaders::compositor::detail {

/// The sRGB decode of a value already clamped to 0..1 (NaN excluded): the
/// linear segment exactly, the power segment from the table.
float SrgbToLinearTable(float v);

/// The sRGB encode of a linear value already floored at 0 (NaN excluded):
/// the linear segment and values from 1 up exactly as the formula, the power
/// segment from a table indexed by the float's exponent and top mantissa bits
/// (256 steps per octave), within 6e-7 of the curve.
float SrgbFromLinearTable(float v);

}  // namespace shaders::compositor::detail
