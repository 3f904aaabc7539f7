// Checks that a graphic definition is well formed and that a placed graphic
// fits its definition. The first failed check decides the sentence; the
// inputs are never changed. Ids are remembered in hash sets and maps so that
// each check is linear in the size of the definition.

#include "reelmint/project/graphic_validation.h"

#include <cmath>
#include <limits>
#include <unordered_set>

#include "reelmint/project/graphic_binding.h"
#include "reelmint/project/graphic_lookups.h"

namespace rmt::project {
namespace {

constexpr long long kMaxSyncOffset = 21946982400000000LL;  // 24 hours in ticks

bool Fail(std::string* message, const char* sentence) {
  if (message != nullptr) *message = sentence;
  return false;
}

bool IsHex64(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

template <typename Enum>
bool InRange(Enum value, int32_t last) {
  const auto v = static_cast<int32_t>(value);
  return v >= 0 && v <= last;
}

bool AllFinite(std::initializer_list<const zo::Curve*> curves) {
  for (const zo::Curve* curve : curves) {
    if (!IsFiniteCurve(*curve)) return false;
  }
  return true;
}

bool FiniteStops(const std::vector<GraphicGradientStop>& stops) {
  for (const GraphicGradientStop& stop : stops) {
    if (!IsFiniteCurve(stop.offset) || !stop.color.IsFinite()) return false;
  }
  return true;
}

bool FiniteFloat(float value) { return std::isfinite(value); }

bool IsShapeKind(GraphicNodeKind kind) {
  return kind == GraphicNodeKind::Rectangle || kind == GraphicNodeKind::Ellipse || kind == GraphicNodeKind::Path ||
         kind == GraphicNodeKind::Polystar;
}

bool IsCompoundPath(const GraphicNode& node) {
  return node.kind == GraphicNodeKind::Path && !node.path.sources.empty();
}

// Enumerations of a node that the file form can hold out of range; the
// polystar type, trim mode and repeater stacking have sentences of their own.
bool NodeSettingsInRange(const GraphicNode& node) {
  if (!InRange(node.kind, 6) || !InRange(node.role, 5) || !InRange(node.blend, 13) || !InRange(node.condition, 3) ||
      !InRange(node.fill.kind, 3) || !InRange(node.stroke.paint.kind, 3) || !InRange(node.stroke.join, 2) ||
      !InRange(node.stroke.cap, 2)) {
    return false;
  }
  for (const GraphicFilter& filter : node.filters) {
    if (!InRange(filter.kind, 4)) return false;
  }
  return node.kind != GraphicNodeKind::Video || InRange(node.video.fit, 1);
}

bool ValidFonts(const GraphicDefinition& definition, std::string* message) {
  std::unordered_set<std::string_view> ids;
  for (const GraphicFontAsset& font : definition.fonts) {
    if (!ValidId(font.id) || !ids.insert(font.id).second || font.family.empty() || font.assetPath.empty() ||
        !IsHex64(font.sha256) || font.licenseId.empty() || font.copyright.empty() || font.sourceUrl.empty()) {
      return Fail(message, "A Graphic definition has an invalid font asset.");
    }
    if (font.supportedScripts.empty()) return Fail(message, "A Graphic font does not declare script coverage.");
  }
  return true;
}

bool ValidParameters(const GraphicDefinition& definition, std::string* message) {
  std::unordered_set<std::string_view> ids;
  for (const GraphicParameterDefinition& parameter : definition.parameters) {
    const GraphicParameterValue& value = parameter.defaultValue;
    if (!ValidId(parameter.id) || !ids.insert(parameter.id).second || parameter.label.empty() ||
        !InRange(parameter.type, 7) || value.type != parameter.type || !ValidParameterValue(value) ||
        !std::isfinite(parameter.minimum) || !std::isfinite(parameter.maximum) ||
        parameter.minimum > parameter.maximum) {
      return Fail(message, "A Graphic definition has an invalid parameter.");
    }
    switch (parameter.type) {
      case GraphicParameterType::Number:
        if (!CurveInRange(value.number, parameter.minimum, parameter.maximum)) {
          return Fail(message, "A Graphic number parameter default is outside its range.");
        }
        break;
      case GraphicParameterType::Choice:
        if (parameter.choices.empty() || value.choice < 0 ||
            static_cast<size_t>(value.choice) >= parameter.choices.size()) {
          return Fail(message, "A Graphic choice parameter has an invalid default.");
        }
        break;
      case GraphicParameterType::Point:
        if (!CurveInRange(value.x, parameter.minimum, parameter.maximum) ||
            !CurveInRange(value.y, parameter.minimum, parameter.maximum)) {
          return Fail(message, "A Graphic point parameter default is outside its range.");
        }
        break;
      case GraphicParameterType::Media:
        if (value.mediaId != 0) return Fail(message, "A Graphic media parameter cannot default to a media item.");
        break;
      default:
        break;
    }
  }
  return true;
}

bool ValidSoundCues(const GraphicDefinition& definition, std::string* message) {
  std::unordered_set<std::string_view> ids;
  const GraphicSoundCue* previous = nullptr;
  for (const GraphicSoundCue& cue : definition.sounds) {
    if (!ValidId(cue.id) || !ids.insert(cue.id).second || cue.name.empty() ||
        (!cue.soundId.empty() && !ValidId(cue.soundId))) {
      return Fail(message, "A Graphic definition has an invalid sound cue.");
    }
    if (cue.eventTime < 0 || cue.eventTime > definition.defaultDuration) {
      return Fail(message, "A Graphic sound cue fires outside the package's own length.");
    }
    if (previous != nullptr && cue.eventTime < previous->eventTime) {
      return Fail(message, "Graphic sound cues are out of time order.");
    }
    if (!std::isfinite(cue.gainDb) || cue.gainDb < -60 || cue.gainDb > 12) {
      return Fail(message, "A Graphic sound cue has an invalid gain.");
    }
    if (!cue.parameterId.empty()) {
      const GraphicParameterDefinition* parameter = FindGraphicParameter(definition, cue.parameterId);
      if (parameter == nullptr || parameter->type != GraphicParameterType::Sound) {
        return Fail(message, "A Graphic sound cue names a parameter that is not a Sound.");
      }
    }
    previous = &cue;
  }
  return true;
}

// The first parameter and font of each id, so that the node walk looks
// them up in constant time.
struct DefinitionIndex {
  std::unordered_map<std::string_view, GraphicParameterType> parameterTypes;
  std::unordered_set<std::string_view> fonts;

  explicit DefinitionIndex(const GraphicDefinition& definition) {
    for (const GraphicParameterDefinition& parameter : definition.parameters) {
      parameterTypes.emplace(parameter.id, parameter.type);
    }
    for (const GraphicFontAsset& font : definition.fonts) fonts.insert(font.id);
  }

  bool IsMedia(std::string_view id) const {
    const auto found = parameterTypes.find(id);
    return found != parameterTypes.end() && found->second == GraphicParameterType::Media;
  }
};

// Step by step over the nodes in list order; fills `byId` with the first node
// of each id and `drawnMedia` with the Media parameters video nodes draw.
bool ValidNodes(const GraphicDefinition& definition, GraphicNodesById* byId,
                std::unordered_set<std::string_view>* drawnMedia, std::string* message) {
  if (definition.nodes.size() > kMaxGraphicNodes) {
    return Fail(message, "A Graphic definition has more nodes than a package can hold.");
  }
  const DefinitionIndex index(definition);
  std::unordered_map<std::string_view, GraphicNodeRole> groups;
  size_t pathPieces = 0;
  for (const GraphicNode& node : definition.nodes) {
    if (node.visibleFrom && node.visibleUntil && *node.visibleUntil < *node.visibleFrom) {
      return Fail(message, "A Graphic node has a reversed visibility interval.");
    }
    if (!ValidId(node.id) || byId->contains(node.id) || node.name.empty() || !ValidNodeCurves(node)) {
      return Fail(message, "A Graphic definition has an invalid node.");
    }
    if (!NodeSettingsInRange(node)) return Fail(message, "A Graphic node has a setting outside its choices.");
    byId->emplace(node.id, &node);
    const GraphicNodeRole* parentRole = nullptr;
    if (!node.parentId.empty()) {
      const auto parent = groups.find(node.parentId);
      if (parent == groups.end()) return Fail(message, "A Graphic node has an invalid or forward parent.");
      parentRole = &parent->second;
    }
    if (node.kind == GraphicNodeKind::Group) groups.emplace(node.id, node.role);

    if (node.kind == GraphicNodeKind::Text) {
      const GraphicTextNode& text = node.text;
      if (!InRange(text.align, 3) || !InRange(text.verticalAlign, 2) || !InRange(text.boxAlign, 3) ||
          !InRange(text.boxVerticalAlign, 2)) {
        return Fail(message, "A Graphic text node has invalid alignment.");
      }
      if (!ValidId(text.fontAssetId) || !index.fonts.contains(text.fontAssetId)) {
        return Fail(message, "A Graphic text node has no bundled font.");
      }
      if (text.program && !ValidUnitProgram(*text.program)) {
        return Fail(message, "A Graphic text node has an invalid unit program.");
      }
    } else if (node.text.program) {
      return Fail(message, "A Graphic node that is not text carries a unit program.");
    }

    if (node.kind == GraphicNodeKind::Path) {
      if (node.path.contours.empty() && node.path.sources.empty()) return Fail(message, "A Graphic path has no segments.");
      for (const GraphicPathContour& contour : node.path.contours) {
        if (contour.segments.empty()) return Fail(message, "A Graphic path has a contour with no segments.");
        pathPieces += 1 + contour.segments.size();
      }
      if (pathPieces > kMaxGraphicPathSegments) {
        return Fail(message, "A Graphic definition has more path segments than a package can hold.");
      }
    }

    if (node.role != GraphicNodeRole::Content) {
      if (node.kind != GraphicNodeKind::Group) return Fail(message, "A Graphic node that is not a group has a layer role.");
      if (node.role == GraphicNodeRole::Cel) {
        if (parentRole == nullptr || (*parentRole != GraphicNodeRole::Layer && *parentRole != GraphicNodeRole::GuideLayer &&
                                      *parentRole != GraphicNodeRole::MaskLayer)) {
          return Fail(message, "A Graphic cel is not inside a layer.");
        }
      } else if (parentRole != nullptr && *parentRole != GraphicNodeRole::LayerFolder) {
        return Fail(message, "A Graphic layer is inside something other than a layer folder.");
      }
    }

    if (node.kind == GraphicNodeKind::Video) {
      const std::string& slot = node.video.parameterId;
      if (!ValidId(slot) || !index.IsMedia(slot)) {
        return Fail(message, "A Graphic video node does not name a Media parameter.");
      }
      if (!drawnMedia->insert(slot).second) return Fail(message, "Two Graphic video nodes draw the same Media parameter.");
    } else if (!node.video.parameterId.empty()) {
      return Fail(message, "A Graphic node that is not a video slot names a Media parameter.");
    }

    if (node.condition != GraphicNodeCondition::Always) {
      if (!ValidId(node.conditionParameterId) || !index.IsMedia(node.conditionParameterId)) {
        return Fail(message, "A conditional Graphic node does not watch a Media parameter.");
      }
    } else if (!node.conditionParameterId.empty()) {
      return Fail(message, "A Graphic node names a watched slot but always draws.");
    }
  }
  return true;
}

// Counts, over all compound paths, the outlines each gathers: every source,
// and every node under a group source, once per path. Stops counting past
// the limit.
bool OutlineGatheringBounded(const GraphicDefinition& definition, const GraphicNodesById& byId,
                             std::string* message) {
  std::unordered_map<std::string_view, std::vector<const GraphicNode*>> children;
  bool anyCompound = false;
  for (const GraphicNode& node : definition.nodes) {
    if (!node.parentId.empty()) children[node.parentId].push_back(&node);
    anyCompound = anyCompound || IsCompoundPath(node);
  }
  if (!anyCompound) return true;
  size_t gathered = 0;
  std::unordered_set<const GraphicNode*> visited;
  std::vector<const GraphicNode*> pending;
  for (const GraphicNode& node : definition.nodes) {
    if (!IsCompoundPath(node)) continue;
    visited.clear();
    for (const std::string& source : node.path.sources) {
      const auto found = byId.find(source);
      if (found != byId.end()) pending.push_back(found->second);
    }
    while (!pending.empty()) {
      const GraphicNode* current = pending.back();
      pending.pop_back();
      if (!visited.insert(current).second) continue;
      if (++gathered > kMaxGraphicOutlineGathering) {
        return Fail(message, "Graphic compound paths gather more outlines than a package can hold.");
      }
      if (current->kind != GraphicNodeKind::Group) continue;
      const auto under = children.find(current->id);
      if (under != children.end()) pending.insert(pending.end(), under->second.begin(), under->second.end());
    }
  }
  return true;
}

// Follows each node's transform chain; every node is walked once.
bool ValidTransformHierarchy(const GraphicDefinition& definition, const GraphicNodesById& byId,
                             std::string* message) {
  enum class Mark : uint8_t { Unvisited, OnChain, Finished };
  std::unordered_map<const GraphicNode*, Mark> marks;
  std::vector<const GraphicNode*> chain;
  for (const GraphicNode& start : definition.nodes) {
    chain.clear();
    const GraphicNode* current = &start;
    bool failed = false;
    while (true) {
      Mark& mark = marks[current];
      if (mark == Mark::Finished) break;
      if (mark == Mark::OnChain) return Fail(message, "A Graphic transform hierarchy contains a cycle.");
      mark = Mark::OnChain;
      chain.push_back(current);
      const std::string& parentId =
          current->transformParentId.empty() ? current->parentId : current->transformParentId;
      if (parentId.empty()) break;
      const auto parent = byId.find(parentId);
      if (parent == byId.end()) return Fail(message, "A Graphic transform parent is missing.");
      if (!current->parentId.empty() && !current->transformParentId.empty() &&
          parent->second->parentId != current->parentId) {
        failed = true;
        break;
      }
      current = parent->second;
    }
    if (failed) return Fail(message, "A Graphic transform parent is outside its containment scope.");
    for (const GraphicNode* node : chain) marks[node] = Mark::Finished;
  }
  return true;
}

bool ValidLabels(const GraphicDefinition& definition, std::string* message) {
  std::unordered_set<std::wstring_view> names;
  const GraphicLabel* previous = nullptr;
  for (const GraphicLabel& label : definition.labels) {
    if (label.name.empty() || !names.insert(label.name).second) {
      return Fail(message, "A Graphic label is unnamed or repeated.");
    }
    if (label.time < 0 || label.time >= definition.defaultDuration) {
      return Fail(message, "A Graphic label is outside the definition's own length.");
    }
    if (previous != nullptr && label.time < previous->time) {
      return Fail(message, "Graphic labels are out of time order.");
    }
    previous = &label;
  }
  return true;
}

bool InUnitRange(float channel) { return std::isfinite(channel) && channel >= 0 && channel <= 1; }

bool ValidBindings(const GraphicDefinition& definition, std::string* message) {
  if (definition.bindings.size() > kMaxGraphicBindings) {
    return Fail(message, "A Graphic definition has more bindings than a package can hold.");
  }
  for (const GraphicParameterBinding& binding : definition.bindings) {
    if (!ValidateGraphicBinding(definition, binding, message)) return false;
    if (binding.property == "stroke.miter-limit") {
      // The binding check found the parameter.
      const GraphicParameterDefinition* parameter = FindGraphicParameter(definition, binding.parameterId);
      const double low = parameter->minimum * binding.scale + binding.offset;
      const double high = parameter->maximum * binding.scale + binding.offset;
      if (!std::isfinite(low) || !std::isfinite(high) || low < 1 || high < 1) {
        return Fail(message, "A Graphic miter-limit binding can produce a value below 1.");
      }
    }
  }
  return true;
}

}  // namespace

bool ValidId(std::string_view id) {
  if (id.empty()) return false;
  for (const char c : id) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '_' && c != '-' && c != '.') return false;
  }
  return true;
}

