#pragma once
// Table forms of the transfer curves the layer reads evaluate per pixel, for
// the fast maths mode only (the precise mode keeps the library calls). Each
// is a fine table of the curve in double precision with linear interpolation;
// the tests measure the largest error against the exact curve.

namespace shaders::compositor::detail {

/// The sRGB decode of a value already clamped to 0..1 (NaN excluded): the
/// linear segment exactly, the power segment from the table.
float SrgbToLinearTable(float v);

}  // namespace shaders::compositor::detail
