#include "reelmint/gfx/film_response.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "zo/core/cube_lut.h"

namespace rmt::gfx {
namespace {

struct Reference {
  int r, g, b;
  std::uint16_t values[4][3];
};

// The reference points every stock is characterised by.
const Reference kReferences[] = {
    {0, 0, 0, {{1931, 2366, 2776}, {2484, 2654, 2748}, {1916, 2462, 2672}, {2380, 2928, 2926}}},
    {16, 16, 16, {{6748, 8328, 9320}, {8164, 8068, 8992}, {7296, 8060, 8904}, {7928, 8060, 8648}}},
    {32, 32, 32, {{44319, 44991, 40959}, {43967, 44959, 40959}, {43775, 44767, 41023}, {43743, 44863, 40511}}},
    {48, 48, 48, {{62367, 61727, 57727}, {62143, 61183, 58463}, {62463, 61663, 58591}, {62431, 61663, 57983}}},
    {64, 64, 64, {{64575, 63999, 61055}, {64639, 63903, 61439}, {64799, 64063, 61535}, {64831, 64127, 61279}}},
    {64, 0, 0, {{65119, 60511, 50719}, {65247, 59455, 47743}, {65215, 59711, 49439}, {65247, 58879, 45727}}},
    {0, 64, 0, {{61151, 63583, 54079}, {59903, 63935, 56543}, {60831, 63935, 56383}, {60735, 63903, 55711}}},
    {0, 0, 64, {{58655, 61631, 61695}, {58559, 60991, 62847}, {58303, 62079, 62527}, {59007, 62367, 62367}}},
};

TEST(FilmResponseTest, TablesHoldTheReferenceSamples) {
  for (int stock = 0; stock < kFilmResponseStocks; ++stock) {
    const zo::color::CubeLut& lut = *FilmResponseLut(stock);
    ASSERT_TRUE(lut.IsValid());
    EXPECT_EQ(lut.size, 65u);
    EXPECT_EQ(lut.values.size(), 274625u);
    EXPECT_EQ(lut.domainMin[0], 0.0f);
    EXPECT_EQ(lut.domainMax[2], 1.0f);
    for (const Reference& ref : kReferences) {
      const auto sample = FilmResponseSample(stock, ref.r, ref.g, ref.b);
      const auto& entry = lut.values[ref.r + 65 * (ref.g + 65 * ref.b)];
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(sample[c], ref.values[stock][c]) << stock << " at " << ref.r << "," << ref.g << "," << ref.b;
        EXPECT_EQ(entry[c], static_cast<float>(ref.values[stock][c]) / 65535.0f);
      }
    }
  }
}

TEST(FilmResponseTest, TheNeutralAxisRisesAndEveryEntryIsInRange) {
  for (int stock = 0; stock < kFilmResponseStocks; ++stock) {
    const zo::color::CubeLut& lut = *FilmResponseLut(stock);
    for (int k = 1; k < 65; ++k)
      for (int c = 0; c < 3; ++c) {
        EXPECT_GE(lut.values[k * (1 + 65 + 4225)][c], lut.values[(k - 1) * (1 + 65 + 4225)][c]) << stock << " " << k;
      }
    for (const auto& entry : lut.values)
      for (float v : entry) ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
  }
}

TEST(FilmResponseTest, IndicesClampAndTablesAreBuiltOnce) {
  EXPECT_EQ(FilmResponseLut(-1).get(), FilmResponseLut(0).get());
  EXPECT_EQ(FilmResponseLut(7).get(), FilmResponseLut(3).get());
  EXPECT_NE(FilmResponseLut(1).get(), FilmResponseLut(2).get());
  std::vector<const zo::color::CubeLut*> seen(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = FilmResponseLut(i % 4).get(); });
  for (auto& t : threads) t.join();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(seen[i], FilmResponseLut(i % 4).get());
}

TEST(FilmResponseTest, TexelsOfThreeAndOneDimensionalTables) {
  zo::color::CubeLut cube;
  cube.size = 2;
  for (int i = 0; i < 8; ++i) cube.values.push_back({float(i), float(i) + 0.5f, 0.25f});
  std::vector<float> texels = CubeLutTexels(cube);
  ASSERT_EQ(texels.size(), 32u);
  EXPECT_EQ(texels[4 * 5 + 0], 5.0f);  // entry x + 2 (y + 2 z) in order
  EXPECT_EQ(texels[4 * 5 + 3], 1.0f);
  zo::color::CubeLut line;
  line.is3d = 0;
  line.size = 2;
  line.values = {{0.1f, 0.2f, 0.3f}, {0.7f, 0.8f, 0.9f}};
  texels = CubeLutTexels(line);
  ASSERT_EQ(texels.size(), 32u);
  // Texel (x=1, y=0, z=1): red of entry 1, green of entry 0, blue of entry 1.
  EXPECT_EQ(texels[4 * 5 + 0], 0.7f);
  EXPECT_EQ(texels[4 * 5 + 1], 0.2f);
  EXPECT_EQ(texels[4 * 5 + 2], 0.9f);
  zo::color::CubeLut invalid;
  EXPECT_TRUE(CubeLutTexels(invalid).empty());
}

}  // namespace
}  // namespace rmt::gfx
