#pragma once
// Questions every user of a motion graphic asks: find a parameter, node, font
// or override by id; which media fills each video slot of a placed graphic
// and which sound a cue plays; where the canvas lands in an output frame; the
// graphic's own frame grid; which nodes belong to guide layers; whether a
// curve is finite. All pure, except RemoveGraphicAudio, which changes the
// definition it is given.
//
// Lookups answer a pointer into the definition or instance, or null; it stays
// valid until that list changes.

#include <string>
#include <string_view>
#include <vector>

#include "reelmint/project/graphic_definition.h"

namespace rmt::project {

// The media that fills one Media parameter.
struct GraphicMediaReference {
  uint64_t mediaId = 0;  // 0: no media
  long long sourceIn = kGraphicSourceUnset;
  long long sourceOut = kGraphicSourceUnset;

  bool operator==(const GraphicMediaReference&) const = default;
};

// One Media parameter of a placed graphic and the video node that draws it.
struct GraphicMediaSlot {
  std::string parameterId;
  std::wstring label;
  std::wstring group;
  std::string nodeId;  // empty when no video node draws the slot
  GraphicVideoFit fit = GraphicVideoFit::Cover;
  GraphicMediaReference media;

  bool operator==(const GraphicMediaSlot&) const = default;
};

// A canvas point (x, y) lands in the output frame at
// (x × scaleX + offsetX, y × scaleY + offsetY).
struct GraphicCanvasPlacement {
  double scaleX = 1;
  double scaleY = 1;
  double offsetX = 0;
  double offsetY = 0;

  bool operator==(const GraphicCanvasPlacement&) const = default;
};

const GraphicParameterDefinition* FindGraphicParameter(const GraphicDefinition& definition, std::string_view id);
const GraphicNode* FindGraphicNode(const GraphicDefinition& definition, std::string_view id);
const GraphicFontAsset* FindGraphicFont(const GraphicDefinition& definition, std::string_view id);
const GraphicParameterOverride* FindGraphicOverride(const GraphicInstance& instance, std::string_view parameterId);

// A finite constant; finite values and handles on every key; key times
// strictly increasing. The interpolation is not looked at.
bool IsFiniteCurve(const zo::Curve& curve);

// Drops every sound cue, every Sound parameter and the bindings of those
// parameters; the rest keep their order. True when a cue or a Sound
// parameter was there.
bool RemoveGraphicAudio(GraphicDefinition& definition);

// The instance's media override of a Media parameter, else its default;
// nothing for an unknown parameter or one of another type.
GraphicMediaReference EffectiveGraphicMedia(const GraphicDefinition& definition, const GraphicInstance& instance,
                                            std::string_view parameterId);
// One slot per Media parameter, in parameter order.
std::vector<GraphicMediaSlot> GraphicMediaSlots(const GraphicDefinition& definition, const GraphicInstance& instance);
// The sound a cue plays: the instance's override of the cue's Sound
// parameter (even an empty one), else that parameter's default, else the
// cue's own sound.
std::string EffectiveGraphicSoundId(const GraphicDefinition& definition, const GraphicInstance& instance,
                                    const GraphicSoundCue& cue);
// Scale and offset that fit or stretch the canvas into the output frame;
// the identity for sizes of 0 or less.
GraphicCanvasPlacement PlaceGraphicCanvas(const GraphicDefinition& definition, int32_t width, int32_t height);
// The start of the graphic frame holding `time` when the definition samples
// on its own frame grid; otherwise `time`.
long long GraphicSampleTime(const GraphicDefinition& definition, long long time);
// One flag per node: a guide layer, or a node inside one (its parent found
// among the nodes before it). All false when no node is a guide layer.
std::vector<bool> GraphicNodesInGuides(const std::vector<GraphicNode>& nodes);

}  // namespace rmt::project
