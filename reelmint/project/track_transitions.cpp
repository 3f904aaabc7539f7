// The transitions at a track's cuts: lookups, the fit rule, adding and
// removing, and re-anchoring after clip edits.

#include <algorithm>
#include <climits>

#include "reelmint/project/saturating_ticks.h"
#include "reelmint/project/smart_transition_catalog.h"
#include "reelmint/project/track.h"

namespace rmt::project {
namespace {

constexpr TransitionType kConstantPower{55};
constexpr TransitionType kConstantGain{56};
constexpr TransitionType kSmartTransition{57};

long long EndOf(const Clip& clip) { return SaturatingAdd(clip.timelineStart, clip.timelineDuration); }

bool IsAudioCrossfade(TransitionType type) { return type == kConstantPower || type == kConstantGain; }

void SortByStart(Track::TransitionList& list) {
  std::sort(list.begin(), list.end(), [](const Transition& a, const Transition& b) { return a.Start() < b.Start(); });
}

// The clips that end and start exactly at `cut`, or null.
struct CutClips {
  const Clip* outgoing = nullptr;
  const Clip* incoming = nullptr;
};

CutClips ClipsAtCut(const Track& track, long long cut) {
  CutClips found;
  const size_t next = track.LowerBound(cut);
  if (next < track.ClipCount() && track.ClipAtPosition(next).timelineStart == cut) {
    found.incoming = &track.ClipAtPosition(next);
  }
  if (next > 0 && EndOf(track.ClipAtPosition(next - 1)) == cut) found.outgoing = &track.ClipAtPosition(next - 1);
  return found;
}

}  // namespace

const Transition* Track::FindTransition(uint64_t transitionId) const {
  for (const Transition& t : Transitions()) {
    if (t.id == transitionId) return &t;
  }
  return nullptr;
}

Transition* Track::FindTransition(uint64_t transitionId) {
  for (Transition& t : EnsureUniqueTransitions()) {
    if (t.id == transitionId) return &t;
  }
  return nullptr;
}

std::pair<size_t, size_t> Track::TransitionRange(long long from, long long to) const {
  const TransitionList& list = Transitions();
  if (from >= to || list.empty()) return {0, 0};
  size_t first = static_cast<size_t>(
      std::partition_point(list.begin(), list.end(), [from](const Transition& t) { return t.Start() < from; }) -
      list.begin());
  while (first > 0 && list[first - 1].End() > from) --first;
  const auto last = std::partition_point(list.begin() + static_cast<std::ptrdiff_t>(first), list.end(),
                                         [to](const Transition& t) { return t.Start() < to; });
  return {first, static_cast<size_t>(last - list.begin())};
}

const Transition* Track::TransitionAt(long long time) const {
  if (time == LLONG_MAX) return nullptr;
  const auto [first, last] = TransitionRange(time, time + 1);
  const TransitionList& list = Transitions();
  for (size_t i = first; i < last; ++i) {
    if (list[i].Start() <= time && list[i].End() > time) return &list[i];
  }
  return nullptr;
}

bool Track::CanAddTransition(long long cut, TransitionType type, long long duration,
                             TransitionAlignment alignment) const {
  // A number that is no type would be stored, and later written, as another type.
  if (duration <= 0 || !IsTransitionType(type)) return false;
  switch (Kind()) {
    case TrackKind::Transcript:
      return false;
    case TrackKind::Audio:
      if (!IsAudioCrossfade(type)) return false;
      break;
    default:
      if (IsAudioCrossfade(type)) return false;
      break;
  }
  const CutClips clips = ClipsAtCut(*this, cut);
  if (clips.outgoing == nullptr && clips.incoming == nullptr) return false;
  if (clips.outgoing != nullptr && clips.outgoing->timelineDuration < TransitionPartBeforeCut(duration, alignment)) {
    return false;
  }
  if (clips.incoming != nullptr && clips.incoming->timelineDuration < TransitionPartAfterCut(duration, alignment)) {
    return false;
  }
  const TransitionList& list = Transitions();
  return std::none_of(list.begin(), list.end(), [cut](const Transition& t) { return t.cutPoint == cut; });
}

bool Track::AddTransition(long long cut, TransitionType type, long long duration, TransitionAlignment alignment,
                          uint64_t transitionId) {
  if (!CanAddTransition(cut, type, duration, alignment)) return false;
  const CutClips clips = ClipsAtCut(*this, cut);
  Transition transition = MakeTransition(type, transitionId);
  transition.cutPoint = cut;
  transition.duration = duration;
  transition.alignment = alignment;
  transition.outgoingClipId = clips.outgoing != nullptr ? clips.outgoing->id : 0;
  transition.incomingClipId = clips.incoming != nullptr ? clips.incoming->id : 0;
  TransitionList& list = EnsureUniqueTransitions();
  list.push_back(std::move(transition));
  SortByStart(list);
  return true;
}

bool Track::AddSmartTransition(long long cut, std::string_view packageId, long long duration,
                               TransitionAlignment alignment, uint64_t transitionId) {
  const TransitionPackage* package = FindSmartTransition(packageId);
  if (package == nullptr) return false;
  if (!AddTransition(cut, kSmartTransition, duration, alignment, transitionId)) return false;
  // The list is unique after the add, so the lookup copies nothing.
  for (Transition& t : EnsureUniqueTransitions()) {
    if (t.id != transitionId || t.cutPoint != cut) continue;
    t.package = package->id;
    t.packageVersion = static_cast<int32_t>(package->version);
    t.packageSeed = MakeSmartTransitionSeed(package->id, transitionId, cut);
    t.params = package->params;
    break;
  }
  return true;
}

bool Track::RemoveTransition(uint64_t transitionId) {
  const TransitionList& current = Transitions();
  const auto found = std::find_if(current.begin(), current.end(),
                                  [transitionId](const Transition& t) { return t.id == transitionId; });
  if (found == current.end()) return false;
  const auto at = found - current.begin();
  TransitionList& list = EnsureUniqueTransitions();
  list.erase(list.begin() + at);
  return true;
}

void Track::ReanchorTransitions() {
  const TransitionList& current = Transitions();
  if (current.empty()) return;
  // Worked on a copy and stored only when something changed, so that a
  // snapshot keeps sharing an untouched list.
  const Track& self = *this;
  TransitionList list = current;
  TransitionList kept;
  kept.reserve(list.size());
  for (Transition& t : list) {
    const Clip* outgoing = t.outgoingClipId != 0 ? self.FindClip(t.outgoingClipId) : nullptr;
    const Clip* incoming = t.incomingClipId != 0 ? self.FindClip(t.incomingClipId) : nullptr;
    const bool anchored = (t.outgoingClipId == 0 || outgoing != nullptr) &&
                          (incoming != nullptr || (t.incomingClipId == 0 && outgoing != nullptr));
    if (!anchored) continue;
    if (outgoing != nullptr && incoming != nullptr && EndOf(*outgoing) != incoming->timelineStart) continue;
    t.cutPoint = outgoing != nullptr ? EndOf(*outgoing) : incoming->timelineStart;

    long long limit = 0;
    bool needed = true;
    switch (t.alignment) {
      case TransitionAlignment::StartAtCut:
        needed = incoming != nullptr;
        if (needed) limit = incoming->timelineDuration;
        break;
      case TransitionAlignment::EndAtCut:
        needed = outgoing != nullptr;
        if (needed) limit = outgoing->timelineDuration;
        break;
      case TransitionAlignment::Centered: {
        long long shorter = LLONG_MAX;
        if (outgoing != nullptr) shorter = std::min(shorter, outgoing->timelineDuration);
        if (incoming != nullptr) shorter = std::min(shorter, incoming->timelineDuration);
        limit = SaturatingAdd(shorter, shorter);
        break;
      }
      default:
        t.duration = 0;
        needed = false;
        break;
    }
    if (needed) {
      if (limit <= 0) {
        t.duration = 0;
      } else if (limit < t.duration) {
        t.duration = limit;
      }
    }
    if (t.duration <= 0) continue;
    kept.push_back(std::move(t));
  }
  SortByStart(kept);
  if (kept == current) return;
  EnsureUnique().transitions.Reset(std::move(kept));
}

}  // namespace rmt::project
