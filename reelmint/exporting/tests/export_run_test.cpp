#include "reelmint/exporting/export_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "reelmint/engine/program_frame_queue.h"
#include "reelmint/engine/program_plan_renderer.h"
#include "reelmint/exporting/caption_track.h"
#include "reelmint/exporting/gpu_render_telemetry.h"
#include "reelmint/exporting/tests/scratch_dir.h"
#include "reelmint/media/ffmpeg_probe.h"
#include "reelmint/media/intermediate_cache.h"
#include "reelmint/media/media_probe.h"
#include "reelmint/media/media_work_governor.h"
#include "reelmint/project/project.h"
#include "reelmint/project/project_file.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "zo/core/tick_time.h"
#include "zo/ui/graphics_device.h"

namespace rmt::exporting {
namespace {

namespace fs = std::filesystem;
using rmt::engine::ProgramFrameQueue;
using rmt::media::ExportAudioCodec;
using rmt::media::ExportContainer;
using rmt::media::ExportVideoCodec;
using rmt::project::Clip;
using rmt::project::ClipKind;
using rmt::project::MediaItem;
using rmt::project::Project;
using rmt::project::Sequence;

constexpr long long kSecond = zo::kTicksPerSecond;
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// The queue side of a run, scripted: the cancel flag is the test's and the
// published figures are kept.
class TestHost final : public ExportRunHost {
 public:
  std::atomic<bool> cancel{false};
  std::shared_ptr<zo::ui::GraphicsDevice> device;
  std::vector<double> progress;
  std::vector<ExportRunStatus> statuses;
  bool previews = false;
  int previewCount = 0;
  bool cancelOnProgress = false;  // the first progress report cancels
  std::function<void(double)> onProgress;  // called on the run's thread with each report
  std::function<bool()> mayRun;            // the work turn; always granted when empty
  rmt::media::IntermediateCache* cache = nullptr;
  GpuRenderTelemetry telemetry;

  const std::atomic<bool>& CancelFlag() const override { return cancel; }
  std::shared_ptr<zo::ui::GraphicsDevice> Device() const override { return device; }
  rmt::media::IntermediateCache* Cache() const override { return cache; }
  bool MayRun() const override { return !mayRun || mayRun(); }
  void SetProgress(double value) override {
    progress.push_back(value);
    if (cancelOnProgress) cancel.store(true);
    if (onProgress) onProgress(value);
  }
  void SetElapsedSeconds(double) override {}
  void SetEstimatedRemainingSeconds(double) override {}
  void PublishStatus(const ExportRunStatus& status) override { statuses.push_back(status); }
  bool PreviewEnabled() const override { return previews; }
  void PublishPreviewFrame(const rmt::media::VideoFrame&, int64_t, int64_t, int64_t) override {
    ++previewCount;
  }
  GpuRenderTelemetry* Telemetry() override { return &telemetry; }
  bool PrepareVisualizationFeatures(const ExportRequest&, const Sequence&, rmt::engine::FeatureStore&,
                                    std::wstring*) override {
    return true;  // the test sequences draw no visualization
  }
};

std::shared_ptr<zo::ui::GraphicsDevice> SoftDevice() {
  static std::shared_ptr<zo::ui::GraphicsDevice> device =
      zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  return device;
}

// Frames of one flat colour per index, with optional scripted troubles.
class ScriptedFrames final : public ExportFrameSource {
 public:
  ScriptedFrames(std::shared_ptr<zo::ui::GraphicsDevice> device, TestHost* host)
      : device_(device), host_(host) {}

  int64_t cancelAfter = -1;  // sets the cancel flag once this frame was handed out
  int64_t issueAt = -1;      // this frame comes back with an issue
  rmt::engine::ProgramFrameIssue issue;
  std::shared_ptr<std::vector<int64_t>> requested = std::make_shared<std::vector<int64_t>>();

  uint64_t Request(int64_t frameIndex, int) override {
    requested->push_back(frameIndex);
    return static_cast<uint64_t>(frameIndex) + 1;
  }

