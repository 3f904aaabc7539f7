#include "reelmint/project/curve_json.h"

#include <cmath>

#include "reelmint/project/project_file_values.h"
#include "zo/core/curve.h"

namespace rmt::project {

namespace {

const char* InterpolationToken(zo::Interpolation interpolation) {
  switch (interpolation) {
    case zo::Interpolation::Hold:
      return "hold";
    case zo::Interpolation::Bezier:
      return "bezier";
    default:
      return "linear";
  }
}

}  // namespace

zo::platform::Json CurveJson(const zo::Curve& curve) {
  zo::platform::Json json = zo::platform::Json::MakeObject();
  json.Set("constant", curve.constant);
  zo::platform::Json::Array keys;
  keys.reserve(curve.keys.size());
  for (const zo::Keyframe& key : curve.keys) {
    zo::platform::Json k = zo::platform::Json::MakeObject();
    k.Set("time", static_cast<int64_t>(key.time));
    k.Set("value", key.value);
    k.Set("interpolation", InterpolationToken(key.interpolation));
    k.Set("outHandleX", key.outHandleX);
    k.Set("outHandleY", key.outHandleY);
    k.Set("inHandleX", key.inHandleX);
    k.Set("inHandleY", key.inHandleY);
    keys.push_back(std::move(k));
  }
  json.Set("keys", zo::platform::Json(std::move(keys)));
  return json;
}

bool ReadCurve(const zo::platform::Json& value, zo::Curve* out, std::string* error) {
  if (!out || !value.IsObject()) return FailWith(error, "Expected a curve object.");
  zo::Curve curve;
  curve.constant = value["constant"].AsDouble(0);
  if (!std::isfinite(curve.constant)) return FailWith(error, "A curve constant is not finite.");
  const zo::platform::Json& keys = value["keys"];
  if (!keys.IsNull() && !keys.IsArray()) return FailWith(error, "Curve keys must be an array.");
  for (const zo::platform::Json& k : keys.AsArray()) {
    if (!k.IsObject()) return FailWith(error, "A curve key is not an object.");
    zo::Keyframe key;
    key.time = k["time"].AsInt(0);
    key.value = k["value"].AsDouble(0);
    const std::string token = k["interpolation"].AsString("linear");
    if (token == "hold") {
      key.interpolation = zo::Interpolation::Hold;
    } else if (token == "linear") {
      key.interpolation = zo::Interpolation::Linear;
    } else if (token == "bezier") {
      key.interpolation = zo::Interpolation::Bezier;
    } else {
      return FailWith(error, "A curve key has an unknown interpolation.");
    }
    key.outHandleX = k["outHandleX"].AsDouble(0.33);
    key.outHandleY = k["outHandleY"].AsDouble(0);
    key.inHandleX = k["inHandleX"].AsDouble(0.33);
    key.inHandleY = k["inHandleY"].AsDouble(0);
    if (!std::isfinite(key.value) || !std::isfinite(key.outHandleX) || !std::isfinite(key.outHandleY) ||
        !std::isfinite(key.inHandleX) || !std::isfinite(key.inHandleY)) {
      return FailWith(error, "A curve key contains a non-finite value.");
    }
    curve.SetKey(key);
  }
  *out = std::move(curve);
  return true;
}

}  // namespace rmt::project
