#pragma once
// The inner loop of an export run: opens the encoder on one output path,
// keeps one frame rendering ahead of the encoder, hands every finished
// picture and the matching stretch of audio to the encoder, keeps progress,
// the remaining-time estimate, throughput figures and the preview current,
// and closes the encoder. Two-pass video runs a statistics pass first.
//
// Everything runs on the export worker thread; the state lives in the run
// (ExportRunContext) and outlives the pass.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reelmint/engine/program_frame_queue.h"
#include "reelmint/exporting/export_queue.h"
#include "reelmint/exporting/export_request.h"
#include "reelmint/exporting/export_run_cpu_time.h"
#include "reelmint/exporting/export_run_host.h"
#include "reelmint/media/encoding_settings.h"

namespace rmt::engine {
class OfflineAudioMixer;
}
namespace rmt::media {
class Encoder;
}

namespace rmt::exporting {

/// Where the pictures of an export come from: plans the frame of an index,
/// finishes it and submits it to a renderer, then hands out the result.
class ExportFrameSource {
 public:
  virtual ~ExportFrameSource() = default;
  /// Submits frame `frameIndex` rendered at `surfaceBitDepth` (8 or 10);
  /// the request id, 0 when nothing was requested.
  virtual uint64_t Request(int64_t frameIndex, int surfaceBitDepth) = 0;
  /// Blocks until request `id` is done; nothing when it can no longer come
  /// or `cancel` reads true.
  virtual std::optional<rmt::engine::ProgramFrameQueue::Completed> Wait(uint64_t id,
                                                                        const std::atomic<bool>& cancel) = 0;
  /// The renderer's counters, when it keeps any.
  virtual std::optional<rmt::engine::ProgramFrameQueue::Diagnostics> Diagnostics() const {
    return std::nullopt;
  }
};

/// The remaining-time ring: the last 16 (units done, elapsed) samples of one
/// pass.
struct ExportEtaWindow {
  static constexpr int kSize = 16;
  std::array<int64_t, kSize> units{};
  std::array<double, kSize> seconds{};
  int count = 0;
  int next = 0;
  int32_t pass = 0;

  /// Adds a sample of pass `pass` and answers the remaining seconds.
  double Update(int32_t pass, int64_t unitsDone, int64_t totalUnits, double elapsed, double progress);
};

/// The values one run shares with its encoding passes.
struct ExportRunContext {
  const ExportRequest* request = nullptr;
  const rmt::project::Sequence* sequence = nullptr;
  ExportRunHost* host = nullptr;
  ExportQueue::Completed* record = nullptr;
  ExportFrameSource* frames = nullptr;  // null without video
  rmt::engine::OfflineAudioMixer* mixer = nullptr;
  std::ifstream* rawAudio = nullptr;  // the normalised audio, after a loudness pass
  std::shared_ptr<zo::ui::GraphicsDevice> device;
  rmt::media::IntermediateCache* cache = nullptr;

  bool exportingVideo = false;
  zo::Rational frameRate;
  int64_t rangeStart = 0;
  int64_t rangeEnd = 0;
  int64_t rangeDuration = 0;
  int64_t frameDuration = 0;
  int64_t frameCount = 0;
  int32_t encodedWidth = 0;
  int32_t encodedHeight = 0;
  int32_t rotation = 0;
  bool twoPass = false;
  bool loudnessPass = false;
  bool hasAudio = false;
  int32_t passCount = 1;
  int64_t audioFramesWritten = 0;
  int64_t totalAudioFrames = 0;
  std::vector<int64_t> forcedKeyframes;  // frames of the cuts, when asked

  std::chrono::steady_clock::time_point runStart;
  ExportRunCpuTime cpuAtStart;
  ExportEtaWindow eta;
  ExportRunStatus status;
  std::chrono::steady_clock::time_point nextPreview{};

  double SecondsSinceStart() const;
};

/// round(interval x frames per second) clamped to 1..10000 for a positive
/// interval (0 without a usable rate), else `distance`.
int32_t ExportKeyFrameDistance(double intervalSeconds, int32_t distance, const zo::Rational& rate);

/// 1 for mp4 and QuickTime, 0 for MXF, 2 for Matroska, 0 for every other
/// container (no captions).
int32_t CaptionStreamKind(rmt::media::ExportContainer container);

/// The sentence of a frame that came back with issues, and the failure
/// record of its last issue.
std::string SourceFailureSentence(const ExportQueue::SourceFailure& failure);
ExportQueue::SourceFailure MakeSourceFailure(const rmt::engine::ProgramFrameIssue& issue,
                                             const zo::Rational& sequenceRate);

class ExportEncodingPass {
 public:
  explicit ExportEncodingPass(ExportRunContext& context) : context_(context) {}

  /// Writes the export to `target` (or to the numbered files of an image
  /// sequence pattern from `startNumber`): one pass, or a statistics pass
  /// and the real pass for two-pass video.
  bool WriteOutput(const std::filesystem::path& target, int32_t startNumber);

  /// One pass: kind 0 single, 1 first, 2 second.
  bool EncodePass(const std::filesystem::path& target, int32_t startNumber, int32_t passKind,
                  const std::string& passLog, bool withAudio, std::string* statsOut);

  /// Throughput, CPU and GPU figures into the record and the status.
  void RecordThroughput(int64_t frames, double seconds);
  /// One GPU memory sample into the record.
  void SampleGpuMemory();

 private:
  bool Fail(std::string sentence);
  bool Cancelled();
  bool FillSettings(const std::filesystem::path& target, int32_t startNumber, int32_t passKind,
                    const std::string& passLog, bool withAudio, rmt::media::EncoderSettings* settings);
  bool WriteAudioUpTo(rmt::media::Encoder& encoder, int64_t target, std::vector<float>& buffer);
  bool ReadAudio(float* destination, int64_t frames);
  void UpdateProgress(int64_t index, int32_t passNumber);
  void PublishStatus();

  ExportRunContext& context_;
};

}  // namespace rmt::exporting
