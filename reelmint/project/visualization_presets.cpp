#include "reelmint/project/visualization_presets.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "reelmint/project/effect.h"
#include "reelmint/project/visualization_params.h"

namespace rmt::project {
namespace {

constexpr EffectType kMusicVisualizationEffect{40};

struct Value {
  const wchar_t* name;
  double value;
};

// Response values by preset column, in parameter units.
constexpr Value kCalm[] = {{L"Attack", 65},      {L"Release", 650},     {L"Smoothing", 65},
                           {L"Frequency Blend", 55}, {L"Reaction", 45},  {L"Beat Amount", 20},
                           {L"Beat Falloff", 420}, {L"Speed", 65},       {L"Glow", 20}};
constexpr Value kHot[] = {{L"Attack", 8},        {L"Release", 160},     {L"Reaction", 135},
                          {L"Beat Amount", 75},  {L"Beat Falloff", 180}, {L"Onset Amount", 35},
                          {L"Speed", 120},       {L"Glow", 55}};
constexpr Value kCopper[] = {{L"Attack", 24},       {L"Release", 480},     {L"Smoothing", 55},
                             {L"Reaction", 85},     {L"Beat Amount", 35},  {L"Beat Falloff", 360},
                             {L"Speed", 80},        {L"Glow", 30}};
constexpr Value kPolar[] = {{L"Attack", 90},        {L"Release", 900},     {L"Smoothing", 75},
                            {L"Reaction", 55},      {L"Beat Amount", 15},  {L"Beat Falloff", 650},
                            {L"Speed", 45},         {L"Glow", 25}};
constexpr Value kUltraviolet[] = {{L"Attack", 12},   {L"Release", 280},     {L"Smoothing", 45},
                                  {L"Reaction", 110}, {L"Beat Amount", 50}, {L"Beat Falloff", 260},
                                  {L"Onset Amount", 20}, {L"Speed", 95},    {L"Glow", 40}};

struct PresetLook {
  double palette[4][3];  // red, green, blue of the first four colour stops
  const Value* response;
  size_t responseCount;
};

constexpr PresetLook Look(const double (&palette)[4][3]) {
  PresetLook look{};
  for (size_t k = 0; k < 4; ++k) {
    for (size_t c = 0; c < 3; ++c) look.palette[k][c] = palette[k][c];
  }
  return look;
}

template <size_t N>
constexpr PresetLook Look(const double (&palette)[4][3], const Value (&response)[N]) {
  PresetLook look = Look(palette);
  look.response = response;
  look.responseCount = N;
  return look;
}

constexpr double kPrism[4][3] = {{0.18, 0.32, 0.86}, {0.58, 0.38, 0.94}, {0.22, 0.84, 0.96}, {0.77, 0.96, 1.0}};
constexpr double kBlueHour[4][3] = {{0.04, 0.09, 0.24}, {0.12, 0.28, 0.55}, {0.32, 0.58, 0.80}, {0.78, 0.88, 1.0}};
constexpr double kEmber[4][3] = {{0.25, 0.025, 0.08}, {0.78, 0.12, 0.09}, {1.0, 0.48, 0.12}, {1.0, 0.90, 0.57}};
constexpr double kTidal[4][3] = {{0.025, 0.16, 0.23}, {0.025, 0.43, 0.46}, {0.18, 0.78, 0.65}, {0.80, 1.0, 0.86}};
constexpr double kOrchid[4][3] = {{0.18, 0.035, 0.42}, {0.62, 0.08, 0.76}, {1.0, 0.22, 0.60}, {0.55, 0.87, 1.0}};
constexpr double kSilver[4][3] = {{0.12, 0.15, 0.21}, {0.32, 0.39, 0.47}, {0.62, 0.72, 0.80}, {0.97, 0.99, 1.0}};
constexpr double kCopperPalette[4][3] = {{0.025, 0.07, 0.10}, {0.08, 0.34, 0.38}, {0.82, 0.34, 0.13}, {1.0, 0.85, 0.56}};
constexpr double kPolarPalette[4][3] = {{0.015, 0.035, 0.12}, {0.09, 0.22, 0.48}, {0.18, 0.76, 0.72}, {0.83, 1.0, 0.92}};
constexpr double kUltravioletPalette[4][3] = {
    {0.025, 0.015, 0.10}, {0.27, 0.055, 0.58}, {0.76, 0.18, 0.79}, {0.96, 0.72, 1.0}};

// Index-aligned with the preset list; "prism" sets no response values.
constexpr PresetLook kLooks[] = {
    Look(kPrism),
    Look(kBlueHour, kCalm),
    Look(kEmber, kHot),
    Look(kTidal, kCalm),
    Look(kOrchid, kHot),
    Look(kSilver, kCalm),
    Look(kCopperPalette, kCopper),
    Look(kPolarPalette, kPolar),
    Look(kUltravioletPalette, kUltraviolet),
};

// The starting colours (at 0, 55 and 100) of the backdrops 126 to 143,
// whose looks the styles 53 to 70 share.
constexpr double kBackdropColors[18][3][3] = {
    {{0.4, 0.32, 0.55}, {0.81, 0.66, 0.79}, {1, 0.93, 0.8}},
    {{0.35, 0.49, 0.62}, {0.72, 0.85, 0.9}, {0.98, 0.94, 0.98}},
    {{0.17, 0.045, 0.22}, {0.96, 0.24, 0.48}, {1, 0.86, 0.38}},
    {{0.055, 0.08, 0.18}, {0.18, 0.69, 0.84}, {1, 0.81, 0.28}},
    {{0.014, 0.022, 0.045}, {0.12, 0.2, 0.3}, {0.4, 0.86, 0.83}},
    {{0.025, 0.014, 0.055}, {0.24, 0.13, 0.36}, {0.75, 0.48, 0.81}},
    {{0.22, 0.008, 0.04}, {0.68, 0.035, 0.12}, {1, 0.56, 0.65}},
    {{0.99, 0.98, 0.96}, {0.91, 0.73, 0.76}, {0.64, 0.14, 0.28}},
    {{0.013, 0.01, 0.025}, {0.3, 0.025, 0.12}, {1, 0.25, 0.5}},
    {{1, 0.94, 0.92}, {0.96, 0.66, 0.74}, {0.76, 0.25, 0.43}},
    {{0.38, 0.014, 0.04}, {0.94, 0.12, 0.23}, {1, 0.77, 0.71}},
    {{1, 0.98, 0.94}, {0.87, 0.43, 0.5}, {0.35, 0.025, 0.08}},
    {{0.015, 0.015, 0.025}, {0.51, 0.025, 0.12}, {1, 0.54, 0.64}},
    {{1, 0.91, 0.87}, {0.93, 0.47, 0.65}, {0.44, 0.15, 0.33}},
    {{0.09, 0.025, 0.17}, {0.95, 0.2, 0.41}, {1, 0.89, 0.28}},
    {{0.035, 0.085, 0.12}, {0.19, 0.73, 0.58}, {0.98, 0.79, 0.56}},
    {{0.065, 0.025, 0.14}, {0.72, 0.24, 0.88}, {1, 0.82, 0.43}},
    {{0.015, 0.027, 0.11}, {0.27, 0.26, 0.7}, {0.93, 0.84, 0.6}},
};

// The "Gradient" a new backdrop of the style's look starts with: colour
// stops 1, 5 and 2 at 0, 55 and 100, opacity stops 3 and 4 fully opaque.
Gradient BackdropLookGradient(int32_t style) {
  const double(&colors)[3][3] = kBackdropColors[style - 53];
  Gradient gradient;
  const uint64_t ids[3] = {1, 5, 2};
  const double offsets[3] = {0, 55, 100};
  for (size_t k = 0; k < 3; ++k) {
    GradientColorStop stop;
    stop.id = ids[k];
    stop.offset = zo::Curve{offsets[k], {}};
    stop.red = zo::Curve{colors[k][0], {}};
    stop.green = zo::Curve{colors[k][1], {}};
    stop.blue = zo::Curve{colors[k][2], {}};
    gradient.colorStops.push_back(std::move(stop));
  }
  for (const auto& [id, offset] : {std::pair<uint64_t, double>{3, 0}, {4, 100}}) {
    GradientOpacityStop stop;
    stop.id = id;
    stop.offset = zo::Curve{offset, {}};
    gradient.opacityStops.push_back(std::move(stop));
  }
  return gradient;
}

// Setting a value makes the curve a constant and drops its keys.
void Set(Effect& effect, const wchar_t* name, double value) {
  if (EffectParam* param = effect.Find(name)) param->value = zo::Curve{value, {}};
}

zo::Curve Constant(double value) { return zo::Curve{value, {}}; }

// The style the effect shows at `time`: the "Style" choice rounded, style 0
// when it is missing or names no style.
VisualizationStyle StyleAt(const Effect& effect, long long time) {
  const EffectParam* param = effect.Find(L"Style");
  if (param == nullptr) return VisualizationStyle{0};
  const double v = param->value.Evaluate(time) + 0.5;
  if (!std::isfinite(v) || v < 0 || v >= kLastVisualizationStyle + 1) return VisualizationStyle{0};
  return VisualizationStyle{static_cast<int32_t>(v)};
}

}  // namespace

const std::vector<VisualizationPreset>& VisualizationPresets() {
  static const std::vector<VisualizationPreset> presets = {
      {"prism", L"Prism"},
      {"blue_hour", L"Blue Hour"},
      {"ember", L"Ember"},
      {"tidal", L"Tidal"},
      {"electric_orchid", L"Electric Orchid"},
      {"silverline", L"Silverline"},
      {"copper_current", L"Copper Current"},
      {"polar_light", L"Polar Light"},
      {"ultraviolet", L"Ultraviolet"},
  };
  return presets;
}

bool ApplyVisualizationStyleTuning(Effect& effect, VisualizationStyle style) {
  if (effect.type != kMusicVisualizationEffect) return false;
  const int32_t s = static_cast<int32_t>(style);
  if (s >= 53 && s <= kLastVisualizationStyle) {
    if (EffectParam* color = effect.Find(L"Color")) {
      color->gradient = BackdropLookGradient(s);
      std::vector<GradientColorStop>& stops = color->gradient.colorStops;
      if (stops.size() >= 2) {
        GradientColorStop added = stops[1];
        added.id = 6;
        added.offset = Constant(35);
        stops.insert(stops.begin() + 1, std::move(added));
      }
    }
    Set(effect, L"Speed", 65);
    Set(effect, L"Glow", 0);
    return true;
  }
  if (style == kEdgeVisualizationStyle) {
    const Value edge[] = {{L"Attack", 30},  {L"Release", 400},        {L"Time Smoothing", 120},
                          {L"Smoothing", 45}, {L"Bands", 40},         {L"High Frequency", 10000},
                          {L"Fill", 60},    {L"Glow", 35},            {L"Beat Response", 0},
                          {L"Beat Amount", 25}, {L"Color Along", 1}};
    for (const Value& v : edge) Set(effect, v.name, v.value);
    if (EffectParam* color = effect.Find(L"Color")) color->gradient = EdgeVisualizationGradient();
    return true;
  }
  return false;
}

bool ApplyVisualizationPreset(Effect& effect, std::string_view key) {
  if (effect.type != kMusicVisualizationEffect) return false;
  const std::vector<VisualizationPreset>& presets = VisualizationPresets();
  size_t index = presets.size();
  for (size_t k = 0; k < presets.size(); ++k) {
    if (key == presets[k].key) {
      index = k;
      break;
    }
  }
  if (index == presets.size()) return false;

  for (EffectParam& fresh : VisualizationParams()) {
    if (fresh.name == L"Style") continue;
    if (EffectParam* own = effect.Find(fresh.name)) {
      *own = std::move(fresh);
    } else {
      effect.params.push_back(std::move(fresh));
    }
  }
  ApplyVisualizationStyleTuning(effect, StyleAt(effect, 0));

  const PresetLook& look = kLooks[index];
  if (EffectParam* color = effect.Find(L"Color")) {
    std::vector<GradientColorStop>& stops = color->gradient.colorStops;
    for (size_t k = 0; k < 4 && k < stops.size(); ++k) {
      stops[k].red = Constant(look.palette[k][0]);
      stops[k].green = Constant(look.palette[k][1]);
      stops[k].blue = Constant(look.palette[k][2]);
    }
  }
  if (index == 0) {
    const VisualizationStyle style = StyleAt(effect, 0);
    if (static_cast<int32_t>(style) >= 53) ApplyVisualizationStyleTuning(effect, style);
  } else {
    for (size_t k = 0; k < look.responseCount; ++k) Set(effect, look.response[k].name, look.response[k].value);
  }
  return true;
}

}  // namespace rmt::project
