#include "reelmint/project/effect_factory.h"

#include <utility>

#include "reelmint/project/effect_tables.h"
#include "reelmint/project/post_effect.h"

namespace rmt::project {
namespace {

// The parameter list of `type`, recognised in the catalogue's order: the
// post effects by their description rows, then the tables selected by type.
// Families whose tables are not part of the model yet (captions, analog
// finish, overlays, backdrops, time, timecode, tape, look, creative,
// particles, visualization, border, audio, cutout, follow, lens, aperture,
// analog TV, receiver and the zoom, tube and bokeh looks) start empty.
std::vector<EffectParam> TableOf(EffectType type) {
  if (IsPostEffect(type)) return PostEffectParams(type);
  if (!IsEffectType(type)) return {};
  return BasicEffectParams(static_cast<int32_t>(type));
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
