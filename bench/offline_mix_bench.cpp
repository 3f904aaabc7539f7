// The offline mixer rendering 10 s of 16 overlapping stereo clips (15 float
// WAV tones and one AAC clip played at double speed with its pitch kept)
// against the ffmpeg command-line tool mixing the same files:
//   ffmpeg -i ... -filter_complex "[15]atempo=2[s];[0]..[14][s]amix=inputs=16:normalize=0,atrim=0:10" -f f32le
// Wall-clock time, since the tool's work happens in a child process.
//
// The files are made once per run in a scratch folder under $TMPDIR (else /tmp).

#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/scratch_folder.h"
#include "reelmint/engine/offline_audio_mixer.h"
#include "reelmint/media/media_probe.h"

namespace {

namespace fs = std::filesystem;
constexpr long long kTicksPerSecond = 254016000000LL;
constexpr int kClips = 16;

class Inputs {
 public:
  Inputs() {
    for (int i = 0; i < kClips; ++i) {
      const bool aac = i == kClips - 1;
      const fs::path path = folder_.path() / (std::to_string(i) + (aac ? ".m4a" : ".wav"));
      const std::string tone = "sine=f=" + std::to_string(200 + 37 * i) + ":sample_rate=48000:d=20";
      const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i " + tone + " -ac 2 " +
                                  (aac ? "-c:a aac -b:a 192k '" : "-c:a pcm_f32le '") + path.string() + "'";
      if (std::system(command.c_str()) != 0) {
        paths_.clear();
        return;
      }
      paths_.push_back(path);
    }
    for (const fs::path& path : paths_) items_.push_back(rmt::media::ProbeMedia(path).item);
  }
  bool Ready() const { return paths_.size() == kClips; }
  const std::vector<fs::path>& paths() const { return paths_; }

  rmt::engine::AudioSequencePlan Plan() const {
    rmt::engine::AudioSequencePlan plan;
    plan.sampleRate = 48000;
    plan.channels = 2;
    plan.duration = 10 * kTicksPerSecond;
    for (int i = 0; i < kClips; ++i) {
      rmt::engine::AudioClipPlan clip;
      clip.media = items_[static_cast<size_t>(i)];
      clip.clip.id = static_cast<uint64_t>(i + 1);
      clip.clip.kind = rmt::project::ClipKind::Audio;
      clip.clip.timelineDuration = 10 * kTicksPerSecond;
      const bool fast = i == kClips - 1;
      clip.clip.rate = fast ? zo::Rational{2, 1} : zo::Rational{1, 1};
      clip.clip.sourceOut = (fast ? 20 : 10) * kTicksPerSecond;
      plan.clips.push_back(std::move(clip));
    }
    return plan;
  }

 private:
  bench::ScratchFolder folder_;
  std::vector<fs::path> paths_;
  std::vector<rmt::project::MediaItem> items_;
};

const Inputs& TheInputs() {
  static const Inputs inputs;
  return inputs;
}

void BM_OfflineMixer16Clips(benchmark::State& state) {
  const Inputs& inputs = TheInputs();
  if (!inputs.Ready()) {
    state.SkipWithError("ffmpeg could not make the inputs");
    return;
  }
  std::vector<float> block(4096 * 2);
  for (auto _ : state) {
    rmt::engine::OfflineAudioMixer mixer;
    if (!mixer.Open(inputs.Plan(), nullptr, 0, 0)) {
      state.SkipWithError("the mixer did not open");
      return;
    }
    uint64_t frames = 0;
    while (const uint64_t got = mixer.Render(block.data(), 4096)) frames += got;
    if (!mixer.LastError().empty()) {
      state.SkipWithError(mixer.LastError().c_str());
      return;
    }
    benchmark::DoNotOptimize(frames);
  }
}
BENCHMARK(BM_OfflineMixer16Clips)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegAmix16Clips(benchmark::State& state) {
  const Inputs& inputs = TheInputs();
  if (!inputs.Ready()) {
    state.SkipWithError("ffmpeg could not make the inputs");
    return;
  }
  std::string command = "ffmpeg -nostdin -v error -y";
  for (const fs::path& path : inputs.paths()) command += " -i '" + path.string() + "'";
  std::string graph = "[" + std::to_string(kClips - 1) + "]atempo=2[s];";
  for (int i = 0; i < kClips - 1; ++i) graph += "[" + std::to_string(i) + "]";
  graph += "[s]amix=inputs=" + std::to_string(kClips) + ":normalize=0,atrim=0:10";
  command += " -filter_complex '" + graph + "' -ar 48000 -ac 2 -f f32le /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("ffmpeg failed");
      return;
    }
  }
}
BENCHMARK(BM_FfmpegAmix16Clips)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
