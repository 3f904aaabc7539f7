#include "reelmint/project/mask_json.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "reelmint/project/curve_json.h"
#include "reelmint/project/media_item.h"
#include "reelmint/project/project_file_values.h"
#include "zo/core/text.h"

namespace rmt::project {

namespace {

using zo::platform::Json;

constexpr size_t kMaxContours = 64;
constexpr size_t kMaxMaskOptionCurves = 5;
constexpr size_t kMaxContourOptionCurves = 2;
constexpr size_t kMaxPoints = 4096;
constexpr uint64_t kMaxKeys = 65'536;
constexpr int64_t kMaxScoreSide = 1024;
constexpr size_t kMaxTrackedFrames = 8192;
constexpr uint64_t kMaxTrackedScoreBytes = 134'217'728;

Json OptionCurvesJson(const MaskOptionCurves& curves) {
  Json json = Json::MakeObject();
  for (const auto& [name, curve] : curves) json.Set(zo::ToUtf8(name), CurveJson(curve));
  return json;
}

Json PointJson(const MaskPoint& point) {
  Json json = Json::MakeObject();
  json.Set("id", point.id);
  json.Set("x", CurveJson(point.x));
  json.Set("y", CurveJson(point.y));
  json.Set("inX", CurveJson(point.inX));
  json.Set("inY", CurveJson(point.inY));
  json.Set("outX", CurveJson(point.outX));
  json.Set("outY", CurveJson(point.outY));
  return json;
}

Json TrackingJson(const MaskTracking& tracking, bool full) {
  const std::vector<MaskTrackFrame>& frames = *tracking.frames;
  Json json = Json::MakeObject();
  json.Set("start", static_cast<int64_t>(tracking.start));
  json.Set("end", static_cast<int64_t>(tracking.end));
  json.Set("identityHigh", static_cast<int64_t>(tracking.identityHigh));
  json.Set("identityLow", static_cast<int64_t>(tracking.identityLow));
  json.Set("frameCount", static_cast<uint64_t>(frames.size()));
  uint64_t review = 0;
  for (const MaskTrackFrame& frame : frames) {
    if (frame.confidence <= 0) ++review;  // NaN is not counted
  }
  json.Set("reviewFrames", review);
  Json::Array list;
  if (full) {
    list.reserve(frames.size());
    for (const MaskTrackFrame& frame : frames) {
      Json f = Json::MakeObject();
      f.Set("time", static_cast<int64_t>(frame.time));
      f.Set("x", static_cast<double>(frame.x));
      f.Set("y", static_cast<double>(frame.y));
      f.Set("confidence", static_cast<double>(frame.confidence));
      if (!frame.scores.empty()) f.Set("scores", EncodeMaskScores(frame.scores));
      list.push_back(std::move(f));
    }
  }
  json.Set("frames", Json(std::move(list)));
  return json;
}

Json ContourJson(const MaskContour& contour, bool full) {
  Json json = Json::MakeObject();
  json.Set("id", contour.id);
  json.Set("shape", MaskShapeKey(contour.shape));
  json.Set("combine", MaskCombineKey(contour.combine));
  json.Set("enabled", contour.enabled);
  json.Set("x", CurveJson(contour.x));
  json.Set("y", CurveJson(contour.y));
  json.Set("width", CurveJson(contour.width));
  json.Set("height", CurveJson(contour.height));
  json.Set("rotation", CurveJson(contour.rotation));
  json.Set("brushSize", CurveJson(contour.brushSize));
  json.Set("opacity", CurveJson(contour.opacity));
  json.Set("blur", CurveJson(contour.blur));
  json.Set("optionCurves", OptionCurvesJson(contour.optionCurves));
  Json::Array points;
  points.reserve(contour.points.size());
  for (const MaskPoint& point : contour.points) points.push_back(PointJson(point));
  json.Set("points", Json(std::move(points)));
  if (contour.shape == MaskShape::Object) {
    json.Set("scores", full ? EncodeMaskScores(contour.scores) : std::string());
    json.Set("scoreWidth", contour.scoreWidth);
    json.Set("scoreHeight", contour.scoreHeight);
    json.Set("model", contour.model);
  }
  json.Set("analyzedSourceTime", static_cast<int64_t>(contour.analyzedSourceTime));
  if (contour.tracking.frames) json.Set("tracking", TrackingJson(contour.tracking, full));
  return json;
}

// One read of a mask: the running counts every curve, point and tracked frame
// of the mask adds to.
struct MaskReader {
  std::string* error = nullptr;
  uint64_t keys = 0;
  size_t points = 0;
  size_t frames = 0;
  uint64_t frameScoreBytes = 0;

