// The rules every sequence edit must keep.

#include <unordered_set>

#include "reelmint/project/effect_domain.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/sequence_invariant_rules.h"

namespace rmt::project {
namespace {

constexpr TransitionType kConstantPower{55};
constexpr TransitionType kConstantGain{56};

// Adds `id`; false for 0 or an id seen before.
bool AddUniqueId(std::unordered_set<uint64_t>& seen, uint64_t id) { return id != 0 && seen.insert(id).second; }

bool KindFitsTrack(ClipKind kind, TrackKind trackKind) {
  const int32_t value = static_cast<int32_t>(kind);
  if (value < 0 || value > static_cast<int32_t>(ClipKind::Caption)) return false;
  switch (kind) {
    case ClipKind::Audio:
      return trackKind == TrackKind::Audio;
    case ClipKind::Transcript:
      return trackKind == TrackKind::Transcript;
    default:
      return trackKind == TrackKind::Video;
  }
}

bool EffectsFit(const Clip& clip) {
  if (clip.kind == ClipKind::Transcript) return clip.effects.empty();
  const bool audio = clip.kind == ClipKind::Audio;
  for (const Effect& effect : clip.effects) {
    if (DomainOf(effect.type) != audio) return false;
  }
  return true;
}

bool TransitionFits(const Track& track, const Transition& transition) {
  if (transition.duration < 1) return false;
  if (transition.outgoingClipId == 0 && transition.incomingClipId == 0) return false;
  if (track.Kind() == TrackKind::Transcript) return false;
  const bool crossfade = transition.type == kConstantPower || transition.type == kConstantGain;
  if (crossfade != (track.Kind() == TrackKind::Audio)) return false;
  if (transition.outgoingClipId != 0) {
    const Clip* outgoing = track.FindClip(transition.outgoingClipId);
    if (outgoing == nullptr) return false;
    if (outgoing->timelineDuration < TransitionPartBeforeCut(transition.duration, transition.alignment)) return false;
  }
  if (transition.incomingClipId != 0) {
    const Clip* incoming = track.FindClip(transition.incomingClipId);
    if (incoming == nullptr) return false;
    if (incoming->timelineDuration < TransitionPartAfterCut(transition.duration, transition.alignment)) return false;
  }
  return true;
}

}  // namespace

bool SequenceMarksHold(long long in, long long out) {
  if (in != kNoMark) return in >= 0 && (out == kNoMark || (out >= 0 && out > in));
  return out == kNoMark || out >= 0;
}

bool TrackContentHolds(const Track& track, const zo::Rational& rate) {
  if (!track.CheckInvariants(rate)) return false;
  for (size_t i = 0; i < track.ClipCount(); ++i) {
    const Clip& clip = track.ClipAtPosition(i);
    if (!KindFitsTrack(clip.kind, track.Kind())) return false;
    if (!EffectsFit(clip)) return false;
  }
  for (const Transition& transition : track.Transitions()) {
    if (!TransitionFits(track, transition)) return false;
  }
  return true;
}

bool Sequence::CheckInvariants() const {
  const Data& data = *data_;
  if (!SequenceMarksHold(data.inPoint, data.outPoint)) return false;
  std::unordered_set<uint64_t> ids;
  for (const Track* track : AllTracks()) {
    if (!TrackContentHolds(*track, data.frameRate)) return false;
    if (!AddUniqueId(ids, track->Id())) return false;
    for (size_t i = 0; i < track->ClipCount(); ++i) {
      const Clip& clip = track->ClipAtPosition(i);
      if (!AddUniqueId(ids, clip.id)) return false;
      for (const Effect& effect : clip.effects) {
        if (!AddUniqueId(ids, effect.id)) return false;
      }
    }
    for (const Transition& transition : track->Transitions()) {
      if (!AddUniqueId(ids, transition.id)) return false;
    }
  }
  return true;
}

}  // namespace rmt::project
