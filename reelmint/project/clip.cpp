#include "reelmint/project/clip.h"

#include <array>
#include <tuple>

namespace rmt::project {
namespace {

constexpr std::array<const char*, 12> kKindKeys = {
    "video",   "audio", "title",         "nested",   "adjustment", "transcript",
    "graphic", "blank", "visualization", "backdrop", "particle",   "caption",
};

template <typename Item, typename List>
Item* FindById(List& list, uint64_t id) {
  for (Item& item : list) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

}  // namespace

const char* ClipKindKey(ClipKind kind) {
  const auto index = static_cast<int32_t>(kind);
  return index >= 0 && index < static_cast<int32_t>(kKindKeys.size()) ? kKindKeys[static_cast<size_t>(index)]
                                                                      : "";
}

bool ReadClipKind(std::string_view token, ClipKind* out) {
  if (!out) return false;
  for (size_t i = 0; i < kKindKeys.size(); ++i) {
    if (token == kKindKeys[i]) {
      *out = static_cast<ClipKind>(i);
      return true;
    }
  }
  return false;
}

Effect* Clip::FindEffect(uint64_t id) { return FindById<Effect>(effects, id); }
const Effect* Clip::FindEffect(uint64_t id) const { return FindById<const Effect>(effects, id); }
Mask* Clip::FindMask(uint64_t id) { return FindById<Mask>(masks, id); }
const Mask* Clip::FindMask(uint64_t id) const { return FindById<const Mask>(masks, id); }

namespace {

// Every field in declaration order; the speed compares its two parts as
// stored (2/2 is not 1/1).
auto Fields(const Clip& c) {
  return std::tie(c.id, c.kind, c.sourceId, c.streamIndex, c.nestedSourceDuration, c.title, c.transcript,
                  c.graphic, c.backdrop, c.particle, c.transcriptClip, c.style, c.blankColor, c.sourceIn,
                  c.sourceOut, c.timelineStart, c.timelineDuration, c.rate.num, c.rate.den, c.reverse,
                  c.preservePitch, c.cycleStart, c.cycleDuration, c.playCount, c.pingPong, c.freezeFrame,
                  c.freezeSourceTick, c.linkGroupId, c.groupId, c.nestedAudioOnTrack, c.graphicAudioOnTrack,
                  c.graphicCueId, c.graphicHostId, c.enabled, c.showBeats, c.name, c.labelColor, c.motion,
                  c.opacity, c.blendMode, c.crop, c.audio, c.effects, c.masks, c.alphaMaskId, c.fadeIn,
                  c.fadeOut, c.fadeInOffset, c.fadeOutBeyond);
}

}  // namespace

bool operator==(const Clip& a, const Clip& b) { return Fields(a) == Fields(b); }

}  // namespace rmt::project
