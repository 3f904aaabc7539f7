// The program frame engine against the ffmpeg command-line tool, side by
// side on the same files (wall-clock time; the tool works in a child
// process):
//   - sequential frames: 10 s of 1080p25 H.264 requested frame by frame
//     through a frame queue with read-back, direct (one full-frame layer) and
//     composited at 50 % opacity, against `ffmpeg -i clip.mp4 -f null -`;
//   - 50 random single frames through the queue, against 50 runs of
//     `ffmpeg -ss T -i clip -frames:v 1 -f null -`, for a GOP of 250 and for
//     intra-only FFV1.

#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <random>
#include <string>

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
constexpr int kSeconds = 10;

struct Clip {
  fs::path path;
  rmt::project::MediaItem item;
};

class Clips {
 public:
  Clips() {
    Make("gop250.mp4", "-c:v libx264 -preset veryfast -g 250 -pix_fmt yuv420p", long_);
    Make("intra.mkv", "-c:v ffv1", intra_);
  }
  const Clip& LongGop() const { return long_; }
  const Clip& Intra() const { return intra_; }

 private:
  void Make(const char* name, const std::string& codec, Clip& clip) {
    clip.path = folder_.path() / name;
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=" +
                                std::to_string(kSeconds) + " " + codec + " '" + clip.path.string() + "'";
    if (std::system(command.c_str()) != 0) {
      clip.path.clear();
      return;
    }
    clip.item = rmt::media::ProbeMedia(clip.path).item;
  }
  bench::ScratchFolder folder_;
  Clip long_;
  Clip intra_;
};

const Clips& TheClips() {
  static const Clips clips;
  return clips;
}

struct Sequence {
  rmt::project::Project project;
  uint64_t sequenceId = 0;
};

Sequence OneClip(const Clip& clip, double opacity) {
  Sequence s;
  const uint64_t media = s.project.AddMedia(clip.item, 0).id;
  rmt::project::Sequence& sequence =
      s.project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, rmt::project::SequenceKind::Timeline, 0);
  s.sequenceId = sequence.Id();
  rmt::project::Clip c;
  c.id = 1;
  c.kind = rmt::project::ClipKind::Video;
  c.sourceId = media;
  c.timelineDuration = kSeconds * kSecond;
  c.sourceOut = c.timelineDuration;
  c.motion.CenterIn(1920, 1080);
  c.opacity = zo::Curve{opacity, {}};
  sequence.EnsureUnique().videoTracks.at(0).Insert(c);
  return s;
}

// The queue's stage timings summed over a run, reported per frame.
struct StageSums {
  double decode = 0, convert = 0, composite = 0, plan = 0, prepare = 0, render = 0, retire = 0, total = 0;
  int frames = 0;
  void Add(const rmt::engine::ProgramFrameQueue::Completed& done) {
    decode += static_cast<double>(done.decodeUs);
    convert += static_cast<double>(done.convertUs);
    composite += static_cast<double>(done.compositeUs);
    plan += static_cast<double>(done.planUs);
    prepare += static_cast<double>(done.prepareUs);
    render += static_cast<double>(done.renderUs);
    retire += static_cast<double>(done.retireUs);
    total += static_cast<double>(done.totalUs);
    ++frames;
  }
  void Report(benchmark::State& state) const {
    if (frames == 0) return;
    const double n = frames * 1000.0;
    state.counters["decode_ms"] = decode / n;
    state.counters["convert_ms"] = convert / n;
    state.counters["composite_ms"] = composite / n;
    state.counters["plan_ms"] = plan / n;
    state.counters["prepare_ms"] = prepare / n;
    state.counters["render_ms"] = render / n;
    state.counters["retire_ms"] = retire / n;
    state.counters["total_ms"] = total / n;
  }
};

// Renders `times` one after the other; false when a frame fails.
bool RenderFrames(const Sequence& s, const std::vector<long long>& times, benchmark::State& state,
                  StageSums* sums = nullptr) {
  rmt::engine::ProgramFrameQueue queue;
  queue.Configure(zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {}), nullptr,
                  rmt::engine::ProgramFrameWorkload::Batch);
  std::atomic<bool> never{false};
  for (long long t : times) {
    const uint64_t id = queue.RequestProjectFrame(s.project, s.sequenceId, t, 1, false, std::nullopt, {}, 1, true,
                                                  true, {}, nullptr, false, 0, std::nullopt, 0, std::nullopt);
    const auto done = queue.WaitForCompleted(id, never);
    if (!done || !done->frame) {
      state.SkipWithError(done ? done->error.c_str() : "no answer");
      return false;
    }
    if (sums != nullptr) sums->Add(*done);
  }
  return true;
}

std::vector<long long> RandomTimes() {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> frame(0, kSeconds * 25 - 1);
  std::vector<long long> times;
  for (int i = 0; i < 50; ++i) times.push_back(frame(random) * kFrame);
  return times;
}

void BM_EngineSequential(benchmark::State& state) {
  const Clip& clip = TheClips().LongGop();
  if (clip.path.empty()) return state.SkipWithError("ffmpeg could not make the clip");
  const Sequence s = OneClip(clip, state.range(0) != 0 ? 50 : 100);
  std::vector<long long> times;
  for (int i = 0; i < kSeconds * 25; ++i) times.push_back(i * kFrame);
  StageSums sums;
  for (auto _ : state) {
    if (!RenderFrames(s, times, state, &sums)) return;
  }
  sums.Report(state);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(times.size()));
}
BENCHMARK(BM_EngineSequential)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ToolSequential(benchmark::State& state) {
  const Clip& clip = TheClips().LongGop();
  if (clip.path.empty()) return state.SkipWithError("ffmpeg could not make the clip");
  const std::string command = "ffmpeg -nostdin -v error -i '" + clip.path.string() + "' -f null -";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) return state.SkipWithError("ffmpeg failed");
  }
  state.SetItemsProcessed(state.iterations() * kSeconds * 25);
}
BENCHMARK(BM_ToolSequential)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

const Clip& ClipOf(int index) { return index == 0 ? TheClips().LongGop() : TheClips().Intra(); }

void BM_EngineRandomFrames(benchmark::State& state) {
  const Clip& clip = ClipOf(static_cast<int>(state.range(0)));
  if (clip.path.empty()) return state.SkipWithError("ffmpeg could not make the clip");
  const Sequence s = OneClip(clip, 100);
  const std::vector<long long> times = RandomTimes();
  for (auto _ : state) {
    if (!RenderFrames(s, times, state)) return;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(times.size()));
}
BENCHMARK(BM_EngineRandomFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ToolRandomFrames(benchmark::State& state) {
  const Clip& clip = ClipOf(static_cast<int>(state.range(0)));
  if (clip.path.empty()) return state.SkipWithError("ffmpeg could not make the clip");
  const std::vector<long long> times = RandomTimes();
  for (auto _ : state) {
    for (long long t : times) {
      const std::string command = "ffmpeg -nostdin -v error -ss " + std::to_string(static_cast<double>(t) / kSecond) +
                                  " -i '" + clip.path.string() + "' -frames:v 1 -f null -";
      if (std::system(command.c_str()) != 0) return state.SkipWithError("ffmpeg failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(times.size()));
}
BENCHMARK(BM_ToolRandomFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