bool CurveInRange(const zo::Curve& curve, double low, double high) {
  if (!std::isfinite(curve.constant)) return false;
  if (curve.keys.empty()) return low <= curve.constant && curve.constant <= high;
  if (!IsFiniteCurve(curve)) return false;
  for (const zo::Keyframe& key : curve.keys) {
    if (key.value < low || key.value > high) return false;
  }
  return true;
}

bool ValidParameterValue(const GraphicParameterValue& value) {
  const bool inSet = value.sourceIn != kGraphicSourceUnset;
  const bool outSet = value.sourceOut != kGraphicSourceUnset;
  if ((inSet && value.sourceIn < 0) || (outSet && value.sourceOut < 0)) return false;
  if (inSet && outSet && value.sourceOut <= value.sourceIn) return false;
  if (value.mediaId == 0 && (inSet || outSet)) return false;
  if (!IsFiniteCurve(value.number) || !value.color.IsFinite()) return false;
  if (!IsFiniteCurve(value.x) || !IsFiniteCurve(value.y)) return false;
  return value.sound.empty() || ValidId(value.sound);
}

bool ValidPaint(const GraphicPaint& paint) {
  if (!paint.color.IsFinite() ||
      !AllFinite({&paint.opacity, &paint.startX, &paint.startY, &paint.endX, &paint.endY})) {
    return false;
  }
  const bool gradient =
      paint.kind == GraphicPaintKind::LinearGradient || paint.kind == GraphicPaintKind::RadialGradient;
  if (gradient && paint.stops.size() < 2) return false;
  // Stops are checked whatever the kind: a paint may become a gradient later.
  return FiniteStops(paint.opacityStops) && FiniteStops(paint.stops);
}

bool ValidNodeCurves(const GraphicNode& node) {
  const GraphicTransform& t = node.transform;
  if (!AllFinite({&t.anchorX, &t.anchorY, &t.positionX, &t.positionY, &t.scaleX, &t.scaleY, &t.rotation, &t.skewX,
                  &t.skewY, &t.skewAxis, &node.opacity})) {
    return false;
  }
  if (!ValidPaint(node.fill) || !ValidPaint(node.stroke.paint) ||
      !AllFinite({&node.stroke.width, &node.stroke.dashOffset})) {
    return false;
  }
  for (const zo::Curve& dash : node.stroke.dashPattern) {
    if (!IsFiniteCurve(dash)) return false;
  }
  for (const GraphicFilter& f : node.filters) {
    if (!f.color.IsFinite() || !AllFinite({&f.amount, &f.radius, &f.offsetX, &f.offsetY, &f.angle})) return false;
  }
  const GraphicTextNode& x = node.text;
  if (!AllFinite({&x.size, &x.tracking, &x.lineHeight, &x.boxWidth, &x.boxHeight, &x.typewriterDuration, &x.margin,
                  &x.padding, &node.shape.width, &node.shape.height, &node.shape.cornerRadius})) {
    return false;
  }
  for (const GraphicPathContour& contour : node.path.contours) {
    if (!AllFinite({&contour.startX, &contour.startY})) return false;
    for (const GraphicPathSegment& s : contour.segments) {
      if (!AllFinite({&s.control1X, &s.control1Y, &s.control2X, &s.control2Y, &s.endX, &s.endY})) return false;
    }
  }
  const GraphicPolystarNode& p = node.polystar;
  const GraphicTrim& trim = node.operators.trim;
  const GraphicRepeater& r = node.repeater;
  if (!AllFinite({&p.points, &p.outerRadius, &p.innerRadius, &p.outerRoundness, &p.innerRoundness,
                  &node.operators.roundCorners, &trim.start, &trim.end, &trim.offset, &r.copies, &r.offset,
                  &r.anchorX, &r.anchorY, &r.positionX, &r.positionY, &r.scaleX, &r.scaleY, &r.rotation,
                  &r.startOpacity, &r.endOpacity})) {
    return false;
  }
  return CurveInRange(node.stroke.miterLimit, 1, std::numeric_limits<double>::max());
}

