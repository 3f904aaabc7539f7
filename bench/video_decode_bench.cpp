// Decoding 30 s of 1080p30 H.264 to BGRA through VideoDecoder against the
// ffmpeg command-line tool on the same file, side by side:
//   - the tool converting to BGRA: ffmpeg -threads 0 -i in.mp4 -vf format=bgra -f null -
//   - the tool decoding only (the floor): ffmpeg -threads 0 -i in.mp4 -f null -
// and the latency of a random exact-frame seek (seek to the key picture,
// decode forward to the picture that covers the time). Wall-clock time
// throughout, since the tool's work happens in a child process.
//
// The clip is made once per run, in a scratch folder under $TMPDIR (else
// /tmp), from FFmpeg's moving test pattern, with a key picture every 2 s.

#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <optional>
#include <random>
#include <string>

#include "bench/scratch_folder.h"
#include "reelmint/media/media_probe.h"
#include "reelmint/media/video_decoder.h"
#include "reelmint/project/media_item.h"

namespace {

namespace fs = std::filesystem;
constexpr long long kTicksPerSecond = 254016000000LL;
constexpr long long kFrameTicks = kTicksPerSecond / 30;
constexpr int kFrames = 900;

class Clip {
 public:
  Clip() {
    path_ = folder_.path() / "in.mp4";
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=30 -c:v libx264 "
        "-preset veryfast -g 60 -pix_fmt yuv420p '" +
        path_.string() + "'";
    if (std::system(command.c_str()) != 0) path_.clear();
    if (!path_.empty()) item_ = rmt::media::ProbeMedia(path_).item;
  }
  const fs::path& path() const { return path_; }
  const rmt::project::MediaItem& item() const { return item_; }

 private:
  bench::ScratchFolder folder_;
  fs::path path_;
  rmt::project::MediaItem item_;
};

const Clip& TheClip() {
  static const Clip clip;
  return clip;
}

void RunTool(benchmark::State& state, const std::string& arguments) {
  const Clip& clip = TheClip();
  if (clip.path().empty()) {
    state.SkipWithError("ffmpeg could not make the clip");
    return;
  }
  const std::string command = "ffmpeg -nostdin -v error -threads 0 -i '" + clip.path().string() + "' " + arguments;
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_VideoDecoderToBgra(benchmark::State& state) {
  const Clip& clip = TheClip();
  if (clip.path().empty()) {
    state.SkipWithError("ffmpeg could not make the clip");
    return;
  }
  int64_t frames = 0;
  for (auto _ : state) {
    rmt::media::VideoDecoder decoder;
    if (!decoder.Open(clip.item(), nullptr, nullptr)) {
      state.SkipWithError(decoder.LastError().c_str());
      return;
    }
    while (std::optional<rmt::media::VideoFrame> frame = decoder.DecodeNext()) {
      benchmark::DoNotOptimize(frame->pixels->data());
      ++frames;
    }
  }
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_VideoDecoderToBgra)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_FfmpegToolToBgra(benchmark::State& state) { RunTool(state, "-vf format=bgra -f null -"); }
BENCHMARK(BM_FfmpegToolToBgra)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_FfmpegToolDecodeOnly(benchmark::State& state) { RunTool(state, "-f null -"); }
BENCHMARK(BM_FfmpegToolDecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_RandomExactFrameSeek(benchmark::State& state) {
  const Clip& clip = TheClip();
  if (clip.path().empty()) {
    state.SkipWithError("ffmpeg could not make the clip");
    return;
  }
  rmt::media::VideoDecoder decoder;
  if (!decoder.Open(clip.item(), nullptr, nullptr)) {
    state.SkipWithError(decoder.LastError().c_str());
    return;
  }
  std::mt19937 random(11);
  std::uniform_int_distribution<int> pick(0, kFrames - 1);
  for (auto _ : state) {
    const long long target = pick(random) * kFrameTicks + kFrameTicks / 2;
    if (!decoder.Seek(target)) state.SkipWithError("seek failed");
    while (std::optional<rmt::media::VideoFrame> frame = decoder.DecodeNext()) {
      if (frame->timestamp + frame->duration > target) break;
    }
  }
}
BENCHMARK(BM_RandomExactFrameSeek)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace
