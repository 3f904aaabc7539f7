#include "reelmint/project/graphic_node_json.h"

#include "reelmint/project/curve_json.h"
#include "reelmint/project/graphic_paint_json.h"
#include "reelmint/project/graphic_parameter_value_json.h"
#include "reelmint/project/project_file_values.h"
#include "reelmint/project/title_json.h"
#include "zo/core/text.h"
#include "reelmint/project/json_token_table.h"

namespace rmt::project {

using zo::platform::Json;

namespace {

using json_tokens::IndexOf;
using json_tokens::TokenOf;

constexpr const char* kKindTokens[] = {"group", "text", "rectangle", "ellipse", "path", "video", "polystar"};
constexpr const char* kRoleTokens[] = {"content", "layer", "layer-folder", "cel", "guide-layer", "mask-layer"};
constexpr const char* kFilterTokens[] = {"dropShadow", "innerShadow", "glow", "blur", "bevel"};
constexpr const char* kConditionTokens[] = {"always", "slot-empty", "slot-filled", "slot-offline"};
constexpr const char* kAlignTokens[] = {"left", "center", "right", "justify"};

const char* AlignToken(TextAlign align) {
  const auto index = static_cast<int64_t>(align);
  return index >= 0 && index <= 3 ? kAlignTokens[index] : "center";
}

const char* VerticalToken(TextVerticalAlign align) {
  if (align == TextVerticalAlign::Top) return "top";
  if (align == TextVerticalAlign::Bottom) return "bottom";
  return "middle";
}

bool IsNumber(const Json& value) { return value.IsInt() || value.IsUint() || value.IsDouble(); }

bool ReadOptionalCurve(const Json& object, const char* key, zo::Curve* out, std::string* error) {
  return !object.Has(key) || ReadCurve(object[key], out, error);
}

Json ShapeJson(const GraphicShapeNode& shape, bool withReversed) {
  Json json = Json::MakeObject();
  json.Set("width", CurveJson(shape.width));
  json.Set("height", CurveJson(shape.height));
  json.Set("cornerRadius", CurveJson(shape.cornerRadius));
  if (withReversed && shape.reversed) json.Set("reversed", true);
  return json;
}

bool ReadShapeCurves(const Json& value, GraphicShapeNode* shape) {
  return value.IsObject() && ReadCurve(value["width"], &shape->width, nullptr) &&
         ReadCurve(value["height"], &shape->height, nullptr) &&
         ReadCurve(value["cornerRadius"], &shape->cornerRadius, nullptr);
}

Json FilterJson(const GraphicFilter& filter) {
  Json json = Json::MakeObject();
  json.Set("kind", TokenOf(kFilterTokens, filter.kind));
  json.Set("enabled", filter.enabled);
  json.Set("color", GraphicColorJson(filter.color));
  json.Set("amount", CurveJson(filter.amount));
  json.Set("radius", CurveJson(filter.radius));
  json.Set("offsetX", CurveJson(filter.offsetX));
  json.Set("offsetY", CurveJson(filter.offsetY));
  json.Set("angle", CurveJson(filter.angle));
  return json;
}

bool ReadFilter(const Json& value, GraphicFilter* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a Graphic filter object.");
  GraphicFilter filter;
  const int kind = IndexOf(kFilterTokens, value["kind"].AsStringRef());
  if (!value["kind"].IsString() || kind < 0) return FailWith(error, "A Graphic filter has an invalid kind.");
  filter.kind = static_cast<GraphicFilterKind>(kind);
  filter.enabled = value["enabled"].AsBool(true);
  if (!ReadGraphicColor(value["color"], &filter.color, error) || !ReadCurve(value["amount"], &filter.amount, error) ||
      !ReadCurve(value["radius"], &filter.radius, error) || !ReadCurve(value["offsetX"], &filter.offsetX, error) ||
      !ReadCurve(value["offsetY"], &filter.offsetY, error) || !ReadCurve(value["angle"], &filter.angle, error)) {
    return false;
  }
  *out = std::move(filter);
  return true;
}

Json TextJson(const GraphicTextNode& t) {
  Json json = Json::MakeObject();
  json.Set("text", zo::ToUtf8(t.text));
  json.Set("fontAssetId", t.fontAssetId);
  json.Set("size", CurveJson(t.size));
  json.Set("tracking", CurveJson(t.tracking));
  json.Set("lineHeight", CurveJson(t.lineHeight));
  json.Set("boxWidth", CurveJson(t.boxWidth));
  json.Set("boxHeight", CurveJson(t.boxHeight));
  json.Set("align", AlignToken(t.align));
  json.Set("verticalAlign", VerticalToken(t.verticalAlign));
  json.Set("bold", t.bold);
  json.Set("italic", t.italic);
  json.Set("pointText", t.pointText);
  if (!t.suffix.empty()) json.Set("suffix", zo::ToUtf8(t.suffix));
  if (t.typewriter) {
    json.Set("typewriter", true);
    json.Set("typewriterDuration", CurveJson(t.typewriterDuration));
  }
  if (t.layoutBox) {
    json.Set("layoutBox", true);
    json.Set("boxAlign", AlignToken(t.boxAlign));
    json.Set("boxVerticalAlign", VerticalToken(t.boxVerticalAlign));
    json.Set("margin", CurveJson(t.margin));
    json.Set("padding", CurveJson(t.padding));
  }
  if (t.program) json.Set("program", WriteUnitProgram(*t.program));
  return json;
}

bool ReadTextPayload(const Json& value, GraphicTextNode* t, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "A Graphic text node has no payload.");
  t->text = value["text"].AsWide(L"");
  t->fontAssetId = value["fontAssetId"].AsString("");
  t->suffix = value["suffix"].AsWide(L"");
  t->typewriter = value["typewriter"].AsBool(false);
  if (!ReadOptionalCurve(value, "typewriterDuration", &t->typewriterDuration, error)) return false;
  t->layoutBox = value["layoutBox"].AsBool(false);
  if (value.Has("boxAlign") && !ReadTextAlign(value["boxAlign"].AsString("center"), &t->boxAlign)) {
    return FailWith(error, "A Graphic text node has invalid box alignment.");
  }
  if (value.Has("boxVerticalAlign") &&
      !ReadVerticalAlign(value["boxVerticalAlign"].AsString("middle"), &t->boxVerticalAlign)) {
    return FailWith(error, "A Graphic text node has invalid box vertical alignment.");
  }
  if (!ReadOptionalCurve(value, "margin", &t->margin, error) ||
      !ReadOptionalCurve(value, "padding", &t->padding, error)) {
    return false;
  }
  if (!ReadTextAlign(value["align"].AsString("center"), &t->align) ||
      !ReadVerticalAlign(value["verticalAlign"].AsString("middle"), &t->verticalAlign)) {
    return FailWith(error, "A Graphic text node has invalid alignment.");
  }
  t->bold = value["bold"].AsBool(false);
  t->italic = value["italic"].AsBool(false);
  t->pointText = value["pointText"].AsBool(false);
  if (!ReadCurve(value["size"], &t->size, error) || !ReadCurve(value["tracking"], &t->tracking, error) ||
      !ReadCurve(value["lineHeight"], &t->lineHeight, error) || !ReadCurve(value["boxWidth"], &t->boxWidth, error) ||
      !ReadCurve(value["boxHeight"], &t->boxHeight, error)) {
    return false;
  }
  return !value.Has("program") || ReadUnitProgram(value["program"], &t->program, error);
}

bool ReadPathPayload(const Json& node, GraphicNode* n, std::string* error) {
  const Json& value = node["path"];
  if (!value.IsObject()) return FailWith(error, "A Graphic path node has an invalid payload.");
  n->path.nonzeroFill = value["nonzeroFill"].AsBool(false);
  if (value.Has("contours")) {
    if (!value["contours"].IsArray()) return FailWith(error, "A Graphic path's contours must be an array.");
    for (const Json& element : value["contours"].AsArray()) {
      GraphicPathContour contour;
      if (!ReadGraphicPathContour(element, &contour, error)) return false;
      n->path.contours.push_back(std::move(contour));
    }
  } else {
    // The single-contour form: the path object is itself the contour.
    GraphicPathContour contour;
    if (!ReadGraphicPathContour(value, &contour, error)) return false;
    if (!contour.segments.empty()) n->path.contours.push_back(std::move(contour));
  }
  if (value.Has("sources")) {
    if (!value["sources"].IsArray()) return FailWith(error, "A Graphic path's sources must be an array.");
    for (const Json& source : value["sources"].AsArray()) {
      if (!source.IsString()) return FailWith(error, "A Graphic path source must be an id.");
      n->path.sources.push_back(source.AsStringRef());
    }
  }
  if (node.Has("shape")) {
    if (!ReadShapeCurves(node["shape"], &n->shape)) return FailWith(error, "A Graphic path's box is invalid.");
    n->shape.reversed = node["shape"]["reversed"].AsBool(false);
  }
  return true;
}

bool ReadPayload(const Json& value, GraphicNode* n, std::string* error) {
  switch (n->kind) {
    case GraphicNodeKind::Group:
      return true;
    case GraphicNodeKind::Text:
      return ReadTextPayload(value["text"], &n->text, error);
    case GraphicNodeKind::Rectangle:
    case GraphicNodeKind::Ellipse:
      if (!ReadShapeCurves(value["shape"], &n->shape)) {
        return FailWith(error, "A Graphic shape node has an invalid payload.");
      }
      n->shape.reversed = value["shape"]["reversed"].AsBool(false);
      return true;
    case GraphicNodeKind::Video: {
      const Json& video = value["video"];
      if (!video.IsObject() || !value["shape"].IsObject() ||
          !ReadGraphicVideoFit(video["fit"].AsStringRef(), &n->video.fit) || !video["fit"].IsString() ||
          !ReadShapeCurves(value["shape"], &n->shape)) {
        return FailWith(error, "A Graphic video node has an invalid payload.");
      }
      n->video.parameterId = video["parameterId"].AsString("");
      if (video.Has("fitBeforeTransform") && !video["fitBeforeTransform"].IsBool()) {
        return FailWith(error, "A Graphic video node has an invalid transform-fit flag.");
      }
      n->video.fitBeforeTransform = video["fitBeforeTransform"].AsBool(false);
      return true;
    }
    case GraphicNodeKind::Path:
      return ReadPathPayload(value, n, error);
    case GraphicNodeKind::Polystar: {
      const Json& p = value["polystar"];
      GraphicPolystarNode& star = n->polystar;
      if (!p.IsObject() || !ReadGraphicPolystarType(p["type"].AsString("star"), &star.type) ||
          !ReadCurve(p["points"], &star.points, nullptr) || !ReadCurve(p["outerRadius"], &star.outerRadius, nullptr) ||
          !ReadCurve(p["innerRadius"], &star.innerRadius, nullptr) ||
          !ReadCurve(p["outerRoundness"], &star.outerRoundness, nullptr) ||
          !ReadCurve(p["innerRoundness"], &star.innerRoundness, nullptr)) {
        return FailWith(error, "A Graphic polystar has an invalid payload.");
      }
      star.reversed = p["reversed"].AsBool(false);
      return true;
    }
  }
  return true;
}

}  // namespace

