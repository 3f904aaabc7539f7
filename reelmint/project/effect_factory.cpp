#include "reelmint/project/effect_factory.h"

#include <utility>

#include "reelmint/project/caption_effect.h"
#include "reelmint/project/caption_style_presets.h"
#include "reelmint/project/effect_domain.h"
#include "reelmint/project/effect_tables.h"
#include "reelmint/project/post_effect.h"
#include "reelmint/project/transcript_reading.h"
#include "reelmint/project/visualization_params.h"

namespace rmt::project {
namespace {

constexpr EffectType kMusicVisualizationEffectType{40};
constexpr EffectType kApertureEffectType{123};

// The parameter list of `type`, recognised in the catalogue's order: the
// post effects by their description rows, then the tables selected by type.
// Captions take the list built for the first caption style preset and the
// default reading rules. Families whose tables are not part of the model yet (analog
// finish, overlays, backdrops, timecode, tape, look, creative,
// particles, border, cutout, follow, lens,
// analog TV, receiver and the zoom, tube and bokeh looks) start empty.
std::vector<EffectParam> TableOf(EffectType type) {
  if (IsPostEffect(type)) return PostEffectParams(type);
  if (type == kCaptionsEffectType) {
    return CaptionEffectParams(MakeCaptionStyle(CaptionStylePreset::Broadcast), DefaultTranscriptRules());
  }
  if (type == kMusicVisualizationEffectType) return VisualizationParams();
  if (!IsEffectType(type)) return {};
  const int32_t number = static_cast<int32_t>(type);
  if (DomainOf(type)) return AudioEffectParams(number);
  if (type == kApertureEffectType) return ApertureEffectParams();
  if (number >= 8 && number <= 11) return TimeEffectParams(number);
  return BasicEffectParams(number);
}

}  // namespace

Effect MakeEffect(EffectType type, uint64_t id) {
  Effect effect;
  effect.id = id;
  effect.type = type;
  effect.enabled = true;
  effect.params = TableOf(type);
  return effect;
}

}  // namespace rmt::project
