#include "reelmint/project/gradient_json.h"

#include <set>
#include <utility>

#include "reelmint/project/curve_json.h"
#include "reelmint/project/project_file_values.h"
#include "reelmint/project/json_token_table.h"

namespace rmt::project {

namespace {

using json_tokens::TokenOf;

using zo::platform::Json;
using zo::color::GradientStopInterpolation;

// Indexed by the enumeration values.
constexpr const char* kShapeTokens[] = {"linear", "radial", "angular", "reflected", "diamond"};
constexpr const char* kRepeatTokens[] = {"clamp", "repeat", "mirror"};
constexpr const char* kSpaceTokens[] = {"srgb", "linear", "oklab"};
constexpr const char* kInterpolationTokens[] = {"linear", "smooth", "hold"};

template <typename Enum, size_t N>
Enum EnumOr(const char* const (&tokens)[N], const Json& value, Enum fallback) {
  const std::string token = value.AsString(std::string());
  for (size_t i = 0; i < N; ++i) {
    if (token == tokens[i]) return static_cast<Enum>(i);
  }
  return fallback;
}

bool ReadCurves(const Json& value, std::initializer_list<std::pair<const char*, zo::Curve*>> curves) {
  for (const auto& [key, curve] : curves) {
    if (!ReadCurve(value[key], curve, nullptr)) return false;
  }
  return true;
}

}  // namespace

Json GradientJson(const Gradient& gradient) {
  Json json = Json::MakeObject();
  json.Set("shape", TokenOf(kShapeTokens, static_cast<int>(gradient.shape), 0));
  json.Set("repeat", TokenOf(kRepeatTokens, static_cast<int>(gradient.repeat), 0));
  json.Set("space", TokenOf(kSpaceTokens, static_cast<int>(gradient.space), 2));
  json.Set("reverse", gradient.reverse);
  json.Set("dither", gradient.dither);
  json.Set("angle", CurveJson(gradient.angle));
  json.Set("centerX", CurveJson(gradient.centerX));
  json.Set("centerY", CurveJson(gradient.centerY));
  json.Set("scale", CurveJson(gradient.scale));
  json.Set("aspect", CurveJson(gradient.aspect));
  Json::Array colors;
  for (const GradientColorStop& stop : gradient.colorStops) {
    Json s = Json::MakeObject();
    s.Set("id", static_cast<uint64_t>(stop.id));
    s.Set("offset", CurveJson(stop.offset));
    s.Set("red", CurveJson(stop.red));
    s.Set("green", CurveJson(stop.green));
    s.Set("blue", CurveJson(stop.blue));
    s.Set("midpoint", CurveJson(stop.midpoint));
    s.Set("interpolation", TokenOf(kInterpolationTokens, static_cast<int>(stop.interpolation), 0));
    colors.push_back(std::move(s));
  }
  json.Set("colorStops", Json(std::move(colors)));
  Json::Array opacities;
  for (const GradientOpacityStop& stop : gradient.opacityStops) {
    Json s = Json::MakeObject();
    s.Set("id", static_cast<uint64_t>(stop.id));
    s.Set("offset", CurveJson(stop.offset));
    s.Set("alpha", CurveJson(stop.alpha));
    s.Set("midpoint", CurveJson(stop.midpoint));
    s.Set("interpolation", TokenOf(kInterpolationTokens, static_cast<int>(stop.interpolation), 0));
    opacities.push_back(std::move(s));
  }
  json.Set("opacityStops", Json(std::move(opacities)));
  return json;
}

bool ReadGradient(const Json& value, Gradient* out, std::string* error) {
  if (!out || !value.IsObject()) return FailWith(error, "Expected a gradient object.");
  Gradient g;
  g.shape = EnumOr(kShapeTokens, value["shape"], g.shape);
  g.repeat = EnumOr(kRepeatTokens, value["repeat"], g.repeat);
  g.space = EnumOr(kSpaceTokens, value["space"], g.space);
  g.reverse = value["reverse"].AsBool(false);
  g.dither = value["dither"].AsBool(true);
  if (!ReadCurves(value, {{"angle", &g.angle}, {"centerX", &g.centerX}, {"centerY", &g.centerY},
                          {"scale", &g.scale}, {"aspect", &g.aspect}})) {
    return FailWith(error, "A gradient has an invalid geometry curve.");
  }
  const Json& colors = value["colorStops"];
  const Json& opacities = value["opacityStops"];
  if (!colors.IsArray() || !opacities.IsArray()) return FailWith(error, "Gradient stops must be arrays.");
  // Ids read as signed integers, so one beyond the signed range reads as 0
  // and is refused with the stop.
  for (const Json& s : colors.AsArray()) {
    GradientColorStop stop;
    if (!s.IsObject() || s["id"].AsInt(0) == 0 ||
        !ReadCurves(s, {{"offset", &stop.offset}, {"red", &stop.red}, {"green", &stop.green},
                        {"blue", &stop.blue}, {"midpoint", &stop.midpoint}})) {
      return FailWith(error, "A gradient color stop is invalid.");
    }
    stop.id = static_cast<uint64_t>(s["id"].AsInt(0));
    stop.interpolation = EnumOr(kInterpolationTokens, s["interpolation"], GradientStopInterpolation::Linear);
    g.colorStops.push_back(std::move(stop));
  }
  for (const Json& s : opacities.AsArray()) {
    GradientOpacityStop stop;
    if (!s.IsObject() || s["id"].AsInt(0) == 0 ||
        !ReadCurves(s, {{"offset", &stop.offset}, {"alpha", &stop.alpha}, {"midpoint", &stop.midpoint}})) {
      return FailWith(error, "A gradient opacity stop is invalid.");
    }
    stop.id = static_cast<uint64_t>(s["id"].AsInt(0));
    stop.interpolation = EnumOr(kInterpolationTokens, s["interpolation"], GradientStopInterpolation::Linear);
    g.opacityStops.push_back(std::move(stop));
  }
  // Colour and opacity stops draw their ids from one set.
  std::set<uint64_t> ids;
  for (const GradientColorStop& stop : g.colorStops) {
    if (!ids.insert(stop.id).second) return FailWith(error, "A gradient repeats a stop id.");
  }
  for (const GradientOpacityStop& stop : g.opacityStops) {
    if (!ids.insert(stop.id).second) return FailWith(error, "A gradient repeats a stop id.");
  }
  if (g.colorStops.size() > kMaxGradientStops || g.opacityStops.size() > kMaxGradientStops) {
    return FailWith(error, "A gradient carries too many stops.");
  }
  *out = std::move(g);
  return true;
}

}  // namespace rmt::project