bool ValidUnitProgram(const TitleUnitProgram& program) {
  for (const TitleUnitGroup& group : program.groups) {
    if (!std::isfinite(group.opacity) || group.opacity < 0) return false;
    if (!std::isfinite(group.scale) || !FiniteFloat(group.color.r) || !FiniteFloat(group.color.g) ||
        !FiniteFloat(group.color.b) || !FiniteFloat(group.color.a)) {
      return false;
    }
    for (const auto& [begin, end] : group.spans) {
      if (end <= begin) return false;
    }
    for (const TitleUnitSegment& s : group.segments) {
      if (s.begin < 0 || s.period < 0 || s.repeat < 0 || (s.end > 0 && s.end <= s.begin)) return false;
      for (const long long mark : s.marks) {
        if (mark < 0) return false;
      }
      const UnitMotion& m = s.motion;
      if (!std::isfinite(m.overlap) || m.overlap < 0 || m.overlap > 1 || m.unitDuration < 0) return false;
      for (const double v : {m.offsetX, m.offsetY, m.scaleX, m.scaleY, m.rotation, m.skewX, m.skewY, m.opacity,
                             m.colorMix}) {
        if (!std::isfinite(v)) return false;
      }
    }
  }
  return true;
}

bool ValidFrameRate(const zo::Rational& rate) {
  if (rate.num == 0) return rate.den > 0;
  if (rate.den == 0) return false;
  __int128 num = rate.num;
  __int128 den = rate.den;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  __int128 x = num < 0 ? -num : num;
  __int128 y = den;
  while (y != 0) {
    const __int128 t = x % y;
    x = y;
    y = t;
  }
  num /= x;
  den /= x;
  if (num < 1 || num > 1000000 || den < 1 || den > 1000000) return false;
  if (den * 1000 < num) return false;
  return (den * zo::kTicksPerSecond) % num == 0;
}

