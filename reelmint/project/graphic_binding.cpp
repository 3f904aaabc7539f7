#include "reelmint/project/graphic_binding.h"

#include <cmath>

#include "reelmint/project/graphic_lookups.h"

namespace rmt::project {
namespace {

bool Fail(std::string* message, const char* sentence) {
  if (message != nullptr) *message = sentence;
  return false;
}

// Branches on the length first so that a lookup compares at most three paths.
template <typename Node>
auto Lookup(Node* node, std::string_view p) -> decltype(&node->opacity) {
  auto& t = node->transform;
  auto& text = node->text;
  switch (p.size()) {
    case 6:
      if (p == "skew.x") return &t.skewX;
      if (p == "skew.y") return &t.skewY;
      return nullptr;
    case 7:
      if (p == "scale.x") return &t.scaleX;
      if (p == "scale.y") return &t.scaleY;
      if (p == "opacity") return &node->opacity;
      return nullptr;
    case 8:
      if (p == "rotation") return &t.rotation;
      return nullptr;
    case 9:
      if (p == "skew.axis") return &t.skewAxis;
      if (p == "text.size") return &text.size;
      return nullptr;
    case 10:
      if (p == "position.x") return &t.positionX;
      if (p == "position.y") return &t.positionY;
      return nullptr;
    case 11:
      if (p == "text.margin") return &text.margin;
      if (p == "shape.width") return &node->shape.width;
      return nullptr;
    case 12:
      if (p == "stroke.width") return &node->stroke.width;
      if (p == "text.padding") return &text.padding;
      if (p == "shape.height") return &node->shape.height;
      return nullptr;
    case 13:
      if (p == "text.tracking") return &text.tracking;
      return nullptr;
    case 14:
      if (p == "text.box-width") return &text.boxWidth;
      return nullptr;
    case 15:
      if (p == "text.box-height") return &text.boxHeight;
      return nullptr;
    case 16:
      if (p == "text.line-height") return &text.lineHeight;
      return nullptr;
    case 18:
      if (p == "stroke.miter-limit") return &node->stroke.miterLimit;
      if (p == "stroke.dash-offset") return &node->stroke.dashOffset;
      return nullptr;
    case 19:
      if (p == "shape.corner-radius") return &node->shape.cornerRadius;
      return nullptr;
    case 24:
      if (p == "text.typewriter-duration") return &text.typewriterDuration;
      return nullptr;
    default:
      return nullptr;
  }
}

bool AcceptsPath(GraphicParameterType type, std::string_view p, bool text) {
  switch (type) {
    case GraphicParameterType::Text:
      return text && (p == "text" || p == "text.emphasis");
    case GraphicParameterType::Number:
      return IsNumberProperty(p);
    case GraphicParameterType::Color:
      return p == "fill.color" || p == "stroke.color" || (text && p == "text.emphasis-color");
    case GraphicParameterType::Toggle:
      return p == "visible" || (text && p == "text.typewriter");
    case GraphicParameterType::Choice:
      return IsNumberProperty(p) || (text && (p == "text.align" || p == "text.vertical-align" ||
                                              p == "layout.align" || p == "layout.vertical-align"));
    case GraphicParameterType::Point:
      return p == "position" || p == "anchor";
    default:
      return false;
  }
}

bool AddressesRangeByContent(const GraphicNode& node) {
  if (node.kind != GraphicNodeKind::Text || !node.text.program) return false;
  for (const TitleUnitGroup& group : node.text.program->groups) {
    if (!group.match.empty()) return true;
  }
  return false;
}

}  // namespace

bool IsNumberProperty(std::string_view property) {
  static const GraphicNode probe;  // only addresses are taken
  return Lookup(&probe, property) != nullptr;
}

zo::Curve* NumberProperty(GraphicNode& node, std::string_view property) { return Lookup(&node, property); }

bool ValidateGraphicBinding(const GraphicDefinition& definition, const GraphicParameterBinding& binding,
                            std::string* message) {
  const GraphicParameterDefinition* parameter = FindGraphicParameter(definition, binding.parameterId);
  const GraphicNode* node = FindGraphicNode(definition, binding.nodeId);
  if (parameter == nullptr || node == nullptr) return Fail(message, "A Graphic binding references a missing item.");
  if (!std::isfinite(binding.scale) || !std::isfinite(binding.offset)) {
    return Fail(message, "A Graphic binding has a non-finite transform.");
  }
  const std::string_view path = binding.property;
  if (!AcceptsPath(parameter->type, path, node->kind == GraphicNodeKind::Text)) {
    return Fail(message, "A Graphic binding type does not match its property.");
  }
  if (node->kind == GraphicNodeKind::Video && (path == "skew.x" || path == "skew.y")) {
    return Fail(message,
                "A Graphic binding cannot skew a video slot, because its picture is sampled rather than generated.");
  }
  if ((path == "text.emphasis" || path == "text.emphasis-color") && !AddressesRangeByContent(*node)) {
    return Fail(message,
                "A Graphic emphasis binding targets a text node whose unit program addresses no range by content.");
  }
  const GraphicParameterType type = parameter->type;
  if (type != GraphicParameterType::Number && type != GraphicParameterType::Choice &&
      type != GraphicParameterType::Point && (binding.scale != 1 || binding.offset != 0)) {
    return Fail(message, "Only numeric Graphic bindings may transform values.");
  }
  return true;
}

}  // namespace rmt::project
