#pragma once
// Pieces of a program frame queue's render worker that stand on their own:
// applying a request's auditioned Look and title animation to its plan, and
// choosing which surface cache entries to evict after a request.

#include <cstdint>
#include <optional>
#include <vector>

#include "reelmint/engine/program_frame_plan.h"
#include "reelmint/project/effect.h"
#include "reelmint/project/title_animation.h"

namespace rmt::engine {

/// Moves the request's preview effect (with its clip ids) and title
/// animation into the plan where the plan has none of its own; true when
/// the plan changed. The arguments are empty afterwards in every case; the
/// clip id list keeps its storage.
bool ApplyRequestPreviewToPlan(std::optional<project::Effect>& previewEffect,
                               std::vector<uint64_t>& previewClipIds,
                               std::optional<project::TitleAnimation>& titleAnimation,
                               uint64_t titleAnimationClipId, ProgramFramePlan& plan);

/// One entry of a surface cache, as the eviction choice sees it.
struct TitleSurfaceCacheEntry {
  uint64_t key = 0;
  uint64_t lastUsed = 0;  // request serial of the last use
  uint64_t bytes = 0;
};

/// Keys to evict at request serial `now`: every entry idle for more than
/// `maximumIdle` requests, then, while the rest exceed `budget` bytes, the
/// least recently used (ties by key) except entries used at `now`.
std::vector<uint64_t> TitleSurfaceCacheEvictions(const std::vector<TitleSurfaceCacheEntry>& entries,
                                                 uint64_t now, uint64_t budget, uint64_t maximumIdle);

/// The frame duration of `frameRate` in ticks; a thirtieth of a second when
/// either part is 0.
long long ProgramFrameDurationTicks(const zo::Rational& frameRate);

}  // namespace rmt::engine
