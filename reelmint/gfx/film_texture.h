#pragma once
// The film texture every layer dispatch binds: 256 x 256 texels, B, G, R, A
// bytes, rows top first. Red and green are two grain fields centred on 0.5,
// blue is dust and speck density, alpha is scratch scoring.

#include <cstdint>

#include "shaders/compositor/film_texture.h"

namespace rmt::gfx {

inline constexpr std::uint32_t kFilmTextureSize = shaders::compositor::kFilmTextureSize;
/// kFilmTextureSize * kFilmTextureSize * 4 bytes, generated once at start-up.
inline const std::uint8_t* const kFilmTextureBgra = shaders::compositor::FilmTextureBgra();

}  // namespace rmt::gfx
