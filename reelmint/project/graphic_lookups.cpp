#include "reelmint/project/graphic_lookups.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "zo/core/tick_time.h"

namespace rmt::project {

const GraphicParameterDefinition* FindGraphicParameter(const GraphicDefinition& definition, std::string_view id) {
  for (const GraphicParameterDefinition& parameter : definition.parameters) {
    if (parameter.id == id) return &parameter;
  }
  return nullptr;
}

const GraphicNode* FindGraphicNode(const GraphicDefinition& definition, std::string_view id) {
  for (const GraphicNode& node : definition.nodes) {
    if (node.id == id) return &node;
  }
  return nullptr;
}

const GraphicFontAsset* FindGraphicFont(const GraphicDefinition& definition, std::string_view id) {
  for (const GraphicFontAsset& font : definition.fonts) {
    if (font.id == id) return &font;
  }
  return nullptr;
}

const GraphicParameterOverride* FindGraphicOverride(const GraphicInstance& instance, std::string_view parameterId) {
  for (const GraphicParameterOverride& override : instance.overrides) {
    if (override.parameterId == parameterId) return &override;
  }
  return nullptr;
}

bool IsFiniteCurve(const zo::Curve& curve) {
  if (!std::isfinite(curve.constant)) return false;
  for (size_t i = 0; i < curve.keys.size(); ++i) {
    const zo::Keyframe& k = curve.keys[i];
    if (!std::isfinite(k.value) || !std::isfinite(k.outHandleX) || !std::isfinite(k.outHandleY) ||
        !std::isfinite(k.inHandleX) || !std::isfinite(k.inHandleY)) {
      return false;
    }
    if (i > 0 && curve.keys[i - 1].time >= k.time) return false;
  }
  return true;
}

bool RemoveGraphicAudio(GraphicDefinition& definition) {
  std::unordered_set<std::string> soundParameters;
  for (const GraphicParameterDefinition& parameter : definition.parameters) {
    if (parameter.type == GraphicParameterType::Sound) soundParameters.insert(parameter.id);
  }
  const bool hadAudio = !definition.sounds.empty() || !soundParameters.empty();
  definition.sounds.clear();
  std::erase_if(definition.parameters,
                [](const GraphicParameterDefinition& p) { return p.type == GraphicParameterType::Sound; });
  std::erase_if(definition.bindings, [&](const GraphicParameterBinding& b) {
    return soundParameters.contains(b.parameterId);
  });
  return hadAudio;
}

GraphicMediaReference EffectiveGraphicMedia(const GraphicDefinition& definition, const GraphicInstance& instance,
                                            std::string_view parameterId) {
  const GraphicParameterDefinition* parameter = FindGraphicParameter(definition, parameterId);
  if (parameter == nullptr || parameter->type != GraphicParameterType::Media) return {};
  const GraphicParameterValue* value = &parameter->defaultValue;
  const GraphicParameterOverride* override = FindGraphicOverride(instance, parameterId);
  if (override != nullptr && override->value.type == GraphicParameterType::Media) value = &override->value;
  return {value->mediaId, value->sourceIn, value->sourceOut};
}

std::vector<GraphicMediaSlot> GraphicMediaSlots(const GraphicDefinition& definition, const GraphicInstance& instance) {
  std::vector<GraphicMediaSlot> slots;
  for (const GraphicParameterDefinition& parameter : definition.parameters) {
    if (parameter.type != GraphicParameterType::Media) continue;
    GraphicMediaSlot slot;
    slot.parameterId = parameter.id;
    slot.label = parameter.label;
    slot.group = parameter.group;
    for (const GraphicNode& node : definition.nodes) {
      if (node.kind == GraphicNodeKind::Video && node.video.parameterId == parameter.id) {
        slot.nodeId = node.id;
        slot.fit = node.video.fit;
        break;
      }
    }
    slot.media = EffectiveGraphicMedia(definition, instance, parameter.id);
    slots.push_back(std::move(slot));
  }
  return slots;
}

std::string EffectiveGraphicSoundId(const GraphicDefinition& definition, const GraphicInstance& instance,
                                    const GraphicSoundCue& cue) {
  if (cue.parameterId.empty()) return cue.soundId;
  const GraphicParameterOverride* override = FindGraphicOverride(instance, cue.parameterId);
  if (override != nullptr && override->value.type == GraphicParameterType::Sound) return override->value.sound;
  const GraphicParameterDefinition* parameter = FindGraphicParameter(definition, cue.parameterId);
  if (parameter != nullptr && parameter->type == GraphicParameterType::Sound) return parameter->defaultValue.sound;
  return cue.soundId;
}

GraphicCanvasPlacement PlaceGraphicCanvas(const GraphicDefinition& definition, int32_t width, int32_t height) {
  const int32_t canvasWidth = definition.canvasWidth;
  const int32_t canvasHeight = definition.canvasHeight;
  if (canvasWidth <= 0 || canvasHeight <= 0 || width <= 0 || height <= 0) return {};
  const double sx = static_cast<double>(width) / canvasWidth;
  const double sy = static_cast<double>(height) / canvasHeight;
  if (definition.fit == GraphicFitMode::Stretch) return {sx, sy, 0, 0};
  const double s = std::min(sx, sy);
  double spareWidth = 0;
  double spareHeight = 0;
  // Same proportions: no spare room, exactly, whatever the rounding of s.
  if (static_cast<int64_t>(width) * canvasHeight != static_cast<int64_t>(height) * canvasWidth) {
    spareWidth = width - canvasWidth * s;
    spareHeight = height - canvasHeight * s;
  }
  double horizontal = 0.5;
  double vertical = 0.5;
  const auto anchor = static_cast<int32_t>(definition.fitAnchor);
  if (anchor >= 0 && anchor <= 8) {
    horizontal = (anchor % 3) * 0.5;
    vertical = (anchor / 3) * 0.5;
  }
  return {s, s, spareWidth * horizontal, spareHeight * vertical};
}

long long GraphicSampleTime(const GraphicDefinition& definition, long long time) {
  const zo::Rational& rate = definition.frameRate;
  if (!definition.frameQuantize || rate.num <= 0 || rate.den <= 0) return time;
  return zo::FrameToTicks(zo::TicksToFrame(time, rate), rate);
}

std::vector<bool> GraphicNodesInGuides(const std::vector<GraphicNode>& nodes) {
  std::vector<bool> flags(nodes.size(), false);
  bool anyGuide = false;
  for (const GraphicNode& node : nodes) anyGuide = anyGuide || node.role == GraphicNodeRole::GuideLayer;
  if (!anyGuide) return flags;
  std::unordered_map<std::string_view, size_t> firstIndex;  // id -> first node with it, among those seen
  for (size_t i = 0; i < nodes.size(); ++i) {
    const GraphicNode& node = nodes[i];
    if (node.role == GraphicNodeRole::GuideLayer) {
      flags[i] = true;
    } else if (!node.parentId.empty()) {
      const auto parent = firstIndex.find(node.parentId);
      flags[i] = parent != firstIndex.end() && flags[parent->second];
    }
    firstIndex.emplace(node.id, i);
  }
  return flags;
}

}  // namespace rmt::project
