#include "reelmint/exporting/visualization_features.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "reelmint/engine/feature_store.h"
#include "reelmint/exporting/export_queue.h"
#include "reelmint/exporting/export_request.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "reelmint/project/visualization_style.h"
#include "zo/audio/feature_track.h"
#include "zo/core/text.h"

namespace rmt::exporting {
namespace {

// The top sequence has depth 0: nine levels are searched.
constexpr int32_t kMaxNestingDepth = 8;

std::wstring ActivityText(size_t index, size_t count) {
  if (count == 1) return L"Analyzing Audio";
  return L"Analyzing Audio (" + std::to_wstring(index) + L" of " + std::to_wstring(count) + L")";
}

}  // namespace

void CollectVisualizationSources(const rmt::project::Project& project, const rmt::project::Sequence& sequence,
                                 std::vector<VisualizationSource>& sources, std::set<uint64_t>& path,
                                 int32_t depth) {
  if (depth > kMaxNestingDepth) return;
  if (!path.insert(sequence.Id()).second) return;
  for (const rmt::project::Track* track : sequence.AllTracks()) {
    for (size_t i = 0; i < track->ClipCount(); ++i) {
      const rmt::project::Clip& clip = track->ClipAtPosition(i);
      if (!clip.enabled) continue;
      if (const rmt::project::Sequence* nested = project.FindSequence(clip.sourceId)) {
        CollectVisualizationSources(project, *nested, sources, path, depth + 1);
        continue;
      }
      if (!rmt::project::ClipDrawsAudio(clip)) continue;
      const rmt::project::MediaItem* media = project.FindMedia(clip.sourceId);
      if (media == nullptr || media->audioStreams < 1) continue;
      const bool known = std::any_of(sources.begin(), sources.end(), [&](const VisualizationSource& s) {
        return s.mediaId == clip.sourceId && s.stream == clip.streamIndex;
      });
      if (!known) sources.push_back({clip.sourceId, *media, clip.streamIndex});
    }
  }
  // A nested sequence used twice side by side is walked twice; its sources
  // are deduplicated anyway.
  path.erase(sequence.Id());
}

bool PrepareVisualizationFeatures(ExportQueue& queue, const ExportRequest& request,
                                  const rmt::project::Sequence& sequence, rmt::engine::FeatureStore& store,
                                  std::wstring* message, const AudioFeatureAnalysis& analysis) {
  std::vector<VisualizationSource> sources;
  std::set<uint64_t> path;
  CollectVisualizationSources(request.project, sequence, sources, path, 0);
  const bool diskCache = !request.featureCacheDirectory.empty() && analysis.cachePathFor;

  for (size_t d = 1; d <= sources.size(); ++d) {
    const VisualizationSource& source = sources[d - 1];
    if (queue.CancelRequested()) return false;
    rmt::engine::FeatureKey key = rmt::engine::FeatureKey::From(source.media, source.stream);
    if (store.Find(key) != nullptr) continue;
    const std::wstring activity = ActivityText(d, sources.size());
    queue.UpdateStatus([&](ExportQueueStatus& status) { status.activity = activity; });

    std::filesystem::path cachePath;
    if (diskCache) {
      cachePath = analysis.cachePathFor(request.featureCacheDirectory, source.media, source.stream);
      if (analysis.loadFromDisk) {
        if (std::optional<zo::audio::FeatureTrack> track = analysis.loadFromDisk(cachePath)) {
          store.Publish(std::move(key), std::make_shared<const zo::audio::FeatureTrack>(std::move(*track)),
                        nullptr);
          continue;
        }
      }
    }

    std::string error;
    std::optional<zo::audio::FeatureTrack> track;
    if (analysis.build)
      track = analysis.build(source.media, source.stream, queue.CancelFlag(), &error);
    else
      error = kAudioAnalysisUnavailable;
    if (!track) {
      if (message != nullptr && !queue.CancelRequested()) {
        std::wstring text = L"The audio a Music Visualization draws could not be analyzed";
        if (!source.media.name.empty()) text += L" (" + source.media.name + L")";
        text += L".";
        if (!error.empty()) text += L" " + zo::ToWide(error);
        *message = std::move(text);
      }
      return false;
    }
    if (diskCache && analysis.writeToDisk) analysis.writeToDisk(cachePath, *track);
    store.Publish(std::move(key), std::make_shared<const zo::audio::FeatureTrack>(std::move(*track)),
                  nullptr);
  }
  return true;
}

}  // namespace rmt::exporting