  // An absent member keeps the curve's default; a present one (null
  // included) is counted against the key budget before it is read.
  bool Curve(const Json& object, const char* name, zo::Curve* curve) {
    if (!object.Has(name)) return true;
    const Json& member = object[name];
    const Json& list = member["keys"];
    keys += list.IsArray() ? list.Size() : 0;
    if (keys > kMaxKeys) return FailWith(error, "A mask exceeds the 65536-key animation limit.");
    return ReadCurve(member, curve, error);
  }

  bool OptionCurves(const Json& object, MaskOptionCurves* curves, size_t limit) {
    if (!object.Has("optionCurves")) return true;
    const Json& map = object["optionCurves"];
    if (!map.IsObject() || map.Size() > limit) return FailWith(error, "Invalid mask option curves.");
    for (const auto& [name, member] : map.AsObject()) {
      zo::Curve curve;
      if (!Curve(map, name.c_str(), &curve)) return false;
      (*curves)[zo::ToWide(name)] = std::move(curve);
    }
    return true;
  }

  // An array of exactly `count` integers 0..255, or text in the score
  // encoding decoding to `count` bytes.
  bool ContourScores(const Json& value, size_t count, std::vector<uint8_t>* out) {
    constexpr const char* kImage = "The object mask score image is invalid.";
    if (value.IsString()) {
      if (!DecodeMaskScores(value.AsStringRef(), count, *out)) return FailWith(error, kImage);
      return true;
    }
    if (!value.IsArray()) return FailWith(error, kImage);
    if (value.Size() != count) return FailWith(error, kImage);
    out->clear();
    out->reserve(count);
    for (const Json& element : value.AsArray()) {
      int64_t score = -1;
      if (element.IsBool() || element.IsInt() || element.IsUint() || element.IsDouble()) score = element.AsInt(-1);
      if (score < 0 || score > 255) return FailWith(error, "An object mask score is invalid.");
      out->push_back(static_cast<uint8_t>(score));
    }
    return true;
  }

  bool FrameScores(const Json& value, size_t count, std::vector<uint8_t>* out) {
    constexpr const char* kInvalid = "Tracked mask score is invalid.";
    if (value.IsString()) {
      if (!DecodeMaskScores(value.AsStringRef(), count, *out)) return FailWith(error, kInvalid);
    } else if (value.IsArray()) {
      if (value.Size() == 0) {
        out->clear();
        return true;
      }
      if (value.Size() != count) return FailWith(error, "Tracked masks exceed the score budget.");
      out->clear();
      out->reserve(count);
      for (const Json& element : value.AsArray()) {
        int64_t score = -1;
        if (element.IsBool() || element.IsInt() || element.IsUint() || element.IsDouble()) {
          score = element.AsInt(-1);
        }
        if (score < 0 || score > 255) return FailWith(error, kInvalid);
        out->push_back(static_cast<uint8_t>(score));
      }
    } else {
      return FailWith(error, kInvalid);
    }
    frameScoreBytes += out->size();
    if (frameScoreBytes > kMaxTrackedScoreBytes) return FailWith(error, "Tracked masks exceed the score budget.");
    return true;
  }

