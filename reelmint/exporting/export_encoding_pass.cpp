#include "reelmint/exporting/export_encoding_pass.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <system_error>
#include <thread>

#include "reelmint/engine/offline_audio_mixer.h"
#include "reelmint/exporting/caption_sidecar.h"
#include "reelmint/exporting/gpu_render_telemetry.h"
#include "reelmint/exporting/xmp_sidecar.h"
#include "reelmint/gfx/video_compositor.h"
#include "reelmint/media/export_encoder.h"
#include "reelmint/media/intermediate_cache.h"
#include "reelmint/project/sequence.h"
#include "zo/core/text.h"
#include "zo/platform/path_text.h"
#include "zo/platform/path_utils.h"
#include "zo/ui/graphics_device.h"

namespace rmt::exporting {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Stage = GpuRenderTelemetry::Stage;

namespace {

constexpr const char* kCanceled = "Export canceled.";
constexpr int64_t kAudioTailChunk = 4096;
constexpr auto kPreviewInterval = std::chrono::milliseconds(200);
constexpr auto kWorkTurnPoll = std::chrono::milliseconds(10);

// Times one telemetry stage when the host keeps telemetry.
class StageTimer {
 public:
  StageTimer(GpuRenderTelemetry* telemetry, Stage stage) {
    if (telemetry != nullptr) scope_.emplace(*telemetry, stage);
  }