bool ValidOutlineFeatures(const GraphicNode& node, const GraphicNodesById& nodes, std::string* message) {
  const bool compound = IsCompoundPath(node);
  if (node.kind == GraphicNodeKind::Path) {
    for (const std::string& source : node.path.sources) {
      if (source == node.id) return Fail(message, "A Graphic compound path names itself.");
      const auto found = nodes.find(source);
      if (found == nodes.end()) {
        return Fail(message, "A Graphic compound path names a source that is not in the package.");
      }
      const GraphicNode& s = *found->second;
      if (s.kind != GraphicNodeKind::Group && !(IsShapeKind(s.kind) && s.path.sources.empty())) {
        return Fail(message, "A Graphic compound path source must be a group or a shape other than a compound path.");
      }
    }
  }
  if (node.kind == GraphicNodeKind::Polystar && !InRange(node.polystar.type, 1)) {
    return Fail(message, "A Graphic polystar has an invalid type.");
  }
  if (node.kind != GraphicNodeKind::Path && !node.path.sources.empty()) {
    return Fail(message, "Only a Graphic path can carry outline sources.");
  }
  const GraphicOutlineOperators& operators = node.operators;
  const bool inUse =
      operators.trim.enabled || !operators.roundCorners.keys.empty() || operators.roundCorners.constant != 0;
  if (inUse) {
    if (compound || node.kind == GraphicNodeKind::Text || node.kind == GraphicNodeKind::Video) {
      return Fail(message,
                  "Outline operators belong on a group or a shape; a compound path takes its outline from its "
                  "sources, so put them there.");
    }
    if (operators.trim.enabled && !InRange(operators.trim.mode, 1)) {
      return Fail(message, "A Graphic trim has an invalid mode.");
    }
  }
  if (node.repeater.enabled) {
    if (node.kind != GraphicNodeKind::Group) return Fail(message, "Only a Graphic group can repeat its contents.");
    if (!InRange(node.repeater.stacking, 1)) return Fail(message, "A Graphic repeater has an invalid stacking.");
  }
  if (node.outlineOnly && (!IsShapeKind(node.kind) || compound)) {
    return Fail(message, "Only a shape can be an outline for other paths to draw.");
  }
  return true;
}