  bool Tracking(const Json& value, MaskContour* contour) {
    if (!value.IsObject() || !value["frames"].IsArray()) return FailWith(error, "Tracked mask data is invalid.");
    MaskTracking tracking;
    tracking.start = value["start"].AsInt(0);
    tracking.end = value["end"].AsInt(0);
    tracking.identityHigh = static_cast<uint64_t>(value["identityHigh"].AsInt(0));
    tracking.identityLow = static_cast<uint64_t>(value["identityLow"].AsInt(0));
    std::vector<MaskTrackFrame> list;
    for (const Json& element : value["frames"].AsArray()) {
      if (++frames > kMaxTrackedFrames || !element.IsObject()) {
        return FailWith(error, "Tracked masks exceed the sample limit.");
      }
      MaskTrackFrame frame;
      frame.time = element["time"].AsInt(0);
      frame.x = static_cast<float>(element["x"].AsDouble(0));
      frame.y = static_cast<float>(element["y"].AsDouble(0));
      frame.confidence = static_cast<float>(element["confidence"].AsDouble(0));
      const Json& scores = element["scores"];
      if (!scores.IsNull() && !FrameScores(scores, contour->scores.size(), &frame.scores)) return false;
      list.push_back(std::move(frame));
    }
    tracking.fingerprint = MaskTrackFingerprint(list);
    tracking.frames = std::make_shared<const std::vector<MaskTrackFrame>>(std::move(list));
    contour->tracking = std::move(tracking);
    return true;
  }

  bool Point(const Json& value, MaskPoint* point) {
    if (!value.IsObject()) return FailWith(error, "The mask point id is invalid.");
    unsigned long long id = 0;
    if (!ReadDocumentId(value["id"], "mask point", &id, error)) return false;
    if (id == 0) return FailWith(error, "The mask point id is invalid.");
    point->id = id;
    return Curve(value, "x", &point->x) && Curve(value, "y", &point->y) && Curve(value, "inX", &point->inX) &&
           Curve(value, "inY", &point->inY) && Curve(value, "outX", &point->outX) &&
           Curve(value, "outY", &point->outY);
  }

  bool Contour(const Json& value, MaskContour* contour) {
    if (!OptionCurves(value, &contour->optionCurves, kMaxContourOptionCurves)) return false;
    if (value.Has("scores")) {
      const int64_t width = value["scoreWidth"].AsInt(0);
      const int64_t height = value["scoreHeight"].AsInt(0);
      if (width < 1 || width > kMaxScoreSide || height < 1 || height > kMaxScoreSide) {
        return FailWith(error, "The object mask score image is invalid.");
      }
      contour->scoreWidth = static_cast<int32_t>(width);
      contour->scoreHeight = static_cast<int32_t>(height);
      contour->model = value["model"].AsString(std::string());
      contour->analyzedSourceTime = value["analyzedSourceTime"].AsInt(0);
      if (!ContourScores(value["scores"], static_cast<size_t>(width * height), &contour->scores)) return false;
    }

    constexpr const char* kIdentity = "The mask contour id, shape, or combine mode is invalid.";
    if (!value.IsObject()) return FailWith(error, kIdentity);
    unsigned long long id = 0;
    if (!ReadDocumentId(value["id"], "mask contour", &id, error)) return false;
    if (id == 0 || !ReadMaskShape(value["shape"].AsStringRef(), &contour->shape)) return FailWith(error, kIdentity);
    if (value.Has("combine") && !ReadMaskCombine(value["combine"].AsStringRef(), &contour->combine)) {
      return FailWith(error, kIdentity);
    }
    contour->id = id;

    contour->enabled = value["enabled"].AsBool(true);
    if (!Curve(value, "x", &contour->x) || !Curve(value, "y", &contour->y) ||
        !Curve(value, "width", &contour->width) || !Curve(value, "height", &contour->height) ||
        !Curve(value, "rotation", &contour->rotation) || !Curve(value, "brushSize", &contour->brushSize) ||
        !Curve(value, "opacity", &contour->opacity) || !Curve(value, "blur", &contour->blur)) {
      return false;
    }

    const Json& pointList = value["points"];
    if (!pointList.IsNull() && !pointList.IsArray()) return FailWith(error, "Mask points must be an array.");
    points += pointList.Size();
    if (points > kMaxPoints) return FailWith(error, "A mask exceeds the 4096-point limit.");
    contour->points.reserve(pointList.Size());
    for (const Json& element : pointList.AsArray()) {
      MaskPoint point;
      if (!Point(element, &point)) return false;
      contour->points.push_back(std::move(point));
    }

    contour->analyzedSourceTime = value["analyzedSourceTime"].AsInt(0);
    const Json& tracking = value["tracking"];
    if (!tracking.IsNull() && !Tracking(tracking, contour)) return false;
    return true;
  }

