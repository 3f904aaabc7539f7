#include "reelmint/exporting/export_run.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <unordered_set>

#include "reelmint/engine/audio_plan.h"
#include "reelmint/engine/feature_store.h"
#include "reelmint/engine/offline_audio_mixer.h"
#include "reelmint/exporting/caption_sidecar.h"
#include "reelmint/exporting/export_frame_finishing.h"
#include "reelmint/exporting/image_sequence_output.h"
#include "reelmint/exporting/loudness_normalization.h"
#include "reelmint/exporting/render_settings_validation.h"
#include "reelmint/exporting/xmp_sidecar.h"
#include "reelmint/media/ffmpeg_probe.h"
#include "reelmint/media/intermediate_cache.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "zo/core/text.h"
#include "zo/core/tick_time.h"
#include "zo/platform/durable_file.h"
#include "zo/platform/path_utils.h"
#include "zo/platform/staging_paths.h"
#include "zo/ui/graphics_device.h"

namespace rmt::exporting {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using rmt::media::ExportVideoCodec;

namespace {

constexpr const char* kCanceled = "Export canceled.";
constexpr uint64_t kFeatureStoreBudget = 64ull * 1024 * 1024;

// Removes one temporary file when the run leaves, whatever the outcome.
class TemporaryFileCleanup {
 public:
  TemporaryFileCleanup() = default;
  ~TemporaryFileCleanup() {
    if (!path_.empty()) zo::platform::RemoveFile(path_);
  }
  TemporaryFileCleanup(const TemporaryFileCleanup&) = delete;
  TemporaryFileCleanup& operator=(const TemporaryFileCleanup&) = delete;
  void Arm(fs::path path) { path_ = std::move(path); }

