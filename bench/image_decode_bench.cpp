// Decoding a 24-megapixel JPEG and PNG through LoadImageFile against the
// libraries' own command-line decoders on the same files: djpeg
// (libjpeg-turbo) and pngtopnm (netpbm, on libpng), each writing to
// /dev/null. Both sides read the file from disk; the tools also pay for a
// process start, a few milliseconds at this size. Wall-clock time throughout,
// since the tools' work happens in a child process.
//
// The files are made once, in a scratch folder under $TMPDIR (else /tmp),
// from a synthetic photograph: smooth gradients with fine noise.

#include <stdlib.h>

#include <benchmark/benchmark.h>

#include "bench/scratch_folder.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "zo/ui/image_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

class Fixtures {
 public:
  Fixtures() {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    std::mt19937 random(7);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const unsigned noise = random() & 15u;
        const unsigned r = (x * 255 / kWidth + noise) & 255u;
        const unsigned g = (y * 255 / kHeight + noise) & 255u;
        const unsigned b = ((x + y) * 255 / (kWidth + kHeight) + (noise >> 1)) & 255u;
        pixels[static_cast<std::size_t>(y) * kWidth + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
      }
    }
    jpeg_ = Write("photo.jpg", pixels, zo::ui::ImageEncodeFormat::Jpeg);
    png_ = Write("photo.png", pixels, zo::ui::ImageEncodeFormat::Png);
  }
  const fs::path& jpeg() const { return jpeg_; }
  const fs::path& png() const { return png_; }

 private:
  fs::path Write(const char* name, const std::vector<std::uint32_t>& pixels,
                 zo::ui::ImageEncodeFormat format) {
    std::vector<unsigned char> bytes;
    zo::ui::EncodeImageBytes(pixels.data(), kWidth, kHeight, kWidth * 4, true, format, 90, bytes);
    const fs::path path = folder_.path() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  bench::ScratchFolder folder_;
  fs::path jpeg_;
  fs::path png_;
};

const Fixtures& Files() {
  static const Fixtures files;
  return files;
}

void Decode(benchmark::State& state, const fs::path& file) {
  for (auto _ : state) {
    const zo::ui::DecodedImage image = zo::ui::LoadImageFile(file);
    if (image.width != kWidth) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(image.pixels.data());
  }
}

// The scratch folder's name is ours (mkdtemp), so it needs no quoting beyond
// the single quotes.
void RunTool(benchmark::State& state, const std::string& command) {
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("the tool failed");
  }
}

void BM_LoadImageFileJpeg(benchmark::State& state) { Decode(state, Files().jpeg()); }
void BM_DjpegJpeg(benchmark::State& state) {
  RunTool(state, "djpeg -outfile /dev/null '" + Files().jpeg().string() + "'");
}
void BM_LoadImageFilePng(benchmark::State& state) { Decode(state, Files().png()); }
void BM_PngtopnmPng(benchmark::State& state) {
  RunTool(state, "pngtopnm '" + Files().png().string() + "' > /dev/null");
}

BENCHMARK(BM_LoadImageFileJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_DjpegJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_LoadImageFilePng)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_PngtopnmPng)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
