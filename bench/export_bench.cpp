// A whole export: 60 s of 1080p30 from three clips (test pattern, solid
// colour and colour bars, each with its own tone) joined by two 1-second
// cross-dissolves, to H.264 and AAC in MP4. Our export runs through the
// export queue (warm-up, frame queue, compositor, encoder); beside it the
// ffmpeg command-line tool renders the same cut with xfade and acrossfade and
// the same encoder settings (libx264 veryfast without B-frames, 20 Mbit/s,
// key frames every 60, AAC 320 kbit/s). The counters give both times, their
// ratio and where our time went (telemetry stages: waiting for the work turn,
// for frames, in the encoder, on audio, and the rest).
//
// The source clips are made once with the ffmpeg command-line tool in a
// scratch folder that is removed at the end. EXPORT_BENCH_CLIP_SECONDS (2 to
// 20) shortens every clip for quick runs; the figures of record use 20.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/scratch_folder.h"
#include "reelmint/exporting/export_queue.h"
#include "reelmint/exporting/export_request.h"
#include "reelmint/exporting/export_run.h"
#include "reelmint/exporting/gpu_render_telemetry.h"
#include "reelmint/media/intermediate_cache.h"
#include "reelmint/media/media_probe.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "reelmint/project/transition_type.h"
#include "zo/core/tick_time.h"
#include "zo/ui/graphics_device.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using rmt::exporting::ExportQueue;
using rmt::exporting::GpuRenderTelemetry;

constexpr long long kSecond = zo::kTicksPerSecond;
// Seconds of each clip on the timeline; each file has half a second of handle
// at each join.
int ClipSeconds() {
  static const int seconds = [] {
    const char* text = std::getenv("EXPORT_BENCH_CLIP_SECONDS");
    int value = 20;
    if (text != nullptr) std::from_chars(text, text + std::strlen(text), value);
    return std::clamp(value, 2, 20);
  }();
  return seconds;
}

std::string SecondsText(double seconds) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 1).ptr;
  return std::string(text, end);
}
constexpr const char* kEncoderArgs[] = {"-c:v", "libx264", "-preset", "veryfast", "-b:v", "20M", "-bf", "0",
                                        "-g",   "60",      "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "320k",
                                        "-ar",  "48000",   "-ac",      "2"};