bool ValidAuthoring(const GraphicDefinition& definition, const std::vector<bool>& inGuides,
                    const GraphicNodeIndexById& index, std::string* message) {
  const GraphicAuthoring& a = definition.authoring;
  std::unordered_set<std::string_view> layered;
  for (const GraphicLayerAuthoring& layer : a.layers) {
    if (!index.contains(layer.nodeId) || !layered.insert(layer.nodeId).second) {
      return Fail(message, "A Graphic layer's authoring state names a missing or repeated node.");
    }
    if (layer.color < 0 || layer.color > 9) return Fail(message, "A Graphic layer color is not a swatch.");
  }
  for (const GraphicRulerGuide& guide : a.guides) {
    if (!std::isfinite(guide.position) || std::fabs(guide.position) > 1'000'000) {
      return Fail(message, "A Graphic ruler guide has an invalid position.");
    }
    if (!InRange(guide.orientation, 1)) return Fail(message, "A Graphic ruler guide has an invalid orientation.");
  }
  if (!std::isfinite(a.grid.spacing) || a.grid.spacing <= 0 || a.grid.spacing > 16384 || a.grid.majorEvery < 1 ||
      a.grid.majorEvery > 1000) {
    return Fail(message, "A Graphic grid has an invalid spacing.");
  }
  if (a.onion.framesBefore < 0 || a.onion.framesBefore > 100'000 || a.onion.framesAfter < 0 ||
      a.onion.framesAfter > 100'000) {
    return Fail(message, "A Graphic onion skin has an invalid range.");
  }
  if (a.onion.anchor && *a.onion.anchor < 0) return Fail(message, "A Graphic onion skin is anchored before zero.");
  for (const GraphicMatchPoint& p : a.matchPoints) {
    const auto found = index.find(p.nodeId);
    if (found == index.end() || definition.nodes[found->second].kind != GraphicNodeKind::Path) {
      return Fail(message, "A Graphic Match Point does not name a path.");
    }
    if (p.label.empty() || p.fromTime < 0 || p.fromTime >= p.toTime || !std::isfinite(p.fromX) ||
        !std::isfinite(p.fromY) || !std::isfinite(p.toX) || !std::isfinite(p.toY)) {
      return Fail(message, "A Graphic Match Point is invalid.");
    }
  }
  for (const GraphicGuideLink& link : a.guideLinks) {
    const auto guide = index.find(link.guideNodeId);
    const auto target = index.find(link.targetNodeId);
    if (guide == index.end() || target == index.end() || !inGuides[guide->second] || inGuides[target->second]) {
      return Fail(message, "A Graphic guide link does not join a guide to a node that renders.");
    }
  }
  return true;
}