 private:
  fs::path path_;
};

const char* PublishOutcomeSentence(zo::platform::AtomicFileWriteResult result) {
  using R = zo::platform::AtomicFileWriteResult;
  switch (result) {
    case R::DestinationUnavailable:
      return "The export destination could not be inspected. Check its permissions and try again.";
    case R::DestinationBusy:
      return "Another Reelmint export is publishing to this destination. Wait for it to finish or choose a "
             "different file.";
    case R::DestinationChanged:
      return "The destination changed while this export was running. The completed render was not installed. "
             "Review the existing file, then export again.";
    default:
      return "The completed export could not be installed.";
  }
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int32_t NormalizeExportRotation(int32_t rotation) {
  int32_t r = rotation % 360;
  if (r < 0) r += 360;
  return r == 90 || r == 180 || r == 270 ? r : 0;
}

std::wstring DeliveredVideoProfileName(ExportVideoCodec codec, int32_t profile) {
  if (profile == -99) return {};
  struct Name {
    int32_t number;
    const wchar_t* text;
  };
  static constexpr Name kH264[] = {
      {66, L"Baseline"}, {77, L"Main"},        {88, L"Extended"},    {100, L"High"},
      {110, L"High 10"}, {122, L"High 4:2:2"}, {244, L"High 4:4:4"}, {578, L"Constrained Baseline"}};
  static constexpr Name kHevc[] = {
      {1, L"Main"}, {2, L"Main 10"}, {3, L"Main Still Picture"}, {4, L"Range Extensions"}};
  static constexpr Name kProRes[] = {{0, L"Proxy"}, {1, L"LT"},   {2, L"Standard"},
                                     {3, L"HQ"},    {4, L"4444"}, {5, L"4444 XQ"}};
  static constexpr Name kAv1[] = {{0, L"Main"}, {1, L"High"}, {2, L"Professional"}};
  const auto find = [profile](const auto& table) -> const wchar_t* {
    for (const Name& name : table) {
      if (name.number == profile) return name.text;
    }
    return nullptr;
  };
  const wchar_t* found = nullptr;
  switch (codec) {
    case ExportVideoCodec::H264:
      found = find(kH264);
      break;
    case ExportVideoCodec::Hevc:
      found = find(kHevc);
      break;
    case ExportVideoCodec::ProRes:
      found = find(kProRes);
      break;
    case ExportVideoCodec::Av1:
      found = find(kAv1);
      break;
    default:
      break;
  }
  if (found != nullptr) return found;
  return L"Profile " + std::to_wstring(profile);
}

std::vector<fs::path> ExportWarmupFiles(const rmt::project::Project& project,
                                        const rmt::project::Sequence& sequence, int64_t rangeStart,
                                        int64_t rangeEnd,
                                        const std::optional<rmt::project::MediaItem>& overlay) {
  using rmt::project::TrackKind;
  std::vector<fs::path> files;
  std::unordered_set<std::string> seen;
  const auto add = [&](const rmt::project::MediaItem* media) {
    if (media == nullptr || media->offline || media->path.empty()) return;
    fs::path path = media->path.lexically_normal();
    if (seen.insert(path.native()).second) files.push_back(std::move(path));
  };
  bool solo = false;
  for (const rmt::project::Track& track : sequence.TracksOfKind(TrackKind::Audio))
    solo = solo || track.Fields().soloed;
  for (const rmt::project::Track* track : sequence.AllTracks()) {
    const auto& fields = track->Fields();
    if (!fields.enabled) continue;
    if (track->Kind() == TrackKind::Audio && (fields.muted || (solo && !fields.soloed))) continue;
    for (size_t i = 0; i < track->ClipCount(); ++i) {
      const rmt::project::Clip& clip = track->ClipAtPosition(i);
      if (!clip.enabled || clip.sourceId == 0) continue;
      if (clip.timelineStart >= rangeEnd || clip.timelineStart + clip.timelineDuration <= rangeStart)
        continue;
      add(project.FindMedia(clip.sourceId));
    }
  }
  if (overlay) add(&*overlay);
  return files;
}

void AppendExportWarning(ExportQueue::Completed& record, std::string_view fallback) {
  std::string text = std::move(record.error);
  record.error.clear();
  if (text.empty()) text = std::string(fallback);
  if (!record.warnings.empty()) record.warnings += ' ';
  record.warnings += text;
}

ExportQueue::Completed RunExport(ExportRequest request, ExportRunHost& host,
                                 const ExportRunOptions& options) {
  // 1. The record and the clocks.
  ExportQueue::Completed record;
  record.outputPath = request.outputPath;
  ExportRunContext context;
  context.runStart = Clock::now();
  context.cpuAtStart = CurrentExportCpuTime();
  context.request = &request;
  context.host = &host;
  context.record = &record;

  // Declared before everything that may point into them, so that they are
  // destroyed last.
  std::unique_ptr<rmt::engine::FeatureStore> featureStore;
  std::unique_ptr<ExportFrameSource> frameSource;
  rmt::engine::OfflineAudioMixer mixer;
  std::ifstream rawAudio;
  TemporaryFileCleanup rawCleanup;
  bool canceled = false;
  uint64_t cacheHitsAtStart = 0;
  uint64_t cacheMissesAtStart = 0;

  const auto finish = [&]() -> ExportQueue::Completed {
    // 19. Finish the record (clean-up is the destructors' work).
    if (record.ok && context.exportingVideo && !request.exportAsSequence) {
      const rmt::media::CoreMediaProbeResult probe = rmt::media::ProbeMediaCore(request.outputPath);
      if (probe.error.empty() && probe.info.videoStreams > 0) {
        record.deliveredVideoProfile = DeliveredVideoProfileName(request.videoCodec, probe.info.codecProfile);
      }
    }
    record.elapsedSeconds = SecondsSince(context.runStart);
    ExportEncodingPass(context).RecordThroughput(record.framesWritten, record.elapsedSeconds);
    if (context.cache != nullptr) {
      const rmt::media::IntermediateCache::Stats stats = context.cache->GetStats();
      record.cacheBytes = stats.residentBytes;
      record.cacheHits = stats.hits >= cacheHitsAtStart ? stats.hits - cacheHitsAtStart : 0;
      record.cacheMisses = stats.misses >= cacheMissesAtStart ? stats.misses - cacheMissesAtStart : 0;
    }
    if (!record.ok && record.error.empty()) record.error = "The completed export could not be installed.";
    if (canceled) record.canceled = true;
    rawAudio.close();
    return std::move(record);
  };
  const auto fail = [&](std::string sentence) {
    record.error = std::move(sentence);
    return finish();
  };
  const auto failCanceled = [&] {
    canceled = true;
    return fail(kCanceled);
  };

  // 2. The snapshot is the run's own from here on: nothing it changes can
  // reach the project being edited, even when the request was built without
  // taking a snapshot.
  request.project = CaptureProjectSnapshotForExport(request.project);
  if (!request.allowHardwareDecoding) {
    for (size_t i = 0; i < request.project.Media().size(); ++i) {
      request.project.MutableMediaAt(i).softwareDecodeOnly = true;
    }
  }

  // 3. The sequence.
  const rmt::project::Sequence* sequence = request.project.FindSequence(request.sequenceId);
  if (sequence == nullptr || sequence->Duration() <= 0 || sequence->Fields().width <= 0 ||
      sequence->Fields().height <= 0) {
    return fail("The selected sequence has no duration to export.");
  }
  context.sequence = sequence;
  const auto& seq = sequence->Fields();
  const int64_t duration = sequence->Duration();
  context.exportingVideo = request.videoCodec != ExportVideoCodec::None;

  // 4-6. Device and cache.
  context.device = host.Device();
  context.cache = host.Cache();
  if (context.exportingVideo && context.device == nullptr)
    return fail("No shared GPU is configured for export.");
  if (context.cache != nullptr) {
    const rmt::media::IntermediateCache::Stats stats = context.cache->GetStats();
    record.cacheBudgetBytes = stats.budgetBytes;
    cacheHitsAtStart = stats.hits;
    cacheMissesAtStart = stats.misses;
  }

  // 7. Sizes.
  const int32_t outputWidth = request.outputWidth >= 1 ? request.outputWidth : seq.width;
  const int32_t outputHeight = request.outputHeight >= 1 ? request.outputHeight : seq.height;
  context.rotation = NormalizeExportRotation(request.rotation);
  const bool swap = context.rotation == 90 || context.rotation == 270;
  context.encodedWidth = swap ? outputHeight : outputWidth;
  context.encodedHeight = swap ? outputWidth : outputHeight;
  if (context.device != nullptr) record.graphicsDeviceName = context.device->Capabilities().deviceName;
  if (context.exportingVideo) {
    ExportEncodingPass(context).SampleGpuMemory();
    const bool odd = (context.encodedWidth % 2) != 0 || (context.encodedHeight % 2) != 0;
    if (context.encodedWidth < 1 || context.encodedHeight < 1 ||
        (!IsStillImageCodec(request.videoCodec) && odd)) {
      return fail("The export dimensions are not supported by the selected format.");
    }
  }

  // 8. Rate, range and frame count.
  context.frameRate = request.frameRateDenominator != 0 && request.frameRateNumerator != 0
                          ? zo::Rational{request.frameRateNumerator, request.frameRateDenominator}
                          : seq.frameRate;
  context.rangeStart = std::clamp<int64_t>(request.rangeStart, 0, duration);
  context.rangeEnd =
      request.rangeEnd > context.rangeStart ? std::min<int64_t>(duration, request.rangeEnd) : duration;
  if (context.rangeStart >= context.rangeEnd) return fail("The selected export range is empty.");
  context.rangeDuration = context.rangeEnd - context.rangeStart;
  if (context.frameRate.num == 0 || context.frameRate.den == 0)
    return fail("The sequence frame range is empty.");
  context.frameDuration =
      zo::detail::MulDivRound(1, context.frameRate.den * zo::kTicksPerSecond, context.frameRate.num);
  if (context.frameDuration < 1 || context.rangeDuration < 1)
    return fail("The sequence frame range is empty.");
  context.frameCount = ExportPictureCount(request.videoCodec, request.container, request.exportAsSequence,
                                          context.rangeDuration, context.frameDuration);

  // 9. Media warm-up.
  const Clock::time_point warmupStart = Clock::now();
  record.warmedFiles = 0;
  if (context.cache != nullptr && context.cache->BudgetBytes() != 0) {
    const std::vector<fs::path> files = ExportWarmupFiles(request.project, *sequence, context.rangeStart,
                                                          context.rangeEnd, request.imageOverlayMedia);
    record.warmedFiles = WarmMediaFiles(*context.cache, files);
  }
  record.warmupSeconds = SecondsSince(warmupStart);

  // 10. Features and the frame source.
  featureStore = std::make_unique<rmt::engine::FeatureStore>(kFeatureStoreBudget);
  if (context.exportingVideo) {
    std::wstring message;
    if (!host.PrepareVisualizationFeatures(request, *sequence, *featureStore, &message)) {
      if (host.CancelRequested()) return failCanceled();
      return fail(zo::ToUtf8(message));
    }
    ExportFrameSourceSetup setup;
    setup.request = &request;
    setup.sequence = sequence;
    setup.featureStore = featureStore.get();
    setup.device = context.device;
    setup.cache = context.cache;
    setup.frameRate = context.frameRate;
    setup.rangeStart = context.rangeStart;
    setup.frameDuration = context.frameDuration;
    setup.encodedWidth = context.encodedWidth;
    setup.encodedHeight = context.encodedHeight;
    setup.rotation = context.rotation;
    if (request.keyframesAtCuts) {
      context.forcedKeyframes =
          ForcedKeyframeFramesAtCuts(*sequence, context.rangeStart, context.rangeEnd, context.frameRate);
    }
    frameSource = options.frameSource ? options.frameSource(setup) : MakeProgramFrameSource(setup);
    context.frames = frameSource.get();
    if (frameSource == nullptr) return fail("The export frame renderer could not be started.");
  }

  // 11. Audio plan.
  rmt::engine::AudioSequencePlan plan;
  plan.sampleRate = 48000;
  plan.channels = 2;
  if (request.exportAudio) {
    plan = rmt::engine::BuildAudioPlan(request.project, *sequence, true);
    plan.sampleRate = ResolveAudioSampleRate(request.audioCodec, request.audioSampleRate, plan.sampleRate);
    plan.channels = ResolveAudioChannelCount(request.audioCodec, request.container, request.audioChannelCount,
                                             plan.channels);
  }
  context.hasAudio =
      request.exportAudio && request.audioCodec != rmt::media::ExportAudioCodec::None && !plan.clips.empty();
  context.loudnessPass = context.hasAudio && request.loudness.enabled;
  context.twoPass = context.exportingVideo && !request.exportAsSequence &&
                    request.videoRateControl == rmt::media::VideoRateControl::TwoPassVariable;

  // 12. Passes.
  const int32_t loudnessPasses = context.loudnessPass ? 1 : 0;
  if (context.exportingVideo) {
    context.passCount = 1 + (request.exportAsSequence ? 0 : (context.twoPass ? 1 : 0)) + loudnessPasses;
  } else {
    if (!context.hasAudio) return fail("The selected sequence has no audio to export.");
    context.passCount = 1 + loudnessPasses;
  }

  // 13-14. The mixer.
  if (context.hasAudio) {
    if (!mixer.Open(plan, context.cache, context.rangeStart, context.rangeEnd))
      return fail(mixer.LastError());
    context.mixer = &mixer;
  }
  if (context.loudnessPass && mixer.Channels() != 1 && mixer.Channels() != 2 && mixer.Channels() != 6) {
    return fail("Loudness Normalization supports mono, stereo, or 5.1 audio.");
  }

  // 15-16. Loudness pass. The raw file has a name of its own per run and is
  // created new (never through a link) by the normalisation.
  context.totalAudioFrames =
      context.hasAudio ? zo::TicksToSamples(context.rangeDuration, mixer.SampleRate()) : 0;
  LoudnessReport report;
  report.targetLufs = -24;
  if (context.loudnessPass) {
    const fs::path rawPath = zo::platform::PathWithSuffix(
        zo::platform::UniqueStagingPathFor(request.outputPath), L".loudness.f32");
    rawCleanup.Arm(rawPath);
    zo::platform::RemoveFile(rawPath);
    context.status.activity = L"Analyzing Loudness";
    context.status.pass = 1;
    context.status.passCount = context.passCount;
    host.PublishStatus(context.status);
    const auto read = [&mixer](float* destination, int64_t frames) -> int64_t {
      const uint64_t delivered = mixer.Render(destination, static_cast<uint64_t>(frames));
      return mixer.LastError().empty() ? static_cast<int64_t>(delivered) : 0;
    };
    const int32_t passCount = context.passCount;
    const auto progress = [&host, passCount](int64_t done, int64_t total) {
      host.SetProgress(total > 0 ? static_cast<double>(done) / static_cast<double>(total) / passCount : 0.0);
    };
    const auto cancelled = [&host] { return host.CancelRequested(); };
    std::string warning;
    if (!NormalizeAudioToRawFile(request.loudness, mixer.SampleRate(), mixer.Channels(),
                                 context.totalAudioFrames, read, rawPath, &report, &record.error, progress,
                                 cancelled, &warning)) {
      if (host.CancelRequested()) return failCanceled();
      // A source that failed to decode explains the short read better than
      // the normalisation can.
      if (!mixer.LastError().empty()) return fail(mixer.LastError());
      return finish();
    }
    if (!warning.empty()) {
      if (!record.warnings.empty()) record.warnings += ' ';
      record.warnings += warning;
    }
    rawAudio.open(rawPath, std::ios::binary);
    if (!rawAudio.is_open()) return fail("The normalized audio temporary file could not be opened.");
    context.rawAudio = &rawAudio;
  }

  // 17. Publish and encode.
  ExportEncodingPass pass(context);
  bool published = false;
  if (request.exportAsSequence) {
    const auto render = [&pass](const fs::path& pattern, int32_t startNumber) {
      return pass.WriteOutput(pattern, startNumber);
    };
    const auto cancelled = [&host] { return host.CancelRequested(); };
    std::string notice;
    published = PublishImageSequence(request.outputPath, context.frameCount, render, &record.error, cancelled,
                                     &notice);
    if (!published && host.CancelRequested()) {
      canceled = true;
      record.error = kCanceled;
    }
    if (published && !notice.empty()) {
      if (!record.warnings.empty()) record.warnings += ' ';
      record.warnings += notice;
    }
  } else {
    const auto writer = [&pass](const fs::path& staging) { return pass.WriteOutput(staging, 0); };
    const zo::platform::AtomicFileWriteResult outcome =
        zo::platform::CreateFileAtomicallyDetailed(request.outputPath, writer);
    published = outcome == zo::platform::AtomicFileWriteResult::Ok;
    if (!published && record.error.empty() && outcome != zo::platform::AtomicFileWriteResult::WriteFailed) {
      record.error = PublishOutcomeSentence(outcome);
    }
  }
  if (record.canceled) canceled = true;

  // 18. Sidecars never fail the export.
  if (published) {
    if (request.metadataExportMode == MetadataExportMode::Sidecar ||
        request.metadataExportMode == MetadataExportMode::EmbedAndSidecar) {
      if (!WriteXmpSidecar(request.outputPath, request.metadata)) {
        AppendExportWarning(record, "The XMP sidecar could not be installed.");
      }
    }
    if (request.caption.exportMode == CaptionExportMode::Sidecar &&
        (!request.captionTrack ||
         !WriteCaptionSidecarAs(request.outputPath, *request.captionTrack, context.rangeStart, context.rangeEnd,
                                request.caption.sidecarFormat, context.frameRate, &record.error))) {
      AppendExportWarning(record, "The caption sidecar could not be installed.");
    }
    if (context.loudnessPass && request.loudness.writeReport) {
      if (!WriteLoudnessReportXml(request.outputPath, request.loudness, report, &record.error)) {
        AppendExportWarning(record, "The loudness report could not be installed.");
      }
    }
    record.ok = true;
  }
  return finish();
}

}  // namespace rmt::exporting
