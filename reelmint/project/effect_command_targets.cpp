#include "reelmint/project/effect_command_targets.h"

#include <cmath>
#include <utility>

namespace rmt::project::command_detail {

const Track* TrackHolding(const Sequence& sequence, uint64_t clipId) { return sequence.FindTrackOfClip(clipId); }

Clip* UnlockedClip(Sequence& sequence, uint64_t clipId) {
  const Track* found = TrackHolding(std::as_const(sequence), clipId);
  if (found == nullptr || found->Fields().locked || found->FindClip(clipId) == nullptr) return nullptr;
  Track* track = sequence.FindTrackOfClip(clipId);
  return track != nullptr ? track->FindClip(clipId) : nullptr;
}

bool ClipRelativeTime(long long time, const Clip& clip, long long* out) {
  long long relative = 0;
  if (__builtin_sub_overflow(time, clip.timelineStart, &relative)) return false;
  *out = relative;
  return true;
}

bool IsKnownInterpolation(zo::Interpolation interpolation) {
  const int value = static_cast<int>(interpolation);
  return value >= 0 && value <= 2;
}

bool IsSoundCurve(const zo::Curve& curve) {
  if (!std::isfinite(curve.constant)) return false;
  for (size_t i = 0; i < curve.keys.size(); ++i) {
    const zo::Keyframe& key = curve.keys[i];
    if (!std::isfinite(key.value) || !std::isfinite(key.outHandleX) || !std::isfinite(key.outHandleY) ||
        !std::isfinite(key.inHandleX) || !std::isfinite(key.inHandleY) || !IsKnownInterpolation(key.interpolation)) {
      return false;
    }
    if (i > 0 && curve.keys[i - 1].time >= key.time) return false;
  }
  return true;
}

SequenceEdit::EditFunction KeepingIdsUnlessApplied(SequenceEdit::EditFunction edit) {
  return [edit = std::move(edit)](Project& project, Sequence& sequence) {
    const uint64_t counter = project.IdCounter();
    const EditResult result = edit ? edit(project, sequence) : EditResult::Refused;
    if (result != EditResult::Applied && project.IdCounter() != counter) {
      // The project is already unique (NextId made it so): this copies nothing.
      project.EnsureUnique().idCounter = counter;
    }
    return result;
  };
}

}  // namespace rmt::project::command_detail
