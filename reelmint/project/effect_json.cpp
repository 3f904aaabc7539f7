#include "reelmint/project/effect_json.h"

#include <utility>

#include "reelmint/project/curve_json.h"
#include "reelmint/project/effect_catalog.h"
#include "reelmint/project/effect_factory.h"
#include "reelmint/project/gradient_json.h"
#include "reelmint/project/project_file_values.h"
#include "reelmint/project/title_json.h"
#include "zo/core/text.h"

namespace rmt::project {

namespace {

using zo::platform::Json;

constexpr int32_t kAnalogFinishType = 172;
constexpr size_t kMaxEffectTextBytes = 4096;

// Retired creative keys: four groups of ten, based at 19, 22, 25 and 28.
constexpr const char* kRetiredCreativeKeys[40] = {
    "toonImpact",   "inkPanic",       "rubberReality",    "boilingOutline",    "comicDetonation",
    "meltedCrayon", "fireTrail",      "emberSwarm",       "infernoPortal",     "pixelCombustion",
    "arcadeDamage", "comboFrenzy",    "bossWarning",      "powerUpAura",       "lowHealthVision",
    "pixelMagnet",  "voxelExplosion", "crtPossession",    "dataCorruptionBloom", "glitchTentacles",
    "infiniteFeedbackTunnel", "plasmaStorm", "copperBarCrusher", "rasterWarp", "tunnelFlight",
    "metaballMutation", "fractalInfection", "kaleidoscopeReactor", "impossibleMosaic", "gravityFailure",
    "paperMonster", "stickerStampede", "googlyEverything", "slimeLens",        "bubbleTrouble",
    "xRayFreakout", "dreamEater",     "timeSmear",        "reverseDebris",     "beatBeast"};

// Former parameter names of the analog finish effect.
constexpr std::pair<const wchar_t*, const wchar_t*> kAnalogFinishRenames[] = {
    {L"Film Type", L"Process"},
    {L"Stock", L"Response"},
    {L"Look", L"Tone"},
    {L"Camera Profile", L"Input Encoding"},
    {L"Print Brightness", L"Output Brightness"},
};

// Reads "value", the kind keys and, for a gradient, "gradient" into `param`.
bool ReadParamValues(const Json& stored, EffectParam& param, std::string* error) {
  if (!ReadCurve(stored["value"], &param.value, error)) return false;
  if (!ReadTypedEffectParameter(stored, param, error)) return false;
  if (param.kind == EffectParamKind::Gradient && stored.Has("gradient") &&
      !ReadGradient(stored["gradient"], &param.gradient, error)) {
    return false;
  }
  return true;
}

// A stored parameter that matches nothing in the catalogue: its kind is
// inferred from the keys it carries so that writing it back keeps them. One
// that does not read is dropped, as an unknown name always was.
void KeepUnmatched(const Json& stored, std::wstring name, Effect& effect) {
  EffectParam param;
  param.name = std::move(name);
  if (stored.Has("gradient")) {
    param.kind = EffectParamKind::Gradient;
  } else if (stored.Has("reference")) {
    param.kind = EffectParamKind::Reference;
  } else if (stored.Has("animation")) {
    param.kind = EffectParamKind::Animation;
  } else if (stored.Has("text")) {
    param.kind = EffectParamKind::Text;
  }
  if (ReadParamValues(stored, param, nullptr)) effect.unmatchedParams.push_back(std::move(param));
}

}  // namespace

const char* EffectTypeName(EffectType type) { return EffectTypeKey(type); }

bool ReadEffectType(std::string_view token, EffectType* out) {
  if (!out) return false;
  if (token == "filmEmulation") {
    *out = EffectType{kAnalogFinishType};
    return true;
  }
  for (int32_t value = 0; value < kEffectTypeCount; ++value) {
    if (token == EffectTypeName(EffectType{value})) {
      *out = EffectType{value};
      return true;
    }
  }
  for (int32_t i = 0; i < 40; ++i) {
    if (token == kRetiredCreativeKeys[i]) {
      *out = EffectType{19 + 3 * (i / 10) + (i % 10) % 3};
      return true;
    }
  }
  return false;
}

bool ReadBackdropType(std::string_view token, EffectType* out) {
  for (int32_t value = 0; value < kEffectTypeCount; ++value) {
    const EffectType type{value};
    if (IsBackdropEffect(type) && token == EffectTypeName(type)) {
      if (out) *out = type;
      return true;
    }
  }
  return false;
}

void WriteTypedEffectParameter(Json& object, const EffectParam& param) {
  switch (param.kind) {
    case EffectParamKind::Reference:
      object.Set("reference", static_cast<uint64_t>(param.reference));
      object.Set("referenceScope", static_cast<uint64_t>(param.referenceScope));
      object.Set("referenceName", zo::ToUtf8(param.text));
      break;
    case EffectParamKind::Text:
      object.Set("text", zo::ToUtf8(param.text));
      break;
    case EffectParamKind::Animation:
      if (param.animation.HasAnimation()) {
        TitleText title;
        title.animation = *param.animation.Get();
        object.Set("animation", TitleJson(title)["animation"]);
      }
      break;
    default:
      break;
  }
}

bool ReadTypedEffectParameter(const Json& object, EffectParam& param, std::string* error) {
  switch (param.kind) {
    case EffectParamKind::Text:
      if (object.Has("text")) {
        const Json& text = object["text"];
        if (!text.IsString() || text.AsStringRef().size() > kMaxEffectTextBytes) {
          return FailWith(error, "Effect text must be a string of at most 4096 bytes.");
        }
        param.text = zo::ToWide(text.AsStringRef());
      }
      return true;
    case EffectParamKind::Reference: {
      if (!object.Has("reference")) return true;
      unsigned long long reference = 0;
      unsigned long long scope = param.referenceScope;
      if (!ReadDocumentId(object["reference"], "effect reference", &reference, error)) return false;
      if (object.Has("referenceScope") &&
          !ReadDocumentId(object["referenceScope"], "effect reference scope", &scope, error)) {
        return false;
      }
      param.reference = reference;
      param.referenceScope = scope;
      param.text = object["referenceName"].AsWide(param.text);
      return true;
    }
    case EffectParamKind::Animation: {
      if (!object.Has("animation")) return true;
      Json wrapped = Json::MakeObject();
      wrapped.Set("animation", object["animation"]);
      TitleText title;
      if (!ReadTitle(wrapped, &title, error)) return false;
      param.animation = EffectAnimationValue(std::move(title.animation));
      return true;
    }
    default:
      return true;
  }
}

Json EffectParamJson(const EffectParam& param) {
  Json json = Json::MakeObject();
  json.Set("name", zo::ToUtf8(param.name));
  json.Set("value", CurveJson(param.value));
  WriteTypedEffectParameter(json, param);
  if (param.kind == EffectParamKind::Gradient) json.Set("gradient", GradientJson(param.gradient));
  return json;
}

Json EffectJson(const Effect& effect) {
  Json json = Json::MakeObject();
  json.Set("id", static_cast<uint64_t>(effect.id));
  json.Set("type", EffectTypeName(effect.type));
  json.Set("enabled", effect.enabled);
  if (effect.maskId != 0) {
    json.Set("maskId", static_cast<uint64_t>(effect.maskId));
    json.Set("maskInverted", effect.maskInverted);
  }
  Json::Array params;
  params.reserve(effect.params.size() + effect.unmatchedParams.size());
  for (const EffectParam& param : effect.params) params.push_back(EffectParamJson(param));
  for (const EffectParam& param : effect.unmatchedParams) params.push_back(EffectParamJson(param));
  json.Set("params", Json(std::move(params)));
  return json;
}

bool ReadEffect(const Json& value, Effect* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected an effect object.");
  unsigned long long id = 0;
  if (!ReadDocumentId(value["id"], "effect", &id, error)) return false;
  EffectType type{};
  if (id == 0 || !ReadEffectType(value["type"].AsString(std::string()), &type)) {
    return FailWith(error, "An effect has an invalid id or type.");
  }
  Effect effect = MakeEffect(type, id);
  effect.enabled = value["enabled"].AsBool(true);
  effect.maskId = static_cast<uint64_t>(value["maskId"].AsInt(0));
  effect.maskInverted = value["maskInverted"].AsBool(false);
  const Json& params = value["params"];
  if (!params.IsNull() && !params.IsArray()) return FailWith(error, "Effect parameters must be an array.");
  const bool analogFinish = static_cast<int32_t>(type) == kAnalogFinishType;
  for (const Json& stored : params.AsArray()) {
    std::wstring name = stored["name"].AsWide(std::wstring());
    std::wstring_view lookup = name;
    if (analogFinish) {
      for (const auto& [former, current] : kAnalogFinishRenames) {
        if (lookup == former) lookup = current;
      }
    }
    EffectParam* param = effect.Find(lookup);
    if (!param) {
      KeepUnmatched(stored, std::move(name), effect);
      continue;
    }
    if (!ReadParamValues(stored, *param, error)) return false;
  }
  if (out) *out = std::move(effect);
  return true;
}

Json GeneratedParamsJson(const std::vector<EffectParam>& params) {
  Json::Array array;
  array.reserve(params.size());
  for (const EffectParam& param : params) array.push_back(EffectParamJson(param));
  return Json(std::move(array));
}

bool ReadGeneratedParams(const Json& value, std::vector<EffectParam>* params, std::string* error) {
  if (!value.IsArray()) return FailWith(error, "Generated visual parameters must be an array.");
  if (!params) return true;
  for (const Json& stored : value.AsArray()) {
    const std::wstring name = stored["name"].AsWide(std::wstring());
    for (EffectParam& param : *params) {
      if (param.name != name) continue;
      if (!ReadParamValues(stored, param, error)) return false;
      break;
    }
  }
  return true;
}

}  // namespace rmt::project
