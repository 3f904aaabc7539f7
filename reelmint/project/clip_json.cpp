#include "reelmint/project/clip_json.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <utility>

#include "reelmint/project/curve_json.h"
#include "reelmint/project/effect_factory.h"
#include "reelmint/project/effect_json.h"
#include "reelmint/project/graphic_parameter_value_json.h"
#include "reelmint/project/mask_json.h"
#include "reelmint/project/motion_json.h"
#include "reelmint/project/project_file_values.h"
#include "reelmint/project/title_json.h"
#include "reelmint/project/transcript_json.h"
#include "zo/core/text.h"

namespace rmt::project {

namespace {

using zo::platform::Json;

constexpr size_t kMaxChannels = 64;
constexpr size_t kMaxMasks = 32;
constexpr EffectType kParticleSystemType{39};

Json Ticks(long long value) { return Json(static_cast<int64_t>(value)); }
Json Id(uint64_t value) { return Json(value); }

long long NonNegative(const Json& value) { return std::max<long long>(value.AsInt(0), 0); }

Json KindBlock(const Clip& clip) {
  switch (clip.kind) {
    case ClipKind::Graphic: {
      Json graphic = Json::MakeObject();
      graphic.Set("definitionId", Id(clip.graphic.definitionId));
      graphic.Set("syncOffset", Ticks(clip.graphic.syncOffset));
      Json::Array overrides;
      for (const GraphicParameterOverride& o : clip.graphic.overrides) {
        Json entry = Json::MakeObject();
        entry.Set("parameterId", o.parameterId);
        entry.Set("value", GraphicParameterValueJson(o.value));
        overrides.push_back(std::move(entry));
      }
      graphic.Set("overrides", Json(std::move(overrides)));
      return graphic;
    }
    case ClipKind::Backdrop: {
      Json backdrop = Json::MakeObject();
      backdrop.Set("type", EffectTypeName(clip.backdrop.type));
      backdrop.Set("params", GeneratedParamsJson(clip.backdrop.params));
      return backdrop;
    }
    case ClipKind::Particle: {
      Json particle = Json::MakeObject();
      particle.Set("params", GeneratedParamsJson(clip.particle.params));
      return particle;
    }
    case ClipKind::Caption: {
      Json caption = Json::MakeObject();
      caption.Set("transcriptClip", Id(clip.transcriptClip));
      caption.Set("style", Id(clip.style));
      return caption;
    }
    default:
      return Json();
  }
}

bool ReadGraphicBlock(const Json& value, GraphicInstance* out, std::string* error) {
  if (!value.IsObject() || !value["overrides"].IsArray()) return FailWith(error, "Expected a Graphic instance object.");
  GraphicInstance graphic;
  unsigned long long definition = 0;
  if (!ReadDocumentId(value["definitionId"], "Graphic clip", &definition, error)) return false;
  graphic.definitionId = definition;
  graphic.syncOffset = value["syncOffset"].AsInt(0);
  for (const Json& element : value["overrides"].AsArray()) {
    if (!element.IsObject()) return FailWith(error, "A Graphic parameter override is invalid.");
    GraphicParameterOverride o;
    o.parameterId = element["parameterId"].AsString(std::string());
    if (!ReadGraphicParameterValue(element["value"], &o.value, error)) return false;
    graphic.overrides.push_back(std::move(o));
  }
  *out = std::move(graphic);
  return true;
}

bool ReadCurves(const Json& value, std::initializer_list<std::pair<const char*, zo::Curve*>> curves) {
  for (const auto& [key, curve] : curves) {
    if (!ReadCurve(value[key], curve, nullptr)) return false;
  }
  return true;
}

bool ReadChannelLevels(const Json& audio, AudioLevels& levels, std::string* error) {
  const Json& array = audio["channelLevels"];
  if (array.IsNull()) {
    if (audio["muteLeft"].AsBool(false)) SetChannelLevel(levels, 0, 0.0);
    if (audio["muteRight"].AsBool(false)) SetChannelLevel(levels, 1, 0.0);
    return true;
  }
  if (!array.IsArray() || array.Size() > kMaxChannels) {
    return FailWith(error, "Audio channel levels must be an array of no more than 64 values.");
  }
  for (size_t i = 0; i < array.Size(); ++i) {
    const Json& element = array[i];
    const bool number = element.IsInt() || element.IsUint() || element.IsDouble();
    const double level = element.AsDouble(-1);
    if (!number || !std::isfinite(level) || level < 0 || level > 1) {
      return FailWith(error, "An audio channel level is outside 0 to 1.");
    }
    SetChannelLevel(levels, i, level);
  }
  return true;
}

}  // namespace

bool SetChannelLevel(AudioLevels& levels, size_t channel, double level) {
  if (channel >= kMaxChannels || !std::isfinite(level)) return false;
  level = std::clamp(level, 0.0, 1.0);
  std::vector<double>& v = levels.channelLevels;
  if (channel >= v.size()) {
    if (level == 1.0) return false;
    v.resize(channel + 1, 1.0);
  }
  if (v[channel] == level) return false;
  v[channel] = level;
  while (!v.empty() && v.back() == 1.0) v.pop_back();
  return true;
}

Json ClipJson(const Clip& clip) {
  Json json = Json::MakeObject();
  json.Set("id", Id(clip.id));
  const char* kind = ClipKindKey(clip.kind);
  json.Set("kind", *kind ? kind : "video");
  json.Set("sourceId", Id(clip.sourceId));
  json.Set("streamIndex", static_cast<int64_t>(clip.streamIndex));
  switch (clip.kind) {
    case ClipKind::Title:
      json.Set("title", TitleJson(clip.title));
      break;
    case ClipKind::Transcript:
      json.Set("transcript", TranscriptJson(clip.transcript));
      break;
    case ClipKind::Graphic:
      json.Set("graphic", KindBlock(clip));
      break;
    case ClipKind::Backdrop:
      json.Set("backdrop", KindBlock(clip));
      break;
    case ClipKind::Particle:
      json.Set("particle", KindBlock(clip));
      break;
    case ClipKind::Caption:
      json.Set("caption", KindBlock(clip));
      break;
    case ClipKind::Blank:
    case ClipKind::Visualization:
      json.Set("blankColor", ColorJson(clip.blankColor));
      break;
    default:
      break;
  }
  json.Set("sourceIn", Ticks(clip.sourceIn));
  json.Set("sourceOut", Ticks(clip.sourceOut));
  if (clip.nestedSourceDuration > 0) json.Set("nestedSourceDuration", Ticks(clip.nestedSourceDuration));
  json.Set("timelineStart", Ticks(clip.timelineStart));
  json.Set("timelineDuration", Ticks(clip.timelineDuration));
  Json speed = Json::MakeObject();
  speed.Set("rate", RationalJson(clip.rate));
  speed.Set("reverse", clip.reverse);
  speed.Set("preservePitch", clip.preservePitch);
  json.Set("speed", std::move(speed));
  if (clip.cycleDuration > 0) {
    Json image = Json::MakeObject();
    image.Set("cycleStart", Ticks(clip.cycleStart));
    image.Set("cycleDuration", Ticks(clip.cycleDuration));
    image.Set("playCount", static_cast<int64_t>(clip.playCount));
    image.Set("pingPong", clip.pingPong);
    json.Set("animatedImage", std::move(image));
  }
  if (clip.freezeFrame) {
    json.Set("freezeFrame", true);
    json.Set("freezeSourceTick", Ticks(clip.freezeSourceTick));
  }
  json.Set("fadeIn", Ticks(clip.fadeIn));
  json.Set("fadeOut", Ticks(clip.fadeOut));
  if (clip.fadeInOffset != 0) json.Set("fadeInOffset", Ticks(clip.fadeInOffset));
  if (clip.fadeOutBeyond != 0) json.Set("fadeOutBeyond", Ticks(clip.fadeOutBeyond));
  json.Set("linkGroupId", Id(clip.linkGroupId));
  json.Set("groupId", Id(clip.groupId));
  if (clip.nestedAudioOnTrack) json.Set("nestedAudioOnTrack", true);
  if (clip.graphicAudioOnTrack) json.Set("graphicAudioOnTrack", true);
  if (!clip.graphicCueId.empty()) json.Set("graphicCueId", clip.graphicCueId);
  if (clip.graphicHostId != 0) json.Set("graphicHostId", Id(clip.graphicHostId));
  json.Set("enabled", clip.enabled);
  json.Set("showBeats", clip.showBeats);
  json.Set("name", zo::ToUtf8(clip.name));
  json.Set("labelColor", static_cast<int64_t>(clip.labelColor));
  json.Set("motion", MotionJson(clip.motion));
  Json opacity = Json::MakeObject();
  opacity.Set("opacity", CurveJson(clip.opacity));
  const auto blend = static_cast<int32_t>(clip.blendMode);
  opacity.Set("blendMode", zo::ToUtf8(BlendModeName(blend >= 0 && blend <= 13 ? clip.blendMode : BlendMode::Normal)));
  json.Set("opacity", std::move(opacity));
  Json crop = Json::MakeObject();
  crop.Set("left", CurveJson(clip.crop.left));
  crop.Set("top", CurveJson(clip.crop.top));
  crop.Set("right", CurveJson(clip.crop.right));
  crop.Set("bottom", CurveJson(clip.crop.bottom));
  json.Set("crop", std::move(crop));
  Json audio = Json::MakeObject();
  audio.Set("gainDb", CurveJson(clip.audio.gainDb));
  audio.Set("pan", CurveJson(clip.audio.pan));
  if (!clip.audio.channelLevels.empty()) {
    Json::Array levels;
    for (double level : clip.audio.channelLevels) levels.emplace_back(level);
    audio.Set("channelLevels", Json(std::move(levels)));
  }
  json.Set("audio", std::move(audio));
  Json::Array effects;
  effects.reserve(clip.effects.size());
  for (const Effect& effect : clip.effects) effects.push_back(EffectJson(effect));
  json.Set("effects", Json(std::move(effects)));
  if (!clip.masks.empty()) {
    Json::Array masks;
    masks.reserve(clip.masks.size());
    for (const Mask& mask : clip.masks) masks.push_back(MaskJson(mask, true));
    json.Set("masks", Json(std::move(masks)));
    json.Set("alphaMaskId", Id(clip.alphaMaskId));
  }
  return json;
}

bool ReadClip(const Json& value, Clip* out, unsigned long long* idCounter, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a clip object.");
  Clip clip;
  unsigned long long id = 0;
  if (!ReadDocumentId(value["id"], "clip", &id, error)) return false;
  if (id == 0 || !ReadClipKind(value["kind"].AsString(std::string()), &clip.kind)) {
    return FailWith(error, "A clip has an invalid id or kind.");
  }
  clip.id = id;
  unsigned long long source = 0;
  if (!ReadDocumentId(value["sourceId"], "clip source", &source, error)) return false;
  clip.sourceId = source;
  clip.streamIndex = static_cast<int32_t>(value["streamIndex"].AsInt(0));

  switch (clip.kind) {
    case ClipKind::Title:
      if (!ReadTitle(value["title"], &clip.title, error)) return false;
      break;
    case ClipKind::Transcript:
      if (!value["transcript"].IsNull() && !ReadTranscript(value["transcript"], &clip.transcript, error)) return false;
      break;
    case ClipKind::Graphic:
      if (!ReadGraphicBlock(value["graphic"], &clip.graphic, error)) return false;
      break;
    case ClipKind::Backdrop: {
      const Json& backdrop = value["backdrop"];
      EffectType type{};
      if (!backdrop.IsObject() || !ReadBackdropType(backdrop["type"].AsString(std::string()), &type)) {
        return FailWith(error, "A Backdrop clip has invalid source data.");
      }
      clip.backdrop.type = type;
      clip.backdrop.params = MakeEffect(type, 0).params;
      if (!ReadGeneratedParams(backdrop["params"], &clip.backdrop.params, error)) return false;
      break;
    }
    case ClipKind::Particle: {
      const Json& particle = value["particle"];
      if (!particle.IsObject()) return FailWith(error, "A Particle clip has invalid source data.");
      clip.particle.params = MakeEffect(kParticleSystemType, 0).params;
      if (!ReadGeneratedParams(particle["params"], &clip.particle.params, error)) return false;
      break;
    }
    case ClipKind::Caption: {
      const Json& caption = value["caption"];
      if (caption.IsObject()) {
        clip.transcriptClip = static_cast<uint64_t>(caption["transcriptClip"].AsInt(0));
        clip.style = static_cast<uint64_t>(caption["style"].AsInt(0));
      }
      break;
    }
    case ClipKind::Blank:
    case ClipKind::Visualization:
      if (!value["blankColor"].IsNull()) ReadColor(value["blankColor"], &clip.blankColor, nullptr);
      break;
    default:
      break;
  }

  clip.sourceIn = value["sourceIn"].AsInt(0);
  clip.sourceOut = value["sourceOut"].AsInt(0);
  clip.nestedSourceDuration = NonNegative(value["nestedSourceDuration"]);
  clip.timelineStart = value["timelineStart"].AsInt(0);
  clip.timelineDuration = value["timelineDuration"].AsInt(0);

  const Json& speed = value["speed"];
  if (!speed.IsObject() || !ReadRational(speed["rate"], &clip.rate, nullptr)) {
    return FailWith(error, "A clip has invalid speed data.");
  }
  clip.reverse = speed["reverse"].AsBool(false);
  clip.preservePitch = speed["preservePitch"].AsBool(true);

  const Json& image = value["animatedImage"];
  if (image.IsObject()) {
    clip.cycleStart = NonNegative(image["cycleStart"]);
    clip.cycleDuration = NonNegative(image["cycleDuration"]);
    clip.playCount = static_cast<int32_t>(std::clamp<long long>(image["playCount"].AsInt(0), 0, 1000));
    clip.pingPong = image["pingPong"].AsBool(false);
    if (clip.cycleDuration > 0 && clip.cycleStart > std::numeric_limits<long long>::max() - clip.cycleDuration) {
      return FailWith(error, "An animated image cycle is outside the supported time range.");
    }
  }
  clip.freezeFrame = value["freezeFrame"].AsBool(false);
  clip.freezeSourceTick = NonNegative(value["freezeSourceTick"]);

  unsigned long long link = 0;
  unsigned long long group = 0;
  if (!ReadDocumentId(value["linkGroupId"], "clip link group", &link, error) ||
      !ReadDocumentId(value["groupId"], "clip group", &group, error)) {
    return false;
  }
  clip.linkGroupId = link;
  clip.groupId = group;
  clip.nestedAudioOnTrack = value["nestedAudioOnTrack"].AsBool(false);
  clip.graphicAudioOnTrack = value["graphicAudioOnTrack"].AsBool(false);
  clip.graphicCueId = value["graphicCueId"].AsString(std::string());
  clip.graphicHostId = static_cast<uint64_t>(value["graphicHostId"].AsInt(0));
  clip.enabled = value["enabled"].AsBool(true);
  clip.showBeats = value["showBeats"].AsBool(false);
  clip.name = value["name"].AsWide(std::wstring());
  clip.labelColor = static_cast<int32_t>(value["labelColor"].AsInt(0));

  if (!ReadMotion(value["motion"], &clip.motion, error)) return false;

  const Json& opacity = value["opacity"];
  if (!opacity.IsObject() || !ReadCurve(opacity["opacity"], &clip.opacity, nullptr)) {
    return FailWith(error, "A clip has invalid opacity data.");
  }
  clip.blendMode = BlendModeFromName(opacity["blendMode"].AsWide(L"Normal"));

  const Json& crop = value["crop"];
  if (!crop.IsObject() || !ReadCurves(crop, {{"left", &clip.crop.left}, {"top", &clip.crop.top},
                                             {"right", &clip.crop.right}, {"bottom", &clip.crop.bottom}})) {
    return FailWith(error, "A clip has invalid crop data.");
  }

  const Json& audio = value["audio"];
  if (!audio.IsObject() || !ReadCurves(audio, {{"gainDb", &clip.audio.gainDb}, {"pan", &clip.audio.pan}})) {
    return FailWith(error, "A clip has invalid audio data.");
  }
  if (!ReadChannelLevels(audio, clip.audio, error)) return false;

  const Json& effects = value["effects"];
  if (!effects.IsNull() && !effects.IsArray()) return FailWith(error, "Clip effects must be an array.");
  clip.effects.reserve(effects.Size());
  for (const Json& element : effects.AsArray()) {
    Effect effect;
    if (!ReadEffect(element, &effect, error)) return false;
    RaiseIdCounter(idCounter, effect.id);
    for (const EffectParam& param : effect.params) {
      if (param.kind != EffectParamKind::Reference) continue;
      RaiseIdCounter(idCounter, param.reference);
      RaiseIdCounter(idCounter, param.referenceScope);
    }
    clip.effects.push_back(std::move(effect));
  }

  const Json& masks = value["masks"];
  if (!masks.IsNull() && !masks.IsArray()) return FailWith(error, "Clip masks must be an array.");
  if (masks.Size() > kMaxMasks) return FailWith(error, "A clip exceeds the 32-mask limit.");
  // Masks, contours and points draw their ids from one set per clip.
  std::unordered_set<uint64_t> maskIds;
  auto claim = [&](uint64_t id, const char* repeated) {
    if (!maskIds.insert(id).second) return FailWith(error, repeated);
    RaiseIdCounter(idCounter, id);
    return true;
  };
  clip.masks.reserve(masks.Size());
  for (const Json& element : masks.AsArray()) {
    Mask mask;
    if (!ReadMask(element, &mask, error)) return false;
    if (!claim(mask.id, "Mask ids must be unique within a clip.")) return false;
    for (const MaskContour& contour : mask.contours) {
      if (!claim(contour.id, "Mask contour ids must be unique within a clip.")) return false;
      for (const MaskPoint& point : contour.points) {
        if (!claim(point.id, "Mask point ids must be unique within a clip.")) return false;
      }
    }
    clip.masks.push_back(std::move(mask));
  }
  clip.alphaMaskId = static_cast<uint64_t>(value["alphaMaskId"].AsInt(0));
  if (clip.alphaMaskId != 0 && !clip.FindMask(clip.alphaMaskId)) {
    return FailWith(error, "The clip's alpha mask is missing.");
  }
  for (const Effect& effect : clip.effects) {
    if (effect.maskId != 0 && !clip.FindMask(effect.maskId)) return FailWith(error, "An effect's mask is missing.");
  }

  clip.fadeIn = value["fadeIn"].AsInt(0);
  clip.fadeOut = value["fadeOut"].AsInt(0);
  clip.fadeInOffset = NonNegative(value["fadeInOffset"]);
  clip.fadeOutBeyond = NonNegative(value["fadeOutBeyond"]);

  if (clip.sourceIn < 0 || clip.sourceOut < clip.sourceIn || clip.timelineStart < 0 || clip.timelineDuration < 1 ||
      clip.fadeIn < 0 || clip.fadeOut < 0) {
    return FailWith(error, "A clip contains an invalid time range.");
  }
  RaiseIdCounter(idCounter, clip.id);
  if (clip.linkGroupId != 0) RaiseIdCounter(idCounter, clip.linkGroupId);
  if (clip.groupId != 0) RaiseIdCounter(idCounter, clip.groupId);
  if (out) *out = std::move(clip);
  return true;
}

}  // namespace rmt::project
