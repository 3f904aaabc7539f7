#include "reelmint/project/graphic_paint_json.h"

#include "reelmint/project/curve_json.h"
#include "reelmint/project/graphic_parameter_value_json.h"
#include "reelmint/project/project_file_values.h"
#include "reelmint/project/json_token_table.h"

namespace rmt::project {

using zo::platform::Json;

namespace {

using json_tokens::IndexOf;
using json_tokens::TokenOf;

constexpr const char* kPaintTokens[] = {"none", "solid", "linearGradient", "radialGradient"};
constexpr const char* kJoinTokens[] = {"miter", "round", "bevel"};
constexpr const char* kCapTokens[] = {"butt", "round", "square"};

// Reads a curve key that may be absent.
bool ReadOptionalCurve(const Json& object, const char* key, zo::Curve* out, std::string* error) {
  return !object.Has(key) || ReadCurve(object[key], out, error);
}

}  // namespace

bool ReadGraphicVideoFit(std::string_view token, GraphicVideoFit* out) {
  if (token != "cover" && token != "contain") return false;
  if (out != nullptr) *out = token == "contain" ? GraphicVideoFit::Contain : GraphicVideoFit::Cover;
  return true;
}

bool ReadGraphicPolystarType(std::string_view token, GraphicPolystarType* out) {
  if (token != "star" && token != "polygon") return false;
  if (out != nullptr) *out = token == "polygon" ? GraphicPolystarType::Polygon : GraphicPolystarType::Star;
  return true;
}

Json GraphicPaintJson(const GraphicPaint& paint) {
  Json json = Json::MakeObject();
  json.Set("kind", TokenOf(kPaintTokens, paint.kind));
  json.Set("color", GraphicColorJson(paint.color));
  json.Set("startX", CurveJson(paint.startX));
  json.Set("startY", CurveJson(paint.startY));
  json.Set("endX", CurveJson(paint.endX));
  json.Set("endY", CurveJson(paint.endY));
  Json stops{Json::Array{}};
  for (const GraphicGradientStop& stop : paint.stops) {
    Json s = Json::MakeObject();
    s.Set("offset", CurveJson(stop.offset));
    s.Set("color", GraphicColorJson(stop.color));
    stops.Push(std::move(s));
  }
  json.Set("stops", std::move(stops));
  Json opacityStops{Json::Array{}};
  for (const GraphicGradientStop& stop : paint.opacityStops) {
    Json s = Json::MakeObject();
    s.Set("offset", CurveJson(stop.offset));
    s.Set("alpha", CurveJson(stop.color.alpha));
    opacityStops.Push(std::move(s));
  }
  json.Set("opacityStops", std::move(opacityStops));
  json.Set("opacity", CurveJson(paint.opacity));
  json.Set("localCoordinates", paint.localCoordinates);
  return json;
}

bool ReadGraphicPaint(const Json& value, GraphicPaint* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a Graphic paint object.");
  GraphicPaint paint;
  paint.localCoordinates = value["localCoordinates"].AsBool(false);
  if (!ReadOptionalCurve(value, "opacity", &paint.opacity, error)) return false;
  if (value.Has("opacityStops")) {
    if (!value["opacityStops"].IsArray()) return FailWith(error, "Graphic opacity stops must be an array.");
    for (const Json& element : value["opacityStops"].AsArray()) {
      if (!element.IsObject()) return FailWith(error, "Expected a Graphic gradient stop object.");
      GraphicGradientStop stop;
      if (!ReadCurve(element["offset"], &stop.offset, error) || !ReadCurve(element["alpha"], &stop.color.alpha, error)) {
        return false;
      }
      paint.opacityStops.push_back(std::move(stop));
    }
  }
  const int kind = IndexOf(kPaintTokens, value["kind"].AsString(""));
  if (kind < 0 || !ReadGraphicColor(value["color"], &paint.color, nullptr) ||
      !ReadCurve(value["startX"], &paint.startX, nullptr) || !ReadCurve(value["startY"], &paint.startY, nullptr) ||
      !ReadCurve(value["endX"], &paint.endX, nullptr) || !ReadCurve(value["endY"], &paint.endY, nullptr)) {
    return FailWith(error, "A Graphic paint is invalid.");
  }
  paint.kind = static_cast<GraphicPaintKind>(kind);
  if (!value["stops"].IsArray()) return FailWith(error, "Graphic paint stops must be an array.");
  for (const Json& element : value["stops"].AsArray()) {
    if (!element.IsObject()) return FailWith(error, "Expected a Graphic gradient stop object.");
    GraphicGradientStop stop;
    if (!ReadCurve(element["offset"], &stop.offset, error) || !ReadGraphicColor(element["color"], &stop.color, error)) {
      return false;
    }
    paint.stops.push_back(std::move(stop));
  }
  if (out != nullptr) *out = std::move(paint);
  return true;
}

Json GraphicStrokeJson(const GraphicStroke& stroke) {
  Json json = Json::MakeObject();
  json.Set("enabled", stroke.enabled);
  json.Set("paint", GraphicPaintJson(stroke.paint));
  json.Set("width", CurveJson(stroke.width));
  json.Set("join", TokenOf(kJoinTokens, stroke.join));
  json.Set("cap", TokenOf(kCapTokens, stroke.cap));
  json.Set("miterLimit", CurveJson(stroke.miterLimit));
  Json dashes{Json::Array{}};
  for (const zo::Curve& dash : stroke.dashPattern) dashes.Push(CurveJson(dash));
  json.Set("dashPattern", std::move(dashes));
  json.Set("dashOffset", CurveJson(stroke.dashOffset));
  return json;
}

bool ReadGraphicStroke(const Json& value, GraphicStroke* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a Graphic stroke object.");
  GraphicStroke stroke;
  stroke.enabled = value["enabled"].AsBool(false);
  const int join = IndexOf(kJoinTokens, value["join"].AsString(""));
  const int cap = IndexOf(kCapTokens, value["cap"].AsString(""));
  if (!ReadGraphicPaint(value["paint"], &stroke.paint, nullptr) || !ReadCurve(value["width"], &stroke.width, nullptr) ||
      join < 0 || cap < 0 || !ReadCurve(value["miterLimit"], &stroke.miterLimit, nullptr) ||
      !value["dashPattern"].IsArray()) {
    return FailWith(error, "A Graphic stroke is invalid.");
  }
  stroke.join = static_cast<GraphicStrokeJoin>(join);
  stroke.cap = static_cast<GraphicStrokeCap>(cap);
  if (!ReadOptionalCurve(value, "dashOffset", &stroke.dashOffset, error)) return false;
  for (const Json& element : value["dashPattern"].AsArray()) {
    zo::Curve dash;
    if (!ReadCurve(element, &dash, error)) return false;
    stroke.dashPattern.push_back(std::move(dash));
  }
  if (out != nullptr) *out = std::move(stroke);
  return true;
}

Json GraphicOperatorsJson(const GraphicOutlineOperators& operators) {
  Json json = Json::MakeObject();
  json.Set("roundCorners", CurveJson(operators.roundCorners));
  Json trim = Json::MakeObject();
  trim.Set("enabled", operators.trim.enabled);
  trim.Set("start", CurveJson(operators.trim.start));
  trim.Set("end", CurveJson(operators.trim.end));
  trim.Set("offset", CurveJson(operators.trim.offset));
  trim.Set("mode", operators.trim.mode == GraphicTrimMode::Sequential ? "sequential" : "simultaneous");
  json.Set("trim", std::move(trim));
  return json;
}

bool ReadGraphicOperators(const Json& value, GraphicOutlineOperators* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Graphic outline operators must be an object.");
  GraphicOutlineOperators operators;
  if (!ReadOptionalCurve(value, "roundCorners", &operators.roundCorners, error)) return false;
  if (value.Has("trim")) {
    const Json& trim = value["trim"];
    const std::string& mode = trim["mode"].AsStringRef();
    if (!trim.IsObject() || (trim.Has("mode") && mode != "sequential" && mode != "simultaneous")) {
      return FailWith(error, "A Graphic trim is invalid.");
    }
    if (mode == "sequential") operators.trim.mode = GraphicTrimMode::Sequential;
    operators.trim.enabled = trim["enabled"].AsBool(false);
    if (!ReadOptionalCurve(trim, "start", &operators.trim.start, error) ||
        !ReadOptionalCurve(trim, "end", &operators.trim.end, error) ||
        !ReadOptionalCurve(trim, "offset", &operators.trim.offset, error)) {
      return false;
    }
  }
  if (out != nullptr) *out = std::move(operators);
  return true;
}

Json GraphicRepeaterJson(const GraphicRepeater& r) {
  Json json = Json::MakeObject();
  json.Set("enabled", r.enabled);
  json.Set("copies", CurveJson(r.copies));
  json.Set("offset", CurveJson(r.offset));
  json.Set("anchorX", CurveJson(r.anchorX));
  json.Set("anchorY", CurveJson(r.anchorY));
  json.Set("positionX", CurveJson(r.positionX));
  json.Set("positionY", CurveJson(r.positionY));
  json.Set("scaleX", CurveJson(r.scaleX));
  json.Set("scaleY", CurveJson(r.scaleY));
  json.Set("rotation", CurveJson(r.rotation));
  json.Set("startOpacity", CurveJson(r.startOpacity));
  json.Set("endOpacity", CurveJson(r.endOpacity));
  json.Set("stacking", r.stacking == GraphicRepeaterStacking::OriginalBehind ? "original-behind" : "original-in-front");
  return json;
}

bool ReadGraphicRepeater(const Json& value, GraphicRepeater* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "A Graphic repeater must be an object.");
  GraphicRepeater r;
  r.enabled = value["enabled"].AsBool(false);
  if (value.Has("stacking")) {
    const std::string& stacking = value["stacking"].AsStringRef();
    if (stacking != "original-behind" && stacking != "original-in-front") {
      return FailWith(error, "A Graphic repeater has an invalid stacking.");
    }
    if (stacking == "original-behind") r.stacking = GraphicRepeaterStacking::OriginalBehind;
  }
  const std::pair<const char*, zo::Curve*> curves[] = {
      {"copies", &r.copies},       {"offset", &r.offset},     {"anchorX", &r.anchorX},
      {"anchorY", &r.anchorY},     {"positionX", &r.positionX}, {"positionY", &r.positionY},
      {"scaleX", &r.scaleX},       {"scaleY", &r.scaleY},     {"rotation", &r.rotation},
      {"startOpacity", &r.startOpacity}, {"endOpacity", &r.endOpacity},
  };
  for (const auto& [key, curve] : curves) {
    if (!ReadOptionalCurve(value, key, curve, error)) return false;
  }
  if (out != nullptr) *out = std::move(r);
  return true;
}

