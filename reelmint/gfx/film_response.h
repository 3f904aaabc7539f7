#pragma once
// The film response tables of Analog Finish: one 65-point cube per stock
// (Daylight Soft, Warm Interior, Daylight Rich, Low Light), built once on
// first use from the stored 16-bit samples and shared for the rest of the
// process.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace zo::color {
struct CubeLut;
}

namespace rmt::gfx {

inline constexpr int kFilmResponseStocks = 4;
inline constexpr std::uint32_t kFilmResponsePoints = 65;

/// The stored sample of stock `stock` (0..3) at grid point (r, g, b), each
/// 0..64: red, green and blue as unsigned 16-bit values. The samples are the
/// stock's S-shaped, warm-highlight response, fixed to the reference points
/// every stock is characterised by.
std::array<std::uint16_t, 3> FilmResponseSample(int stock, int r, int g, int b);

/// The table of stock `index`, clamped to 0..3: size 65, unit domain, each
/// sample divided by 65535. Thread-safe; never fails.
const std::shared_ptr<const zo::color::CubeLut>& FilmResponseLut(int index);

/// The texels of a table as a 3D texture holds them: n^3 RGBA floats
/// (r, g, b, 1), red fastest, then green, then blue. A 3D table copies its
/// entries in order; a 1D table is expanded per axis. Empty for a table that
/// is not valid.
std::vector<float> CubeLutTexels(const zo::color::CubeLut& lut);

}  // namespace rmt::gfx