  std::optional<ProgramFrameQueue::Completed> Wait(uint64_t id, const std::atomic<bool>& cancel) override {
    if (cancel.load()) return std::nullopt;
    const int64_t index = static_cast<int64_t>(id) - 1;
    ProgramFrameQueue::Completed done;
    done.id = id;
    if (index == issueAt) {
      done.issues.push_back(issue);
      return done;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    for (size_t p = 0; p < pixels.size(); p += 4) {
      pixels[p] = static_cast<uint8_t>(index * 20);
      pixels[p + 1] = 100;
      pixels[p + 2] = 200;
      pixels[p + 3] = 255;
    }
    auto texture =
        device_->CreateUploadedTexture(pixels.data(), kWidth, kHeight, zo::ui::GraphicsTextureFormat::Bgra8);
    rmt::media::VideoFrame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.storage = 1;
    frame.nativeSurface = texture->NativeTexture();
    frame.keepAlive = texture;
    done.frame = frame;
    if (index == cancelAfter) host_->cancel.store(true);
    return done;
  }

 private:
  std::shared_ptr<zo::ui::GraphicsDevice> device_;
  TestHost* host_;
};

// A 16-bit stereo WAV of a sine per channel.
void WriteToneWav(const fs::path& file, double seconds, double left, double right, double amplitude = 8000) {
  const int rate = 48000;
  const auto frames = static_cast<uint32_t>(seconds * rate);
  const uint32_t dataBytes = frames * 4;
  std::ofstream out(file, std::ios::binary);
  const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(2);
  u32(rate);
  u32(rate * 4);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  for (uint32_t i = 0; i < frames; ++i) {
    u16(static_cast<uint16_t>(static_cast<int16_t>(amplitude * std::sin(2 * M_PI * left * i / rate))));
    u16(static_cast<uint16_t>(static_cast<int16_t>(amplitude * std::sin(2 * M_PI * right * i / rate))));
  }
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// A 2-second 64x48 sequence at 25 fps, with a tone on A1 when `sound` names a file.
struct Fixture {
  Project project;
  uint64_t sequenceId = 0;

  explicit Fixture(const fs::path& sound = {}) {
    Sequence& s = project.CreateSequence(L"S", {25, 1}, kWidth, kHeight, 48000,
                                         rmt::project::SequenceKind::Timeline, 0);
    sequenceId = s.Id();
    if (!sound.empty()) AddSound(sound, 0, 2 * kSecond);
    // A video track clip keeps the sequence's duration when it has no audio.
    Clip blank;
    blank.id = 900;
    blank.kind = ClipKind::Blank;
    blank.timelineStart = 0;
    blank.timelineDuration = 2 * kSecond;
    blank.sourceOut = 2 * kSecond;
    project.FindSequence(sequenceId)->EnsureUnique().videoTracks.at(0).Insert(blank);
  }

  uint64_t AddSound(const fs::path& file, long long start, long long duration) {
    MediaItem item;
    item.path = file;
    item.name = L"tone";
    item.audioStreams = 1;
    item.sampleRate = 48000;
    item.channelCount = 2;
    item.duration = duration;
    const uint64_t media = project.AddMedia(item, 0).id;
    Clip c;
    c.id = 100 + media;
    c.kind = ClipKind::Audio;
    c.sourceId = media;
    c.timelineStart = start;
    c.timelineDuration = duration;
    c.sourceOut = duration;
    project.FindSequence(sequenceId)->EnsureUnique().audioTracks.at(0).Insert(c);
    return media;
  }

  ExportRequest Request(const fs::path& output) const {
    ExportRequest r;
    r.project = project;
    r.sequenceId = sequenceId;
    r.outputPath = output;
    r.videoCodec = ExportVideoCodec::H264;
    r.audioCodec = ExportAudioCodec::None;
    r.container = ExportContainer::Mp4;
    r.exportAudio = false;
    r.videoBitRate = 200'000;
    return r;
  }

  ExportRequest AudioOnly(const fs::path& output) const {
    ExportRequest r = Request(output);
    r.videoCodec = ExportVideoCodec::None;
    r.audioCodec = ExportAudioCodec::Pcm16;
    r.container = ExportContainer::Wave;
    r.exportAudio = true;
    return r;
  }
};

// Runs a command-line tool found on PATH, without a shell; its standard
// output. `status` receives the exit status (-1 when it could not start).
std::string RunTool(const std::vector<std::string>& args, int* status = nullptr) {
  if (status != nullptr) *status = -1;
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  std::string out;
  if (spawned == 0) {
    char buffer[65536];
    ssize_t n = 0;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    int wstatus = 0;
    if (::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus) && status != nullptr)
      *status = WEXITSTATUS(wstatus);
  }
  ::close(pipeEnds[0]);
  return out;
}

// Whether this build's program frame queue renders pictures: one black frame
// is asked for.
bool ProgramRendererAvailable() {
  ProgramFrameQueue queue;
  queue.Configure(SoftDevice(), nullptr, rmt::engine::ProgramFrameWorkload::Batch);
  rmt::engine::ProgramFramePlan plan;
  plan.outputWidth = kWidth;
  plan.outputHeight = kHeight;
  plan.renderWidth = kWidth;
  plan.renderHeight = kHeight;
  plan.layers.emplace_back();
  const std::atomic<bool> never{false};
  const auto result = queue.WaitForCompleted(queue.Request(plan, true, false), never);
  if (!result) ADD_FAILURE() << "the frame queue gave no answer";
  return result && result->error != rmt::engine::kProgramRenderingUnavailable;
}

// Scripted frames for a run; `requested` (may be null) receives the frame
// indexes asked for, which outlive the source.
ExportRunOptions Scripted(TestHost* host, std::shared_ptr<std::vector<int64_t>> requested = nullptr,
                          int64_t cancelAfter = -1) {
  ExportRunOptions options;
  options.frameSource = [host, requested, cancelAfter](const ExportFrameSourceSetup& setup) {
    auto frames = std::make_unique<ScriptedFrames>(setup.device, host);
    if (requested != nullptr) frames->requested = requested;
    frames->cancelAfter = cancelAfter;
    return frames;
  };
  return options;
}

TEST(ExportRunHelpers, ProfileNamesRotationKeyFramesAndWarnings) {
  EXPECT_EQ(DeliveredVideoProfileName(ExportVideoCodec::H264, 100), L"High");
  EXPECT_EQ(DeliveredVideoProfileName(ExportVideoCodec::H264, 578), L"Constrained Baseline");
  EXPECT_EQ(DeliveredVideoProfileName(ExportVideoCodec::Hevc, 2), L"Main 10");
  EXPECT_EQ(DeliveredVideoProfileName(ExportVideoCodec::ProRes, 5), L"4444 XQ");
  EXPECT_EQ(DeliveredVideoProfileName(ExportVideoCodec::Av1, 2), L"Professional");
  EXPECT_EQ(DeliveredVideoProfileName(ExportVideoCodec::Vp9, 2), L"Profile 2");
  EXPECT_EQ(DeliveredVideoProfileName(ExportVideoCodec::H264, 7), L"Profile 7");
  EXPECT_EQ(DeliveredVideoProfileName(ExportVideoCodec::H264, -99), L"");

  EXPECT_EQ(NormalizeExportRotation(-90), 270);
  EXPECT_EQ(NormalizeExportRotation(450), 90);
  EXPECT_EQ(NormalizeExportRotation(45), 0);
  EXPECT_EQ(NormalizeExportRotation(-180), 180);

  EXPECT_EQ(ExportKeyFrameDistance(2, 7, {30000, 1001}), 60);
  EXPECT_EQ(ExportKeyFrameDistance(1000, 7, {60, 1}), 10000);
  EXPECT_EQ(ExportKeyFrameDistance(0.001, 7, {25, 1}), 1);
  EXPECT_EQ(ExportKeyFrameDistance(0, 7, {25, 1}), 7);
  EXPECT_EQ(ExportKeyFrameDistance(2, 7, {25, 0}), 0);

  EXPECT_EQ(CaptionStreamKind(ExportContainer::Mxf), 0);
  EXPECT_EQ(CaptionStreamKind(ExportContainer::Matroska), 2);
  EXPECT_EQ(CaptionStreamKind(ExportContainer::QuickTime), 1);
  EXPECT_EQ(CaptionStreamKind(ExportContainer::WebM), 0);

  ExportQueue::Completed record;
  AppendExportWarning(record, "The XMP sidecar could not be installed.");
  record.error = "The report folder is missing.";
  AppendExportWarning(record, "The loudness report could not be installed.");
  EXPECT_EQ(record.warnings, "The XMP sidecar could not be installed. The report folder is missing.");
  EXPECT_TRUE(record.error.empty());
}

TEST(ExportRunHelpers, SourceFailureSentences) {
  struct Case {
    std::wstring name, hint;
    std::string detail, expected;
  } cases[] = {
      {L"beach.mov", L"Reconnect the file.", "",
       "A source frame could not be rendered (beach.mov). Reconnect the file."},
      {L"", L"", "", "A source frame could not be rendered."},
      {L"beach.mov", L"Reconnect the file.",
       "The video decoder failed: Invalid data found when processing input",
       "The video decoder failed: Invalid data found when processing input"},
  };
  for (const Case& c : cases) {
    rmt::engine::ProgramFrameIssue issue;
    issue.kind = rmt::engine::ProgramFrameIssueKind::MediaOffline;
    issue.name = c.name;
    issue.hint = c.hint;
    issue.detail = c.detail;
    const ExportQueue::SourceFailure failure = MakeSourceFailure(issue, {25, 1});
    EXPECT_EQ(failure.kind, "offline_media");
    EXPECT_EQ(SourceFailureSentence(failure), c.expected);
  }
  rmt::engine::ProgramFrameIssue other;
  other.kind = static_cast<rmt::engine::ProgramFrameIssueKind>(9);
  EXPECT_EQ(MakeSourceFailure(other, {25, 1}).kind, "source_failure");
}

TEST(ExportRunHelpers, RemainingTimeRingRestartsEachPass) {
  ExportEtaWindow eta;
  // The first sample of a pass falls back to the simple estimate.
  EXPECT_DOUBLE_EQ(eta.Update(1, 10, 100, 5.0, 0.1), 45.0);
  // 10 more units in 5 more seconds: 2 units a second, 80 to go.
  EXPECT_DOUBLE_EQ(eta.Update(1, 20, 100, 10.0, 0.2), 40.0);
  EXPECT_EQ(eta.count, 2);
  EXPECT_DOUBLE_EQ(eta.Update(2, 60, 100, 12.0, 0.6), 8.0);
  EXPECT_EQ(eta.count, 1);
  EXPECT_EQ(eta.pass, 2);
}

TEST(ExportRunHelpers, WarmupFilesFollowAudibilityAndRange) {
  Fixture f;
  auto clipOf = [&](uint64_t media, long long start) {
    Clip c;
    c.id = 500 + media + static_cast<uint64_t>(start / kSecond) * 10;
    c.kind = ClipKind::Audio;
    c.sourceId = media;
    c.timelineStart = start;
    c.timelineDuration = kSecond;
    c.sourceOut = kSecond;
    return c;
  };
  auto addMedia = [&](const char* path) {
    MediaItem item;
    item.path = path;
    item.audioStreams = 1;
    return f.project.AddMedia(item, 0).id;
  };
  const uint64_t a = addMedia("/m/./a.wav");
  const uint64_t b = addMedia("/m/b.wav");
  const uint64_t c = addMedia("/m/c.wav");
  Sequence& s = *f.project.FindSequence(f.sequenceId);
  ASSERT_TRUE(s.EnsureUnique().audioTracks.at(0).Insert(clipOf(a, 0)));
  ASSERT_TRUE(s.EnsureUnique().audioTracks.at(0).Insert(clipOf(a, kSecond)));  // the same file once
  rmt::project::Track& a2 = s.AddAudioTrack(901, L"A2");
  ASSERT_TRUE(a2.Insert(clipOf(b, 0)));
  rmt::project::Track& a3 = s.AddAudioTrack(902, L"A3");
  ASSERT_TRUE(a3.Insert(clipOf(c, 5 * kSecond)));  // outside the range

  const auto files = ExportWarmupFiles(f.project, s, 0, 2 * kSecond, std::nullopt);
  EXPECT_EQ(files, (std::vector<fs::path>{"/m/a.wav", "/m/b.wav"}));

  // A solo on A2 silences A1.
  s.FindTrack(901)->EnsureUnique().soloed = true;
  MediaItem overlay;
  overlay.path = "/m/logo.png";
  EXPECT_EQ(ExportWarmupFiles(f.project, s, 0, 2 * kSecond, overlay),
            (std::vector<fs::path>{"/m/b.wav", "/m/logo.png"}));
}

TEST(ExportRun, RefusedRequestsLeaveNothingBehind) {
  struct Case {
    const char* expected;
    std::function<void(ExportRequest&, TestHost&)> change;
  } cases[] = {
      {"The selected sequence has no duration to export.",
       [](ExportRequest& r, TestHost&) { r.sequenceId = 77; }},
      {"No shared GPU is configured for export.", [](ExportRequest&, TestHost& h) { h.device = nullptr; }},
      {"The export dimensions are not supported by the selected format.",
       [](ExportRequest& r, TestHost&) { r.outputWidth = 1919; }},
      {"The selected export range is empty.",
       [](ExportRequest& r, TestHost&) { r.rangeStart = 10 * kSecond; }},
      {"The embedded caption track is unavailable.",
       [](ExportRequest& r, TestHost&) { r.caption.exportMode = CaptionExportMode::Embed; }},
      {"The selected sequence has no audio to export.",
       [](ExportRequest& r, TestHost&) {
         r.videoCodec = ExportVideoCodec::None;
         r.audioCodec = ExportAudioCodec::Pcm16;
         r.container = ExportContainer::Wave;
         r.exportAudio = true;
       }},
  };
  const fs::path dir = testing::ScratchDir("export-run");
  Fixture f;
  for (const Case& c : cases) {
    TestHost host;
    host.device = SoftDevice();
    ExportRequest request = f.Request(dir / "out.mp4");
    c.change(request, host);
    const ExportQueue::Completed record = RunExport(std::move(request), host, Scripted(&host));
    EXPECT_FALSE(record.ok);
    EXPECT_FALSE(record.canceled);
    EXPECT_EQ(record.error, c.expected);
    EXPECT_TRUE(Listing(dir).empty()) << c.expected;
  }
}

TEST(ExportRun, WithoutAGraphicsDeviceTheExportFailsCleanly) {
  const fs::path dir = testing::ScratchDir("export-run");
  const fs::path output = dir / "out.mp4";
  { std::ofstream(output) << "earlier export"; }
  Fixture f;
  TestHost host;  // no device
  const ExportQueue::Completed record = RunExport(f.Request(output), host);
  EXPECT_FALSE(record.ok);
  EXPECT_FALSE(record.canceled);
  EXPECT_FALSE(record.error.empty());
  EXPECT_EQ(record.framesWritten, 0);
  EXPECT_EQ(ReadAll(output), "earlier export");
  EXPECT_EQ(Listing(dir), std::set<std::string>{"out.mp4"});
}

TEST(ExportRun, ScriptedVideoIsEncodedPublishedAndProbed) {
  const fs::path dir = testing::ScratchDir("export-run");
  const fs::path output = dir / "out.mp4";
  const fs::path tone = dir / "tone.wav";
  WriteToneWav(tone, 2.0, 440, 660);
  Fixture f(tone);
  TestHost host;
  host.device = SoftDevice();
  host.previews = true;
  auto requested = std::make_shared<std::vector<int64_t>>();
  ExportRequest request = f.Request(output);
  request.exportAudio = true;
  request.audioCodec = ExportAudioCodec::Aac;
  request.loudness.enabled = true;
  request.videoCodec = ExportVideoCodec::Mpeg4;  // an encoder with two passes
  request.videoRateControl = rmt::media::VideoRateControl::TwoPassVariable;
  request.rangeEnd = kSecond;
  const ExportQueue::Completed record = RunExport(std::move(request), host, Scripted(&host, requested));
  ASSERT_TRUE(record.ok) << record.error;
  EXPECT_EQ(record.framesWritten, 25);
  EXPECT_FALSE(record.encoderName.empty());
  EXPECT_FALSE(record.deliveredVideoProfile.empty());
  // Each pass asks for every frame once, in order.
  ASSERT_EQ(requested->size(), 50u);
  EXPECT_EQ((*requested)[24], 24);
  EXPECT_EQ((*requested)[25], 0);
  // Progress only grows and reaches the end: the loudness pass covers the
  // first third, each video pass one more.
  ASSERT_FALSE(host.progress.empty());
  for (size_t i = 1; i < host.progress.size(); ++i) EXPECT_GE(host.progress[i], host.progress[i - 1]);
  EXPECT_DOUBLE_EQ(host.progress.back(), 1.0);
  const auto firstAbove = [&](double value) {
    return *std::find_if(host.progress.begin(), host.progress.end(),
                         [&](double p) { return p > value + 1e-9; });
  };
  EXPECT_NEAR(firstAbove(1.0 / 3), 1.0 / 3 + 1.0 / 75, 1e-9);  // the first frame of the first video pass
  EXPECT_NEAR(firstAbove(2.0 / 3), 2.0 / 3 + 1.0 / 75, 1e-9);
  EXPECT_EQ(host.statuses.front().activity, L"Analyzing Loudness");
  EXPECT_EQ(host.statuses.back().pass, 3);
  EXPECT_EQ(host.statuses.back().passCount, 3);
  EXPECT_GE(host.previewCount, 2);  // the second pass's first and last frames at least
  EXPECT_EQ(host.telemetry.Get().framesEncoded, 50u);
  // Only the export remains: no statistics folder, raw audio or staging file.
  EXPECT_EQ(Listing(dir), (std::set<std::string>{"out.mp4", "tone.wav"}));
  const auto probe = rmt::media::ProbeMediaCore(output);
  ASSERT_TRUE(probe.error.empty()) << probe.error;
  EXPECT_EQ(probe.info.videoStreams, 1);
  EXPECT_EQ(probe.info.audioStreams, 1);
  EXPECT_EQ(probe.info.width, kWidth);
}

// The encoder waits for the export's work turn before every frame, inside
// the telemetry's yield stage; a cancel during the wait ends the export.
TEST(ExportRun, FramesWaitForTheWorkTurn) {
  using rmt::media::MediaWorkTier;
  for (const bool cancelWhileHeld : {false, true}) {
    SCOPED_TRACE(cancelWhileHeld);
    const fs::path dir = testing::ScratchDir("export-run");
    Fixture f;
    TestHost host;
    host.device = SoftDevice();
    // Every look at the clock moves it 100 ms: playback just left, so the
    // background export is held for the 500 ms resume delay.
    uint64_t now = 0;
    rmt::media::MediaWorkGovernor governor([&now] { return now += 100; });
    governor.SetWants(MediaWorkTier::Playback, true);
    governor.SetWants(MediaWorkTier::BackgroundExport, true);
    governor.SetWants(MediaWorkTier::Playback, false);
    int refusals = 0;
    host.mayRun = [&] {
      if (governor.MayRun(MediaWorkTier::BackgroundExport)) return true;
      if (++refusals == 2 && cancelWhileHeld) host.cancel.store(true);
      return false;
    };
    ExportRequest request = f.Request(dir / "out.mp4");
    request.rangeEnd = kSecond / 5;  // 5 frames
    const ExportQueue::Completed record = RunExport(std::move(request), host, Scripted(&host));
    const GpuRenderTelemetry::Snapshot t = host.telemetry.Get();
    const auto& yield = t.stages[static_cast<int>(GpuRenderTelemetry::Stage::Yield)];
    if (cancelWhileHeld) {
      EXPECT_FALSE(record.ok);
      EXPECT_TRUE(record.canceled);
      EXPECT_EQ(record.error, "Export canceled.");
      EXPECT_EQ(refusals, 2);
      EXPECT_EQ(t.framesEncoded, 0u);
      EXPECT_FALSE(fs::exists(dir / "out.mp4"));
    } else {
      ASSERT_TRUE(record.ok) << record.error;
      EXPECT_EQ(record.framesWritten, 5);
      EXPECT_GE(refusals, 3);
      EXPECT_EQ(yield.count, 5u);  // one wait per frame, however short
      EXPECT_GE(yield.largestMicros, static_cast<uint32_t>(refusals) * 10000u);  // 10 ms per refusal
    }
  }
}

// With a RAM cache the run pre-reads every distinct file once, the decoders
// read from it, and the export is the same as without it.
TEST(ExportRun, WarmUpFillsTheCacheOncePerFile) {
  const fs::path dir = testing::ScratchDir("export-run");
  const fs::path low = dir / "low.wav", high = dir / "high.wav";
  WriteToneWav(low, 1.0, 440, 440);
  WriteToneWav(high, 1.0, 880, 880);
  Fixture f;
  f.AddSound(low, 0, kSecond);
  f.AddSound(high, kSecond, kSecond / 2);
  f.AddSound(dir / "./low.wav", kSecond + kSecond / 2, kSecond / 2);  // the same file again

  struct Case {
    const char* name;
    uint64_t budget;  // 0: no cache at all
    uint64_t warmed;
  } cases[] = {{"no cache", 0, 0}, {"cache", 64ull << 20, 2}, {"cache turned off", 1, 0}};
  std::string reference;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<rmt::media::IntermediateCache> cache;
    TestHost host;
    if (c.budget != 0) {
      cache.emplace(c.budget == 1 ? 0 : c.budget);
      host.cache = &*cache;
    }
    const fs::path output = dir / (std::string(c.name) + ".wav");
    const ExportQueue::Completed record = RunExport(f.AudioOnly(output), host);
    ASSERT_TRUE(record.ok) << record.error;
    EXPECT_EQ(record.warmedFiles, c.warmed);
    EXPECT_GE(record.warmupSeconds, 0.0);
    ASSERT_FALSE(host.statuses.empty());
    EXPECT_EQ(host.statuses.back().warmedFiles, c.warmed);
    if (c.warmed != 0) {
      const rmt::media::IntermediateCache::Stats stats = cache->GetStats();
      EXPECT_EQ(stats.entries, 2u);
      EXPECT_EQ(record.cacheBudgetBytes, c.budget);
      EXPECT_EQ(record.cacheBytes, fs::file_size(low) + fs::file_size(high));
      EXPECT_EQ(host.statuses.back().cacheBytes, record.cacheBytes);
      EXPECT_GE(record.cacheHits, 2u);  // every clip's decoder opened from RAM
      EXPECT_EQ(record.cacheHits, stats.hits);
    }
    if (reference.empty()) {
      reference = ReadAll(output);
    } else {
      EXPECT_EQ(ReadAll(output), reference);
    }
  }
}

TEST(ExportRun, StillsAndImageSequences) {
  struct Case {
    bool asSequence;
    std::set<std::string> files;
  } cases[] = {
      {false, {"shot_0001.png"}},
      {true, {}},
  };
  for (int i = 1; i <= 25; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "shot_%04d.png", i);
    cases[1].files.insert(name);
  }
  for (const Case& c : cases) {
    const fs::path dir = testing::ScratchDir("export-run");
    Fixture f;
    TestHost host;
    host.device = SoftDevice();
    auto requested = std::make_shared<std::vector<int64_t>>();
    ExportRequest request = f.Request(dir / "shot_0001.png");
    request.videoCodec = ExportVideoCodec::Png;
    request.container = ExportContainer::ImageSequence;
    request.exportAsSequence = c.asSequence;
    request.rangeEnd = kSecond;
    const ExportQueue::Completed record = RunExport(std::move(request), host, Scripted(&host, requested));
    ASSERT_TRUE(record.ok) << record.error;
    EXPECT_EQ(record.framesWritten, static_cast<int64_t>(c.files.size()));
    EXPECT_EQ(requested->size(), c.files.size());
    EXPECT_EQ(Listing(dir), c.files);  // the staging folder is gone
  }
}

TEST(ExportRun, CancellationKeepsTheEarlierExportByteForByte) {
  // Cancelled mid-way, and cancelled while the encoder finishes (after the
  // last frame was handed out).
  for (const int64_t cancelAfter : {3, 24}) {
    const fs::path dir = testing::ScratchDir("export-run");
    const fs::path output = dir / "out.mp4";
    { std::ofstream(output, std::ios::binary) << std::string("earlier\0export", 14); }
    const std::string before = ReadAll(output);
    Fixture f;
    TestHost host;
    host.device = SoftDevice();
    const ExportRunOptions options = Scripted(&host, nullptr, cancelAfter);
    ExportRequest request = f.Request(output);
    request.rangeEnd = kSecond;
    request.videoCodec = ExportVideoCodec::Mpeg4;
    request.videoRateControl = rmt::media::VideoRateControl::TwoPassVariable;
    const ExportQueue::Completed record = RunExport(std::move(request), host, options);
    EXPECT_FALSE(record.ok);
    EXPECT_TRUE(record.canceled);
    EXPECT_EQ(record.error, "Export canceled.");
    EXPECT_EQ(ReadAll(output), before);
    EXPECT_EQ(Listing(dir), std::set<std::string>{"out.mp4"}) << cancelAfter;
  }
}

TEST(ExportRun, CancellingTheLoudnessPassLeavesNoTemporaryFile) {
  const fs::path dir = testing::ScratchDir("export-run");
  const fs::path tone = dir / "tone.wav";
  WriteToneWav(tone, 2.0, 440, 660);
  const fs::path output = dir / "out.wav";
  { std::ofstream(output) << "earlier export"; }
  Fixture f(tone);
  TestHost host;
  host.cancelOnProgress = true;
  ExportRequest request = f.AudioOnly(output);
  request.loudness.enabled = true;
  const ExportQueue::Completed record = RunExport(std::move(request), host);
  EXPECT_FALSE(record.ok);
  EXPECT_TRUE(record.canceled);
  EXPECT_EQ(record.error, "Export canceled.");
  EXPECT_EQ(ReadAll(output), "earlier export");
  EXPECT_EQ(Listing(dir), (std::set<std::string>{"out.wav", "tone.wav"}));
}

TEST(ExportRun, AFrameWithAnIssueEndsTheExportWithItsKind) {
  const fs::path dir = testing::ScratchDir("export-run");
  Fixture f;
  TestHost host;
  host.device = SoftDevice();
  ExportRunOptions options;
  options.frameSource = [&host](const ExportFrameSourceSetup& setup) {
    auto frames = std::make_unique<ScriptedFrames>(setup.device, &host);
    frames->issueAt = 2;
    frames->issue.kind = rmt::engine::ProgramFrameIssueKind::DecodeFailed;
    frames->issue.name = L"beach.mov";
    frames->issue.detail = "The video decoder failed: End of file";
    return frames;
  };
  const ExportQueue::Completed record = RunExport(f.Request(dir / "out.mp4"), host, options);
  EXPECT_FALSE(record.ok);
  EXPECT_EQ(record.error, "The video decoder failed: End of file");
  ASSERT_TRUE(record.sourceFailure.has_value());
  EXPECT_EQ(record.sourceFailure->kind, "decode_failure");
  EXPECT_TRUE(Listing(dir).empty());
}

TEST(ExportRun, AudioOnlyExportWithLoudnessPass) {
  const fs::path dir = testing::ScratchDir("export-run");
  const fs::path tone = dir / "tone.wav";
  // So quiet that normalising cannot bring it to the target.
  WriteToneWav(tone, 2.0, 440, 660, 2);
  Fixture f(tone);
  for (const bool loudness : {false, true}) {
    const fs::path output = dir / (loudness ? "loud.wav" : "plain.wav");
    TestHost host;
    ExportRequest request = f.AudioOnly(output);
    request.loudness.enabled = loudness;
    request.loudness.writeReport = loudness;
    const ExportQueue::Completed record = RunExport(std::move(request), host);
    ASSERT_TRUE(record.ok) << record.error;
    EXPECT_TRUE(record.error.empty());
    const auto probe = rmt::media::ProbeMediaCore(output);
    ASSERT_TRUE(probe.error.empty()) << probe.error;
    EXPECT_EQ(probe.info.audioStreams, 1);
    EXPECT_EQ(probe.info.videoStreams, 0);
    EXPECT_NEAR(static_cast<double>(probe.info.duration) / kSecond, 2.0, 0.01);
    EXPECT_EQ(host.statuses.back().passCount, loudness ? 2 : 1);
    EXPECT_DOUBLE_EQ(host.progress.back(), 1.0);
    if (loudness) {
      // Pass 1 fills the first half; a quiet tone misses the target by far,
      // and the pass says so in the record.
      EXPECT_EQ(host.statuses.front().activity, L"Analyzing Loudness");
      EXPECT_FALSE(record.warnings.empty());
    }
  }
  // The report sits beside its export; no raw audio or staging file is left.
  const std::set<std::string> names = Listing(dir);
  for (const std::string& name : names) {
    EXPECT_TRUE(name == "tone.wav" || name == "plain.wav" || name == "loud.wav" ||
                name.find("_LoudnessLog.xml") != std::string::npos)
        << name;
  }
  EXPECT_EQ(names.size(), 4u);
}

TEST(ExportRun, FailingSidecarsAreWarningsOfASuccessfulExport) {
  const fs::path dir = testing::ScratchDir("export-run");
  const fs::path tone = dir / "tone.wav";
  WriteToneWav(tone, 1.0, 440, 660);
  Fixture f(tone);
  const fs::path output = dir / "out.wav";
  // A folder where the XMP sidecar would go makes it fail.
  fs::create_directory(MetadataSidecarPath(output));
  TestHost host;
  ExportRequest request = f.AudioOnly(output);
  request.metadataExportMode = MetadataExportMode::Sidecar;
  request.metadata.title = L"Cut";
  request.caption.exportMode = CaptionExportMode::Sidecar;  // without a caption track
  const ExportQueue::Completed record = RunExport(std::move(request), host);
  EXPECT_TRUE(record.ok) << record.error;
  EXPECT_TRUE(record.error.empty());
  EXPECT_EQ(record.warnings,
            "The XMP sidecar could not be installed. The caption sidecar could not be installed.");
  EXPECT_TRUE(fs::is_regular_file(output));
}

TEST(ExportRun, TheQueueRunsItOnItsWorkerWithAPrivateSnapshot) {
  const fs::path dir = testing::ScratchDir("export-run");
  const fs::path tone = dir / "tone.wav";
  WriteToneWav(tone, 1.0, 440, 660);
  Fixture f(tone);
  ExportQueue queue(MakeExportQueueRun());
  ExportRequest request = f.AudioOnly(dir / "out.wav");
  request.allowHardwareDecoding = false;
  ASSERT_TRUE(request.project.SharesDataWith(f.project));
  ASSERT_TRUE(queue.Start(std::move(request)));
  queue.WaitUntilIdle();
  const std::vector<ExportQueue::Completed> done = queue.TakeCompleted();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_TRUE(done[0].ok) << done[0].error;
  EXPECT_DOUBLE_EQ(queue.Progress(), 1.0);
  EXPECT_EQ(queue.Status().passCount, 1);
  // Software decoding was forced on the run's copy only.
  for (const auto& media : f.project.Media()) EXPECT_FALSE(media->softwareDecodeOnly);
}

TEST(ExportRun, AnAudioDecoderFailureReachesTheRecord) {
  const fs::path dir = testing::ScratchDir("export-run");
  const fs::path broken = dir / "broken.wav";
  { std::ofstream(broken) << "RIFF but not really a wave file at all"; }
  Fixture f(broken);
  for (const bool loudness : {false, true}) {
    TestHost host;
    ExportRequest request = f.AudioOnly(dir / "out.wav");
    request.loudness.enabled = loudness;
    const ExportQueue::Completed record = RunExport(std::move(request), host);
    EXPECT_FALSE(record.ok);
    EXPECT_FALSE(record.canceled);
    // The decoder's own sentence, also when the loudness pass met it first.
    EXPECT_NE(record.error.find("Invalid data found"), std::string::npos) << record.error;
    EXPECT_EQ(Listing(dir), std::set<std::string>{"broken.wav"});
  }
}

// key=value lines of one ffprobe call on `file`, in order.
std::vector<std::pair<std::string, std::string>> ProbeFields(const fs::path& file,
                                                              std::vector<std::string> entries) {
  std::vector<std::string> args{"ffprobe", "-v", "error"};
  args.insert(args.end(), entries.begin(), entries.end());
  args.insert(args.end(), {"-of", "default=nw=1", file.string()});
  std::vector<std::pair<std::string, std::string>> fields;
  const std::string out = RunTool(args);
  size_t from = 0;
  while (from < out.size()) {
    size_t to = out.find('\n', from);
    if (to == std::string::npos) to = out.size();
    const std::string line = out.substr(from, to - from);
    const size_t eq = line.find('=');
    if (eq != std::string::npos) fields.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    from = to + 1;
  }
  return fields;
}

std::string Field(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& key) {
  for (const auto& [k, v] : fields)
    if (k == key) return v;
  return "<missing " + key + ">";
}

double ToDouble(const std::string& text) {
  double value = -1;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The decoded first audio stream of `file`, down-mixed to mono floats.
std::vector<float> DecodedMono(const fs::path& file) {
  const std::string pcm = RunTool({"ffmpeg", "-v", "error", "-i", file.string(), "-map", "0:a:0", "-ac", "1",
                                   "-f", "f32le", "-acodec", "pcm_f32le", "-"});
  std::vector<float> samples(pcm.size() / sizeof(float));
  if (!samples.empty()) std::memcpy(samples.data(), pcm.data(), samples.size() * sizeof(float));
  return samples;
}

// The frequency of a sine over [from, to) seconds, from the spacing of its
// rising zero crossings (interpolated between samples); 0 without two.
double ZeroCrossingFrequency(const std::vector<float>& samples, double from, double to, int rate = 48000) {
  const size_t first = static_cast<size_t>(from * rate);
  const size_t last = std::min(samples.size(), static_cast<size_t>(to * rate));
  double firstCrossing = -1;
  double lastCrossing = -1;
  int crossings = 0;
  for (size_t i = first + 1; i < last; ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      const double at = static_cast<double>(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
      if (crossings == 0) firstCrossing = at;
      lastCrossing = at;
      ++crossings;
    }
  }
  return crossings >= 2 ? (crossings - 1) * rate / (lastCrossing - firstCrossing) : 0.0;
}

// A cut written as a project document and read back: a red and a blue 1 s
// FFV1 clip, each over a tone of its own (440 Hz under red, 880 Hz under
// blue). The media were probed from the real files, so they carry their real
// identities. Media and document live in `dir`/media, exports go to `dir`/out.
struct SavedCut {
  fs::path mediaDir, outDir;
  Project loaded;
  uint64_t sequenceId = 0;

  ExportRequest Request(const fs::path& output) const {
    ExportRequest r;
    r.project = loaded;
    r.sequenceId = sequenceId;
    r.outputPath = output;
    r.videoCodec = ExportVideoCodec::H264;
    r.audioCodec = ExportAudioCodec::Aac;
    r.container = ExportContainer::Mp4;
    r.exportAudio = true;
    r.videoBitRate = 200'000;
    return r;
  }
};

void BuildSavedCut(const fs::path& dir, SavedCut* cut) {
  cut->mediaDir = dir / "media";
  cut->outDir = dir / "out";
  fs::create_directories(cut->mediaDir);
  fs::create_directories(cut->outDir);
  Fixture f;
  Sequence& s = *f.project.FindSequence(f.sequenceId);
  s.EnsureUnique().videoTracks.at(0).Remove(900);
  std::map<uint64_t, MediaItem> probedItems;
  const auto addProbed = [&](const fs::path& file) -> uint64_t {
    const rmt::media::MediaProbeResult probed = rmt::media::ProbeMedia(file);
    EXPECT_TRUE(probed.Succeeded()) << probed.error;
    EXPECT_FALSE(probed.item.identityHigh == 0 && probed.item.identityLow == 0) << file;
    const uint64_t id = f.project.AddMedia(probed.item, 0).id;
    probedItems[id] = probed.item;
    return id;
  };
  struct Part {
    const char* colour;
    double hz;
  };
  long long start = 0;
  for (const Part part : {Part{"red", 440}, Part{"blue", 880}}) {
    const fs::path picture = cut->mediaDir / (std::string(part.colour) + ".mkv");
    int status = -1;
    RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
             std::string("color=c=") + part.colour + ":s=64x48:r=25:d=1", "-c:v", "ffv1", picture.string()},
            &status);
    ASSERT_EQ(status, 0);
    const fs::path sound = cut->mediaDir / (std::string(part.colour) + ".wav");
    WriteToneWav(sound, 1.0, part.hz, part.hz);
    for (const bool video : {true, false}) {
      Clip c;
      c.sourceId = addProbed(video ? picture : sound);
      c.id = 700 + c.sourceId;
      c.kind = video ? ClipKind::Video : ClipKind::Audio;
      c.timelineStart = start;
      c.timelineDuration = kSecond;
      c.sourceOut = kSecond;
      auto& tracks = video ? s.EnsureUnique().videoTracks : s.EnsureUnique().audioTracks;
      ASSERT_TRUE(tracks.at(0).Insert(c));
    }
    start += kSecond;
  }

