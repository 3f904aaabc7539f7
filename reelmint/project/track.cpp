#include "reelmint/project/track.h"

#include <algorithm>
#include <climits>

#include "reelmint/project/saturating_ticks.h"

namespace rmt::project {
namespace {

using Int128 = __int128;

long long EndOf(const Clip& clip) { return SaturatingAdd(clip.timelineStart, clip.timelineDuration); }

Int128 Distance(long long a, long long b) {
  const Int128 d = Int128{a} - b;
  return d < 0 ? -d : d;
}

}  // namespace

const char* TrackKindKey(TrackKind kind) {
  switch (kind) {
    case TrackKind::Video:
      return "video";
    case TrackKind::Audio:
      return "audio";
    case TrackKind::Transcript:
      return "transcript";
  }
  return "";
}

bool ReadTrackKind(std::string_view token, TrackKind* out) {
  if (out == nullptr) return false;
  for (const TrackKind kind : {TrackKind::Video, TrackKind::Audio, TrackKind::Transcript}) {
    if (token == TrackKindKey(kind)) {
      *out = kind;
      return true;
    }
  }
  return false;
}

long long MinimumTrimmedLength(ClipKind kind, const zo::Rational& rate) {
  if (kind == ClipKind::Audio) return 1;
  if (rate.num == 0 || rate.den == 0) return 0;
  // One frame: den × ticks per second / num, formed in 128 bits.
  return zo::detail::MulDivRound(rate.den, zo::kTicksPerSecond, rate.num);
}

// --- Construction and copy-on-write ---

Track::Track() = default;

Track::Track(uint64_t id, TrackKind kind, std::wstring name) {
  Data& data = data_.MakeUnique();
  data.id = id;
  data.kind = kind;
  data.name = std::move(name);
}

Track::Data& Track::EnsureUnique() { return data_.MakeUnique(); }

void Track::EnsureUniqueClips() { EnsureUnique().clips.MakeUnique(); }

Clip& Track::MutableClipAt(size_t position) {
  ClipList& clips = EnsureUnique().clips.MakeUnique();
  return clips[position].MakeUnique();
}

void Track::EnsureUniqueClipIndex() { EnsureUnique().clipIndex.MakeUnique(); }

Track::TransitionList& Track::EnsureUniqueTransitions() { return EnsureUnique().transitions.MakeUnique(); }

void Track::RebuildClipIndex() {
  const ClipList& clips = *data_->clips;
  ClipIndex index;
  index.max_load_factor(1.0f);
  index.reserve(clips.size());
  for (size_t i = 0; i < clips.size(); ++i) index[clips[i]->id] = static_cast<int32_t>(i);
  EnsureUnique().clipIndex.Reset(std::move(index));
}

// --- Queries ---

size_t Track::LowerBound(long long time) const {
  const ClipList& clips = *data_->clips;
  const auto it = std::partition_point(clips.begin(), clips.end(),
                                       [time](const CowPtr<Clip>& c) { return c->timelineStart < time; });
  return static_cast<size_t>(it - clips.begin());
}

int32_t Track::IndexAt(long long time) const {
  const ClipList& clips = *data_->clips;
  const auto it = std::partition_point(clips.begin(), clips.end(),
                                       [time](const CowPtr<Clip>& c) { return c->timelineStart <= time; });
  if (it == clips.begin()) return -1;
  const size_t i = static_cast<size_t>(it - clips.begin()) - 1;
  return EndOf(*clips[i]) > time ? static_cast<int32_t>(i) : -1;
}

const Clip* Track::ClipAt(long long time) const {
  const int32_t i = IndexAt(time);
  return i < 0 ? nullptr : &ClipAtPosition(static_cast<size_t>(i));
}

Clip* Track::ClipAt(long long time) {
  const int32_t i = IndexAt(time);
  return i < 0 ? nullptr : &MutableClipAt(static_cast<size_t>(i));
}

int32_t Track::IndexOf(uint64_t clipId) const {
  const ClipIndex& index = *data_->clipIndex;
  const auto it = index.find(clipId);
  if (it == index.end() || it->second < 0 || static_cast<size_t>(it->second) >= ClipCount()) return -1;
  return it->second;
}

const Clip* Track::FindClip(uint64_t clipId) const {
  const ClipIndex& index = *data_->clipIndex;
  const auto it = index.find(clipId);
  if (it == index.end()) return nullptr;
  const ClipList& clips = *data_->clips;
  if (it->second >= 0 && static_cast<size_t>(it->second) < clips.size() && clips[it->second]->id == clipId) {
    return &*clips[it->second];
  }
  for (const CowPtr<Clip>& clip : clips) {
    if (clip->id == clipId) return &*clip;
  }
  return nullptr;
}

Clip* Track::FindClip(uint64_t clipId) {
  const int32_t i = IndexOf(clipId);
  return i < 0 ? nullptr : &MutableClipAt(static_cast<size_t>(i));
}

std::pair<size_t, size_t> Track::ClipRange(long long from, long long to) const {
  const ClipList& clips = *data_->clips;
  if (from >= to || clips.empty()) return {0, 0};
  // Clip ends are sorted too, because the clips do not overlap.
  const auto first = std::partition_point(clips.begin(), clips.end(),
                                          [from](const CowPtr<Clip>& c) { return EndOf(*c) <= from; });
  const auto last =
      std::partition_point(first, clips.end(), [to](const CowPtr<Clip>& c) { return c->timelineStart < to; });
  return {static_cast<size_t>(first - clips.begin()), static_cast<size_t>(last - clips.begin())};
}

std::optional<long long> Track::AdjacentEdge(long long time, bool forward) const {
  const ClipList& clips = *data_->clips;
  if (forward) {
    const auto next = std::partition_point(clips.begin(), clips.end(),
                                           [time](const CowPtr<Clip>& c) { return c->timelineStart <= time; });
    if (next != clips.begin()) {
      const long long end = EndOf(**(next - 1));
      if (end > time && (next == clips.end() || end < (*next)->timelineStart)) return end;
    }
    if (next != clips.end()) return (*next)->timelineStart;
    return std::nullopt;
  }
  const size_t at = LowerBound(time);
  if (at == 0) return std::nullopt;
  const Clip& before = *clips[at - 1];
  const long long end = EndOf(before);
  return end < time ? end : before.timelineStart;
}

bool Track::IsRangeFree(long long start, long long length, uint64_t exceptClipId) const {
  if (length <= 0) return false;
  const auto [first, last] = ClipRange(start, SaturatingAdd(start, length));
  for (size_t i = first; i < last; ++i) {
    const uint64_t id = ClipAtPosition(i).id;
    if (exceptClipId == 0 || id != exceptClipId) return false;
  }
  return true;
}

std::optional<std::pair<long long, long long>> Track::BoundedGapAt(long long time) const {
  if (time < 0 || ClipCount() == 0 || IndexAt(time) >= 0) return std::nullopt;
  const size_t next = LowerBound(time);
  if (next == ClipCount()) return std::nullopt;
  const long long start = ClipAtPosition(next).timelineStart;
  const long long end = next == 0 ? 0 : EndOf(ClipAtPosition(next - 1));
  if (time >= end && time < start && end < start) return std::make_pair(end, start);
  return std::nullopt;
}

std::optional<TrackCut> Track::CutAt(long long time, long long tolerance) const {
  const ClipList& clips = *data_->clips;
  if (clips.empty()) return std::nullopt;
  tolerance = std::max(tolerance, 0LL);
  const long long lo = SaturatingSub(time, tolerance);
  const long long hi = SaturatingAdd(time, tolerance);
  // One clip before the first ending after `lo`, to one after the last
  // starting at or before `hi`.
  size_t first = static_cast<size_t>(
      std::partition_point(clips.begin(), clips.end(), [lo](const CowPtr<Clip>& c) { return EndOf(*c) <= lo; }) -
      clips.begin());
  if (first > 0) --first;
  size_t last = static_cast<size_t>(
      std::partition_point(clips.begin(), clips.end(),
                           [hi](const CowPtr<Clip>& c) { return c->timelineStart <= hi; }) -
      clips.begin());
  last = std::min(last + 1, clips.size());

  std::optional<long long> best;
  Int128 bestDistance = 0;
  const auto consider = [&](long long edge) {
    const Int128 d = Distance(edge, time);
    if (d > tolerance) return;
    if (!best || d < bestDistance) {
      best = edge;
      bestDistance = d;
    }
  };
  for (size_t i = first; i < last; ++i) {
    consider(clips[i]->timelineStart);
    consider(EndOf(*clips[i]));
  }
  if (!best) return std::nullopt;

  TrackCut cut;
  cut.time = *best;
  for (size_t i = first; i < last; ++i) {
    const Clip& clip = *clips[i];
    if (cut.outgoingClipId == 0 && EndOf(clip) == cut.time) cut.outgoingClipId = clip.id;
    if (cut.incomingClipId == 0 && clip.timelineStart == cut.time) cut.incomingClipId = clip.id;
  }
  return cut;
}

std::vector<uint64_t> Track::ClipsFrom(long long time, bool forward) const {
  std::vector<uint64_t> ids;
  for (const CowPtr<Clip>& clip : *data_->clips) {
    if (forward ? EndOf(*clip) > time : clip->timelineStart <= time) ids.push_back(clip->id);
  }
  return ids;
}

void Track::CollectEdges(std::vector<long long>* times) const {
  if (times == nullptr) return;
  const ClipList& clips = *data_->clips;
  times->reserve(times->size() + 2 * clips.size());
  for (const CowPtr<Clip>& clip : clips) {
    times->push_back(clip->timelineStart);
    times->push_back(EndOf(*clip));
  }
}

bool Track::CheckInvariants(const zo::Rational& rate) const {
  const ClipList& clips = *data_->clips;
  const ClipIndex& index = *data_->clipIndex;
  long long previousEnd = LLONG_MIN;
  for (size_t i = 0; i < clips.size(); ++i) {
    const Clip& clip = *clips[i];
    const auto it = index.find(clip.id);
    if (it == index.end() || it->second != static_cast<int32_t>(i)) return false;
    long long end = 0;
    if (clip.timelineDuration < 1 || clip.timelineStart < 0 ||
        __builtin_add_overflow(clip.timelineStart, clip.timelineDuration, &end)) {
      return false;
    }
    if (clip.sourceIn >= clip.sourceOut) return false;
    if (clip.fadeIn < 0 || clip.fadeOut < 0 || clip.fadeInOffset < 0 || clip.fadeOutBeyond < 0) return false;
    if (clip.fadeIn != 0 && clip.fadeOut != 0) {
      const Int128 room = Int128{clip.timelineDuration} + clip.fadeOutBeyond - clip.fadeOut;
      const Int128 fadeInPart = std::max(Int128{clip.fadeIn} - clip.fadeInOffset, Int128{0});
      if (room < fadeInPart) return false;
    }
    if (clip.rate.num <= 0 || clip.rate.den <= 0) return false;
    if (clip.timelineDuration != clip.DurationForSource(rate)) return false;
    if (clip.timelineStart < previousEnd) return false;
    previousEnd = end;
  }
  return true;
}

}  // namespace rmt::project
