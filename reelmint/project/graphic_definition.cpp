#include "reelmint/project/graphic_definition.h"

namespace rmt::project {

bool GraphicDefinition::operator==(const GraphicDefinition& other) const {
  return id == other.id && presetId == other.presetId && presetVersion == other.presetVersion &&
         sourceHash == other.sourceHash && name == other.name && category == other.category &&
         canvasWidth == other.canvasWidth && canvasHeight == other.canvasHeight && fit == other.fit &&
         fitAnchor == other.fitAnchor && defaultDuration == other.defaultDuration &&
         introDuration == other.introDuration && outroDuration == other.outroDuration && fonts == other.fonts &&
         sounds == other.sounds && parameters == other.parameters && bindings == other.bindings && nodes == other.nodes &&
         description == other.description && frameRate.num == other.frameRate.num &&
         frameRate.den == other.frameRate.den && frameQuantize == other.frameQuantize &&
         stageColor == other.stageColor && labels == other.labels && authoring == other.authoring;
}

bool SameGraphicPreset(const GraphicDefinition& a, const GraphicDefinition& b) {
  return a.presetId == b.presetId && a.presetVersion == b.presetVersion && a.sourceHash == b.sourceHash;
}

}  // namespace rmt::project