Json GraphicNodeJson(const GraphicNode& node) {
  Json json = Json::MakeObject();
  json.Set("id", node.id);
  json.Set("parentId", node.parentId);
  if (!node.transformParentId.empty()) json.Set("transformParentId", node.transformParentId);
  json.Set("kind", TokenOf(kKindTokens, node.kind));
  if (node.role != GraphicNodeRole::Content) json.Set("role", TokenOf(kRoleTokens, node.role));
  json.Set("name", zo::ToUtf8(node.name));
  json.Set("visible", node.visible);
  if (node.visibleFrom) json.Set("visibleFrom", static_cast<int64_t>(*node.visibleFrom));
  if (node.visibleUntil) json.Set("visibleUntil", static_cast<int64_t>(*node.visibleUntil));
  json.Set("locked", node.locked);
  const GraphicTransform& t = node.transform;
  Json transform = Json::MakeObject();
  transform.Set("anchorX", CurveJson(t.anchorX));
  transform.Set("anchorY", CurveJson(t.anchorY));
  transform.Set("positionX", CurveJson(t.positionX));
  transform.Set("positionY", CurveJson(t.positionY));
  transform.Set("scaleX", CurveJson(t.scaleX));
  transform.Set("scaleY", CurveJson(t.scaleY));
  transform.Set("rotation", CurveJson(t.rotation));
  transform.Set("skewX", CurveJson(t.skewX));
  transform.Set("skewY", CurveJson(t.skewY));
  transform.Set("skewAxis", CurveJson(t.skewAxis));
  json.Set("transform", std::move(transform));
  json.Set("opacity", CurveJson(node.opacity));
  json.Set("blend", zo::ToUtf8(BlendModeName(node.blend)));
  json.Set("fill", GraphicPaintJson(node.fill));
  json.Set("stroke", GraphicStrokeJson(node.stroke));
  Json filters{Json::Array{}};
  for (const GraphicFilter& filter : node.filters) filters.Push(FilterJson(filter));
  json.Set("filters", std::move(filters));
  if (node.condition != GraphicNodeCondition::Always) {
    json.Set("condition", TokenOf(kConditionTokens, node.condition));
    json.Set("conditionParameterId", node.conditionParameterId);
  }
  if (node.outlineOnly) json.Set("outlineOnly", true);
  if (!(node.operators == GraphicOutlineOperators{})) json.Set("operators", GraphicOperatorsJson(node.operators));
  if (!(node.repeater == GraphicRepeater{})) json.Set("repeater", GraphicRepeaterJson(node.repeater));
  switch (node.kind) {
    case GraphicNodeKind::Text:
      json.Set("text", TextJson(node.text));
      break;
    case GraphicNodeKind::Rectangle:
    case GraphicNodeKind::Ellipse:
      json.Set("shape", ShapeJson(node.shape, true));
      break;
    case GraphicNodeKind::Path: {
      Json path = Json::MakeObject();
      path.Set("nonzeroFill", node.path.nonzeroFill);
      Json contours{Json::Array{}};
      for (const GraphicPathContour& contour : node.path.contours) contours.Push(GraphicPathContourJson(contour));
      path.Set("contours", std::move(contours));
      if (!node.path.sources.empty()) {
        Json sources{Json::Array{}};
        for (const std::string& source : node.path.sources) sources.Push(source);
        path.Set("sources", std::move(sources));
      }
      json.Set("path", std::move(path));
      if (!(node.shape == GraphicShapeNode{})) json.Set("shape", ShapeJson(node.shape, true));
      break;
    }
    case GraphicNodeKind::Video: {
      Json video = Json::MakeObject();
      video.Set("parameterId", node.video.parameterId);
      video.Set("fit", node.video.fit == GraphicVideoFit::Contain ? "contain" : "cover");
      if (node.video.fitBeforeTransform) video.Set("fitBeforeTransform", true);
      json.Set("video", std::move(video));
      json.Set("shape", ShapeJson(node.shape, false));
      break;
    }
    case GraphicNodeKind::Polystar: {
      const GraphicPolystarNode& p = node.polystar;
      Json star = Json::MakeObject();
      star.Set("type", p.type == GraphicPolystarType::Polygon ? "polygon" : "star");
      star.Set("points", CurveJson(p.points));
      star.Set("outerRadius", CurveJson(p.outerRadius));
      star.Set("innerRadius", CurveJson(p.innerRadius));
      star.Set("outerRoundness", CurveJson(p.outerRoundness));
      star.Set("innerRoundness", CurveJson(p.innerRoundness));
      if (p.reversed) star.Set("reversed", true);
      json.Set("polystar", std::move(star));
      break;
    }
    default:
      break;
  }
  return json;
}