  const fs::path document = cut->mediaDir / "cut.reelmint";
  std::string error;
  ASSERT_TRUE(rmt::project::SaveProject(f.project, document, &error, nullptr)) << error;
  ASSERT_TRUE(rmt::project::LoadProject(document, &cut->loaded, nullptr, &error)) << error;
  cut->sequenceId = f.sequenceId;
  ASSERT_NE(cut->loaded.FindSequence(cut->sequenceId), nullptr);
  // The document kept each file's identity.
  ASSERT_EQ(cut->loaded.Media().size(), probedItems.size());
  for (const auto& media : cut->loaded.Media()) {
    const MediaItem& probed = probedItems.at(media->id);
    EXPECT_EQ(media->path, probed.path);
    EXPECT_EQ(media->identityHigh, probed.identityHigh);
    EXPECT_EQ(media->identityLow, probed.identityLow);
    EXPECT_EQ(media->fileSize, probed.fileSize);
  }
}

bool EndToEndToolsReady() {
  int status = -1;
  RunTool({"ffprobe", "-version"}, &status);
  if (status != 0) return false;
  RunTool({"ffmpeg", "-version"}, &status);
  return status == 0;
}

// The whole road with the real renderer, from a saved project document to
// H.264 and AAC in MP4, read back with the command-line tools.
TEST(ExportRun, EndToEndWithTheProgramRenderer) {
  if (!ProgramRendererAvailable())
    GTEST_SKIP() << "the program frame renderer is not available in this build yet";
  if (!EndToEndToolsReady()) GTEST_SKIP() << "ffmpeg or ffprobe is missing";

  SavedCut cut;
  BuildSavedCut(testing::ScratchDir("export-run"), &cut);
  ASSERT_FALSE(HasFatalFailure());
  const fs::path output = cut.outDir / "out.mp4";
  TestHost host;
  host.device = SoftDevice();
  const ExportQueue::Completed record = RunExport(cut.Request(output), host);
  ASSERT_TRUE(record.ok) << record.error;
  EXPECT_EQ(record.framesWritten, 50);
  // Only the export is left: no staging or temporary file.
  EXPECT_EQ(Listing(cut.outDir), std::set<std::string>{"out.mp4"});

  const auto format = ProbeFields(output, {"-show_entries", "format=format_name:format_tags=major_brand"});
  EXPECT_NE(Field(format, "format_name").find("mp4"), std::string::npos);
  EXPECT_NE(Field(format, "TAG:major_brand"), "qt  ");  // an MP4, not a QuickTime movie
  const auto streams = ProbeFields(output, {"-show_entries", "stream=codec_type"});
  EXPECT_EQ(streams.size(), 2u);
  const auto video = ProbeFields(output, {"-count_frames", "-select_streams", "v:0", "-show_entries",
                                          "stream=codec_name,width,height,r_frame_rate,nb_read_frames"});
  EXPECT_EQ(Field(video, "codec_name"), "h264");
  EXPECT_EQ(Field(video, "width"), std::to_string(kWidth));
  EXPECT_EQ(Field(video, "height"), std::to_string(kHeight));
  EXPECT_EQ(Field(video, "r_frame_rate"), "25/1");
  EXPECT_EQ(Field(video, "nb_read_frames"), "50");
  const auto audio = ProbeFields(
      output, {"-select_streams", "a:0", "-show_entries", "stream=codec_name,sample_rate,channels,duration"});
  EXPECT_EQ(Field(audio, "codec_name"), "aac");
  EXPECT_EQ(Field(audio, "sample_rate"), "48000");
  EXPECT_EQ(Field(audio, "channels"), "2");
  EXPECT_NEAR(ToDouble(Field(audio, "duration")), 2.0, 1024.0 / 48000) << Field(audio, "duration");

  // The last frame of the first clip is red, the first of the second blue.
  const auto pixel = [&](int frame) {
    const std::string rgb = RunTool({"ffmpeg", "-v", "error", "-i", output.string(), "-vf",
                                     "select=eq(n\\," + std::to_string(frame) + ")", "-frames:v", "1", "-f",
                                     "rawvideo", "-pix_fmt", "rgb24", "-"});
    const size_t centre = (static_cast<size_t>(kHeight / 2) * kWidth + kWidth / 2) * 3;
    return rgb.size() > centre + 2
               ? std::array<int, 3>{static_cast<uint8_t>(rgb[centre]), static_cast<uint8_t>(rgb[centre + 1]),
                                    static_cast<uint8_t>(rgb[centre + 2])}
               : std::array<int, 3>{-1, -1, -1};
  };
  const auto red = pixel(24);
  const auto blue = pixel(25);
  EXPECT_GT(red[0], 200);
  EXPECT_LT(red[2], 60);
  EXPECT_LT(blue[0], 60);
  EXPECT_GT(blue[2], 200);

  // Each clip's own tone sounds under it, at its own pitch.
  const std::vector<float> samples = DecodedMono(output);
  EXPECT_NEAR(static_cast<double>(samples.size()) / 48000, 2.0, 1024.0 / 48000);
  EXPECT_NEAR(ZeroCrossingFrequency(samples, 0.1, 0.9), 440, 3);
  EXPECT_NEAR(ZeroCrossingFrequency(samples, 1.1, 1.9), 880, 3);
}

