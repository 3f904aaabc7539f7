// The extents of a sequence, its edit points and snapping.

#include <algorithm>

#include "reelmint/project/saturating_ticks.h"
#include "reelmint/project/sequence.h"

namespace rmt::project {
namespace {

// Clips are sorted and do not overlap, so the last one ends latest.
long long LatestEnd(const Sequence::TrackList& tracks, long long latest) {
  for (const Track& track : tracks) {
    if (track.ClipCount() == 0) continue;
    const Clip& last = track.ClipAtPosition(track.ClipCount() - 1);
    latest = std::max(latest, SaturatingAdd(last.timelineStart, last.timelineDuration));
  }
  return latest;
}

// |a - b|, saturated.
long long Distance(long long a, long long b) {
  const long long difference = SaturatingSub(a, b);
  if (difference == LLONG_MIN) return LLONG_MAX;
  return difference < 0 ? -difference : difference;
}

}  // namespace

long long Sequence::Duration() const {
  return LatestEnd(data_->audioTracks, LatestEnd(data_->videoTracks, 0));
}

long long Sequence::ViewExtent() const { return LatestEnd(data_->transcriptTracks, Duration()); }

std::vector<long long> Sequence::EditPoints(bool targetedOnly) const {
  std::vector<long long> points{0};
  for (const Track* track : AllTracks()) {
    if (targetedOnly && !track->Fields().targeted) continue;
    track->CollectEdges(&points);
  }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

std::optional<long long> Sequence::AdjacentEdit(long long time, bool forward, bool targetedOnly) const {
  std::optional<long long> best;
  for (const Track* track : AllTracks()) {
    if (targetedOnly && !track->Fields().targeted) continue;
    const std::optional<long long> edge = track->AdjacentEdge(time, forward);
    if (!edge) continue;
    if (!best || (forward ? *edge < *best : *edge > *best)) best = edge;
  }
  if (!best && !forward && time > 0) return 0;
  return best;
}

long long Sequence::Snap(long long time, long long tolerance, uint64_t exceptClipId) const {
  const long long reach = std::max(tolerance, 0LL);
  long long bestDistance = SaturatingAdd(tolerance, 1);
  long long bestTime = time;
  const auto consider = [&](long long candidate) {
    const long long distance = Distance(candidate, time);
    if (distance < bestDistance) {
      bestDistance = distance;
      bestTime = candidate;
    }
  };
  const long long from = std::max(SaturatingSub(SaturatingSub(time, reach), 1), 0LL);
  const long long to = SaturatingAdd(SaturatingAdd(time, reach), 1);
  for (const Track* track : AllTracks()) {
    const auto [first, last] = track->ClipRange(from, to);
    for (size_t i = first; i < last; ++i) {
      const Clip& clip = track->ClipAtPosition(i);
      if (exceptClipId != 0 && clip.id == exceptClipId) continue;
      consider(clip.timelineStart);
      consider(SaturatingAdd(clip.timelineStart, clip.timelineDuration));
    }
  }
  consider(data_->playhead);
  consider(0);
  for (const Marker& marker : *data_->markers) consider(marker.time);
  return bestDistance > reach ? time : bestTime;
}

}  // namespace rmt::project