Json GraphicPathContourJson(const GraphicPathContour& contour) {
  Json json = Json::MakeObject();
  json.Set("startX", CurveJson(contour.startX));
  json.Set("startY", CurveJson(contour.startY));
  json.Set("closed", contour.closed);
  Json segments{Json::Array{}};
  for (const GraphicPathSegment& s : contour.segments) {
    Json j = Json::MakeObject();
    j.Set("control1X", CurveJson(s.control1X));
    j.Set("control1Y", CurveJson(s.control1Y));
    j.Set("control2X", CurveJson(s.control2X));
    j.Set("control2Y", CurveJson(s.control2Y));
    j.Set("endX", CurveJson(s.endX));
    j.Set("endY", CurveJson(s.endY));
    segments.Push(std::move(j));
  }
  json.Set("segments", std::move(segments));
  return json;
}

bool ReadGraphicPathContour(const Json& value, GraphicPathContour* out, std::string* error) {
  GraphicPathContour contour;
  if (!value.IsObject() || !ReadCurve(value["startX"], &contour.startX, nullptr) ||
      !ReadCurve(value["startY"], &contour.startY, nullptr) || !value["segments"].IsArray()) {
    return FailWith(error, "A Graphic path node has an invalid payload.");
  }
  contour.closed = value["closed"].AsBool(false);
  for (const Json& element : value["segments"].AsArray()) {
    if (!element.IsObject()) return FailWith(error, "Expected a Graphic path segment object.");
    GraphicPathSegment s;
    if (!ReadCurve(element["control1X"], &s.control1X, error) || !ReadCurve(element["control1Y"], &s.control1Y, error) ||
        !ReadCurve(element["control2X"], &s.control2X, error) || !ReadCurve(element["control2Y"], &s.control2Y, error) ||
        !ReadCurve(element["endX"], &s.endX, error) || !ReadCurve(element["endY"], &s.endY, error)) {
      return false;
    }
    contour.segments.push_back(std::move(s));
  }
  if (out != nullptr) *out = std::move(contour);
  return true;
}

}  // namespace rmt::project