// Cues of a caption track burnt into the picture through the real renderer:
// frames under the cue differ from the clip below the caption, frames after
// it do not.
TEST(ExportRun, BurntInCaptionsAreDrawnOnlyWhileTheirCueShows) {
  if (!ProgramRendererAvailable())
    GTEST_SKIP() << "the program frame renderer is not available in this build yet";
  if (!EndToEndToolsReady()) GTEST_SKIP() << "ffmpeg or ffprobe is missing";
  SavedCut cut;
  BuildSavedCut(testing::ScratchDir("export-run"), &cut);
  ASSERT_FALSE(HasFatalFailure());
  const fs::path output = cut.outDir / "burnt.mp4";
  ExportRequest request = cut.Request(output);
  request.rangeStart = 0;
  request.rangeEnd = kSecond;
  request.caption.exportMode = CaptionExportMode::BurnIn;
  auto track = std::make_shared<CaptionTrack>();
  track->cues = {{kSecond / 5, kSecond * 3 / 5, L"HHHH"}};
  request.captionTrack = track;
  TestHost host;
  host.device = SoftDevice();
  const ExportQueue::Completed record = RunExport(std::move(request), host);
  ASSERT_TRUE(record.ok) << record.error;
  const auto nonRedPixels = [&](int frame) {
    const std::string rgb = RunTool({"ffmpeg", "-v", "error", "-i", output.string(), "-vf",
                                     "select=eq(n\\," + std::to_string(frame) + ")", "-frames:v", "1", "-f",
                                     "rawvideo", "-pix_fmt", "rgb24", "-"});
    EXPECT_EQ(rgb.size(), static_cast<size_t>(kWidth * kHeight * 3));
    int count = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
      const int r = static_cast<uint8_t>(rgb[i]), g = static_cast<uint8_t>(rgb[i + 1]);
      if (r < 150 || g > 100) ++count;
    }
    return count;
  };
  EXPECT_GT(nonRedPixels(10), 10);  // 0.4 s: the cue shows
  EXPECT_EQ(nonRedPixels(20), 0);   // 0.8 s: it has ended
}

