#include "reelmint/project/track_json.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "reelmint/project/clip_json.h"
#include "reelmint/project/curve_json.h"
#include "reelmint/project/project_file_values.h"
#include "reelmint/project/smart_transition_catalog.h"
#include "reelmint/project/transition_catalog.h"
#include "reelmint/project/transition_params.h"
#include "zo/core/text.h"

namespace rmt::project {

namespace {

using zo::platform::Json;

constexpr const char* kStoredKindTokens[] = {"video", "audio", "title", "transcript"};
constexpr const char* kAlignmentTokens[] = {"centered", "startAtCut", "endAtCut"};
constexpr int32_t kConstantPower = 55;
constexpr int32_t kConstantGain = 56;

const char* InvalidTransition() { return "A transition has an invalid id, type, or alignment."; }

bool IsNumber(const Json& value) { return value.IsInt() || value.IsUint() || value.IsDouble(); }

TrackKind ModelKind(StoredTrackKind kind) {
  switch (kind) {
    case StoredTrackKind::Audio:
      return TrackKind::Audio;
    case StoredTrackKind::Transcript:
      return TrackKind::Transcript;
    default:
      return TrackKind::Video;
  }
}

bool ReadTransitionParams(const Json& value, Transition& t, std::string* error) {
  const Json& params = value["params"];
  const bool unknownPackage =
      static_cast<int32_t>(t.type) == static_cast<int32_t>(kSmartTransitionType) && !FindSmartTransition(t.package);
  if (unknownPackage) {
    for (const Json& element : params.AsArray()) {
      EffectParam param;
      param.name = element["name"].AsWide(std::wstring());
      if (param.name.empty()) continue;
      if (!ReadCurve(element["value"], &param.value, error)) return false;
      const double v = param.value.Evaluate(0);
      param.minimum = std::min(0.0, v);
      param.maximum = std::max(1.0, v);
      param.defaultValue = v;
      t.params.push_back(std::move(param));
    }
    return true;
  }
  if (params.IsNull()) return true;
  if (!params.IsArray()) return FailWith(error, "Transition parameters must be an array.");
  for (const Json& element : params.AsArray()) {
    EffectParam* param = t.Find(element["name"].AsWide(std::wstring()));
    if (param && !ReadCurve(element["value"], &param->value, error)) return false;
  }
  return true;
}

bool ReadTrack(const Json& value, StoredTrackKind kind, Track* out, unsigned long long* idCounter,
               std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a track object.");
  unsigned long long id = 0;
  if (!ReadDocumentId(value["id"], "track", &id, error)) return false;
  if (id == 0 || value["kind"].AsString(std::string()) != kStoredKindTokens[static_cast<int>(kind)]) {
    return FailWith(error, "A track has an invalid id or kind.");
  }
  Track track(id, ModelKind(kind), value["name"].AsWide(std::wstring()));
  Track::Data& data = track.EnsureUnique();
  data.enabled = value["enabled"].AsBool(true);
  data.locked = value["locked"].AsBool(false);
  data.syncLocked = value["syncLocked"].AsBool(true);
  data.muted = value["muted"].AsBool(false);
  data.soloed = value["soloed"].AsBool(false);
  data.targeted = value["targeted"].AsBool(false);
  data.showSceneColors = value["showSceneColors"].AsBool(false);
  data.height = static_cast<float>(value["height"].AsDouble(0));
  const Json& clips = value["clips"];
  if (!clips.IsArray()) return FailWith(error, "Track clips must be an array.");
  for (const Json& element : clips.AsArray()) {
    Clip clip;
    if (!ReadClip(element, &clip, idCounter, error)) return false;
    track.AppendClipForProjectIO(clip);
  }
  track.SortClips();
  const Json& transitions = value["transitions"];
  if (!transitions.IsNull() && !transitions.IsArray()) return FailWith(error, "Track transitions must be an array.");
  for (const Json& element : transitions.AsArray()) {
    Transition transition;
    if (!ReadTransition(element, &transition, idCounter, error)) return false;
    track.EnsureUniqueTransitions().push_back(std::move(transition));
  }
  RaiseIdCounter(idCounter, id);
  *out = std::move(track);
  return true;
}

}  // namespace

Json TransitionJson(const Transition& t) {
  Json json = Json::MakeObject();
  json.Set("id", static_cast<uint64_t>(t.id));
  json.Set("type", TransitionTypeKey(t.type));
  json.Set("cutPoint", static_cast<int64_t>(t.cutPoint));
  json.Set("duration", static_cast<int64_t>(t.duration));
  const auto alignment = static_cast<int32_t>(t.alignment);
  json.Set("alignment", alignment == 1 || alignment == 2 ? kAlignmentTokens[alignment] : "centered");
  json.Set("outgoingClipId", static_cast<uint64_t>(t.outgoingClipId));
  json.Set("incomingClipId", static_cast<uint64_t>(t.incomingClipId));
  json.Set("soundId", t.soundId);
  json.Set("soundMediaId", static_cast<uint64_t>(t.soundMediaId));
  if (t.freeze || t.freezePhase != 0.5) {
    json.Set("freeze", t.freeze);
    json.Set("freezePhase", t.freezePhase);
  }
  if (!t.package.empty()) {
    json.Set("package", t.package);
    json.Set("packageVersion", static_cast<int64_t>(t.packageVersion));
    json.Set("packageSeed", static_cast<uint64_t>(t.packageSeed));
  }
  if (!t.params.empty()) {
    Json::Array params;
    for (const EffectParam& param : t.params) {
      Json p = Json::MakeObject();
      p.Set("name", zo::ToUtf8(param.name));
      p.Set("value", CurveJson(param.value));
      params.push_back(std::move(p));
    }
    json.Set("params", Json(std::move(params)));
  }
  return json;
}

Json TrackJson(const Track& track) {
  const Track::Data& data = track.Fields();
  Json json = Json::MakeObject();
  json.Set("id", static_cast<uint64_t>(data.id));
  json.Set("kind", data.kind == TrackKind::Transcript ? "transcript" : data.kind == TrackKind::Audio ? "audio" : "video");
  json.Set("name", zo::ToUtf8(data.name));
  json.Set("enabled", data.enabled);
  json.Set("locked", data.locked);
  json.Set("syncLocked", data.syncLocked);
  json.Set("muted", data.muted);
  json.Set("soloed", data.soloed);
  json.Set("targeted", data.targeted);
  if (data.kind == TrackKind::Video && data.showSceneColors) json.Set("showSceneColors", true);
  json.Set("height", static_cast<double>(data.height));
  Json::Array clips;
  clips.reserve(track.ClipCount());
  for (size_t i = 0; i < track.ClipCount(); ++i) clips.push_back(ClipJson(track.ClipAtPosition(i)));
  json.Set("clips", Json(std::move(clips)));
  Json::Array transitions;
  for (const Transition& t : track.Transitions()) transitions.push_back(TransitionJson(t));
  json.Set("transitions", Json(std::move(transitions)));
  return json;
}

Json TrackListJson(const std::vector<Track>& tracks) {
  Json::Array array;
  array.reserve(tracks.size());
  for (const Track& track : tracks) array.push_back(TrackJson(track));
  return Json(std::move(array));
}

bool ReadTransition(const Json& value, Transition* out, unsigned long long* idCounter, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a transition object.");
  Transition t;
  unsigned long long id = 0;
  if (!ReadDocumentId(value["id"], "transition", &id, error)) return false;
  if (id == 0) return FailWith(error, InvalidTransition());
  t.id = id;
  const std::string type = value["type"].AsString(std::string());
  bool known = false;
  for (int32_t i = 0; i < kTransitionTypeCount && !known; ++i) {
    if (type == TransitionTypeKey(TransitionType{i})) {
      t.type = TransitionType{i};
      known = true;
    }
  }
  if (!known) return FailWith(error, InvalidTransition());
  const std::string alignment = value["alignment"].AsString("centered");
  const auto* found = std::find_if(std::begin(kAlignmentTokens), std::end(kAlignmentTokens),
                                   [&](const char* token) { return alignment == token; });
  if (found == std::end(kAlignmentTokens)) return FailWith(error, InvalidTransition());
  t.alignment = static_cast<TransitionAlignment>(found - std::begin(kAlignmentTokens));
  if ((value.Has("freeze") && !value["freeze"].IsBool()) || (value.Has("freezePhase") && !IsNumber(value["freezePhase"]))) {
    return FailWith(error, "Transition freeze settings have invalid types.");
  }
  t.freeze = value["freeze"].AsBool(false);
  t.freezePhase = value["freezePhase"].AsDouble(0.5);
  const int32_t typeValue = static_cast<int32_t>(t.type);
  if (!std::isfinite(t.freezePhase) || t.freezePhase < 0 || t.freezePhase > 1 ||
      (t.freeze && (typeValue == kConstantPower || typeValue == kConstantGain))) {
    return FailWith(error, "A frozen transition needs a video transition and a phase from 0 to 1.");
  }
  t.cutPoint = value["cutPoint"].AsInt(0);
  t.duration = value["duration"].AsInt(0);
  t.outgoingClipId = static_cast<uint64_t>(value["outgoingClipId"].AsInt(0));
  t.incomingClipId = static_cast<uint64_t>(value["incomingClipId"].AsInt(0));
  if (t.cutPoint < 0 || t.duration < 1) return FailWith(error, "A transition contains an invalid time range.");
  t.package = value["package"].AsString(std::string());
  t.packageVersion = t.package.empty() ? 0 : static_cast<int32_t>(value["packageVersion"].AsInt(1));
  t.packageSeed = value["packageSeed"].AsUint(0);
  t.soundId = value["soundId"].AsString(std::string());
  t.soundMediaId = value["soundMediaId"].AsUint(0);
  if (t.type == kSmartTransitionType && t.packageSeed == 0) {
    t.packageSeed = MakeSmartTransitionSeed(t.package, t.id, t.cutPoint);
  }
  t.params = TransitionParams(t.type, t.package);
  if (!ReadTransitionParams(value, t, error)) return false;
  RaiseIdCounter(idCounter, t.id);
  if (out) *out = std::move(t);
  return true;
}

bool ReadTrackList(const Json& sequence, const char* key, StoredTrackKind kind, std::vector<Track>* out,
                   unsigned long long* idCounter, std::string* error) {
  const Json& tracks = sequence[key ? key : ""];
  if (!tracks.IsArray()) return FailWith(error, "Sequence tracks must be arrays.");
  for (const Json& element : tracks.AsArray()) {
    Track track;
    if (!ReadTrack(element, kind, &track, idCounter, error)) return false;
    if (out) out->push_back(std::move(track));
  }
  return true;
}

}  // namespace rmt::project
