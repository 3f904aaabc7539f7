#include "reelmint/project/graphic_authoring_json.h"

#include <algorithm>

#include "zo/core/text.h"

namespace rmt::project {

using zo::platform::Json;

namespace {

bool Fail(std::string* error, const char* sentence) {
  if (error != nullptr) *error = sentence;
  return false;
}

bool IsNumber(const Json& value) { return value.IsInt() || value.IsUint() || value.IsDouble(); }

// Counts below -1 read as -1 and those above `high` as `high`; validation
// decides later whether the value makes sense.
int32_t CutInt(const Json& value, int64_t fallback, int64_t high) {
  return static_cast<int32_t>(std::clamp<int64_t>(value.AsInt(fallback), -1, high));
}

}  // namespace

Json GraphicAuthoringJson(const GraphicAuthoring& a) {
  if (a.Empty()) return Json();
  Json object = Json::MakeObject();
  Json layers{Json::Array{}};
  for (const GraphicLayerAuthoring& layer : a.layers) {
    Json j = Json::MakeObject();
    j.Set("nodeId", layer.nodeId);
    j.Set("color", layer.color);
    j.Set("outline", layer.outline);
    layers.Push(std::move(j));
  }
  object.Set("layers", std::move(layers));
  Json guides{Json::Array{}};
  for (const GraphicRulerGuide& guide : a.guides) {
    Json j = Json::MakeObject();
    j.Set("orientation", guide.orientation != GraphicGuideOrientation::Horizontal ? "vertical" : "horizontal");
    j.Set("position", guide.position);
    guides.Push(std::move(j));
  }
  object.Set("guides", std::move(guides));
  Json grid = Json::MakeObject();
  grid.Set("visible", a.grid.visible);
  grid.Set("snap", a.grid.snap);
  grid.Set("spacing", a.grid.spacing);
  grid.Set("majorEvery", a.grid.majorEvery);
  object.Set("grid", std::move(grid));
  Json onion = Json::MakeObject();
  onion.Set("enabled", a.onion.enabled);
  onion.Set("outlines", a.onion.outlines);
  onion.Set("framesBefore", a.onion.framesBefore);
  onion.Set("framesAfter", a.onion.framesAfter);
  if (a.onion.anchor) onion.Set("anchor", static_cast<int64_t>(*a.onion.anchor));
  object.Set("onion", std::move(onion));
  Json points{Json::Array{}};
  for (const GraphicMatchPoint& p : a.matchPoints) {
    Json j = Json::MakeObject();
    j.Set("nodeId", p.nodeId);
    j.Set("label", zo::ToUtf8(p.label));
    j.Set("fromTime", static_cast<int64_t>(p.fromTime));
    j.Set("toTime", static_cast<int64_t>(p.toTime));
    j.Set("fromX", p.fromX);
    j.Set("fromY", p.fromY);
    j.Set("toX", p.toX);
    j.Set("toY", p.toY);
    points.Push(std::move(j));
  }
  object.Set("matchPoints", std::move(points));
  Json links{Json::Array{}};
  for (const GraphicGuideLink& link : a.guideLinks) {
    Json j = Json::MakeObject();
    j.Set("guideNodeId", link.guideNodeId);
    j.Set("targetNodeId", link.targetNodeId);
    links.Push(std::move(j));
  }
  object.Set("guideLinks", std::move(links));
  return object;
}

bool ReadGraphicAuthoring(const Json& value, GraphicAuthoring* out, std::string* error) {
  constexpr const char* kInvalid = "A Graphic definition's authoring state is invalid.";
  if (out == nullptr || !value.IsObject()) return Fail(error, kInvalid);
  for (const char* key : {"layers", "guides", "matchPoints", "guideLinks"}) {
    if (value.Has(key) && !value[key].IsArray()) return Fail(error, kInvalid);
  }
  for (const char* key : {"grid", "onion"}) {
    if (value.Has(key) && !value[key].IsObject()) return Fail(error, kInvalid);
  }
  GraphicAuthoring a;
  for (const Json& j : value["layers"].AsArray()) {
    if (!j.IsObject()) return Fail(error, "A Graphic layer's authoring state is invalid.");
    GraphicLayerAuthoring layer;
    layer.nodeId = j["nodeId"].AsString("");
    const int64_t color = j["color"].AsInt(0);
    layer.color = color >= 0 && color <= 9 ? static_cast<int32_t>(color) : 0;
    layer.outline = j["outline"].AsBool(false);
    a.layers.push_back(std::move(layer));
  }
  for (const Json& j : value["guides"].AsArray()) {
    const std::string& orientation = j["orientation"].AsStringRef();
    if (!j.IsObject() || !IsNumber(j["position"]) || (orientation != "vertical" && orientation != "horizontal")) {
      return Fail(error, "A Graphic ruler guide is invalid.");
    }
    a.guides.push_back({orientation == "vertical" ? GraphicGuideOrientation::Vertical : GraphicGuideOrientation::Horizontal,
                        j["position"].AsDouble(0)});
  }
  const Json& grid = value["grid"];
  a.grid.visible = grid["visible"].AsBool(false);
  a.grid.snap = grid["snap"].AsBool(false);
  a.grid.spacing = grid["spacing"].AsDouble(10);
  a.grid.majorEvery = CutInt(grid["majorEvery"], 10, 100000);
  const Json& onion = value["onion"];
  a.onion.enabled = onion["enabled"].AsBool(false);
  a.onion.outlines = onion["outlines"].AsBool(false);
  a.onion.framesBefore = CutInt(onion["framesBefore"], 2, 1000000);
  a.onion.framesAfter = CutInt(onion["framesAfter"], 2, 1000000);
  if (onion.Has("anchor")) {
    if (!IsNumber(onion["anchor"])) return Fail(error, "A Graphic onion skin anchor is invalid.");
    a.onion.anchor = onion["anchor"].AsInt(0);
  }
  for (const Json& j : value["matchPoints"].AsArray()) {
    if (!j.IsObject()) return Fail(error, "A Graphic Match Point is invalid.");
    GraphicMatchPoint p;
    p.nodeId = j["nodeId"].AsString("");
    p.label = j["label"].AsWide(L"");
    p.fromTime = j["fromTime"].AsInt(0);
    p.toTime = j["toTime"].AsInt(0);
    p.fromX = j["fromX"].AsDouble(0);
    p.fromY = j["fromY"].AsDouble(0);
    p.toX = j["toX"].AsDouble(0);
    p.toY = j["toY"].AsDouble(0);
    a.matchPoints.push_back(std::move(p));
  }
  for (const Json& j : value["guideLinks"].AsArray()) {
    if (!j.IsObject()) return Fail(error, "A Graphic guide link is invalid.");
    a.guideLinks.push_back({j["guideNodeId"].AsString(""), j["targetNodeId"].AsString("")});
  }
  *out = std::move(a);
  return true;
}

}  // namespace rmt::project
