// Checks that a graphic definition is well formed and that a placed graphic
// fits its definition. The first failed check decides the sentence.

#include <cmath>
#include <limits>
#include <numeric>
#include <string_view>
#include <unordered_set>

#include "reelmint/project/graphic_definition.h"

namespace rmt::project {
namespace {

constexpr long long kMaxSyncOffset = 21946982400000000LL;  // 24 hours in ticks

bool Fail(std::string* message, const char* sentence) {
  if (message != nullptr) *message = sentence;
  return false;
}

bool ValidId(std::string_view id) {
  if (id.empty()) return false;
  for (const char c : id) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '_' && c != '-' && c != '.') return false;
  }
  return true;
}

bool IsHex64(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

bool IsFiniteCurve(const zo::Curve& curve) {
  if (!std::isfinite(curve.constant)) return false;
  for (size_t i = 0; i < curve.keys.size(); ++i) {
    const zo::Keyframe& k = curve.keys[i];
    if (!std::isfinite(k.value) || !std::isfinite(k.outHandleX) || !std::isfinite(k.outHandleY) ||
        !std::isfinite(k.inHandleX) || !std::isfinite(k.inHandleY)) {
      return false;
    }
    if (i > 0 && curve.keys[i - 1].time >= k.time) return false;
  }
  return true;
}

bool CurveInRange(const zo::Curve& curve, double low, double high) {
  if (!std::isfinite(curve.constant)) return false;
  if (curve.keys.empty()) return low <= curve.constant && curve.constant <= high;
  if (!IsFiniteCurve(curve)) return false;
  for (const zo::Keyframe& key : curve.keys) {
    if (key.value < low || key.value > high) return false;
  }
  return true;
}

bool ColorIsFinite(const GraphicColor& color) {
  return IsFiniteCurve(color.red) && IsFiniteCurve(color.green) && IsFiniteCurve(color.blue) &&
         IsFiniteCurve(color.alpha);
}

bool ValidParameterValue(const GraphicParameterValue& value) {
  const bool inSet = value.sourceIn != kGraphicSourceUnset;
  const bool outSet = value.sourceOut != kGraphicSourceUnset;
  if ((inSet && value.sourceIn < 0) || (outSet && value.sourceOut < 0)) return false;
  if (inSet && outSet && value.sourceOut <= value.sourceIn) return false;
  if (value.mediaId == 0 && (inSet || outSet)) return false;
  if (!IsFiniteCurve(value.number) || !ColorIsFinite(value.color)) return false;
  if (!IsFiniteCurve(value.x) || !IsFiniteCurve(value.y)) return false;
  return value.sound.empty() || ValidId(value.sound);
}

bool ValidFrameRate(const zo::Rational& rate) {
  if (rate.num == 0) return rate.den > 0;
  if (rate.den == 0) return false;
  __int128 num = rate.num;
  __int128 den = rate.den;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const __int128 a = num < 0 ? -num : num;
  __int128 x = a;
  __int128 y = den;
  while (y != 0) {
    const __int128 t = x % y;
    x = y;
    y = t;
  }
  num /= x;
  den /= x;
  if (num < 1 || num > 1000000 || den < 1 || den > 1000000) return false;
  if (den * 1000 < num) return false;
  return (den * zo::kTicksPerSecond) % num == 0;
}

bool ValidFonts(const GraphicDefinition& definition, std::string* message) {
  std::unordered_set<std::string> ids;
  for (const GraphicFontAsset& font : definition.fonts) {
    if (!ValidId(font.id) || !ids.insert(font.id).second || font.family.empty() || font.assetPath.empty() ||
        !IsHex64(font.sha256) || font.licenseId.empty() || font.copyright.empty() || font.sourceUrl.empty()) {
      return Fail(message, "A Graphic definition has an invalid font asset.");
    }
    if (font.supportedScripts.empty()) return Fail(message, "A Graphic font does not declare script coverage.");
  }
  return true;
}

bool ValidParameters(const GraphicDefinition& definition, std::string* message) {
  std::unordered_set<std::string> ids;
  for (const GraphicParameterDefinition& parameter : definition.parameters) {
    const GraphicParameterValue& value = parameter.defaultValue;
    if (!ValidId(parameter.id) || !ids.insert(parameter.id).second || parameter.label.empty() ||
        value.type != parameter.type || !ValidParameterValue(value) || !std::isfinite(parameter.minimum) ||
        !std::isfinite(parameter.maximum) || parameter.minimum > parameter.maximum) {
      return Fail(message, "A Graphic definition has an invalid parameter.");
    }
    switch (parameter.type) {
      case GraphicParameterType::Number:
        if (!CurveInRange(value.number, parameter.minimum, parameter.maximum)) {
          return Fail(message, "A Graphic number parameter default is outside its range.");
        }
        break;
      case GraphicParameterType::Choice:
        if (parameter.choices.empty() || value.choice < 0 ||
            static_cast<size_t>(value.choice) >= parameter.choices.size()) {
          return Fail(message, "A Graphic choice parameter has an invalid default.");
        }
        break;
      case GraphicParameterType::Point:
        if (!CurveInRange(value.x, parameter.minimum, parameter.maximum) ||
            !CurveInRange(value.y, parameter.minimum, parameter.maximum)) {
          return Fail(message, "A Graphic point parameter default is outside its range.");
        }
        break;
      case GraphicParameterType::Media:
        if (value.mediaId != 0) return Fail(message, "A Graphic media parameter cannot default to a media item.");
        break;
      default:
        break;
    }
  }
  return true;
}

const GraphicParameterDefinition* FindParameter(const GraphicDefinition& definition, std::string_view id) {
  for (const GraphicParameterDefinition& parameter : definition.parameters) {
    if (parameter.id == id) return &parameter;
  }
  return nullptr;
}

bool ValidSoundCues(const GraphicDefinition& definition, std::string* message) {
  std::unordered_set<std::string> ids;
  const GraphicSoundCue* previous = nullptr;
  for (const GraphicSoundCue& cue : definition.sounds) {
    if (!ValidId(cue.id) || !ids.insert(cue.id).second || cue.name.empty() ||
        (!cue.soundId.empty() && !ValidId(cue.soundId))) {
      return Fail(message, "A Graphic definition has an invalid sound cue.");
    }
    if (cue.eventTime < 0 || cue.eventTime > definition.defaultDuration) {
      return Fail(message, "A Graphic sound cue fires outside the package's own length.");
    }
    if (previous != nullptr && cue.eventTime < previous->eventTime) {
      return Fail(message, "Graphic sound cues are out of time order.");
    }
    if (!std::isfinite(cue.gainDb) || cue.gainDb < -60 || cue.gainDb > 12) {
      return Fail(message, "A Graphic sound cue has an invalid gain.");
    }
    if (!cue.parameterId.empty()) {
      const GraphicParameterDefinition* parameter = FindParameter(definition, cue.parameterId);
      if (parameter == nullptr || parameter->type != GraphicParameterType::Sound) {
        return Fail(message, "A Graphic sound cue names a parameter that is not a Sound.");
      }
    }
    previous = &cue;
  }
  return true;
}

bool ValidLabels(const GraphicDefinition& definition, std::string* message) {
  std::unordered_set<std::wstring> names;
  const GraphicLabel* previous = nullptr;
  for (const GraphicLabel& label : definition.labels) {
    if (label.name.empty() || !names.insert(label.name).second) {
      return Fail(message, "A Graphic label is unnamed or repeated.");
    }
    if (label.time < 0 || label.time >= definition.defaultDuration) {
      return Fail(message, "A Graphic label is outside the definition's own length.");
    }
    if (previous != nullptr && label.time < previous->time) {
      return Fail(message, "Graphic labels are out of time order.");
    }
    previous = &label;
  }
  return true;
}

bool InUnitRange(float channel) { return std::isfinite(channel) && channel >= 0 && channel <= 1; }

}  // namespace

