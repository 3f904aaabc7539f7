#include "reelmint/project/graphic_preset_pattern.h"

#include <cmath>
#include <utility>

#include "zo/core/tick_time.h"

namespace rmt::project {
namespace {

const GraphicFontAsset* NoBuiltInFont(std::string_view) { return nullptr; }

zo::Curve Constant(double value) { return zo::Curve{value, {}}; }

zo::Keyframe BezierKey(double seconds, double value, double outX, double outY, double inX, double inY) {
  zo::Keyframe key;
  key.time = PresetTicks(seconds);
  key.value = value;
  key.interpolation = zo::Interpolation::Bezier;
  key.outHandleX = outX;
  key.outHandleY = outY;
  key.inHandleX = inX;
  key.inHandleY = inY;
  return key;
}

}  // namespace

PresetFontLookup CatalogFontLookup() { return &NoBuiltInFont; }

long long PresetTicks(double seconds) {
  return static_cast<long long>(std::llround(seconds * static_cast<double>(zo::kTicksPerSecond)));
}

GraphicDefinition InlinePreset(std::string presetId, uint32_t presetVersion, std::string sourceHash,
                               std::wstring name, std::wstring category, double introSeconds) {
  GraphicDefinition definition;
  definition.id = 0;
  definition.presetId = std::move(presetId);
  definition.presetVersion = presetVersion;
  definition.sourceHash = std::move(sourceHash);
  definition.name = std::move(name);
  definition.category = std::move(category);
  definition.canvasWidth = 1920;
  definition.canvasHeight = 1080;
  definition.fit = GraphicFitMode::Fit;
  definition.fitAnchor = GraphicFitAnchor::Center;
  definition.defaultDuration = PresetTicks(4);
  definition.introDuration = PresetTicks(introSeconds);
  definition.outroDuration = 0;
  return definition;
}

void AppendPresetFont(GraphicDefinition& definition, std::string_view key, PresetFontLookup lookup) {
  const GraphicFontAsset* found = lookup != nullptr ? lookup(key) : nullptr;
  definition.fonts.push_back(found != nullptr ? *found : GraphicFontAsset{});
}

zo::Curve EaseOutPair(double from, double to, double start, double end) {
  zo::Curve curve;
  curve.SetKey(BezierKey(start, from, 0.33, 1, 0.33, 0));
  curve.SetKey(BezierKey(end, to, 0.33, 0, 0.32, 0));
  return curve;
}

GraphicColor PresetColor(double r, double g, double b, double a) {
  return GraphicColor{Constant(r), Constant(g), Constant(b), Constant(a)};
}

TitleUnitSegment EntranceSegment(double begin, double end, TitleUnitEase ease, double overlap) {
  TitleUnitSegment segment;
  segment.begin = PresetTicks(begin);
  segment.end = PresetTicks(end);
  segment.timing = TitleUnitTiming::Stagger;
  segment.shape = TitleUnitSegmentShape::Once;
  segment.repeat = 1;
  segment.period = 0;
  segment.motion.preset = TitleAnimationPreset::None;
  segment.motion.ease = ease;
  segment.motion.preState = TitleUnitPreState::Entrance;
  segment.motion.order = TitleUnitOrder::Forward;
  segment.motion.seed = 0;
  segment.motion.overlap = overlap;
  segment.motion.syncOffset = 0;
  segment.motion.unitDuration = 0;
  return segment;
}

TitleUnitGroup WordRevealGroup(TitleUnitSegment segment) {
  TitleUnitGroup group;
  group.unit = TitleAnimationUnit::Word;
  group.segments.push_back(std::move(segment));
  return group;
}

TitleUnitGroup EmphasisGroup(std::wstring match, zo::Color color, TitleUnitSegment segment) {
  TitleUnitGroup group;
  group.unit = TitleAnimationUnit::Word;
  group.match = std::move(match);
  group.colorEnabled = true;
  group.color = color;
  group.segments.push_back(std::move(segment));
  return group;
}

GraphicParameterDefinition TextParameter(std::string id, std::wstring label, std::wstring group,
                                         std::wstring text) {
  GraphicParameterDefinition parameter;
  parameter.id = std::move(id);
  parameter.label = std::move(label);
  parameter.group = std::move(group);
  parameter.type = GraphicParameterType::Text;
  parameter.defaultValue.type = GraphicParameterType::Text;
  parameter.defaultValue.text = std::move(text);
  return parameter;
}

GraphicParameterDefinition ColorParameter(std::string id, std::wstring label, std::wstring group,
                                          GraphicColor color, bool keyframable) {
  GraphicParameterDefinition parameter;
  parameter.id = std::move(id);
  parameter.label = std::move(label);
  parameter.group = std::move(group);
  parameter.type = GraphicParameterType::Color;
  parameter.defaultValue.type = GraphicParameterType::Color;
  parameter.defaultValue.color = std::move(color);
  parameter.keyframable = keyframable;
  return parameter;
}

GraphicParameterDefinition NumberParameter(std::string id, std::wstring label, std::wstring group,
                                           double value, double minimum, double maximum, bool keyframable) {
  GraphicParameterDefinition parameter;
  parameter.id = std::move(id);
  parameter.label = std::move(label);
  parameter.group = std::move(group);
  parameter.type = GraphicParameterType::Number;
  parameter.defaultValue.type = GraphicParameterType::Number;
  parameter.defaultValue.number = Constant(value);
  parameter.minimum = minimum;
  parameter.maximum = maximum;
  parameter.keyframable = keyframable;
  return parameter;
}

GraphicParameterDefinition ToggleParameter(std::string id, std::wstring label, std::wstring group, bool on) {
  GraphicParameterDefinition parameter;
  parameter.id = std::move(id);
  parameter.label = std::move(label);
  parameter.group = std::move(group);
  parameter.type = GraphicParameterType::Toggle;
  parameter.defaultValue.type = GraphicParameterType::Toggle;
  parameter.defaultValue.toggle = on;
  return parameter;
}

GraphicFilter PresetDropShadow(zo::Color color, double amount, double radius, double offsetY) {
  GraphicFilter filter;
  filter.kind = GraphicFilterKind::DropShadow;
  filter.enabled = true;
  filter.color = PresetColor(color.r, color.g, color.b, color.a);
  filter.amount = Constant(amount);
  filter.radius = Constant(radius);
  filter.offsetX = Constant(0);
  filter.offsetY = Constant(offsetY);
  filter.angle = Constant(0);
  return filter;
}

}  // namespace rmt::project
