#include "reelmint/media/decoder_reuse.h"

namespace rmt::media {

int ChooseDecoderToReuse(std::span<const DecoderReuseCandidate> candidates, const std::filesystem::path& path,
                         int64_t time, int64_t tolerance) {
  constexpr int64_t kNone = DecoderReuseCandidate::kNoReuseTime;
  int exact = -1;
  int forward = -1;
  int64_t forwardGap = 0;
  int fallback = -1;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const DecoderReuseCandidate& c = candidates[i];
    if (!c.open || !c.identityMatches || c.inUse || c.path == nullptr || c.path->empty() || *c.path != path) continue;
    const int index = static_cast<int>(i);
    if (c.heldStart != kNone && c.heldEnd != kNone && c.heldStart <= time && time < c.heldEnd) {
      if (exact < 0 || c.lastUsed < candidates[exact].lastUsed) exact = index;
      continue;
    }
    // The gap is computed only once time >= position, so it cannot overflow.
    if (c.position != kNone && time >= c.position && tolerance >= 0 &&
        static_cast<uint64_t>(time) - static_cast<uint64_t>(c.position) <= static_cast<uint64_t>(tolerance)) {
      const int64_t gap = time - c.position;
      if (forward < 0 || gap < forwardGap || (gap == forwardGap && c.lastUsed < candidates[forward].lastUsed)) {
        forward = index;
        forwardGap = gap;
      }
      continue;
    }
    if (fallback < 0 || c.lastUsed < candidates[fallback].lastUsed) fallback = index;
  }
  if (exact >= 0) return exact;
  if (forward >= 0) return forward;
  return fallback;
}

}  // namespace rmt::media