bool ValidateGraphicDefinition(const GraphicDefinition& definition, std::string* message) {
  if (definition.id == 0) return Fail(message, "A Graphic definition has no project id.");
  if (!ValidId(definition.presetId)) return Fail(message, "A Graphic definition has an invalid preset id.");
  if (definition.presetVersion == 0) return Fail(message, "A Graphic definition has no preset version.");
  if (!IsHex64(definition.sourceHash)) return Fail(message, "A Graphic definition has an invalid source hash.");
  if (definition.name.empty()) return Fail(message, "A Graphic definition has no name.");
  if (definition.canvasWidth < 1 || definition.canvasWidth > 16384 || definition.canvasHeight < 1 ||
      definition.canvasHeight > 16384) {
    return Fail(message, "A Graphic definition has invalid canvas dimensions.");
  }
  if (!InRange(definition.fit, 1) || !InRange(definition.fitAnchor, 8)) {
    return Fail(message, "A Graphic definition has an invalid canvas placement.");
  }
  const __int128 ends = static_cast<__int128>(definition.introDuration) + definition.outroDuration;
  if (definition.defaultDuration <= 0 || definition.introDuration < 0 || definition.outroDuration < 0 ||
      definition.defaultDuration < ends) {
    return Fail(message, "A Graphic definition has invalid timing.");
  }
  if (!ValidFonts(definition, message) || !ValidParameters(definition, message) ||
      !ValidSoundCues(definition, message)) {
    return false;
  }
  GraphicNodesById byId;
  std::unordered_set<std::string_view> drawnMedia;
  if (!ValidNodes(definition, &byId, &drawnMedia, message)) return false;
  for (const GraphicNode& node : definition.nodes) {
    if (!ValidOutlineFeatures(node, byId, message)) return false;
  }
  if (!OutlineGatheringBounded(definition, byId, message)) return false;
  if (!ValidTransformHierarchy(definition, byId, message)) return false;
  for (const GraphicParameterDefinition& parameter : definition.parameters) {
    if (parameter.type == GraphicParameterType::Media && !drawnMedia.contains(parameter.id)) {
      return Fail(message, "A Graphic media parameter has no video node to draw it.");
    }
  }
  if (!ValidFrameRate(definition.frameRate)) {
    return Fail(message, "A Graphic frame rate is not a positive rate whose frame is a whole number of ticks.");
  }
  const zo::Color& stage = definition.stageColor;
  if (!InUnitRange(stage.r) || !InUnitRange(stage.g) || !InUnitRange(stage.b) || !InUnitRange(stage.a)) {
    return Fail(message, "A Graphic stage color is out of range.");
  }
  if (!ValidLabels(definition, message)) return false;
  if (!definition.authoring.Empty()) {
    GraphicNodeIndexById index;
    for (size_t i = 0; i < definition.nodes.size(); ++i) index.emplace(definition.nodes[i].id, i);
    if (!ValidAuthoring(definition, GraphicNodesInGuides(definition.nodes), index, message)) return false;
  }
  return ValidBindings(definition, message);
}

