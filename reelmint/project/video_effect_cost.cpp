#include "reelmint/project/video_effect_cost.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "reelmint/project/caption_effect.h"
#include "reelmint/project/effect.h"
#include "reelmint/project/effect_catalog.h"
#include "reelmint/project/post_effect.h"
#include "zo/core/look_image.h"

namespace rmt::project {
namespace {

constexpr double kFramesByShutter[6] = {1, 2, 4, 8, 15, 16};

// The value tests; a missing parameter passes none of them.
class Values {
 public:
  Values(const Effect& effect, long long time) : effect_(effect), time_(time) {}

  bool Has(std::wstring_view name) const { return effect_.Find(name) != nullptr; }
  double Value(std::wstring_view name) const { return effect_.Evaluate(name, time_); }
  bool Off(std::wstring_view name) const { return Has(name) && std::fabs(Value(name)) <= 1e-9; }
  bool AtRest(std::wstring_view name) const { return Has(name) && std::fabs(Value(name)) <= 0.001; }
  bool Near(std::wstring_view name, double v) const { return Has(name) && std::fabs(Value(name) - v) <= 0.001; }
  bool AllAtRest(std::initializer_list<std::wstring_view> names) const {
    return std::all_of(names.begin(), names.end(), [&](std::wstring_view n) { return AtRest(n); });
  }
  bool AnyAbove(std::initializer_list<std::wstring_view> names, double limit) const {
    return std::any_of(names.begin(), names.end(), [&](std::wstring_view n) { return std::fabs(Value(n)) > limit; });
  }
  // Exactly `count` parameters, none a gradient, each within 1e-9 of its
  // default at the time.
  bool AtDefaults(size_t count) const {
    if (effect_.params.size() != count) return false;
    for (const EffectParam& param : effect_.params) {
      if (param.kind == EffectParamKind::Gradient) return false;
      if (!(std::fabs(param.value.Evaluate(time_) - param.defaultValue) <= 1e-9)) return false;
    }
    return true;
  }