  bool Read(const Json& value, Mask* mask) {
    const Json& contours = value["contours"];
    if (!value.IsObject() || value["version"].AsInt(0) != 1 || !contours.IsArray() ||
        contours.Size() > kMaxContours) {
      return FailWith(error, "The mask version or contour list is invalid.");
    }
    unsigned long long id = 0;
    if (!ReadDocumentId(value["id"], "mask", &id, error)) return false;
    if (id == 0) return FailWith(error, "A mask id must be positive.");
    mask->id = id;
    mask->name = value["name"].AsWide(std::wstring());
    mask->enabled = value["enabled"].AsBool(true);
    mask->antialias = value["antialias"].AsBool(true);
    mask->invert = value["invert"].AsBool(false);
    const int64_t falloff = value["falloff"].AsInt(0);
    const int64_t direction = value["direction"].AsInt(0);
    if (falloff < 0 || falloff > 3 || direction < 0 || direction > 2) {
      return FailWith(error, "The mask falloff or feather direction is invalid.");
    }
    mask->falloff = static_cast<MaskFalloff>(falloff);
    mask->direction = static_cast<MaskFeatherDirection>(direction);
    if (!OptionCurves(value, &mask->optionCurves, kMaxMaskOptionCurves) ||
        !Curve(value, "threshold", &mask->threshold) || !Curve(value, "feather", &mask->feather) ||
        !Curve(value, "expand", &mask->expand) || !Curve(value, "opacity", &mask->opacity)) {
      return false;
    }
    mask->contours.reserve(contours.Size());
    for (const Json& element : contours.AsArray()) {
      MaskContour contour;
      if (!Contour(element, &contour)) return false;
      mask->contours.push_back(std::move(contour));
    }
    return ValidateMask(*mask, error);
  }
};

}  // namespace

Json MaskJson(const Mask& mask, bool full) {
  Json json = Json::MakeObject();
  json.Set("version", 1);
  json.Set("id", mask.id);
  json.Set("name", zo::ToUtf8(mask.name));
  json.Set("enabled", mask.enabled);
  json.Set("antialias", mask.antialias);
  json.Set("invert", mask.invert);
  json.Set("falloff", static_cast<int32_t>(mask.falloff));
  json.Set("direction", static_cast<int32_t>(mask.direction));
  json.Set("feather", CurveJson(mask.feather));
  json.Set("expand", CurveJson(mask.expand));
  json.Set("opacity", CurveJson(mask.opacity));
  json.Set("threshold", CurveJson(mask.threshold));
  json.Set("optionCurves", OptionCurvesJson(mask.optionCurves));
  Json::Array contours;
  contours.reserve(mask.contours.size());
  for (const MaskContour& contour : mask.contours) contours.push_back(ContourJson(contour, full));
  json.Set("contours", Json(std::move(contours)));
  return json;
}

bool ReadMask(const Json& value, Mask* out, std::string* error) {
  if (!out) return FailWith(error, "The mask version or contour list is invalid.");
  MaskReader reader;
  reader.error = error;
  Mask mask;
  mask.name = L"Mask";
  if (!reader.Read(value, &mask)) return false;
  *out = std::move(mask);
  return true;
}

}  // namespace rmt::project
