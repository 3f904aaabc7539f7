#pragma once
// One export run: turns an ExportRequest into a finished file (or a numbered
// image sequence) and a completion record. It checks the request against the
// sequence, builds its own feature store, program frame queue and audio
// mixer, normalises loudness in a pre-pass when asked, encodes through a
// staging file that replaces the destination only when complete, writes the
// sidecars and fills the record. Failures are one sentence in the record's
// `error`, never exceptions.
//
// Runs on the export worker thread from start to end; it talks to its queue
// only through ExportRunHost.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reelmint/exporting/export_encoding_pass.h"
#include "reelmint/exporting/export_queue.h"
#include "reelmint/exporting/export_request.h"
#include "reelmint/exporting/export_run_host.h"
#include "reelmint/exporting/visualization_features.h"

namespace rmt::engine {
class FeatureStore;
}

namespace rmt::exporting {

/// What a frame source of a video export is made from.
struct ExportFrameSourceSetup {
  const ExportRequest* request = nullptr;
  const rmt::project::Sequence* sequence = nullptr;
  rmt::engine::FeatureStore* featureStore = nullptr;
  std::shared_ptr<zo::ui::GraphicsDevice> device;
  rmt::media::IntermediateCache* cache = nullptr;
  zo::Rational frameRate;
  int64_t rangeStart = 0;
  int64_t frameDuration = 0;
  int32_t encodedWidth = 0;
  int32_t encodedHeight = 0;
  int32_t rotation = 0;
};

using ExportFrameSourceFactory =
    std::function<std::unique_ptr<ExportFrameSource>(const ExportFrameSourceSetup&)>;

/// The run's frame source: the program frame queue, planning and finishing
/// every frame of the export.
std::unique_ptr<ExportFrameSource> MakeProgramFrameSource(const ExportFrameSourceSetup& setup);

struct ExportRunOptions {
  /// Makes the frame source of a video export; empty for MakeProgramFrameSource.
  ExportFrameSourceFactory frameSource;
};

/// Runs `request` to its end; see the file comment.
ExportQueue::Completed RunExport(ExportRequest request, ExportRunHost& host,
                                 const ExportRunOptions& options = {});

/// The run an export queue is constructed with: RunExport on the queue's
/// worker, talking to the queue, with `analysis` for the audio features of
/// music visualizations.
ExportQueue::RunFunction MakeExportQueueRun(AudioFeatureAnalysis analysis = {},
                                            ExportRunOptions options = {});

/// The delivered profile as a display name ("High", "Main 10", "Profile 2");
/// empty for -99 (unknown).
std::wstring DeliveredVideoProfileName(rmt::media::ExportVideoCodec codec, int32_t profile);

/// The media files the frames of [rangeStart, rangeEnd) read, each once, in
/// first-seen order: clips of enabled tracks (audible audio tracks only),
/// then the image overlay's file.
std::vector<std::filesystem::path> ExportWarmupFiles(const rmt::project::Project& project,
                                                     const rmt::project::Sequence& sequence,
                                                     int64_t rangeStart, int64_t rangeEnd,
                                                     const std::optional<rmt::project::MediaItem>& overlay);

/// Warms `files` into `cache` whole, on up to four threads at once; the
/// number of files warmed.
uint64_t WarmMediaFiles(rmt::media::IntermediateCache& cache, const std::vector<std::filesystem::path>& files);

/// Moves the record's `error` (or `fallback` when it is empty) to the end of
/// its `warnings`, one space after any earlier warning.
void AppendExportWarning(ExportQueue::Completed& record, std::string_view fallback);

/// The rotation honoured by exports: 90, 180 or 270 after reduction into
/// 0..359, else 0.
int32_t NormalizeExportRotation(int32_t rotation);

}  // namespace rmt::exporting