// Runs a tool found on PATH without a shell; its exit status (-1 when it
// could not run).
int RunTool(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

double SecondsOf(const std::vector<std::string>& args) {
  const auto start = std::chrono::steady_clock::now();
  if (RunTool(args) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Source {
  const char* video;
  const char* hz;
  double handles;  // file length beyond the clip: the first and last clip need one handle, the middle one two
};

constexpr Source kSources[] = {
    {"testsrc2=s=1920x1080:r=30", "440", 0.5},
    {"color=c=0x2050c0:s=1920x1080:r=30", "660", 1},
    {"smptebars=s=1920x1080:r=30", "880", 0.5},
};

std::string FileSeconds(const Source& source) { return SecondsText(ClipSeconds() + source.handles); }

// The three clips as H.264 and AAC files in `folder`; empty on failure.
std::vector<fs::path> MakeSources(const fs::path& folder) {
  std::vector<fs::path> files;
  int index = 0;
  for (const Source& source : kSources) {
    const fs::path file = folder / ("clip" + std::to_string(index++) + ".mp4");
    const std::string length = FileSeconds(source);
    std::vector<std::string> args = {"ffmpeg", "-v",  "error", "-y",  "-f", "lavfi", "-i",
                                     std::string(source.video) + ":d=" + length,
                                     "-f",     "lavfi", "-i",
                                     std::string("sine=f=") + source.hz + ":r=48000:d=" + length};
    args.insert(args.end(), std::begin(kEncoderArgs), std::end(kEncoderArgs));
    args.push_back(file.string());
    if (RunTool(args) != 0) return {};
    files.push_back(file);
  }
  return files;
}

// The cut: clip i on V1 and A1 at [20 i, 20 i + 20) s, with a centred
// 1-second cross-dissolve and an equal-power crossfade at each join.
bool BuildProject(const std::vector<fs::path>& files, rmt::project::Project* project, uint64_t* sequenceId) {
  using namespace rmt::project;
  Sequence& sequence = project->CreateSequence(L"Bench", {30, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
  *sequenceId = sequence.Id();
  for (size_t i = 0; i < files.size(); ++i) {
    const rmt::media::MediaProbeResult probed = rmt::media::ProbeMedia(files[i]);
    if (!probed.Succeeded()) return false;
    const uint64_t media = project->AddMedia(probed.item, 0).id;
    for (const bool video : {true, false}) {
      Clip clip;
      clip.id = 100 + i * 2 + (video ? 0 : 1);
      clip.kind = video ? ClipKind::Video : ClipKind::Audio;
      clip.sourceId = media;
      clip.timelineStart = static_cast<long long>(i) * ClipSeconds() * kSecond;
      clip.timelineDuration = ClipSeconds() * kSecond;
      clip.sourceIn = i == 0 ? 0 : kSecond / 2;
      clip.sourceOut = clip.sourceIn + clip.timelineDuration;
      auto& tracks = video ? project->FindSequence(*sequenceId)->EnsureUnique().videoTracks
                           : project->FindSequence(*sequenceId)->EnsureUnique().audioTracks;
      if (!tracks.at(0).Insert(clip)) return false;
    }
  }
  Sequence& edited = *project->FindSequence(*sequenceId);
  uint64_t id = 500;
  for (size_t cut = 1; cut < files.size(); ++cut) {
    const long long at = static_cast<long long>(cut) * ClipSeconds() * kSecond;
    if (!edited.EnsureUnique().videoTracks.at(0).AddTransition(at, kCrossDissolveTransition, kSecond,
                                                               TransitionAlignment::Centered, id++) ||
        !edited.EnsureUnique().audioTracks.at(0).AddTransition(at, TransitionType{55}, kSecond,
                                                               TransitionAlignment::Centered, id++)) {
      return false;
    }
  }
  return true;
}

struct RenderStagesFigures {
  double decode = 0;
  double convert = 0;
  double composite = 0;
};

RenderStagesFigures RenderFigures(const GpuRenderTelemetry::Snapshot& telemetry) {
  if (!telemetry.renderStagesObserved) return {};
  const rmt::exporting::RenderStageCounters& c = telemetry.renderStageCounters;
  return {static_cast<double>(c.decodeMicros) / 1e6, static_cast<double>(c.convertMicros) / 1e6,
          static_cast<double>(c.compositeMicros) / 1e6};
}

void BM_Export60s(benchmark::State& state) {
  bench::ScratchFolder scratch;
  const std::vector<fs::path> files = MakeSources(scratch.path());
  if (files.size() != 3) {
    state.SkipWithError("the ffmpeg command-line tool could not make the source clips");
    return;
  }
  rmt::project::Project project;
  uint64_t sequenceId = 0;
  if (!BuildProject(files, &project, &sequenceId)) {
    state.SkipWithError("the bench cut could not be built");
    return;
  }
  const std::shared_ptr<zo::ui::GraphicsDevice> device = zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  rmt::media::IntermediateCache cache(1ull << 30);

  double ours = 0, theirs = 0;
  ExportQueue::Completed record;
  GpuRenderTelemetry::Snapshot telemetry;
  for (auto _ : state) {
    ExportQueue queue(rmt::exporting::MakeExportQueueRun());
    queue.Configure(device, &cache);
    rmt::exporting::ExportRequest request;
    request.project = project;
    request.sequenceId = sequenceId;
    request.outputPath = scratch.path() / "ours.mp4";
    // The request's defaults: H.264 at 20 Mbit/s with the fastest preset
    // (no B-frames, key frames every two seconds), AAC at 320 kbit/s.
    const auto start = std::chrono::steady_clock::now();
    if (!queue.Start(std::move(request))) {
      state.SkipWithError("the export queue refused the request");
      return;
    }
    queue.WaitUntilIdle();
    ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    telemetry = queue.Status().telemetry;
    std::vector<ExportQueue::Completed> done = queue.TakeCompleted();
    if (done.size() != 1 || !done[0].ok) {
      state.SkipWithError(done.empty() ? "no completion record" : done[0].error.c_str());
      return;
    }
    record = std::move(done[0]);

    std::vector<std::string> args = {"ffmpeg", "-v", "error", "-y",
                                     "-t", FileSeconds(kSources[0]), "-i", files[0].string(),
                                     "-t", FileSeconds(kSources[1]), "-i", files[1].string(),
                                     "-t", FileSeconds(kSources[2]), "-i", files[2].string(),
                                     "-filter_complex",
                                     "[0:v][1:v]xfade=transition=fade:duration=1:offset=" +
                                         SecondsText(ClipSeconds() - 0.5) + "[v01];"
                                         "[v01][2:v]xfade=transition=fade:duration=1:offset=" +
                                         SecondsText(2 * ClipSeconds() - 0.5) + "[v];"
                                         "[0:a][1:a]acrossfade=d=1[a01];[a01][2:a]acrossfade=d=1[a]",
                                     "-map", "[v]", "-map", "[a]"};
    args.insert(args.end(), std::begin(kEncoderArgs), std::end(kEncoderArgs));
    args.push_back((scratch.path() / "theirs.mp4").string());
    theirs = SecondsOf(args);
    if (theirs < 0) {
      state.SkipWithError("the ffmpeg command-line tool failed on the reference cut");
      return;
    }
    state.SetIterationTime(ours);
  }

  using Stage = GpuRenderTelemetry::Stage;
  state.counters["ours_s"] = ours;
  state.counters["ffmpeg_s"] = theirs;
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
  state.counters["frames"] = static_cast<double>(record.framesWritten);
  state.counters["fps"] = record.framesPerSecond;
  state.counters["warmed"] = static_cast<double>(record.warmedFiles);
  state.counters["yield"] = telemetry.StageFraction(Stage::Yield);
  state.counters["await_frame"] = telemetry.StageFraction(Stage::AwaitFrame);
  state.counters["encode"] = telemetry.StageFraction(Stage::Encode);
  state.counters["audio"] = telemetry.StageFraction(Stage::Audio);
  state.counters["other"] = telemetry.StageFraction(Stage::Other);
  // Inside the encode stage: reading the picture back (which waits for the
  // GPU work that drew it), converting it to YUV, and the encoder itself.
  const double readback = static_cast<double>(telemetry.readbackMicros) / 1e6;
  const double toYuv = static_cast<double>(telemetry.convertToYuvMicros) / 1e6;
  const double colour = static_cast<double>(telemetry.colorConvertMicros) / 1e6;
  const double send = static_cast<double>(telemetry.sendAndDrainMicros) / 1e6;
  state.counters["readback_s"] = readback;
  state.counters["to_yuv_s"] = toYuv;
  state.counters["send_s"] = send;
  // The frame queue's own figures: decoding the sources, converting them and
  // compositing (CPU side of the render, summed over its workers).
  const RenderStagesFigures render = RenderFigures(telemetry);
  state.counters["decode_s"] = render.decode;
  state.counters["composite_s"] = render.composite;
  std::fprintf(stderr, "render side: decode %.1f s, source convert %.1f s, composite %.1f s\n", render.decode,
               render.convert, render.composite);
  std::fprintf(stderr,
               "export %d s 1080p30: ours %.1f s, ffmpeg %.1f s, ratio %.2f; our split: await_frame %.0f%%, "
               "encode %.0f%% (readback %.1f s, to YUV %.1f s, colour %.1f s, send and drain %.1f s), "
               "audio %.0f%%, yield %.0f%%, other %.0f%%; frames %lld, warmed %llu\n",
               3 * ClipSeconds(), ours, theirs, theirs > 0 ? ours / theirs : 0.0, 100 * telemetry.StageFraction(Stage::AwaitFrame),
               100 * telemetry.StageFraction(Stage::Encode), readback, toYuv, colour, send,
               100 * telemetry.StageFraction(Stage::Audio), 100 * telemetry.StageFraction(Stage::Yield),
               100 * telemetry.StageFraction(Stage::Other), static_cast<long long>(record.framesWritten),
               static_cast<unsigned long long>(record.warmedFiles));
}

BENCHMARK(BM_Export60s)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();

}  // namespace