// Cancelled from another thread once the first frames were written by the
// real frame queue: the earlier export stays byte for byte, nothing else is
// left in its folder.
TEST(ExportRun, EndToEndCancellationKeepsTheEarlierExport) {
  if (!ProgramRendererAvailable())
    GTEST_SKIP() << "the program frame renderer is not available in this build yet";
  if (!EndToEndToolsReady()) GTEST_SKIP() << "ffmpeg or ffprobe is missing";

  SavedCut cut;
  BuildSavedCut(testing::ScratchDir("export-run"), &cut);
  ASSERT_FALSE(HasFatalFailure());
  const fs::path output = cut.outDir / "out.mp4";
  { std::ofstream(output, std::ios::binary) << std::string("earlier\0export", 14); }
  const std::string before = ReadAll(output);

  TestHost host;
  host.device = SoftDevice();
  std::mutex mutex;
  std::condition_variable changed;
  bool framesWritten = false;
  bool runEnded = false;
  double progressAtCancel = 0;
  // The run holds at its third written frame until the other thread has
  // cancelled, so the cancel lands mid-export whatever the machine's speed.
  host.onProgress = [&](double value) {
    std::unique_lock lock(mutex);
    if (framesWritten || value < 3.0 / 50 - 1e-9) return;
    framesWritten = true;
    progressAtCancel = value;
    changed.notify_all();
    changed.wait(lock, [&] { return host.cancel.load(); });
  };
  std::thread canceller([&] {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return framesWritten || runEnded; });
    host.cancel.store(true);
    changed.notify_all();
  });
  const ExportQueue::Completed record = RunExport(cut.Request(output), host);
  {
    std::lock_guard lock(mutex);
    runEnded = true;
    changed.notify_all();
  }
  canceller.join();

  EXPECT_GT(progressAtCancel, 0.0);
  EXPECT_LT(progressAtCancel, 1.0);
  EXPECT_FALSE(record.ok);
  EXPECT_TRUE(record.canceled);
  EXPECT_EQ(record.error, "Export canceled.");
  EXPECT_EQ(ReadAll(output), before);
  EXPECT_EQ(Listing(cut.outDir), std::set<std::string>{"out.mp4"});
}


