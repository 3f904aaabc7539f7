#include "reelmint/project/visualization_style.h"

#include <algorithm>

#include "reelmint/project/sequence.h"
#include "reelmint/project/visualization_style_table.h"

namespace rmt::project {
namespace {

constexpr EffectType kMusicVisualizationEffect{40};

// Values outside the table read as style 0.
size_t Index(VisualizationStyle style) {
  const uint32_t value = static_cast<uint32_t>(style);
  return value < static_cast<uint32_t>(detail::kVisualizationStyleCount) ? value : 0;
}

}  // namespace

const wchar_t* VisualizationStyleName(VisualizationStyle style) { return detail::kStyleNames[Index(style)]; }

const char* VisualizationStyleSlug(VisualizationStyle style) { return detail::kStyleSlugs[Index(style)]; }

const char* VisualizationStyleDescription(VisualizationStyle style) {
  return detail::kStyleDescriptions[Index(style)];
}

bool ReadVisualizationStyleSlug(std::string_view text, VisualizationStyle* out) {
  if (out == nullptr) return false;
  for (int32_t value = 0; value < detail::kVisualizationStyleCount; ++value) {
    if (text == detail::kStyleSlugs[value]) {
      *out = VisualizationStyle{value};
      return true;
    }
  }
  return false;
}

bool ClipDrawsAudio(const Clip& clip) {
  if (clip.kind == ClipKind::Visualization) return true;
  return std::any_of(clip.effects.begin(), clip.effects.end(), [](const Effect& effect) {
    return effect.enabled && effect.type == kMusicVisualizationEffect;
  });
}

std::vector<std::pair<uint64_t, int32_t>> VisualizationAudioSources(const Sequence& sequence) {
  std::vector<std::pair<uint64_t, int32_t>> sources;
  for (const Track& track : sequence.TracksOfKind(TrackKind::Video)) {
    for (size_t k = 0; k < track.ClipCount(); ++k) {
      const Clip& clip = track.ClipAtPosition(k);
      if (!clip.enabled || !ClipDrawsAudio(clip) || clip.sourceId == 0) continue;
      const std::pair<uint64_t, int32_t> source{clip.sourceId, clip.streamIndex};
      if (std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(source);
    }
  }
  return sources;
}

}  // namespace rmt::project