bool ValidateGraphicDefinition(const GraphicDefinition& definition, std::string* message) {
  if (definition.id == 0) return Fail(message, "A Graphic definition has no project id.");
  if (!ValidId(definition.presetId)) return Fail(message, "A Graphic definition has an invalid preset id.");
  if (definition.presetVersion == 0) return Fail(message, "A Graphic definition has no preset version.");
  if (!IsHex64(definition.sourceHash)) return Fail(message, "A Graphic definition has an invalid source hash.");
  if (definition.name.empty()) return Fail(message, "A Graphic definition has no name.");
  if (definition.canvasWidth < 1 || definition.canvasWidth > 16384 || definition.canvasHeight < 1 ||
      definition.canvasHeight > 16384) {
    return Fail(message, "A Graphic definition has invalid canvas dimensions.");
  }
  const __int128 ends = static_cast<__int128>(definition.introDuration) + definition.outroDuration;
  if (definition.defaultDuration <= 0 || definition.introDuration < 0 || definition.outroDuration < 0 ||
      definition.defaultDuration < ends) {
    return Fail(message, "A Graphic definition has invalid timing.");
  }
  if (!ValidFonts(definition, message) || !ValidParameters(definition, message) ||
      !ValidSoundCues(definition, message)) {
    return false;
  }
  // Without scene nodes no video node can draw a media parameter.
  for (const GraphicParameterDefinition& parameter : definition.parameters) {
    if (parameter.type == GraphicParameterType::Media) {
      return Fail(message, "A Graphic media parameter has no video node to draw it.");
    }
  }
  if (!ValidFrameRate(definition.frameRate)) {
    return Fail(message, "A Graphic frame rate is not a positive rate whose frame is a whole number of ticks.");
  }
  const zo::Color& stage = definition.stageColor;
  if (!InUnitRange(stage.r) || !InUnitRange(stage.g) || !InUnitRange(stage.b) || !InUnitRange(stage.a)) {
    return Fail(message, "A Graphic stage color is out of range.");
  }
  if (!ValidLabels(definition, message)) return false;
  // Bindings drive node properties; with no node to find, every binding
  // references a missing item.
  if (!definition.bindings.empty()) return Fail(message, "A Graphic binding references a missing item.");
  return true;
}

