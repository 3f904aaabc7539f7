#pragma once
// Audio features for music visualizations in an export. During editing the
// application's feature store fills in the background; an export cannot wait
// for that, so before its first frame the run analyses, into its own store,
// every audio stream a music visualization of the exported sequence draws
// (nested sequences included, at most nine levels). Runs on the export
// worker thread; the queue's lock is taken only to show the activity.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "reelmint/project/media_item.h"

namespace zo::audio {
class FeatureTrack;
}
namespace rmt::project {
class Project;
class Sequence;
}  // namespace rmt::project
namespace rmt::engine {
class FeatureStore;
}

namespace rmt::exporting {

class ExportQueue;
struct ExportRequest;

/// One audio stream to analyse.
struct VisualizationSource {
  uint64_t mediaId = 0;
  rmt::project::MediaItem media;
  int32_t stream = 0;  // the clip's audio stream index
};

/// The media layer's audio feature analysis, as the preparation uses it. An
/// absent function means the service is missing: no disk cache without the
/// cache functions, and every analysis fails without `build`.
struct AudioFeatureAnalysis {
  /// The stream's cache file in the folder.
  std::function<std::filesystem::path(const std::filesystem::path& folder,
                                      const rmt::project::MediaItem& media, int32_t stream)>
      cachePathFor;
  /// The track stored at the path, when the file is valid.
  std::function<std::optional<zo::audio::FeatureTrack>(const std::filesystem::path& path)> loadFromDisk;
  std::function<void(const std::filesystem::path& path, const zo::audio::FeatureTrack& track)> writeToDisk;
  /// Decodes and analyses the stream; stops when `cancel` is set. On
  /// failure `error` may hold a sentence.
  std::function<std::optional<zo::audio::FeatureTrack>(const rmt::project::MediaItem& media, int32_t stream,
                                                       const std::atomic<bool>& cancel, std::string* error)>
      build;
};

/// The sentence of a build without an analysis service.
inline constexpr const char* kAudioAnalysisUnavailable = "Analyzing audio is not available in this build.";

/// Appends the sources of `sequence` and of the sequences nested in it, in
/// first-found order without duplicates (same media id and stream). `path`
/// holds the sequences on the current nesting path and guards against cycles.
void CollectVisualizationSources(const rmt::project::Project& project, const rmt::project::Sequence& sequence,
                                 std::vector<VisualizationSource>& sources, std::set<uint64_t>& path,
                                 int32_t depth);

/// Puts every source of the exported sequence into `store`. False on
/// cancellation (no message) or when a stream could not be analysed (then
/// `message`, when given, holds the sentence).
bool PrepareVisualizationFeatures(ExportQueue& queue, const ExportRequest& request,
                                  const rmt::project::Sequence& sequence, rmt::engine::FeatureStore& store,
                                  std::wstring* message, const AudioFeatureAnalysis& analysis);

}  // namespace rmt::exporting
