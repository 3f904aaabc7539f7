#include "reelmint/gfx/film_texture.h"

#include <gtest/gtest.h>

namespace rmt::gfx {
namespace {

TEST(FilmTexture, HostNameIsTheKernelTable) {
  EXPECT_EQ(kFilmTextureSize, 256u);
  EXPECT_EQ(kFilmTextureBgra, shaders::compositor::FilmTextureBgra());
}

}  // namespace
}  // namespace rmt::gfx