bool ReadGraphicNode(const Json& value, GraphicNode* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a Graphic node object.");
  GraphicNode n;
  n.id = value["id"].AsString("");
  n.parentId = value["parentId"].AsString("");
  n.transformParentId = value["transformParentId"].AsString("");
  const int kind = IndexOf(kKindTokens, value["kind"].AsStringRef());
  if (!value["kind"].IsString() || kind < 0) return FailWith(error, "A Graphic node has an invalid kind.");
  n.kind = static_cast<GraphicNodeKind>(kind);
  if (value.Has("role")) {
    const int role = IndexOf(kRoleTokens, value["role"].AsStringRef());
    if (!value["role"].IsString() || role < 0) return FailWith(error, "A Graphic node has an invalid role.");
    n.role = static_cast<GraphicNodeRole>(role);
  }
  n.name = value["name"].AsWide(L"");
  n.visible = value["visible"].AsBool(true);
  if (value.Has("visibleFrom")) {
    if (!IsNumber(value["visibleFrom"])) return FailWith(error, "A Graphic visibility start must be a tick value.");
    n.visibleFrom = value["visibleFrom"].AsInt(0);
  }
  if (value.Has("visibleUntil")) {
    if (!IsNumber(value["visibleUntil"])) return FailWith(error, "A Graphic visibility end must be a tick value.");
    n.visibleUntil = value["visibleUntil"].AsInt(0);
  }
  n.locked = value["locked"].AsBool(false);
  const Json& transform = value["transform"];
  if (!transform.IsObject()) return FailWith(error, "Expected a Graphic transform object.");
  GraphicTransform& t = n.transform;
  const std::pair<const char*, zo::Curve*> curves[] = {
      {"anchorX", &t.anchorX}, {"anchorY", &t.anchorY},   {"positionX", &t.positionX},
      {"positionY", &t.positionY}, {"scaleX", &t.scaleX}, {"scaleY", &t.scaleY},
      {"rotation", &t.rotation}, {"skewX", &t.skewX},     {"skewY", &t.skewY},
  };
  for (const auto& [key, curve] : curves) {
    if (!ReadCurve(transform[key], curve, error)) return false;
  }
  if (!ReadOptionalCurve(transform, "skewAxis", &t.skewAxis, error)) return false;
  if (!ReadCurve(value["opacity"], &n.opacity, error)) return false;
  if (!ReadGraphicPaint(value["fill"], &n.fill, error) || !ReadGraphicStroke(value["stroke"], &n.stroke, error)) {
    return false;
  }
  n.blend = BlendModeFromName(value["blend"].AsWide(L"Normal"));
  if (!value["filters"].IsArray()) return FailWith(error, "Graphic node filters must be an array.");
  for (const Json& element : value["filters"].AsArray()) {
    GraphicFilter filter;
    if (!ReadFilter(element, &filter, error)) return false;
    n.filters.push_back(std::move(filter));
  }
  if (value.Has("condition")) {
    const int condition = IndexOf(kConditionTokens, value["condition"].AsStringRef());
    if (!value["condition"].IsString() || condition < 0) {
      return FailWith(error, "A Graphic node has an invalid condition.");
    }
    n.condition = static_cast<GraphicNodeCondition>(condition);
  }
  n.conditionParameterId = value["conditionParameterId"].AsString("");
  if (value.Has("outlineOnly") && !value["outlineOnly"].IsBool()) {
    return FailWith(error, "A Graphic node's outline-only flag is invalid.");
  }
  n.outlineOnly = value["outlineOnly"].AsBool(false);
  if (value.Has("operators") && !ReadGraphicOperators(value["operators"], &n.operators, error)) return false;
  if (value.Has("repeater") && !ReadGraphicRepeater(value["repeater"], &n.repeater, error)) return false;
  if (!ReadPayload(value, &n, error)) return false;
  if (out != nullptr) *out = std::move(n);
  return true;
}

}  // namespace rmt::project
