#include "reelmint/project/motion_json.h"

#include <cmath>
#include <utility>

#include "reelmint/project/curve_json.h"
#include "reelmint/project/project_file_values.h"

namespace rmt::project {

namespace {

using zo::platform::Json;

struct NamedValue {
  int32_t value;
  const char* name;
};

constexpr NamedValue kScaleModeNames[] = {{1, "stretch"}, {2, "aspectFit"}, {3, "aspectFill"}};
constexpr NamedValue kScaleFilterNames[] = {{1, "smooth"}, {2, "sharp"}};
constexpr NamedValue kUvWrapNames[] = {{1, "mirror"}, {2, "edge"}, {3, "transparent"}};
constexpr const char* kSpatialNames[] = {"linear", "bezier", "autoBezier", "continuousBezier"};

template <size_t N>
const char* NameOf(const NamedValue (&table)[N], int32_t value, const char* fallback) {
  for (const NamedValue& entry : table) {
    if (entry.value == value) return entry.name;
  }
  return fallback;
}

template <size_t N>
int32_t ValueOf(const NamedValue (&table)[N], const std::string& name) {
  for (const NamedValue& entry : table) {
    if (name == entry.name) return entry.value;
  }
  return 0;
}

Json SpatialKeyJson(const SpatialPositionKey& key) {
  const int index = static_cast<int>(key.interpolation);
  Json json = Json::MakeObject();
  json.Set("time", static_cast<int64_t>(key.time));
  json.Set("interpolation", index >= 1 && index <= 3 ? kSpatialNames[index] : "linear");
  json.Set("outTangentX", key.outTangentX);
  json.Set("outTangentY", key.outTangentY);
  json.Set("inTangentX", key.inTangentX);
  json.Set("inTangentY", key.inTangentY);
  return json;
}

}  // namespace

ScaleMode ScaleModeFromName(const std::string& name) {
  return static_cast<ScaleMode>(ValueOf(kScaleModeNames, name));
}

int32_t ScaleFilterFromName(const std::string& name) { return ValueOf(kScaleFilterNames, name); }

Json UvTransformJson(const UvTransform& uv) {
  Json json = Json::MakeObject();
  json.Set("enabled", uv.enabled);
  json.Set("wrap", NameOf(kUvWrapNames, static_cast<int32_t>(uv.wrap), "repeat"));
  json.Set("offsetU", CurveJson(uv.offsetU));
  json.Set("offsetV", CurveJson(uv.offsetV));
  json.Set("velocityU", CurveJson(uv.velocityU));
  json.Set("velocityV", CurveJson(uv.velocityV));
  json.Set("tileU", CurveJson(uv.tileU));
  json.Set("tileV", CurveJson(uv.tileV));
  json.Set("rotation", CurveJson(uv.rotation));
  return json;
}

Json MotionJson(const Motion& motion) {
  Json json = Json::MakeObject();
  json.Set("positionX", CurveJson(motion.positionX));
  json.Set("positionY", CurveJson(motion.positionY));
  if (motion.positionSpatialAspect != 1.0) json.Set("positionSpatialAspect", motion.positionSpatialAspect);
  if (!motion.positionSpatial.empty()) {
    Json::Array keys;
    keys.reserve(motion.positionSpatial.size());
    for (const SpatialPositionKey& key : motion.positionSpatial) keys.push_back(SpatialKeyJson(key));
    json.Set("positionSpatial", Json(std::move(keys)));
  }
  json.Set("scale", CurveJson(motion.scale));
  json.Set("scaleWidth", CurveJson(motion.scaleWidth));
  json.Set("uniformScale", motion.uniformScale);
  const int32_t mode = static_cast<int32_t>(motion.scaleMode);
  if (mode != 0) json.Set("scaleMode", NameOf(kScaleModeNames, mode, "none"));
  if (motion.scaleFilter != 0) json.Set("scaleFilter", NameOf(kScaleFilterNames, motion.scaleFilter, "auto"));
  if (motion.background.a > 0) json.Set("background", ColorJson(motion.background));
  json.Set("rotation", CurveJson(motion.rotation));
  json.Set("anchorX", CurveJson(motion.anchorX));
  json.Set("anchorY", CurveJson(motion.anchorY));
  if (!motion.uv.IsDefault()) json.Set("uv", UvTransformJson(motion.uv));
  return json;
}

bool ReadUvTransform(const Json& value, UvTransform* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a UV transform object.");
  UvTransform uv;
  uv.enabled = value["enabled"].AsBool(false);
  uv.wrap = static_cast<UvWrap>(ValueOf(kUvWrapNames, value["wrap"].AsString(std::string())));
  const std::pair<const char*, zo::Curve*> curves[] = {
      {"offsetU", &uv.offsetU},     {"offsetV", &uv.offsetV}, {"velocityU", &uv.velocityU},
      {"velocityV", &uv.velocityV}, {"tileU", &uv.tileU},     {"tileV", &uv.tileV},
      {"rotation", &uv.rotation},
  };
  for (const auto& [key, curve] : curves) {
    if (value.Has(key) && !ReadCurve(value[key], curve, error)) return false;
  }
  if (out) *out = std::move(uv);
  return true;
}

bool ReadMotion(const Json& value, Motion* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a motion object.");
  Motion motion;
  motion.positionSpatialAspect = value["positionSpatialAspect"].AsDouble(1);
  if (!(motion.positionSpatialAspect > 0) || !std::isfinite(motion.positionSpatialAspect)) {
    return FailWith(error, "Motion spatial coordinate aspect must be positive and finite.");
  }
  const std::pair<const char*, zo::Curve*> curves[] = {
      {"positionX", &motion.positionX}, {"positionY", &motion.positionY}, {"scale", &motion.scale},
      {"scaleWidth", &motion.scaleWidth}, {"rotation", &motion.rotation},   {"anchorX", &motion.anchorX},
      {"anchorY", &motion.anchorY},
  };
  for (const auto& [key, curve] : curves) {
    if (!ReadCurve(value[key], curve, error)) return false;
  }
  if (value.Has("positionSpatial")) {
    const Json& keys = value["positionSpatial"];
    if (!keys.IsArray()) return FailWith(error, "Motion positionSpatial must be an array.");
    motion.positionSpatial.reserve(keys.Size());
    for (const Json& k : keys.AsArray()) {
      if (!k.IsObject()) return FailWith(error, "A spatial Position key is not an object.");
      SpatialPositionKey key;
      key.time = k["time"].AsInt(0);
      const std::string token = k["interpolation"].AsString("linear");
      bool known = false;
      for (int i = 0; i < 4; ++i) {
        if (token == kSpatialNames[i]) {
          key.interpolation = static_cast<SpatialInterpolation>(i);
          known = true;
        }
      }
      if (!known) return FailWith(error, "A spatial Position key has an unknown interpolation.");
      key.outTangentX = k["outTangentX"].AsDouble(0);
      key.outTangentY = k["outTangentY"].AsDouble(0);
      key.inTangentX = k["inTangentX"].AsDouble(0);
      key.inTangentY = k["inTangentY"].AsDouble(0);
      if (!std::isfinite(key.outTangentX) || !std::isfinite(key.outTangentY) || !std::isfinite(key.inTangentX) ||
          !std::isfinite(key.inTangentY)) {
        return FailWith(error, "A spatial Position tangent is not finite.");
      }
      if (!motion.positionSpatial.empty() && key.time <= motion.positionSpatial.back().time) {
        return FailWith(error, "Spatial Position keys must have unique increasing times.");
      }
      motion.positionSpatial.push_back(key);
    }
  }
  motion.uniformScale = value["uniformScale"].AsBool(true);
  motion.scaleMode = ScaleModeFromName(value["scaleMode"].AsString(std::string()));
  motion.scaleFilter = ScaleFilterFromName(value["scaleFilter"].AsString(std::string()));
  if (value.Has("background")) {
    zo::Color background;
    if (ReadColor(value["background"], &background, nullptr)) motion.background = background;
  }
  if (value.Has("uv") && !ReadUvTransform(value["uv"], &motion.uv, error)) return false;
  if (out) *out = std::move(motion);
  return true;
}

}  // namespace rmt::project