 private:
  std::optional<GpuRenderTelemetry::ScopedStage> scope_;
};

const char* IssueKindText(rmt::engine::ProgramFrameIssueKind kind) {
  switch (static_cast<int32_t>(kind)) {
    case 0:
      return "offline_media";
    case 1:
      return "missing_media";
    case 2:
      return "missing_video_stream";
    case 3:
      return "decode_failure";
    case 4:
      return "invalid_nested_sequence";
    case 5:
      return "invalid_graphic_definition";
    default:
      return "source_failure";
  }
}

}  // namespace

double ExportRunContext::SecondsSinceStart() const {
  return std::chrono::duration<double>(Clock::now() - runStart).count();
}

double ExportEtaWindow::Update(int32_t passNumber, int64_t unitsDone, int64_t totalUnits, double elapsed,
                               double progress) {
  if (pass != passNumber) {
    count = 0;
    next = 0;
    pass = passNumber;
  }
  if (unitsDone < totalUnits && totalUnits > 0) {
    const int oldest = count == kSize ? next : 0;
    const bool hadSample = count > 0;
    const int64_t oldUnits = units[oldest];
    const double oldSeconds = seconds[oldest];
    units[next] = unitsDone;
    seconds[next] = elapsed;
    next = (next + 1) % kSize;
    count = std::min(count + 1, kSize);
    if (hadSample && elapsed - oldSeconds > 0 && unitsDone - oldUnits > 0) {
      const double rate = static_cast<double>(unitsDone - oldUnits) / (elapsed - oldSeconds);
      const double rest = static_cast<double>(totalUnits - unitsDone);
      if (rate > 0 && rest > 0) return rest / rate;
    }
  }
  return progress > 0 ? (1.0 - progress) * elapsed / progress : 0.0;
}

int32_t ExportKeyFrameDistance(double intervalSeconds, int32_t distance, const zo::Rational& rate) {
  if (!(intervalSeconds > 0)) return distance;
  if (rate.den == 0) return 0;
  const double fps = static_cast<double>(rate.num) / static_cast<double>(rate.den);
  if (!(fps > 0)) return 0;
  return static_cast<int32_t>(std::clamp(std::round(intervalSeconds * fps), 1.0, 10000.0));
}

int32_t CaptionStreamKind(rmt::media::ExportContainer container) {
  static constexpr int32_t kKinds[4] = {1, 1, 0, 2};
  const auto index = static_cast<uint32_t>(container);
  return index < 4 ? kKinds[index] : 0;
}

ExportQueue::SourceFailure MakeSourceFailure(const rmt::engine::ProgramFrameIssue& issue,
                                             const zo::Rational& sequenceRate) {
  ExportQueue::SourceFailure failure;
  failure.kind = IssueKindText(issue.kind);
  failure.timelineTicks = issue.time;
  failure.rangeStartTicks = issue.clipStart;
  failure.rangeEndTicks = issue.clipEnd;
  failure.rate = sequenceRate;
  failure.mediaName = issue.name;
  failure.mediaPath = fs::path(issue.path);
  failure.headline = issue.headline;
  failure.recovery = issue.hint;
  failure.decoderMessage = issue.detail;
  return failure;
}

std::string SourceFailureSentence(const ExportQueue::SourceFailure& failure) {
  if (!failure.decoderMessage.empty()) return failure.decoderMessage;
  std::string sentence = "A source frame could not be rendered";
  if (!failure.mediaName.empty()) sentence += " (" + zo::ToUtf8(failure.mediaName) + ")";
  sentence += ".";
  if (!failure.recovery.empty()) sentence += " " + zo::ToUtf8(failure.recovery);
  return sentence;
}

bool ExportEncodingPass::Fail(std::string sentence) {
  context_.record->error = std::move(sentence);
  return false;
}

bool ExportEncodingPass::Cancelled() {
  if (!context_.host->CancelRequested()) return false;
  context_.record->canceled = true;
  context_.record->error = kCanceled;
  return true;
}

void ExportEncodingPass::PublishStatus() { context_.host->PublishStatus(context_.status); }

bool ExportEncodingPass::WriteOutput(const fs::path& target, int32_t startNumber) {
  if (!context_.twoPass) return EncodePass(target, startNumber, 0, {}, context_.hasAudio, nullptr);
  // The statistics pass writes a throwaway file. It goes into a folder this
  // run creates afresh beside the target, so nothing planted there can
  // redirect the write, and two runs never share it.
  const fs::path folder = zo::platform::ProcessUniqueSiblingPath(
      target, zo::platform::WideFromPathBytes("." + target.filename().native()), L".pass1");
  std::error_code ec;
  if (!fs::create_directory(folder, ec) || ec)
    return Fail("The first-pass statistics file could not be created.");
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  std::string stats;
  const bool first = EncodePass(folder / target.filename(), 0, 1, {}, false, &stats);
  fs::remove_all(folder, ec);
  if (!first) return false;
  return EncodePass(target, startNumber, 2, stats, context_.hasAudio, nullptr);
}

bool ExportEncodingPass::FillSettings(const fs::path& target, int32_t startNumber, int32_t passKind,
                                      const std::string& passLog, bool withAudio,
                                      rmt::media::EncoderSettings* settings) {
  const ExportRequest& request = *context_.request;
  rmt::media::EncoderSettings& s = *settings;
  s.path = target;
  s.width = context_.encodedWidth;
  s.height = context_.encodedHeight;
  s.frameRate = context_.frameRate;
  s.videoCodec = request.videoCodec;
  s.audioCodec = request.audioCodec;
  s.container = request.container;
  s.speed = request.encoderSpeed;
  s.videoBitRate = request.videoBitRate;
  s.rateControl = request.videoRateControl;
  s.pass = passKind;
  s.passStats = passLog;
  s.profile = request.videoProfile;
  s.level = request.videoLevel;
  s.bitDepth = request.videoBitDepth;
  s.chromaSubsampling = request.videoChromaSubsampling;
  s.maxVideoBitRate = request.videoMaximumBitRate;
  s.keyframeInterval =
      ExportKeyFrameDistance(request.keyFrameIntervalSeconds, request.keyFrameDistance, context_.frameRate);
  if (request.keyframesAtCuts) s.forcedKeyframes = context_.forcedKeyframes;
  s.numberedSequence = request.exportAsSequence;
  s.startNumber = startNumber;
  s.includeAudio = withAudio;
  if (withAudio && context_.mixer != nullptr) {
    s.sampleRate = context_.mixer->SampleRate();
    s.channels = context_.mixer->Channels();
  } else {
    s.sampleRate = context_.sequence->Fields().sampleRate;
    s.channels = context_.sequence->Fields().channelCount;
  }
  s.audioBitRate = request.audioBitRate;
  s.color = request.color;
  s.allowHardware = request.allowHardwareEncoder;
  s.requireHardware = request.requireHardwareEncoder;
  s.gifLoop = request.gifLoop;
  s.gifColors = request.gifColors;
  s.gifDither = request.gifDither;
  if (passKind == 1) return true;

  if (request.metadataExportMode == MetadataExportMode::Embed ||
      request.metadataExportMode == MetadataExportMode::EmbedAndSidecar) {
    s.metadata.title = request.metadata.title;
    s.metadata.artist = request.metadata.creator;
    s.metadata.comment = request.metadata.description;
    s.metadata.copyright = request.metadata.rights;
    s.metadata.date = request.metadata.date;
    s.metadata.keywords = request.metadata.keywords;
    s.metadata.xmp = BuildXmpSidecar(request.metadata);
  }
  if (request.caption.exportMode == CaptionExportMode::Embed) {
    if (!request.captionTrack) return Fail("The embedded caption track is unavailable.");
    const std::vector<CaptionCue> cues =
        CaptionCuesForDelivery(*request.captionTrack, context_.rangeStart, context_.rangeEnd, context_.frameRate);
    s.subtitleCodec = CaptionStreamKind(request.container);
    if (s.subtitleCodec == 0 || cues.empty()) {
      return Fail("No caption cues can be embedded in the selected output range and format.");
    }
    s.subtitleCues.clear();
    s.subtitleCues.reserve(cues.size());
    for (const CaptionCue& cue : cues) s.subtitleCues.push_back({cue.start, cue.end, cue.text});
  }
  return true;
}

bool ExportEncodingPass::ReadAudio(float* destination, int64_t frames) {
  const int32_t channels = context_.mixer->Channels();
  int64_t delivered = 0;
  if (context_.loudnessPass && context_.rawAudio != nullptr) {
    const auto bytes = static_cast<std::streamsize>(frames * channels * static_cast<int64_t>(sizeof(float)));
    context_.rawAudio->read(reinterpret_cast<char*>(destination), bytes);
    delivered =
        static_cast<int64_t>(context_.rawAudio->gcount()) / (channels * static_cast<int64_t>(sizeof(float)));
  } else {
    delivered = static_cast<int64_t>(context_.mixer->Render(destination, static_cast<uint64_t>(frames)));
  }
  const std::string& mixerError = context_.mixer->LastError();
  if (delivered < frames || (!context_.loudnessPass && !mixerError.empty())) {
    return Fail(mixerError.empty() ? "The export audio mixer ended early." : mixerError);
  }
  return true;
}

bool ExportEncodingPass::WriteAudioUpTo(rmt::media::Encoder& encoder, int64_t target,
                                        std::vector<float>& buffer) {
  const int64_t n = target - context_.audioFramesWritten;
  if (n <= 0) return true;
  buffer.resize(static_cast<size_t>(n * context_.mixer->Channels()));
  if (!ReadAudio(buffer.data(), n)) return false;
  if (!encoder.WriteAudioSamples(buffer.data(), n)) return Fail(encoder.LastError());
  context_.audioFramesWritten += n;
  return true;
}

void ExportEncodingPass::UpdateProgress(int64_t index, int32_t passNumber) {
  const int64_t frameCount = context_.frameCount;
  const int64_t unitsDone = index + frameCount * ((passNumber - 1) + (context_.loudnessPass ? 1 : 0)) + 1;
  const int64_t totalUnits = frameCount * context_.passCount;
  const double progress =
      totalUnits > 0 ? static_cast<double>(unitsDone) / static_cast<double>(totalUnits) : 0;
  const double elapsed = context_.SecondsSinceStart();
  context_.host->SetProgress(progress);
  context_.host->SetElapsedSeconds(elapsed);
  context_.host->SetEstimatedRemainingSeconds(
      context_.eta.Update(passNumber, unitsDone, totalUnits, elapsed, progress));
}

bool ExportEncodingPass::EncodePass(const fs::path& target, int32_t startNumber, int32_t passKind,
                                    const std::string& passLog, bool withAudio, std::string* statsOut) {
  ExportQueue::Completed& record = *context_.record;
  ExportRunHost& host = *context_.host;
  rmt::media::EncoderSettings settings;
  if (!FillSettings(target, startNumber, passKind, passLog, withAudio, &settings)) return false;

  const int32_t passNumber = passKind == 2 ? 2 : 1;
  context_.status.pass = passNumber + (context_.loudnessPass ? 1 : 0);
  context_.status.passCount = context_.passCount;
  PublishStatus();

  if (withAudio) {
    context_.audioFramesWritten = 0;
    if (context_.loudnessPass && context_.rawAudio != nullptr) {
      context_.rawAudio->clear();
      context_.rawAudio->seekg(0);
    }
  }

  rmt::media::Encoder encoder;
  if (!encoder.Open(settings, context_.device)) return Fail(encoder.LastError());

  record.encoderName = encoder.EncoderName();
  record.encodedColor = encoder.EncodedColorInfo();
  record.hardwareComposited = context_.exportingVideo && rmt::gfx::CompositorRunsOnGpu() &&
                              context_.device != nullptr && context_.device->Capabilities().hardwareAdapter;
  record.hardwareEncoded = context_.exportingVideo && encoder.HardwareAccelerated();
  record.hardwareDecoded = false;
  SampleGpuMemory();

  context_.status.activity = record.encoderName;
  context_.status.hardwareDecoded = record.hardwareDecoded;
  context_.status.hardwareComposited = record.hardwareComposited;
  context_.status.hardwareEncoded = record.hardwareEncoded;
  context_.status.cacheBudgetBytes = record.cacheBudgetBytes;
  context_.status.warmedFiles = record.warmedFiles;
  context_.status.warmupSeconds = record.warmupSeconds;
  if (context_.cache != nullptr) context_.status.cacheBytes = context_.cache->GetStats().residentBytes;
  PublishStatus();

  GpuRenderTelemetry* telemetry = host.Telemetry();
  const int surfaceBitDepth = encoder.RequiredSurfaceBitDepth();
  const bool video = context_.exportingVideo && context_.frames != nullptr;
  uint64_t pending = 0;
  if (video) {
    pending = context_.frames->Request(0, surfaceBitDepth);
    if (pending != 0 && telemetry != nullptr) telemetry->CountFrameSubmitted();
  }

  std::vector<float> audio;
  const int64_t frameCount = context_.frameCount;
  for (int64_t i = 0; i < frameCount; ++i) {
    const int64_t x = i + 1;
    if (telemetry != nullptr) telemetry->BeginFrame();
    if (Cancelled()) return false;
    {
      StageTimer stage(telemetry, Stage::Yield);
      while (!host.MayRun()) {
        if (Cancelled()) return false;
        std::this_thread::sleep_for(kWorkTurnPoll);
      }
      if (Cancelled()) return false;
    }

    bool nextInFlight = false;
    if (video) {
      std::optional<rmt::engine::ProgramFrameQueue::Completed> result;
      {
        StageTimer stage(telemetry, Stage::AwaitFrame);
        if (pending != 0) result = context_.frames->Wait(pending, host.CancelFlag());
      }
      if (!result) {
        if (pending == 0) return Fail("The export frame could not be requested.");
        if (Cancelled()) return false;
        return Fail("The export compositor returned no frame.");
      }
      pending = 0;
      if (!result->error.empty()) return Fail(result->error);
      if (!result->issues.empty()) {
        record.sourceFailure =
            MakeSourceFailure(result->issues.back(), context_.sequence->Fields().frameRate);
        return Fail(SourceFailureSentence(*record.sourceFailure));
      }
      if (!result->frame) return Fail("The export compositor returned no frame.");
      if (telemetry != nullptr) telemetry->CountFrameCompleted();
      const bool decoded = (record.hardwareDecoded || i == 0) && result->hardwareDecoded;
      if (decoded != record.hardwareDecoded) {
        record.hardwareDecoded = decoded;
        context_.status.hardwareDecoded = decoded;
        PublishStatus();
      }
      if (x < frameCount) {
        pending = context_.frames->Request(x, surfaceBitDepth);
        if (pending != 0 && telemetry != nullptr) {
          telemetry->CountFrameSubmitted();
          telemetry->CountEncodeOverlapIfActive();
        }
        nextInFlight = pending != 0;
      }
      const rmt::media::VideoFrame& picture = *result->frame;
      bool written = false;
      {
        StageTimer stage(telemetry, Stage::Encode);
        written = encoder.WriteVideoTexture(picture.nativeSurface, i);
        if (telemetry != nullptr) {
          telemetry->RecordEncodeSplit(
              static_cast<uint64_t>(std::max<int64_t>(0, encoder.LastConvertMicros())),
              static_cast<uint64_t>(std::max<int64_t>(0, encoder.LastPacketMicros())),
              static_cast<uint64_t>(std::max<int64_t>(0, encoder.LastReadbackMicros())),
              static_cast<uint64_t>(std::max<int64_t>(0, encoder.LastColorConvertMicros())),
              static_cast<uint64_t>(std::max<int64_t>(0, encoder.LastHardwareUploadMicros())),
              encoder.LastUsedGpuNv12Conversion(), encoder.LastUsedGpuP010Conversion());
        }
      }
      if (!written) return Fail(encoder.LastError());
      if (telemetry != nullptr) telemetry->CountFrameEncoded();
      if (i < 4 || x % 8 == 0 || x == frameCount) {
        RecordThroughput(x + (passKind == 2 ? frameCount : 0), context_.SecondsSinceStart());
      }
      if (passKind != 1 && host.PreviewEnabled()) {
        const auto now = Clock::now();
        if (i == 0 || x == frameCount || now >= context_.nextPreview) {
          host.PublishPreviewFrame(picture, i, frameCount, context_.rangeStart + i * context_.frameDuration);
          context_.nextPreview = now + kPreviewInterval;
        }
      }
    }

    if (withAudio) {
      StageTimer stage(telemetry, Stage::Audio);
      const int64_t end = std::min(x * context_.frameDuration, context_.rangeDuration);
      if (!WriteAudioUpTo(encoder, zo::TicksToSamples(end, context_.mixer->SampleRate()), audio))
        return false;
    }
    if (passKind != 1) record.framesWritten = x;
    UpdateProgress(i, passNumber);

    if (telemetry != nullptr) {
      if (video) {
        if (const auto d = context_.frames->Diagnostics()) {
          RenderStageCounters counters;
          counters.figure0 = d->framesDecoded;
          counters.figure1 = d->completedRequests;
          counters.figure2 = d->decoderOpens;
          counters.figure3 = d->openUsTotal;
          counters.decodeMicros = d->decodeUsTotal;
          counters.convertMicros = d->convertUsTotal;
          counters.compositeMicros = d->compositeUsTotal;
          counters.figure4 = d->requestUsTotal;
          counters.figure5 = d->requestUsLast;
          telemetry->ObserveRenderStages(counters);
        }
      }
      telemetry->EndFrame(i, nextInFlight ? 1u : 0u);
    }
  }

  if (withAudio) {
    while (context_.audioFramesWritten < context_.totalAudioFrames) {
      const int64_t n = std::min(kAudioTailChunk, context_.totalAudioFrames - context_.audioFramesWritten);
      if (!WriteAudioUpTo(encoder, context_.audioFramesWritten + n, audio)) return false;
    }
  }

  if (!encoder.Finish()) return Fail(encoder.LastError());
  if (passKind == 1 && statsOut != nullptr) *statsOut = encoder.VideoPassStats();
  SampleGpuMemory();
  encoder.Close();

  std::error_code ec;
  const bool delivered =
      passKind == 1 || context_.request->exportAsSequence ||
      (fs::is_regular_file(fs::symlink_status(target, ec)) && fs::file_size(target, ec) > 0 && !ec);
  if (!delivered) return Fail("The encoder produced an empty export.");
  if (Cancelled()) return false;
  return true;
}

void ExportEncodingPass::SampleGpuMemory() {
  if (context_.device == nullptr) return;
  const zo::ui::GraphicsMemoryFigures figures = context_.device->MemoryInfo();
  if (!figures.available) return;
  ExportQueue::Completed& record = *context_.record;
  if (!record.gpuMemoryValid) {
    record.gpuMemoryValid = true;
    record.gpuAllocatedAtStart = figures.allocatedBytes;
    record.gpuPeakAllocated = figures.allocatedBytes;
    record.gpuRecommendedWorkingSet = figures.budgetBytes;
  } else {
    record.gpuPeakAllocated = std::max(record.gpuPeakAllocated, figures.allocatedBytes);
    if (figures.budgetBytes != 0 &&
        (record.gpuRecommendedWorkingSet == 0 || figures.budgetBytes < record.gpuRecommendedWorkingSet)) {
      record.gpuRecommendedWorkingSet = figures.budgetBytes;
    }
  }
  record.gpuAllocatedGrowth = record.gpuPeakAllocated > record.gpuAllocatedAtStart
                                  ? record.gpuPeakAllocated - record.gpuAllocatedAtStart
                                  : 0;
}

void ExportEncodingPass::RecordThroughput(int64_t frames, double seconds) {
  ExportQueue::Completed& record = *context_.record;
  if (context_.exportingVideo) SampleGpuMemory();
  const ExportRunCpuTime now = CurrentExportCpuTime();
  const ExportRunCpuTime& start = context_.cpuAtStart;
  if (start.valid && now.valid &&
      now.userSeconds + now.systemSeconds >= start.userSeconds + start.systemSeconds) {
    record.cpuTimeValid = true;
    record.cpuSeconds = (now.userSeconds + now.systemSeconds) - (start.userSeconds + start.systemSeconds);
  }
  record.framesPerSecond = frames > 0 && seconds > 0 ? static_cast<double>(frames) / seconds : 0;
  record.cpuLoad = seconds > 0 && record.cpuTimeValid ? record.cpuSeconds / seconds : 0;
  ExportRunStatus& status = context_.status;
  status.framesPerSecond = record.framesPerSecond;
  status.cpuTimeValid = record.cpuTimeValid;
  status.cpuSeconds = record.cpuSeconds;
  status.cpuLoad = record.cpuLoad;
  status.gpuMemoryValid = record.gpuMemoryValid;
  status.gpuRecommendedWorkingSet = record.gpuRecommendedWorkingSet;
  status.gpuAllocatedAtStart = record.gpuAllocatedAtStart;
  status.gpuPeakAllocated = record.gpuPeakAllocated;
  status.gpuAllocatedGrowth = record.gpuAllocatedGrowth;
  PublishStatus();
}

}  // namespace rmt::exporting
