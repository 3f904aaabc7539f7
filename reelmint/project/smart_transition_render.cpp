#include "reelmint/project/smart_transition_render.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "reelmint/project/transition.h"
#include "reelmint/project/transition_catalog.h"

namespace rmt::project {
namespace {

enum class Unit { None, Percent, Degrees };

EffectParam Number(const wchar_t* name, double minimum, double maximum, double defaultValue, Unit unit, double step) {
  EffectParam param;
  param.name = name;
  param.kind = EffectParamKind::Number;
  param.value = zo::Curve{defaultValue, {}};
  param.minimum = minimum;
  param.maximum = maximum;
  param.defaultValue = defaultValue;
  param.step = step;
  param.percent = unit == Unit::Percent;
  param.degrees = unit == Unit::Degrees;
  return param;
}

TransitionPackage RenderPackage(const char* id, const wchar_t* name, const wchar_t* category,
                                const wchar_t* description, std::vector<EffectParam> params) {
  TransitionPackage package;
  package.id = id;
  package.name = name;
  package.category = category;
  package.description = description;
  package.params = std::move(params);
  return package;
}

struct RenderPackages {
  TransitionPackage kinetic;
  TransitionPackage spatial;
};

const RenderPackages& BuiltinPackages() {
  // Built once under the compiler's guard for function-local statics.
  static const RenderPackages packages{
      RenderPackage("builtinKinetic", L"Kinetic", L"Kinetic", L"Two-input renderer for existing kinetic transitions.",
                    {Number(L"Intensity", 0, 200, 100, Unit::Percent, 0.4), Number(L"Variant", 0, 5, 0, Unit::None, 1),
                     Number(L"Amount", 0, 300, 100, Unit::Percent, 0.4),
                     Number(L"Direction", 0, 360, 0, Unit::Degrees, 0.5), Number(L"Easing", 0, 5, 1, Unit::None, 1),
                     Number(L"Motion Blur", 0, 100, 30, Unit::Percent, 0.4)}),
      RenderPackage("builtinSpatial", L"Spatial", L"3D", L"Two-input renderer for existing spatial transitions.",
                    {Number(L"Intensity", 0, 200, 100, Unit::Percent, 0.4), Number(L"Variant", 0, 2, 0, Unit::None, 1),
                     Number(L"Perspective", 0, 200, 100, Unit::Percent, 0.4),
                     Number(L"Shading", 0, 200, 100, Unit::Percent, 0.4),
                     Number(L"Travel", 0, 200, 100, Unit::Percent, 0.4),
                     Number(L"Softness", 0, 200, 100, Unit::Percent, 0.4),
                     Number(L"Center X", 0, 100, 50, Unit::Percent, 0.4),
                     Number(L"Center Y", 0, 100, 50, Unit::Percent, 0.4)}),
  };
  return packages;
}

struct Fixed {
  const wchar_t* name;
  double value;
};

// The values of a catalogue package for a classic type: the row's fixed
// values by name, else the package defaults; the wipes read their edge from
// the transition when there is one.
LegacySmartTransition FromCatalog(const char* id, std::initializer_list<Fixed> fixed, bool wipe,
                                  const Transition* transition, long long time) {
  LegacySmartTransition result;
  const TransitionPackage* package = FindSmartTransition(id);
  if (package == nullptr) return result;
  result.package = package;
  result.values.reserve(package->params.size());
  for (const EffectParam& param : package->params) {
    double value = param.defaultValue;
    for (const Fixed& f : fixed) {
      if (param.name == f.name) {
        value = f.value;
        break;
      }
    }
    if (wipe && transition != nullptr &&
        (param.name == L"Angle" || param.name == L"Softness" || param.name == L"Border" ||
         param.name == L"Border Color")) {
      value = transition->Evaluate(param.name, time);
    }
    result.values.push_back(static_cast<float>(value));
  }
  return result;
}

double OwnValue(const Transition& transition, const wchar_t* name, long long time, double absent) {
  const EffectParam* param = transition.Find(name);
  return param != nullptr ? param->value.Evaluate(time) : absent;
}

}  // namespace

const TransitionPackage* FindRenderTransitionPackage(std::string_view id) {
  if (const TransitionPackage* package = FindSmartTransition(id)) return package;
  const RenderPackages& builtin = BuiltinPackages();
  if (id == builtin.kinetic.id) return &builtin.kinetic;
  if (id == builtin.spatial.id) return &builtin.spatial;
  return nullptr;
}

LegacySmartTransition SmartTransitionForLegacyType(TransitionType type, const Transition* transition,
                                                   long long time) {
  const int32_t t = static_cast<int32_t>(type);
  if (IsKineticTransition(type) || (t >= 6 && t <= 8)) {
    Transition fresh;
    if (transition == nullptr) {
      fresh = MakeTransition(type, 0);
      transition = &fresh;
    }
    LegacySmartTransition result;
    if (IsKineticTransition(type)) {
      result.package = &BuiltinPackages().kinetic;
      result.values = {100.0F,
                       static_cast<float>(KineticTransitionIndex(type)),
                       static_cast<float>(transition->Evaluate(L"Amount", time)),
                       static_cast<float>(transition->Evaluate(L"Direction", time)),
                       static_cast<float>(transition->Evaluate(L"Easing", time)),
                       static_cast<float>(transition->Evaluate(L"Motion Blur", time))};
    } else {
      result.package = &BuiltinPackages().spatial;
      const wchar_t* perspective = t == 7 ? L"Refraction" : L"Perspective";
      result.values = {100.0F,
                       static_cast<float>(t - 6),
                       static_cast<float>(OwnValue(*transition, perspective, time, 100)),
                       static_cast<float>(OwnValue(*transition, L"Shading", time, 100)),
                       static_cast<float>(OwnValue(*transition, L"Travel", time, 100)),
                       static_cast<float>(OwnValue(*transition, L"Edge Softness", time, 100)),
                       static_cast<float>(OwnValue(*transition, L"Center X", time, 50)),
                       static_cast<float>(OwnValue(*transition, L"Center Y", time, 50))};
    }
    return result;
  }
  switch (t) {
    case 0:
      return FromCatalog("dissolve", {{L"Curve", 0}, {L"Dip", 0}}, false, transition, time);
    case 3:
      return FromCatalog("dissolve", {{L"Curve", 2}, {L"Dip", 0}}, false, transition, time);
    case 4:
      return FromCatalog("wipe", {{L"Shape", 0}, {L"Angle", 180}, {L"Softness", 2}, {L"Border", 0}}, true, transition,
                         time);
    case 5:
      return FromCatalog("wipe", {{L"Shape", 0}, {L"Angle", 0}, {L"Softness", 2}, {L"Border", 0}}, true, transition,
                         time);
    case 18:
      return FromCatalog("panelSpread", {}, false, transition, time);
    default:
      return {};
  }
}

}  // namespace rmt::project