bool ValidateGraphicInstance(const GraphicDefinition& definition, const GraphicInstance& instance,
                             std::string* message) {
  if (instance.definitionId != definition.id) {
    return Fail(message, "A Graphic instance references the wrong definition.");
  }
  if (instance.syncOffset < -kMaxSyncOffset || instance.syncOffset > kMaxSyncOffset) {
    return Fail(message, "A Graphic instance has an invalid sync offset.");
  }
  std::unordered_set<std::string> seen;
  for (const GraphicParameterOverride& override : instance.overrides) {
    const GraphicParameterDefinition* parameter = FindParameter(definition, override.parameterId);
    if (parameter == nullptr || !seen.insert(override.parameterId).second ||
        override.value.type != parameter->type || !ValidParameterValue(override.value)) {
      return Fail(message, "A Graphic instance has an invalid parameter override.");
    }
    switch (parameter->type) {
      case GraphicParameterType::Point:
        if (!CurveInRange(override.value.x, parameter->minimum, parameter->maximum) ||
            !CurveInRange(override.value.y, parameter->minimum, parameter->maximum)) {
          return Fail(message, "A Graphic point override is outside its range.");
        }
        break;
      case GraphicParameterType::Choice:
        if (override.value.choice < 0 || static_cast<size_t>(override.value.choice) >= parameter->choices.size()) {
          return Fail(message, "A Graphic instance has an invalid choice override.");
        }
        break;
      case GraphicParameterType::Number:
        if (!CurveInRange(override.value.number, parameter->minimum, parameter->maximum)) {
          return Fail(message, "A Graphic number override is outside its range.");
        }
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace rmt::project
