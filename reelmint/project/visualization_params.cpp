#include "reelmint/project/visualization_params.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "reelmint/project/visualization_style.h"

namespace rmt::project {
namespace {

// Style visibility masks: bit s for style s up to 58, bit 63 for 59 to 70.
constexpr uint64_t Bit(int style) { return uint64_t{1} << style; }
constexpr uint64_t Bits(int from, int to) {
  uint64_t mask = 0;
  for (int s = from; s <= to; ++s) mask |= Bit(s);
  return mask;
}
constexpr uint64_t kAll = 0;
constexpr uint64_t kHeartsAndLater = Bit(63);
constexpr uint64_t kSpectrum = Bit(0) | Bit(1) | Bit(3) | Bit(5) | Bit(6) | Bit(7) | Bit(32) | Bit(41) |
                               Bits(43, 58) | kHeartsAndLater;
constexpr uint64_t kFirst33 = Bits(0, 32);
constexpr uint64_t kEdge = Bit(32);
constexpr uint64_t kChannels = Bit(0) | Bit(1) | Bit(3) | Bit(32);
constexpr uint64_t kFill = Bit(0) | Bit(3) | Bit(6) | Bit(32);
constexpr uint64_t kMirror = Bit(0) | Bit(1);
constexpr uint64_t kPeaks = Bit(0) | Bit(3);
constexpr uint64_t kBars = Bit(0);
constexpr uint64_t kRing = Bit(3);
constexpr uint64_t kScroll = Bit(2);
constexpr uint64_t kDepth = Bit(5) | Bit(6);
constexpr uint64_t kTerrain = Bit(5);
constexpr uint64_t kSize = Bit(4) | Bit(7);
constexpr uint64_t kOrb = Bit(4);

enum class Shown { Plain, Percent, Toggle, Choice };

EffectParam Param(const wchar_t* name, double defaultValue, double minimum, double maximum, double step, Shown shown,
                  uint64_t mask, const wchar_t* unit = L"") {
  EffectParam param;
  param.name = name;
  param.kind = shown == Shown::Choice ? EffectParamKind::Choice : EffectParamKind::Number;
  param.value = zo::Curve{defaultValue, {}};
  param.minimum = minimum;
  param.maximum = maximum;
  param.defaultValue = defaultValue;
  param.modeMask = mask;
  param.step = step;
  param.percent = shown == Shown::Percent;
  param.toggle = shown == Shown::Toggle;
  param.unitLabel = unit;
  param.logarithmic = std::wstring_view(unit) == L"Hz";
  return param;
}

EffectParam Choice(const wchar_t* name, double defaultValue, uint64_t mask, std::initializer_list<const wchar_t*> options) {
  EffectParam param = Param(name, defaultValue, 0, static_cast<double>(options.size()) - 1, 1, Shown::Choice, mask);
  for (const wchar_t* option : options) param.choices.emplace_back(option);
  return param;
}

GradientColorStop ColorStop(uint64_t id, double offset, double red, double green, double blue) {
  GradientColorStop stop;
  stop.id = id;
  stop.offset = zo::Curve{offset, {}};
  stop.red = zo::Curve{red, {}};
  stop.green = zo::Curve{green, {}};
  stop.blue = zo::Curve{blue, {}};
  return stop;
}

GradientOpacityStop OpacityStop(uint64_t id, double offset, double alpha) {
  GradientOpacityStop stop;
  stop.id = id;
  stop.offset = zo::Curve{offset, {}};
  stop.alpha = zo::Curve{alpha, {}};
  return stop;
}

Gradient DefaultVisualizationGradient() {
  Gradient gradient;
  gradient.colorStops = {ColorStop(1, 0, 0.18, 0.32, 0.86), ColorStop(2, 45, 0.58, 0.38, 0.94),
                         ColorStop(3, 80, 0.22, 0.84, 0.96), ColorStop(4, 100, 0.77, 0.96, 1.0)};
  gradient.opacityStops = {OpacityStop(5, 0, 100), OpacityStop(6, 100, 100)};
  return gradient;
}

}  // namespace

std::vector<EffectParam> VisualizationParams() {
  std::vector<EffectParam> params;
  params.reserve(47);
  EffectParam style = Param(L"Style", 0, 0, 0, 1, Shown::Choice, kAll);
  for (int32_t s = 0; s <= kLastVisualizationStyle; ++s) {
    style.choices.emplace_back(VisualizationStyleName(VisualizationStyle{s}));
  }
  style.maximum = static_cast<double>(style.choices.size()) - 1;
  style.modeSelector = true;
  params.push_back(std::move(style));
  params.push_back(Param(L"Intensity", 100, 0, 200, 0.5, Shown::Percent, kAll));
  params.push_back(Param(L"Amplitude", 100, 0, 200, 0.5, Shown::Percent, kAll));
  params.push_back(Param(L"Speed", 100, 0, 300, 0.5, Shown::Percent, kAll));
  params.push_back(Param(L"Reaction", 100, 0, 200, 0.5, Shown::Percent, kAll));
  params.push_back(Param(L"Beat Falloff", 1000.0 / 7.0, 20, 2000, 1, Shown::Plain, kAll, L"ms"));
  params.push_back(Param(L"Beat Cooldown", 0, 0, 2000, 1, Shown::Plain, kAll, L"ms"));
  params.push_back(Param(L"Frequency Blend", 0, 0, 100, 0.5, Shown::Percent, kAll));
  params.push_back(Param(L"Onset Amount", 0, 0, 100, 0.5, Shown::Percent, kAll));
  params.push_back(Param(L"Sensitivity", 100, 0, 400, 0.5, Shown::Percent, kAll));
  params.push_back(Param(L"Attack", 20, 0, 500, 0.5, Shown::Plain, kAll, L"ms"));
  params.push_back(Param(L"Release", 250, 0, 2000, 1, Shown::Plain, kAll, L"ms"));
  params.push_back(Param(L"Time Smoothing", 0, 0, 1000, 1, Shown::Plain, kEdge, L"ms"));
  params.push_back(Param(L"Smoothing", 25, 0, 100, 0.4, Shown::Percent, kSpectrum));
  params.push_back(Param(L"Bands", 48, 4, 128, 0.3, Shown::Plain, kSpectrum));
  params.push_back(Param(L"Low Frequency", 40, 20, 2000, 0.5, Shown::Plain, kSpectrum, L"Hz"));
  params.push_back(Param(L"High Frequency", 16000, 200, 20000, 4, Shown::Plain, kSpectrum, L"Hz"));
  params.push_back(Choice(L"Mirror", 0, kMirror, {L"None", L"Horizontal", L"Vertical", L"Both"}));
  params.push_back(Choice(L"Channels", 0, kChannels, {L"Mono", L"Left and Right"}));
  params.push_back(Param(L"Fill", 70, 10, 100, 0.4, Shown::Percent, kFill));
  params.push_back(Param(L"Round Caps", 1, 0, 1, 0.01, Shown::Toggle, kBars));
  params.push_back(Param(L"Peak Hold", 0, 0, 1, 0.01, Shown::Toggle, kPeaks));
  params.push_back(Param(L"Peak Fall", 800, 100, 3000, 2, Shown::Plain, kPeaks, L"ms"));
  params.push_back(Param(L"Inner Radius", 35, 0, 90, 0.4, Shown::Percent, kRing));
  params.push_back(Param(L"Window", 4, 0.5, 30, 0.02, Shown::Plain, kScroll, L"s"));
  params.push_back(Param(L"Playhead", 50, 0, 100, 0.4, Shown::Percent, kScroll));
  params.push_back(Param(L"Depth", 32, 4, 128, 0.3, Shown::Plain, kDepth));
  params.push_back(Param(L"Perspective", 60, 0, 100, 0.4, Shown::Percent, kTerrain));
  params.push_back(Param(L"Size", 40, 10, 100, 0.4, Shown::Percent, kSize));
  params.push_back(Param(L"Rings", 1, 0, 1, 0.01, Shown::Toggle, kOrb));
  params.push_back(Choice(L"Shape", 0, kEdge, {L"Wave", L"Bars"}));
  params.push_back(Choice(L"Edge", 0, kEdge, {L"Bottom", L"Top", L"Left", L"Right"}));
  params.push_back(Choice(L"Align", 0, kEdge, {L"Start", L"Center", L"End"}));
  params.push_back(Param(L"Length", 55, 10, 100, 0.4, Shown::Percent, kEdge));
  params.push_back(Param(L"Fade", 40, 0, 100, 0.4, Shown::Percent, kEdge));
  params.push_back(Param(L"Height", 10, 2, 60, 0.3, Shown::Percent, kEdge));
  params.push_back(Param(L"Blur", 60, 0, 100, 0.4, Shown::Percent, kEdge));
  params.push_back(Param(L"Baseline", 8, 0, 50, 0.3, Shown::Percent, kEdge));
  params.push_back(Param(L"Ambient", 25, 0, 100, 0.4, Shown::Percent, kEdge));
  params.push_back(Param(L"Sway", 15, 0, 100, 0.4, Shown::Percent, kEdge));
  params.push_back(Param(L"Symmetric", 0, 0, 1, 0.01, Shown::Toggle, kEdge));
  EffectParam color = Param(L"Color", 0, 0, 1, 0.01, Shown::Plain, kAll);
  color.kind = EffectParamKind::Gradient;
  color.gradient = DefaultVisualizationGradient();
  params.push_back(std::move(color));
  params.push_back(Choice(L"Color Along", 0, kFirst33, {L"Height", L"Frequency", L"Time"}));
  params.push_back(Param(L"Glow", 30, 0, 100, 0.4, Shown::Percent, kFirst33));
  params.push_back(Choice(L"Beat Response", 1, kAll, {L"None", L"Pulse", L"Flash", L"Punch"}));
  params.push_back(Param(L"Beat Amount", 40, 0, 100, 0.4, Shown::Percent, kAll));
  params.push_back(Param(L"Offset", 0, -2000, 2000, 1, Shown::Plain, kAll, L"ms"));
  return params;
}

Gradient EdgeVisualizationGradient() {
  Gradient gradient = DefaultVisualizationGradient();
  constexpr double kEdgeColors[4][3] = {{0.98, 0.42, 0.62}, {0.96, 0.52, 0.70}, {0.90, 0.62, 0.86}, {0.80, 0.72, 0.98}};
  for (size_t k = 0; k < 4 && k < gradient.colorStops.size(); ++k) {
    GradientColorStop& stop = gradient.colorStops[k];
    stop.red = zo::Curve{kEdgeColors[k][0], {}};
    stop.green = zo::Curve{kEdgeColors[k][1], {}};
    stop.blue = zo::Curve{kEdgeColors[k][2], {}};
  }
  if (gradient.opacityStops.size() >= 2) {
    gradient.opacityStops[0].alpha = zo::Curve{100, {}};
    gradient.opacityStops[1].alpha = zo::Curve{35, {}};
  }
  return gradient;
}

}  // namespace rmt::project