// Two cues over the middle of the fixture's 2 s; exports start 0.4 s in, so
// the delivered times are shifted by 0.4 s and moved up to 25 fps frames.
std::shared_ptr<const CaptionTrack> TwoCaptionCues(const wchar_t* second = L"Second & <b>") {
  auto track = std::make_shared<CaptionTrack>();
  track->cues = {{kSecond / 2, kSecond, std::wstring(L"First line\n") + second},
                 {kSecond * 102 / 100, kSecond * 3 / 2, L"Bye"}};
  return track;
}

// The text without carriage returns and without the font size that the
// timed-text decoder adds around every cue.
std::string PlainSrt(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  for (const std::string tag : {"<font size=\"3\">", "</font>"}) {
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag)) text.erase(at, tag.size());
  }
  return text;
}

TEST(ExportRun, EmbeddedCaptionsBecomeASubtitleStream) {
  if (!EndToEndToolsReady()) GTEST_SKIP() << "ffmpeg or ffprobe is missing";
  const fs::path dir = testing::ScratchDir("export-run");
  Fixture f;
  TestHost host;
  host.device = SoftDevice();
  const fs::path output = dir / "out.mp4";
  ExportRequest request = f.Request(output);
  request.rangeStart = kSecond * 4 / 10;
  request.rangeEnd = kSecond * 12 / 10;
  request.caption.exportMode = CaptionExportMode::Embed;
  request.captionTrack = TwoCaptionCues(L"Second & caf\u00e9");
  ExportQueue::Completed record = RunExport(std::move(request), host, Scripted(&host));
  ASSERT_TRUE(record.ok) << record.error;
  EXPECT_TRUE(record.warnings.empty()) << record.warnings;
  const auto fields = ProbeFields(output, {"-select_streams", "s", "-show_entries", "stream=codec_name"});
  EXPECT_EQ(Field(fields, "codec_name"), "mov_text");
  // The cues as a player reads them back.
  const std::string cues = RunTool({"ffmpeg", "-v", "error", "-i", output.string(), "-map", "0:s:0", "-f", "srt", "-"});
  EXPECT_EQ(PlainSrt(cues),
            "1\n00:00:00,120 --> 00:00:00,600\nFirst line\nSecond & caf\xC3\xA9\n\n"
            "2\n00:00:00,640 --> 00:00:00,800\nBye\n\n");

  // Nothing in the range, or no track at all, fails before the file is made.
  ExportRequest empty = f.Request(dir / "empty.mp4");
  empty.caption.exportMode = CaptionExportMode::Embed;
  empty.captionTrack = TwoCaptionCues();
  empty.rangeStart = kSecond * 16 / 10;
  record = RunExport(std::move(empty), host, Scripted(&host));
  EXPECT_FALSE(record.ok);
  EXPECT_EQ(record.error, "No caption cues can be embedded in the selected output range and format.");
  ExportRequest missing = f.Request(dir / "missing.mp4");
  missing.caption.exportMode = CaptionExportMode::Embed;
  record = RunExport(std::move(missing), host, Scripted(&host));
  EXPECT_EQ(record.error, "The embedded caption track is unavailable.");
  EXPECT_EQ(Listing(dir), std::set<std::string>{"out.mp4"});
  fs::remove_all(dir);
}

