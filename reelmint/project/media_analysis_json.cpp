// Analysis records of a media item in its file object.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "reelmint/project/media_item.h"
#include "reelmint/project/media_json.h"
#include "reelmint/project/project_file_values.h"
#include "zo/core/text.h"

namespace rmt::project {

using zo::platform::Json;

namespace {

constexpr const char* kNewerStabilizationMessage =
    "Stabilized by a newer Reelmint. Analyzing it again on the timeline.";
constexpr const char* kUnreadableStabilizationMessage =
    "Its stabilization data could not be read. Analyzing it again on the timeline.";

int32_t ReadInt32(const Json& value, int32_t fallback) {
  const int64_t v = value.AsInt(fallback);
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Identity halves travel as signed integers and come back bit for bit.
uint64_t ReadBits(const Json& value) { return static_cast<uint64_t>(value.AsInt(0)); }

Json BeatsJson(const MediaBeats& beats) {
  Json object = Json::MakeObject();
  object.Set("bpm", beats.bpm);
  object.Set("confidence", beats.confidence);
  object.Set("streamIndex", beats.streamIndex);
  Json ticks{Json::Array{}};
  for (long long tick : beats.ticks) ticks.Push(tick);
  object.Set("ticks", std::move(ticks));
  return object;
}

Json TrackedTargetJson(const MediaTrackedTarget& target) {
  Json object = Json::MakeObject();
  object.Set("version", target.version);
  object.Set("id", static_cast<int64_t>(target.id));
  object.Set("name", zo::ToUtf8(target.name));
  object.Set("streamIndex", target.streamIndex);
  object.Set("frameRate", RationalJson(target.frameRate));
  object.Set("rangeStart", target.rangeStart);
  object.Set("frameCount", target.frameCount);
  object.Set("seedTime", target.seedTime);
  object.Set("seedX", target.seedX);
  object.Set("seedY", target.seedY);
  object.Set("seedWidth", target.seedWidth);
  object.Set("seedHeight", target.seedHeight);
  object.Set("analyzedWidth", target.analyzedWidth);
  object.Set("analyzedHeight", target.analyzedHeight);
  object.Set("identityHigh", static_cast<int64_t>(target.identityHigh));
  object.Set("identityLow", static_cast<int64_t>(target.identityLow));
  object.Set("samples", EncodeTrackedTargetSamples(*target.samples));
  return object;
}

Json StabilizationJson(const MediaStabilization& result) {
  Json object = Json::MakeObject();
  object.Set("version", result.version);
  object.Set("model", StabilizationModelSlug(result.model));
  object.Set("streamIndex", result.streamIndex);
  object.Set("frameRate", RationalJson(result.frameRate));
  object.Set("frameCount", result.frameCount);
  object.Set("analyzedWidth", result.analyzedWidth);
  object.Set("analyzedHeight", result.analyzedHeight);
  object.Set("identityHigh", static_cast<int64_t>(result.identityHigh));
  object.Set("identityLow", static_cast<int64_t>(result.identityLow));
  object.Set("samples", EncodeStabilizationSamples(*result.samples));
  return object;
}

Json SceneColorsJson(const MediaSceneColors& colors) {
  Json object = Json::MakeObject();
  object.Set("streamIndex", colors.streamIndex);
  object.Set("sampleInterval", colors.sampleInterval);
  Json runs{Json::Array{}};
  for (const SceneColorRun& run : colors.runs) {
    runs.Push(Json::Array{Json(static_cast<int64_t>(run.r)), Json(static_cast<int64_t>(run.g)),
                          Json(static_cast<int64_t>(run.b)), Json(run.ticks)});
  }
  object.Set("runs", std::move(runs));
  return object;
}

void ReadBeats(const Json& value, MediaBeats& beats) {
  beats = MediaBeats{};
  beats.present = true;
  beats.bpm = value["bpm"].AsDouble(0);
  beats.confidence = value["confidence"].AsDouble(0);
  beats.streamIndex = ReadInt32(value["streamIndex"], 0);
  for (const Json& element : value["ticks"].AsArray()) {
    const long long tick = element.AsInt(0);
    if (tick >= 0 && (beats.ticks.empty() || tick > beats.ticks.back())) beats.ticks.push_back(tick);
  }
}

void ReadLegacyStabilize(const Json& value, MediaStabilize& legacy) {
  legacy = MediaStabilize{};
  legacy.present = true;
  legacy.streamIndex = ReadInt32(value["streamIndex"], 0);
  const Json::Array& ticks = value["ticks"].AsArray();
  const Json::Array& xs = value["x"].AsArray();
  const Json::Array& ys = value["y"].AsArray();
  const size_t count = std::min({ticks.size(), xs.size(), ys.size()});
  for (size_t i = 0; i < count; ++i) {
    const long long tick = ticks[i].AsInt(0);
    if (!legacy.ticks.empty() && tick <= legacy.ticks.back()) continue;
    legacy.ticks.push_back(tick);
    legacy.x.push_back(static_cast<float>(xs[i].AsDouble(0)));
    legacy.y.push_back(static_cast<float>(ys[i].AsDouble(0)));
  }
}

bool ReadTrackedTarget(const Json& value, MediaTrackedTarget& target) {
  target.version = ReadInt32(value["version"], 1);
  target.id = ReadBits(value["id"]);
  target.name = value["name"].AsWide(L"");
  target.streamIndex = ReadInt32(value["streamIndex"], 0);
  if (!ReadRational(value["frameRate"], &target.frameRate, nullptr)) target.frameRate = zo::Rational{0, 1};
  target.rangeStart = value["rangeStart"].AsInt(0);
  target.frameCount = value["frameCount"].AsInt(0);
  target.seedTime = value["seedTime"].AsInt(0);
  target.seedX = value["seedX"].AsDouble(0);
  target.seedY = value["seedY"].AsDouble(0);
  target.seedWidth = value["seedWidth"].AsDouble(0);
  target.seedHeight = value["seedHeight"].AsDouble(0);
  target.analyzedWidth = ReadInt32(value["analyzedWidth"], 0);
  target.analyzedHeight = ReadInt32(value["analyzedHeight"], 0);
  target.identityHigh = ReadBits(value["identityHigh"]);
  target.identityLow = ReadBits(value["identityLow"]);
  std::vector<TrackedTargetSample> samples;
  if (!DecodeTrackedTargetSamples(value["samples"].AsStringRef(), samples) || samples.empty()) return false;
  target.frameCount = std::min(target.frameCount, static_cast<long long>(samples.size()));
  if (target.frameCount <= 0) return false;
  target.samples = std::make_shared<const std::vector<TrackedTargetSample>>(std::move(samples));
  return true;
}

void ReadStabilization(const Json& value, MediaItem& item) {
  MediaStabilization result;
  result.version = ReadInt32(value["version"], 1);
  result.model = StabilizationModel::Similarity;
  result.streamIndex = ReadInt32(value["streamIndex"], 0);
  if (!ReadRational(value["frameRate"], &result.frameRate, nullptr)) result.frameRate = zo::Rational{0, 1};
  result.frameCount = value["frameCount"].AsInt(0);
  result.analyzedWidth = ReadInt32(value["analyzedWidth"], 0);
  result.analyzedHeight = ReadInt32(value["analyzedHeight"], 0);
  result.identityHigh = ReadBits(value["identityHigh"]);
  result.identityLow = ReadBits(value["identityLow"]);
  const bool modelKnown = StabilizationModelFromSlug(value["model"].AsString("similarity"), &result.model);
  std::vector<StabilizationSample> samples;
  const bool decoded = DecodeStabilizationSamples(value["samples"].AsStringRef(), samples) && !samples.empty();
  if (!modelKnown || !decoded) {
    item.stabilizationState = StabilizationState::Failed;
    item.stabilizationError = zo::ToWide(modelKnown ? kUnreadableStabilizationMessage : kNewerStabilizationMessage);
    return;
  }
  result.frameCount = std::min(result.frameCount, static_cast<long long>(samples.size()));
  if (result.frameCount <= 0) return;
  result.samples = std::make_shared<const std::vector<StabilizationSample>>(std::move(samples));
  item.stabilization = std::move(result);
  item.stabilizationState = StabilizationState::Ready;
}

void ReadSceneColors(const Json& value, MediaSceneColors& colors) {
  colors = MediaSceneColors{};
  colors.present = true;
  colors.streamIndex = ReadInt32(value["streamIndex"], 0);
  colors.sampleInterval = value["sampleInterval"].AsInt(0);
  for (const Json& element : value["runs"].AsArray()) {
    if (!element.IsArray() || element.Size() < 4) continue;
    SceneColorRun run;
    run.r = static_cast<uint8_t>(std::clamp<int64_t>(element[size_t{0}].AsInt(0), 0, 255));
    run.g = static_cast<uint8_t>(std::clamp<int64_t>(element[size_t{1}].AsInt(0), 0, 255));
    run.b = static_cast<uint8_t>(std::clamp<int64_t>(element[size_t{2}].AsInt(0), 0, 255));
    run.ticks = element[size_t{3}].AsInt(0);
    if (run.ticks > 0) colors.runs.push_back(run);
  }
}

}  // namespace

void WriteMediaAnalysis(const MediaItem& item, Json& object) {
  if (item.beats.present) object.Set("beats", BeatsJson(item.beats));
  Json targets{Json::Array{}};
  for (const MediaTrackedTarget& target : item.trackedTargets) {
    if (target.samples && !target.samples->empty()) targets.Push(TrackedTargetJson(target));
  }
  if (targets.Size() > 0) object.Set("trackedTargets", std::move(targets));
  if (item.stabilization && item.stabilization->samples && !item.stabilization->samples->empty()) {
    object.Set("stabilization", StabilizationJson(*item.stabilization));
  }
  if (item.sceneColors.present) object.Set("sceneColors", SceneColorsJson(item.sceneColors));
}

void ReadMediaAnalysis(const Json& object, MediaItem& item) {
  if (object["beats"].IsObject()) ReadBeats(object["beats"], item.beats);
  if (object["stabilize"].IsObject()) ReadLegacyStabilize(object["stabilize"], item.stabilize);
  if (object["trackedTargets"].IsArray()) {
    for (const Json& element : object["trackedTargets"].AsArray()) {
      if (!element.IsObject()) continue;
      MediaTrackedTarget target;
      if (ReadTrackedTarget(element, target)) item.trackedTargets.push_back(std::move(target));
    }
  }
  if (object["stabilization"].IsObject()) {
    ReadStabilization(object["stabilization"], item);
  } else if (item.stabilize.present) {
    if (std::optional<MediaStabilization> converted = MediaStabilizationFromLegacy(item, item.stabilize)) {
      item.stabilization = std::move(converted);
      item.stabilizationState = StabilizationState::Ready;
    }
  }
  item.stabilize.ticks.clear();
  item.stabilize.x.clear();
  item.stabilize.y.clear();
  if (object["sceneColors"].IsObject()) ReadSceneColors(object["sceneColors"], item.sceneColors);
}

}  // namespace rmt::project