bool ValidateGraphicInstance(const GraphicDefinition& definition, const GraphicInstance& instance,
                             std::string* message) {
  if (instance.definitionId != definition.id) {
    return Fail(message, "A Graphic instance references the wrong definition.");
  }
  if (instance.syncOffset < -kMaxSyncOffset || instance.syncOffset > kMaxSyncOffset) {
    return Fail(message, "A Graphic instance has an invalid sync offset.");
  }
  std::unordered_set<std::string_view> seen;
  for (const GraphicParameterOverride& override : instance.overrides) {
    const GraphicParameterDefinition* parameter = FindGraphicParameter(definition, override.parameterId);
    if (parameter == nullptr || !seen.insert(override.parameterId).second ||
        override.value.type != parameter->type || !ValidParameterValue(override.value)) {
      return Fail(message, "A Graphic instance has an invalid parameter override.");
    }
    switch (parameter->type) {
      case GraphicParameterType::Point:
        if (!CurveInRange(override.value.x, parameter->minimum, parameter->maximum) ||
            !CurveInRange(override.value.y, parameter->minimum, parameter->maximum)) {
          return Fail(message, "A Graphic point override is outside its range.");
        }
        break;
      case GraphicParameterType::Choice:
        if (override.value.choice < 0 || static_cast<size_t>(override.value.choice) >= parameter->choices.size()) {
          return Fail(message, "A Graphic instance has an invalid choice override.");
        }
        break;
      case GraphicParameterType::Number:
        if (!CurveInRange(override.value.number, parameter->minimum, parameter->maximum)) {
          return Fail(message, "A Graphic number override is outside its range.");
        }
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace rmt::project