TEST(ExportRun, CaptionSidecarIsWrittenBesideTheExport) {
  const fs::path dir = testing::ScratchDir("export-run");
  Fixture f;
  TestHost host;
  host.device = SoftDevice();
  ExportRequest request = f.Request(dir / "film.mp4");
  request.rangeStart = kSecond * 4 / 10;
  request.caption.exportMode = CaptionExportMode::Sidecar;
  request.captionTrack = TwoCaptionCues();
  ExportQueue::Completed record = RunExport(std::move(request), host, Scripted(&host));
  ASSERT_TRUE(record.ok) << record.error;
  EXPECT_TRUE(record.warnings.empty()) << record.warnings;
  EXPECT_EQ(ReadAll(dir / "film.srt"),
            "1\r\n00:00:00,120 --> 00:00:00,600\r\nFirst line\r\nSecond & &lt;b>\r\n\r\n"
            "2\r\n00:00:00,640 --> 00:00:01,120\r\nBye\r\n\r\n");

  // A link planted where the sidecar goes is replaced, never written through.
  const fs::path elsewhere = dir / "elsewhere.txt";
  {
    std::ofstream(elsewhere) << "keep";
  }
  fs::remove(dir / "film.srt");
  fs::create_symlink(elsewhere, dir / "film.srt");
  request = f.Request(dir / "film.mp4");
  request.caption.exportMode = CaptionExportMode::Sidecar;
  request.caption.sidecarFormat = CaptionSidecarFormat::WebVtt;
  request.captionTrack = TwoCaptionCues();
  record = RunExport(std::move(request), host, Scripted(&host));
  ASSERT_TRUE(record.ok) << record.error;
  EXPECT_EQ(ReadAll(dir / "film.vtt"),
            "WEBVTT\n\n00:00:00.520 --> 00:00:01.000\nFirst line\nSecond &amp; &lt;b&gt;\n\n"
            "00:00:01.040 --> 00:00:01.520\nBye\n");
  EXPECT_EQ(ReadAll(elsewhere), "keep");

  // A range without cues still exports, with the writer's sentence as a warning.
  request = f.Request(dir / "late.mp4");
  request.rangeStart = kSecond * 16 / 10;
  request.caption.exportMode = CaptionExportMode::Sidecar;
  request.captionTrack = TwoCaptionCues();
  record = RunExport(std::move(request), host, Scripted(&host));
  EXPECT_TRUE(record.ok) << record.error;
  EXPECT_EQ(record.warnings, "No caption cues intersect the exported range.");
  EXPECT_FALSE(fs::exists(dir / "late.srt"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rmt::exporting
