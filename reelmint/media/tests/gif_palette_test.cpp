#include "reelmint/media/gif_palette.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <set>
#include <vector>

namespace rmt::media {
namespace {

struct Pal8Frame {
  AVFrame* frame = av_frame_alloc();
  Pal8Frame(int w, int h) {
    frame->format = AV_PIX_FMT_PAL8;
    frame->width = w;
    frame->height = h;
    av_frame_get_buffer(frame, 0);
  }
  ~Pal8Frame() { av_frame_free(&frame); }
  uint8_t Index(int x, int y) const { return frame->data[0][y * frame->linesize[0] + x]; }
  uint32_t Entry(int i) const { return reinterpret_cast<const uint32_t*>(frame->data[1])[i]; }
};

// BGRA pixels, tightly packed.
struct Image {
  int w, h;
  std::vector<uint8_t> bytes;
  Image(int width, int height) : w(width), h(height), bytes(size_t(width) * height * 4) {}
  void Set(int x, int y, int r, int g, int b, int a = 255) {
    uint8_t* p = &bytes[(size_t(y) * w + x) * 4];
    p[0] = uint8_t(b);
    p[1] = uint8_t(g);
    p[2] = uint8_t(r);
    p[3] = uint8_t(a);
  }
};

TEST(GifPaletteTest, OneColourGivesItsExactMeanEverywhere) {
  Image img(7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) img.Set(x, y, 201, 17, 99);
  for (GifDither dither : {GifDither::None, GifDither::Ordered, GifDither::FloydSteinberg}) {
    Pal8Frame f(7, 5);
    ASSERT_TRUE(ConvertBgraToPal8(img.bytes.data(), 7 * 4, f.frame, 256, dither));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(f.Entry(i), 0xffc91163u) << i;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_EQ(f.Index(x, y), 0);
  }
}

TEST(GifPaletteTest, RejectsMissingInputWithoutTouchingTheFrame) {
  Image img(2, 2);
  Pal8Frame f(2, 2);
  f.frame->data[0][0] = 77;
  EXPECT_FALSE(ConvertBgraToPal8(nullptr, 8, f.frame, 256, GifDither::None));
  EXPECT_FALSE(ConvertBgraToPal8(img.bytes.data(), 0, f.frame, 256, GifDither::None));
  EXPECT_FALSE(ConvertBgraToPal8(img.bytes.data(), 8, nullptr, 256, GifDither::None));
  uint8_t* palette = f.frame->data[1];
  f.frame->data[1] = nullptr;
  EXPECT_FALSE(ConvertBgraToPal8(img.bytes.data(), 8, f.frame, 256, GifDither::None));
  f.frame->data[1] = palette;
  EXPECT_EQ(f.frame->data[0][0], 77);
}

TEST(GifPaletteTest, PaletteSizeIsClampedAndSplittingStopsAtSingleCells) {
  // Four colours in four cells, one pixel row each.
  Image img(4, 1);
  img.Set(0, 0, 0, 0, 0, 0);  // transparent black still counts as black
  img.Set(1, 0, 255, 0, 0);
  img.Set(2, 0, 0, 255, 0);
  img.Set(3, 0, 0, 0, 255);
  {
    Pal8Frame f(4, 1);
    ASSERT_TRUE(ConvertBgraToPal8(img.bytes.data(), 16, f.frame, 1, GifDither::None));  // treated as 2
    std::set<uint8_t> used;
    for (int x = 0; x < 4; ++x) used.insert(f.Index(x, 0));
    EXPECT_EQ(used.size(), 2u);
  }
  {
    Pal8Frame f(4, 1);
    ASSERT_TRUE(ConvertBgraToPal8(img.bytes.data(), 16, f.frame, 300, GifDither::None));
    std::set<uint32_t> colours;
    for (int x = 0; x < 4; ++x) colours.insert(f.Entry(f.Index(x, 0)));
    EXPECT_EQ(colours, (std::set<uint32_t>{0xff000000u, 0xffff0000u, 0xff00ff00u, 0xff0000ffu}));
    // Entries past the four boxes repeat entry 0.
    for (int i = 4; i < 256; ++i) ASSERT_EQ(f.Entry(i), f.Entry(0));
  }
}

TEST(GifPaletteTest, MedianCutSplitsTheWidestChannelAtTheHalfCount) {
  // Red spans the widest range: black ×3, dark red ×1, bright red ×4. With two
  // colours, the half count (4) is reached after black and dark red.
  Image img(8, 1);
  for (int x = 0; x < 3; ++x) img.Set(x, 0, 0, 0, 0);
  img.Set(3, 0, 64, 0, 0);
  for (int x = 4; x < 8; ++x) img.Set(x, 0, 248, 8, 0);
  Pal8Frame f(8, 1);
  ASSERT_TRUE(ConvertBgraToPal8(img.bytes.data(), 32, f.frame, 2, GifDither::None));
  EXPECT_EQ(f.Entry(0), 0xff100000u);  // mean of 0,0,0,64
  EXPECT_EQ(f.Entry(1), 0xfff80800u);
  EXPECT_EQ(f.Index(3, 0), 0);
  EXPECT_EQ(f.Index(4, 0), 1);

  // Box measurement over a cell list, including the empty range.
  std::vector<GifHistogramBin> bins(32768);
  bins[GifHistogramIndex(8, 16, 24)].count = 2;
  bins[GifHistogramIndex(80, 16, 240)].count = 3;
  std::vector<uint16_t> cells = {uint16_t(GifHistogramIndex(8, 16, 24)), uint16_t(GifHistogramIndex(80, 16, 240))};
  const GifPaletteBox box = MeasureGifPaletteBox(cells, 0, 2, bins);
  EXPECT_EQ(box.count, 5u);
  EXPECT_EQ(box.minRed, 1);
  EXPECT_EQ(box.maxRed, 10);
  EXPECT_EQ(box.minBlue, 3);
  EXPECT_EQ(box.maxBlue, 30);
  const GifPaletteBox empty = MeasureGifPaletteBox(cells, 1, 1, bins);
  EXPECT_EQ(empty.count, 0u);
  EXPECT_EQ(empty.minRed, 31);
  EXPECT_EQ(empty.maxGreen, 0);
}

TEST(GifPaletteTest, DitheringSpreadsErrorOnlyWhenAsked) {
  // A smooth grey ramp quantised to 2 colours.
  Image img(16, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) img.Set(x, y, 128, 128, 128);
  for (int x = 0; x < 16; ++x) img.Set(x, 0, x * 16, x * 16, x * 16);
  Pal8Frame plain(16, 4), diffused(16, 4);
  ASSERT_TRUE(ConvertBgraToPal8(img.bytes.data(), 64, plain.frame, 2, GifDither::None));
  ASSERT_TRUE(ConvertBgraToPal8(img.bytes.data(), 64, diffused.frame, 2, GifDither::FloydSteinberg));
  // Without dithering, one cell always maps to one index; the grey rows are uniform.
  for (int y = 1; y < 4; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(plain.Index(x, y), plain.Index(0, 1));
  // Error diffusion mixes both entries into the grey rows.
  std::set<uint8_t> mixed;
  for (int y = 1; y < 4; ++y)
    for (int x = 0; x < 16; ++x) mixed.insert(diffused.Index(x, y));
  EXPECT_EQ(mixed.size(), 2u);
}

}  // namespace
}  // namespace rmt::media
