#include "reelmint/media/gif_palette.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <array>

namespace rmt::media {
namespace {

constexpr int kCells = 32768;
constexpr uint16_t kNoIndex = 0xffff;
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int Level(uint16_t cell, int axis) { return (cell >> (10 - 5 * axis)) & 31; }  // axis 0 red, 1 green, 2 blue

int Clamp8(int v) { return std::clamp(v, 0, 255); }

struct Rgb {
  int r = 0, g = 0, b = 0;
};

}  // namespace

GifPaletteBox MeasureGifPaletteBox(const std::vector<uint16_t>& cells, size_t begin, size_t end,
                                   const std::vector<GifHistogramBin>& bins) {
  GifPaletteBox box;
  box.begin = begin;
  box.end = end;
  for (size_t i = begin; i < end; ++i) {
    const uint16_t cell = cells[i];
    box.count += bins[cell].count;
    const int r = Level(cell, 0), g = Level(cell, 1), b = Level(cell, 2);
    box.minRed = std::min(box.minRed, r);
    box.maxRed = std::max(box.maxRed, r);
    box.minGreen = std::min(box.minGreen, g);
    box.maxGreen = std::max(box.maxGreen, g);
    box.minBlue = std::min(box.minBlue, b);
    box.maxBlue = std::max(box.maxBlue, b);
  }
  return box;
}

bool ConvertBgraToPal8(const uint8_t* pixels, ptrdiff_t stride, AVFrame* frame, int paletteSize, GifDither dither) {
  if (pixels == nullptr || stride < 1 || frame == nullptr || frame->data[0] == nullptr || frame->data[1] == nullptr ||
      frame->width < 1 || frame->height < 1) {
    return false;
  }
  const int width = frame->width;
  const int height = frame->height;
  const int k = std::clamp(paletteSize, 2, 256);

  std::vector<GifHistogramBin> bins(kCells);
  for (int y = 0; y < height; ++y) {
    const uint8_t* p = pixels + y * stride;
    for (int x = 0; x < width; ++x, p += 4) {
      GifHistogramBin& bin = bins[GifHistogramIndex(p[2], p[1], p[0])];
      ++bin.count;
      bin.red += p[2];
      bin.green += p[1];
      bin.blue += p[0];
    }
  }
  std::vector<uint16_t> cells;
  for (int i = 0; i < kCells; ++i) {
    if (bins[i].count != 0) cells.push_back(static_cast<uint16_t>(i));
  }

  std::vector<GifPaletteBox> boxes{MeasureGifPaletteBox(cells, 0, cells.size(), bins)};
  while (static_cast<int>(boxes.size()) < k) {
    int chosen = -1;
    uint64_t best = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      const GifPaletteBox& b = boxes[i];
      if (b.end - b.begin < 2) continue;
      const int extent = std::max({b.maxRed - b.minRed, b.maxGreen - b.minGreen, b.maxBlue - b.minBlue});
      const uint64_t score = b.count * static_cast<uint64_t>(extent + 1);
      if (chosen < 0 || score > best) {
        chosen = static_cast<int>(i);
        best = score;
      }
    }
    if (chosen < 0) break;
    const GifPaletteBox box = boxes[chosen];
    const int er = box.maxRed - box.minRed, eg = box.maxGreen - box.minGreen, eb = box.maxBlue - box.minBlue;
    const int axis = (er >= eg && er >= eb) ? 0 : (eg >= eb ? 1 : 2);
    std::stable_sort(cells.begin() + box.begin, cells.begin() + box.end,
                     [axis](uint16_t a, uint16_t b) { return Level(a, axis) < Level(b, axis); });
    const uint64_t half = (box.count + 1) / 2;
    uint64_t running = 0;
    size_t split = box.end;
    for (size_t i = box.begin; i < box.end; ++i) {
      running += bins[cells[i]].count;
      if (running >= half) {
        split = i + 1;
        break;
      }
    }
    split = std::min(split, box.end - 1);  // the second part keeps at least one cell
    boxes[chosen] = MeasureGifPaletteBox(cells, box.begin, split, bins);
    boxes.push_back(MeasureGifPaletteBox(cells, split, box.end, bins));
  }

  std::array<Rgb, 256> palette{};
  const int entries = static_cast<int>(boxes.size());
  for (int i = 0; i < entries; ++i) {
    uint64_t r = 0, g = 0, b = 0;
    for (size_t c = boxes[i].begin; c < boxes[i].end; ++c) {
      r += bins[cells[c]].red;
      g += bins[cells[c]].green;
      b += bins[cells[c]].blue;
    }
    const uint64_t n = std::max<uint64_t>(boxes[i].count, 1);
    palette[i] = {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
  }
  for (int i = entries; i < 256; ++i) palette[i] = palette[0];
  auto* planePalette = reinterpret_cast<uint32_t*>(frame->data[1]);
  for (int i = 0; i < 256; ++i) {
    planePalette[i] = 0xff000000u | (static_cast<uint32_t>(palette[i].r) << 16) |
                      (static_cast<uint32_t>(palette[i].g) << 8) | static_cast<uint32_t>(palette[i].b);
  }

  std::vector<uint16_t> cache(kCells, kNoIndex);
  const bool diffuse = dither == GifDither::FloydSteinberg;
  const size_t errWidth = diffuse ? static_cast<size_t>(width) + 2 : 0;
  std::vector<std::array<int32_t, 3>> current(errWidth), next(errWidth);
  for (int y = 0; y < height; ++y) {
    const uint8_t* p = pixels + y * stride;
    uint8_t* out = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
    for (int x = 0; x < width; ++x, p += 4) {
      int r = p[2], g = p[1], b = p[0];
      if (dither == GifDither::Ordered) {
        const int d = kBayer[y & 3][x & 3] - 8;
        r += d;
        g += d;
        b += d;
      } else if (diffuse) {
        const auto& e = current[x + 1];
        r += e[0] / 16;
        g += e[1] / 16;
        b += e[2] / 16;
      }
      r = Clamp8(r);
      g = Clamp8(g);
      b = Clamp8(b);
      const int cell = GifHistogramIndex(r, g, b);
      uint16_t index = cache[cell];
      if (index == kNoIndex) {
        const int cr = (r & ~7) + 4, cg = (g & ~7) + 4, cb = (b & ~7) + 4;
        int64_t bestDistance = -1;
        for (int i = 0; i < entries; ++i) {
          const int64_t dr = cr - palette[i].r, dg = cg - palette[i].g, db = cb - palette[i].b;
          const int64_t distance = 2 * dr * dr + 4 * dg * dg + db * db;
          if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            index = static_cast<uint16_t>(i);
          }
        }
        cache[cell] = index;
      }
      out[x] = static_cast<uint8_t>(index);
      if (diffuse) {
        const int e[3] = {r - palette[index].r, g - palette[index].g, b - palette[index].b};
        for (int c = 0; c < 3; ++c) {
          current[x + 2][c] += 7 * e[c];
          next[x][c] += 3 * e[c];
          next[x + 1][c] += 5 * e[c];
          next[x + 2][c] += e[c];
        }
      }
    }
    if (diffuse) {
      std::swap(current, next);
      std::fill(next.begin(), next.end(), std::array<int32_t, 3>{});
    }
  }
  return true;
}

}  // namespace rmt::media
