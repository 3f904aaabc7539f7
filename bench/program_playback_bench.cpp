// Playback through the program frame engine against the ffmpeg command-line
// tool (wall-clock time; the tool works in a child process): 60 s of 1080p25
// H.264 played by one playing request on an interactive queue (the playback
// run renders ahead on its own), shown directly (one full-frame layer) and
// composited at 50 % opacity, against `ffmpeg -i clip.mp4 -f null -`.

#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "bench/scratch_folder.h"
#include "reelmint/engine/program_frame_queue.h"
#include "reelmint/engine/program_plan_renderer.h"
#include "reelmint/media/media_probe.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "zo/ui/graphics_device.h"

namespace {

namespace fs = std::filesystem;
constexpr long long kSecond = 254016000000LL;
constexpr long long kFrame = kSecond / 25;
constexpr int kSeconds = 60;
constexpr int kFrames = kSeconds * 25;

struct Clip {
  bench::ScratchFolder folder;
  fs::path path;
  rmt::project::MediaItem item;

  Clip() {
    path = folder.path() / "clip.mp4";
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=" +
        std::to_string(kSeconds) + " -c:v libx264 -preset veryfast -pix_fmt yuv420p '" + path.string() + "'";
    if (std::system(command.c_str()) != 0) {
      path.clear();
      return;
    }
    item = rmt::media::ProbeMedia(path).item;
  }
};

const Clip& TheClip() {
  static const Clip clip;
  return clip;
}

void BM_EnginePlayback(benchmark::State& state) {
  const Clip& clip = TheClip();
  if (clip.path.empty()) return state.SkipWithError("ffmpeg could not make the clip");
  rmt::project::Project project;
  const uint64_t media = project.AddMedia(clip.item, 0).id;
  rmt::project::Sequence& sequence =
      project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, rmt::project::SequenceKind::Timeline, 0);
  const uint64_t sequenceId = sequence.Id();
  rmt::project::Clip c;
  c.id = 1;
  c.kind = rmt::project::ClipKind::Video;
  c.sourceId = media;
  c.timelineDuration = kSeconds * kSecond;
  c.sourceOut = c.timelineDuration;
  c.motion.CenterIn(1920, 1080);
  c.opacity = zo::Curve{state.range(0) != 0 ? 50.0 : 100.0, {}};
  sequence.EnsureUnique().videoTracks.at(0).Insert(c);

  int64_t frames = 0;
  for (auto _ : state) {
    rmt::engine::ProgramFrameQueue queue;
    queue.Configure(zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {}), nullptr,
                    rmt::engine::ProgramFrameWorkload::Interactive);
    queue.SetPlaybackRunDepth(8);
    rmt::engine::ProgramPlaybackHint hint;
    hint.playing = true;
    queue.RequestProjectFrame(project, sequenceId, 0, 1, false, std::nullopt, {}, 1, false, false, hint,
                              nullptr, false, 0, std::nullopt, 0, std::nullopt);
    // The owner collects frames as a monitor would, until the last one.
    long long last = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(15);
    while (last < (kFrames - 1) * kFrame) {
      if (std::chrono::steady_clock::now() > deadline) return state.SkipWithError("playback stalled");
      for (const auto& done : queue.TakeCompleted(8)) {
        if (!done.frame)
          return state.SkipWithError(done.error.empty() ? "a frame is missing" : done.error.c_str());
        last = done.ticks;
        ++frames;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_EnginePlayback)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ToolPlayback(benchmark::State& state) {
  const Clip& clip = TheClip();
  if (clip.path.empty()) return state.SkipWithError("ffmpeg could not make the clip");
  const std::string command = "ffmpeg -nostdin -v error -i '" + clip.path.string() + "' -f null -";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) return state.SkipWithError("ffmpeg failed");
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ToolPlayback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
