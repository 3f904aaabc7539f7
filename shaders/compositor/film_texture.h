#pragma once
// The film texture bound to every layer dispatch: 256 x 256 texels of four
// 8-bit channels in B, G, R, A byte order. Red and green are two independent
// grain fields centred on 0.5, blue is the optical density of dust and specks,
// alpha is scratch scoring. It tiles: every feature wraps at the edges.

#include <cstddef>
#include <cstdint>

namespace shaders::compositor {

inline constexpr std::uint32_t kFilmTextureSize = 256;
inline constexpr std::size_t kFilmTextureBytes = std::size_t{kFilmTextureSize} * kFilmTextureSize * 4;

/// The texels, generated on first use from a fixed integer hash (the same
/// bytes on every machine and in every run); rows top first, 1024 bytes each.
const std::uint8_t* FilmTextureBgra();

}  // namespace shaders::compositor
