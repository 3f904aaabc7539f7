#include "reelmint/project/graphic_resolution.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "reelmint/project/graphic_binding.h"
#include "reelmint/project/graphic_lookups.h"
#include "reelmint/project/graphic_outline_ops.h"
#include "reelmint/project/graphic_repeater.h"
#include "reelmint/project/graphic_transform.h"
#include "reelmint/project/title_animation_presets.h"
#include "zo/core/text.h"
#include "zo/core/tick_time.h"

namespace rmt::project {
namespace {

bool Fail(std::string* error, const char* sentence) {
  if (error != nullptr) *error = sentence;
  return false;
}

void Freeze(zo::Curve& curve, double value) {
  curve.constant = value;
  curve.keys.clear();
}

double Clamp01(double v) { return !(v > 0) ? 0.0 : (v > 1 ? 1.0 : v); }

// White space as the wide-character classification of the C library knows it
// in a Unicode locale, without depending on the process locale.
bool IsWideSpace(wchar_t c) {
  return c == L' ' || (c >= L'\t' && c <= L'\r') || c == 0x1680 || (c >= 0x2000 && c <= 0x2006) ||
         (c >= 0x2008 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x205F || c == 0x3000;
}

std::wstring_view TrimWide(std::wstring_view text) {
  while (!text.empty() && IsWideSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWideSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The case folding under which title words compare equal.
wchar_t FoldTitleChar(wchar_t c) {
  const auto u = static_cast<uint32_t>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<wchar_t>(u + 32);
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<wchar_t>(u + 32);
  if ((u >= 0x100 && u <= 0x137) || (u >= 0x14A && u <= 0x177)) return static_cast<wchar_t>(u | 1);
  if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E)) return static_cast<wchar_t>(u % 2 == 1 ? u + 1 : u);
  if ((u >= 0x391 && u <= 0x3A1) || (u >= 0x3A3 && u <= 0x3AB)) return static_cast<wchar_t>(u + 32);
  if (u == 0x3C2) return static_cast<wchar_t>(0x3C3);
  if (u >= 0x410 && u <= 0x42F) return static_cast<wchar_t>(u + 32);
  if (u >= 0x400 && u <= 0x40F) return static_cast<wchar_t>(u + 80);
  return c;
}

bool WordsEqual(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldTitleChar(a[i]) != FoldTitleChar(b[i])) return false;
  }
  return true;
}

// Whether the group addresses at least one unit span of the text: its own
// spans cut to the text, else the words equal to its match.
bool GroupAddressesText(std::wstring_view text, const TitleUnitGroup& group) {
  if (text.empty()) return false;
  if (!group.spans.empty()) {
    for (const auto& [begin, end] : group.spans) {
      if (begin < std::min<long long>(end, static_cast<long long>(text.size()))) return true;
    }
    return false;
  }
  if (text.size() < group.match.size()) return false;
  const std::wstring_view match = TrimWide(group.match);
  if (match.empty()) return false;
  for (const TitleUnitSpan& span : TitleAnimationUnitSpans(text, TitleAnimationUnit::Word)) {
    if (WordsEqual(TrimWide(text.substr(span.begin, span.end - span.begin)), match)) return true;
  }
  return false;
}

void ApplyEmphasisText(GraphicNode& node, const std::wstring& value, GraphicBindingTraceEntry* entry) {
  if (!node.text.program) return;
  const std::wstring trimmed(TrimWide(value));
  for (TitleUnitGroup& group : node.text.program->groups) {
    if (group.match.empty()) continue;
    group.match = trimmed;
    if (trimmed.empty()) {
      group.colorEnabled = false;
      group.color = {1, 1, 1, 1};
      group.opacity = 1;
      group.scale = 1;
      group.segments.clear();
    }
  }
  if (entry == nullptr) return;
  bool matched = false;
  for (const TitleUnitGroup& group : node.text.program->groups) {
    matched = matched || (!group.match.empty() && GroupAddressesText(node.text.text, group));
  }
  entry->note = matched ? "emphasis matched" : "emphasis did not match";
}

TextAlign ChoiceToAlign(int32_t index, bool justifyAllowed) {
  if (index <= 0) return TextAlign::Left;
  if (index == 1) return TextAlign::Center;
  if (index == 2) return TextAlign::Right;
  return justifyAllowed ? TextAlign::Justify : TextAlign::Center;
}

TextVerticalAlign ChoiceToVertical(int32_t index) {
  if (index <= 0) return TextVerticalAlign::Top;
  return index == 1 ? TextVerticalAlign::Middle : TextVerticalAlign::Bottom;
}

// Freezes the four channels of `target` at clamp(c × scale + offset, 0, 1).
void ApplyColor(GraphicColor& target, const GraphicColor& value, double scale, double offset, long long s) {
  Freeze(target.red, Clamp01(value.red.Evaluate(s) * scale + offset));
  Freeze(target.green, Clamp01(value.green.Evaluate(s) * scale + offset));
  Freeze(target.blue, Clamp01(value.blue.Evaluate(s) * scale + offset));
  Freeze(target.alpha, Clamp01(value.alpha.Evaluate(s) * scale + offset));
}

constexpr const char* kTooLarge = "A Graphic binding produces a value too large to draw.";

// Applies one value to its target node by the value's type. The trace value,
// when asked for, is adjusted to what was applied.
bool ApplyBinding(const GraphicParameterBinding& binding, const GraphicParameterValue& value, GraphicNode& node,
                  long long s, GraphicBindingTraceEntry* entry, std::string* error) {
  const std::string_view path = binding.property;
  const double scale = binding.scale;
  const double offset = binding.offset;
  GraphicParameterValue* traced = entry != nullptr ? &entry->value : nullptr;
  auto applyNumber = [&](zo::Curve* curve, double v) {
    const double result = v * scale + offset;
    if (!std::isfinite(result)) return Fail(error, kTooLarge);
    Freeze(*curve, result);
    if (traced != nullptr) {
      traced->type = GraphicParameterType::Number;
      Freeze(traced->number, result);
    }
    return true;
  };
  switch (value.type) {
    case GraphicParameterType::Number: {
      zo::Curve* curve = NumberProperty(node, path);
      if (curve == nullptr) return Fail(error, "A Graphic numeric binding has no target.");
      return applyNumber(curve, value.number.Evaluate(s));
    }
    case GraphicParameterType::Choice:
      if (path == "text.align") {
        node.text.align = ChoiceToAlign(value.choice, true);
      } else if (path == "layout.align") {
        node.text.boxAlign = ChoiceToAlign(value.choice, false);
      } else if (path == "text.vertical-align") {
        node.text.verticalAlign = ChoiceToVertical(value.choice);
      } else if (path == "layout.vertical-align") {
        node.text.boxVerticalAlign = ChoiceToVertical(value.choice);
      } else {
        zo::Curve* curve = NumberProperty(node, path);
        if (curve == nullptr) return Fail(error, "A Graphic choice binding has no target.");
        return applyNumber(curve, static_cast<double>(value.choice));
      }
      return true;
    case GraphicParameterType::Point: {
      const double x = value.x.Evaluate(s) * scale + offset;
      const double y = value.y.Evaluate(s) * scale + offset;
      if (!std::isfinite(x) || !std::isfinite(y)) return Fail(error, kTooLarge);
      const bool position = path == "position";
      Freeze(position ? node.transform.positionX : node.transform.anchorX, x);
      Freeze(position ? node.transform.positionY : node.transform.anchorY, y);
      if (traced != nullptr) {
        Freeze(traced->x, x);
        Freeze(traced->y, y);
      }
      return true;
    }
    case GraphicParameterType::Color:
      if (path == "text.emphasis-color") {
        if (node.text.program) {
          const zo::Color color = value.color.Evaluate(s);
          for (TitleUnitGroup& group : node.text.program->groups) {
            if (!group.match.empty()) group.color = color;
          }
        }
      } else {
        ApplyColor(path == "fill.color" ? node.fill.color : node.stroke.paint.color, value.color, scale, offset, s);
      }
      if (traced != nullptr) {
        const zo::Color c = value.color.Evaluate(s);
        Freeze(traced->color.red, Clamp01(c.r * scale + offset));
        Freeze(traced->color.green, Clamp01(c.g * scale + offset));
        Freeze(traced->color.blue, Clamp01(c.b * scale + offset));
        Freeze(traced->color.alpha, Clamp01(c.a * scale + offset));
      }
      return true;
    case GraphicParameterType::Toggle:
      (path == "text.typewriter" ? node.text.typewriter : node.visible) = value.toggle;
      return true;
    case GraphicParameterType::Text:
      if (path == "text.emphasis") {
        ApplyEmphasisText(node, value.text, entry);
      } else {
        node.text.text = value.text;
      }
      return true;
    default:
      return Fail(error, "A Graphic binding of this type has no destination.");
  }
}

// Which text-box sizes the bindings of each node drive.
struct SizeBindings {
  bool size = false;
  bool boxWidth = false;
  bool boxHeight = false;
};

void ApplyTypewriter(const GraphicDefinition& definition, GraphicTextNode& text, long long s) {
  double seconds = text.typewriterDuration.Evaluate(s);
  if (!std::isfinite(seconds) || seconds < 0.05) seconds = 0.05;
  if (seconds > 60) seconds = 60;
  const auto ticks = static_cast<long long>(std::floor(seconds * static_cast<double>(zo::kTicksPerSecond) + 0.5));
  TitleAnimation animation;
  animation.enabled = true;
  animation.preset = TitleAnimationPreset::TypeOn;
  animation.unit = TitleAnimationUnit::Character;
  animation.begin = 0;
  animation.end = 0;
  animation.entranceDuration = ticks;
  const long long clip = definition.defaultDuration > 0 ? definition.defaultDuration : ticks;
  text.text = EvaluateTitleAnimationText(text.text, animation, s, clip);
}

void ApplyLayoutBox(const GraphicDefinition& definition, GraphicNode& node, long long s) {
  const double w = definition.canvasWidth;
  const double h = definition.canvasHeight;
  GraphicTextNode& text = node.text;
  const double m = std::max(text.margin.Evaluate(s), 0.0);
  const double p = text.padding.Evaluate(s);
  const double boxWidth = text.boxWidth.Evaluate(s);
  const double boxHeight = text.boxHeight.Evaluate(s);
  double bw = boxWidth > 0 ? boxWidth : w;
  double bh = boxHeight > 0 ? boxHeight : h;
  bw = std::min(bw, std::max(w - 2 * m, 1.0));
  bh = std::min(bh, std::max(h - 2 * m, 1.0));
  double x = w / 2;
  if (text.boxAlign == TextAlign::Left) x = m + bw / 2;
  if (text.boxAlign == TextAlign::Right) x = w - m - bw / 2;
  double y = h / 2;
  if (text.boxVerticalAlign == TextVerticalAlign::Top) y = m + bh / 2;
  if (text.boxVerticalAlign == TextVerticalAlign::Bottom) y = h - m - bh / 2;
  Freeze(node.transform.positionX, x);
  Freeze(node.transform.positionY, y);
  if (p > 0) {
    Freeze(text.boxWidth, std::max(bw - 2 * p, 1.0));
    Freeze(text.boxHeight, std::max(bh - 2 * p, 1.0));
  } else {
    Freeze(text.boxWidth, std::max(bw, 1.0));
    Freeze(text.boxHeight, std::max(bh, 1.0));
  }
}

void FitTextSize(const GraphicNode& original, GraphicNode& node, const SizeBindings& bound, long long s) {
  const double base = original.text.size.Evaluate(0);
  const double current = node.text.size.Evaluate(s);
  if (!(base > 0) || !(current > 0)) return;
  const double ratio = current / base;
  if (!bound.boxHeight) {
    const double lineHeight = node.text.lineHeight.Evaluate(s);
    const double lines = 1.0 + static_cast<double>(std::count(node.text.text.begin(), node.text.text.end(), L'\n'));
    const double fitted = current * (lineHeight > 0 ? lineHeight : 1.0) * lines;
    Freeze(node.text.boxHeight, std::max(ratio * original.text.boxHeight.Evaluate(0), fitted));
  }
  if (!bound.boxWidth) Freeze(node.text.boxWidth, ratio * original.text.boxWidth.Evaluate(0));
}

// Works out every node's placement on the canvas at `s` and refuses one that
// overflowed: a huge scale down a deep chain would otherwise reach the
// rasteriser as infinities. A transform parent reached again while its own
// chain is worked out counts as the identity.
bool PlacementsFinite(const std::vector<GraphicNode>& nodes, long long s) {
  std::unordered_map<std::string_view, size_t> index;
  for (size_t i = 0; i < nodes.size(); ++i) index.emplace(nodes[i].id, i);
  enum class State : uint8_t { Pending, Working, Done };
  std::vector<State> state(nodes.size(), State::Pending);
  std::vector<GraphicAffine> world(nodes.size());
  std::vector<size_t> stack;
  for (size_t start = 0; start < nodes.size(); ++start) {
    if (state[start] == State::Done) continue;
    stack.push_back(start);
    while (!stack.empty()) {
      const size_t i = stack.back();
      const GraphicNode& node = nodes[i];
      const std::string& link = node.transformParentId.empty() ? node.parentId : node.transformParentId;
      const auto parent = link.empty() ? index.end() : index.find(link);
      if (state[i] == State::Pending && parent != index.end() && state[parent->second] == State::Pending) {
        state[i] = State::Working;
        stack.push_back(parent->second);
        continue;
      }
      GraphicAffine outer;  // identity
      if (parent != index.end() && state[parent->second] == State::Done) outer = world[parent->second];
      world[i] = ComposeAffine(outer, GraphicTransformAt(node.transform, s));
      if (!AffineIsFinite(world[i])) return false;
      state[i] = State::Done;
      stack.pop_back();
    }
  }
  return true;
}

}  // namespace

