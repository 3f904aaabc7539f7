#include <algorithm>

#include "reelmint/engine/render_worker.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {

bool ApplyRequestPreviewToPlan(std::optional<project::Effect>& previewEffect,
                               std::vector<uint64_t>& previewClipIds,
                               std::optional<project::TitleAnimation>& titleAnimation,
                               uint64_t titleAnimationClipId, ProgramFramePlan& plan) {
  bool changed = false;
  if (previewEffect.has_value() && !plan.previewLook.has_value()) {
    plan.previewLook = std::move(previewEffect);
    plan.previewLookTargets.assign(previewClipIds.begin(), previewClipIds.end());
    changed = true;
  }
  previewEffect.reset();
  previewClipIds.clear();
  if (titleAnimation.has_value() && !plan.previewTitleAnimation.has_value()) {
    plan.previewTitleAnimation = std::move(titleAnimation);
    plan.previewTitleClipId = titleAnimationClipId;
    changed = true;
  }
  titleAnimation.reset();
  return changed;
}

std::vector<uint64_t> TitleSurfaceCacheEvictions(const std::vector<TitleSurfaceCacheEntry>& entries,
                                                 uint64_t now, uint64_t budget, uint64_t maximumIdle) {
  std::vector<uint64_t> evicted;
  std::vector<TitleSurfaceCacheEntry> kept;
  uint64_t keptBytes = 0;
  for (const TitleSurfaceCacheEntry& entry : entries) {
    if (entry.lastUsed < now && now - entry.lastUsed > maximumIdle) {
      evicted.push_back(entry.key);
    } else {
      kept.push_back(entry);
      keptBytes += entry.bytes;
    }
  }
  if (keptBytes <= budget) return evicted;
  std::sort(kept.begin(), kept.end(), [](const TitleSurfaceCacheEntry& a, const TitleSurfaceCacheEntry& b) {
    return a.lastUsed != b.lastUsed ? a.lastUsed < b.lastUsed : a.key < b.key;
  });
  for (const TitleSurfaceCacheEntry& entry : kept) {
    if (keptBytes <= budget) break;
    if (entry.lastUsed == now) continue;  // the current request still shows it
    evicted.push_back(entry.key);
    keptBytes -= entry.bytes;
  }
  return evicted;
}

long long ProgramFrameDurationTicks(const zo::Rational& frameRate) {
  const long long ticks = zo::FrameToTicks(1, frameRate);
  return ticks > 0 ? ticks : zo::kTicksPerSecond / 30;
}

}  // namespace rmt::engine