 private:
  const Effect& effect_;
  long long time_;
};

int32_t TypeOf(const Effect& effect) { return static_cast<int32_t>(effect.type); }

bool IsAudioType(int32_t type) { return (type >= 42 && type <= 45) || type == 71; }

bool InRange(int32_t type, int32_t first, int32_t last) { return type >= first && type <= last; }

bool ReceiverIsIdentity(const Values& v) {
  if (v.Off(L"Mix")) return true;
  if (!v.Near(L"Signal", 100)) return false;
  for (std::wstring_view name : {L"Vertical Hold", L"Horizontal Hold", L"Black Level", L"Ghost", L"Hum",
                                 L"Head Switch", L"Jitter", L"Crinkle", L"Head Clog", L"Tracking", L"Dropouts"}) {
    if (!v.Near(name, 0)) return false;
  }
  return v.Has(L"Search") && std::fabs(v.Value(L"Search") - 1) < 0.5;
}

}  // namespace

bool IsVideoEffectIdentityAt(const Effect& effect, long long time) {
  const int32_t type = TypeOf(effect);
  if (!effect.enabled || IsAudioType(type)) return true;
  const Values v(effect, time);
  if (IsPostEffect(effect.type)) {
    if (v.Has(L"Amount")) {
      if (v.Off(L"Amount")) return true;
    }
    return v.Off(L"Mix");
  }
  if (IsBackdropEffect(effect.type)) return v.Off(L"Opacity");
  switch (type) {
    case 0: return v.AtDefaults(5);
    case 1:
    case 2: return v.Off(L"Mix") || v.AtDefaults(3);
    case 3: return v.Off(L"Mix") || v.AtDefaults(6);
    case 7: return v.Off(L"Mix") || v.AtDefaults(2);
    case 8: return v.Off(L"Strength");
    case 12: return v.Off(L"Opacity");
    case 18: return v.AtDefaults(121);
    case 41: return v.Off(L"Thickness") && (v.Off(L"Shadow") || v.Off(L"Shadow Opacity"));
    case 125: return CaptionEffectSourceTrack(effect) == 0 || v.Off(L"Opacity");
    case 173: return ReceiverIsIdentity(v);
    case 174: return v.Off(L"Mix") || v.AllAtRest({L"Amount", L"Fringe", L"Softness", L"Grain", L"Vibrance"});
    case 175:
      return v.Off(L"Mix") ||
             v.AllAtRest({L"Curve", L"Scanlines", L"Glow", L"Mask", L"Flicker", L"Fringe", L"Tint", L"Vignette"});
    case 176: return v.Off(L"Mix") || v.AtRest(L"Size");
    default: break;
  }
  if (type == 4 || type == 5 || type == 9 || InRange(type, 13, 17) || InRange(type, 19, 30) || type == 70 ||
      type == 172) {
    return v.Off(L"Mix");
  }
  if (IsOverlayEffect(effect.type)) return v.Off(L"Opacity");
  if (InRange(type, 79, 83)) return v.Off(L"Mix") || v.Off(L"Amount");
  return false;
}

bool VideoEffectRendersFromTimelineTime(const Effect& effect, long long time) {
  const int32_t type = TypeOf(effect);
  if (!effect.enabled || IsAudioType(type)) return false;
  const Values v(effect, time);
  if (const PostFxDescription* row = PostFxDescriptionOf(effect.type)) {
    return row->animated && std::fabs(v.Value(L"Speed")) > 1e-9 && v.Value(L"Amount") > 1e-9;
  }
  if (IsOverlayEffect(effect.type) || type == 125) return true;
  if (InRange(type, 13, 17) || InRange(type, 19, 30)) return std::fabs(v.Value(L"Speed")) > 1e-9;
  switch (type) {
    case 18:
      return (v.Value(L"Grain") > 0.5 && v.Value(L"Grain Amount") > 1e-9) ||
             (v.Value(L"Age") > 0.5 &&
              (std::fabs(v.Value(L"Flicker")) > 1e-9 || std::fabs(v.Value(L"Gate Weave")) > 1e-9));
    case 172:
      return v.Value(L"Mix") > 0 && v.Value(L"Texture") >= 0.5 &&
             (v.Value(L"Grain") > 0 || v.Value(L"Flicker") > 0 || v.Value(L"Dust") > 0 || v.Value(L"Gate Weave") > 0);
    case 173: return !IsVideoEffectIdentityAt(effect, time);
    case 174: return !IsVideoEffectIdentityAt(effect, time) && std::fabs(v.Value(L"Grain")) > 0.001;
    case 175: return !IsVideoEffectIdentityAt(effect, time) && std::fabs(v.Value(L"Flicker")) > 0.001;
    default: return false;
  }
}

double VideoEffectCompositeCost(const Effect& effect, long long time) {
  if (IsVideoEffectIdentityAt(effect, time)) return 0;
  const int32_t type = TypeOf(effect);
  const Values v(effect, time);
  if (IsBackdropEffect(effect.type)) {
    switch (type) {
      case 46: return 0.037;
      case 51: return 0.033;
      case 75: return 0.042;
      case 77: return 0.06;
      default: return 0.025;
    }
  }
  switch (type) {
    case 0: return 0.014;
    case 1: return 0.018;
    case 4:
    case 5: return std::fabs(v.Value(L"Choke")) > 1e-9 ? 0.024 : 0.008;
    case 7: return 0.019;
    case 9: {
      const double option = std::round(v.Value(L"Shutter"));  // halves away from zero
      const int index = std::isnan(option) ? 0 : static_cast<int>(std::clamp(option, 0.0, 5.0));
      return (kFramesByShutter[index] - 1) * 5.5 + 0.008;
    }
    case 10:
    case 11: return 0;
    case 12:
    case 40: return 0.2;
    case 13:
    case 15:
    case 16:
    case 17: return 0.018;
    case 14: return 0.05;
    case 18: {
      auto f = [&](std::wstring_view name) { return static_cast<float>(v.Value(name)); };
      const bool pyramid = zo::look::LookNeedsPyramid(f(L"Lens"), f(L"Soften"), f(L"Clarity"), f(L"Diffusion"),
                                                      f(L"Halation"), f(L"Halation Amount"), f(L"Bloom"),
                                                      f(L"Streaks"), f(L"Streak Amount"), f(L"Focus"),
                                                      f(L"Focus Amount"));
      return pyramid ? 0.226 : 0.121;
    }
    case 31:
    case 32:
    case 33:
    case 36:
    case 37:
    case 38:
    case 85: return 0.018;
    case 34: return 0.045;
    case 35: return 0.07;
    case 84: return 0.032;
    case 39: {
      const double p = v.Value(L"Particles");
      return p > 0 ? p * 0.02 / 220 : 0.02;
    }
    case 41:
    case 70:
    case 78: return 0;
    case 79: return 0.346;
    case 80: return 0.034;
    case 81: return 0.486;
    case 82: return 0.018;
    case 83: return 0.293;
    case 93: return 0.111;
    case 98: return 0.035;
    case 99: return 0.053;
    case 100: return 0.051;
    case 102: return 0.021;
    case 105: return 0.022;
    case 106: return 0.069;
    case 107: return 0.024;
    case 118: return 0.018;
    case 119: return 0.031;
    case 123: return 0.242;
    case 124: {
      double cost = (v.Value(L"Chroma Bleed") > 0 || v.Value(L"Signal") < 100) ? 0.038 : 0.008;
      if (v.Value(L"Ghosting") > 0) cost += 0.008;
      if (v.Value(L"Bloom") > 0) cost += 0.02;
      return cost;
    }
    case 173: {
      double cost = std::fabs(v.Value(L"Ghost")) > 0.001 ? 0.024 : 0.016;
      if (v.Value(L"Dropouts") > 0.001 && v.Value(L"Dropout Fix") > 0.5) cost += 0.008;
      return cost;
    }
    case 174: return v.AnyAbove({L"Amount", L"Fringe", L"Softness"}, 0.001) ? 0.064 : 0.008;
    case 175: return v.AnyAbove({L"Curve", L"Glow", L"Fringe"}, 0.001) ? 0.056 : 0.008;
    case 176: return std::fabs(v.Value(L"Fringe")) > 0.001 ? 0.12 : 0.072;
    default: break;
  }
  if (InRange(type, 19, 30)) return 0.017;
  return 0.008;
}

}  // namespace rmt::project