bool ResolveGraphicNodes(const GraphicDefinition& definition, const GraphicInstance& instance, long long time,
                         std::vector<GraphicNode>* out, std::string* error,
                         std::vector<GraphicBindingTraceEntry>* trace) {
  if (out == nullptr) return Fail(error, "A Graphic render has no node destination.");
  // Resolving into the definition's own list would freeze its keyframes.
  if (out == &definition.nodes) return Fail(error, "A Graphic render needs a node list of its own.");
  if (!ValidateGraphicDefinition(definition, error) || !ValidateGraphicInstance(definition, instance, error)) {
    return false;
  }
  const long long s = GraphicSampleTime(definition, time);
  std::vector<GraphicNode> nodes = definition.nodes;
  if (trace != nullptr) trace->clear();
  // Whatever happens from here, the caller gets the nodes as far as resolved.
  struct HandOver {
    std::vector<GraphicNode>& from;
    std::vector<GraphicNode>* to;
    ~HandOver() { *to = std::move(from); }
  } handOver{nodes, out};

  std::unordered_map<std::string_view, size_t> firstNode;  // ids of the definition's nodes, which outlive this call
  for (size_t i = 0; i < definition.nodes.size(); ++i) firstNode.emplace(definition.nodes[i].id, i);
  std::unordered_map<std::string_view, SizeBindings> sizeBindings;
  for (const GraphicParameterBinding& binding : definition.bindings) {
    if (!ValidateGraphicBinding(definition, binding, error)) return false;
    const auto found = firstNode.find(binding.nodeId);
    GraphicNode* target = found != firstNode.end() ? &nodes[found->second] : nullptr;
    const GraphicParameterOverride* override = FindGraphicOverride(instance, binding.parameterId);
    const GraphicParameterDefinition* parameter = FindGraphicParameter(definition, binding.parameterId);
    const GraphicParameterValue* value =
        override != nullptr ? &override->value : (parameter != nullptr ? &parameter->defaultValue : nullptr);
    if (target == nullptr || value == nullptr) return Fail(error, "A Graphic binding could not resolve its value.");
    GraphicBindingTraceEntry entry;
    if (trace != nullptr) {
      entry = {binding.parameterId, binding.nodeId, binding.property, *value,
               override != nullptr ? "override" : "default", ""};
    }
    if (!ApplyBinding(binding, *value, *target, s, trace != nullptr ? &entry : nullptr, error)) return false;
    if (trace != nullptr) trace->push_back(std::move(entry));
    SizeBindings& sizes = sizeBindings[binding.nodeId];
    sizes.size = sizes.size || binding.property == "text.size";
    sizes.boxWidth = sizes.boxWidth || binding.property == "text.box-width";
    sizes.boxHeight = sizes.boxHeight || binding.property == "text.box-height";
  }

  const std::vector<bool> inGuides = GraphicNodesInGuides(nodes);
  for (size_t i = 0; i < nodes.size(); ++i) {
    GraphicNode& node = nodes[i];
    if ((node.visibleFrom && s < *node.visibleFrom) || (node.visibleUntil && s >= *node.visibleUntil) ||
        inGuides[i]) {
      node.visible = false;
    }
    if (node.kind != GraphicNodeKind::Text) continue;
    if (node.text.typewriter) ApplyTypewriter(definition, node.text, s);
    node.text.text += node.text.suffix;
    if (node.text.layoutBox && definition.canvasWidth >= 1 && definition.canvasHeight >= 1) {
      ApplyLayoutBox(definition, node, s);
    }
    const auto bound = sizeBindings.find(node.id);
    if (bound != sizeBindings.end() && bound->second.size) FitTextSize(definition.nodes[i], node, bound->second, s);
  }

  if (!ExpandGraphicRepeaters(nodes, s, error) || !ResolveGraphicOutlines(nodes, s, error)) return false;
  if (!PlacementsFinite(nodes, s)) return Fail(error, "A Graphic node's placement is too large to draw.");
  return true;
}

std::wstring NodeName(const GraphicDefinition& definition, std::string_view nodeId) {
  const GraphicNode* node = FindGraphicNode(definition, nodeId);
  if (node != nullptr && !node->name.empty()) return node->name;
  return zo::ToWide(nodeId);
}

}  // namespace rmt::project
