#include "reelmint/engine/overlay_effect_builders.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <numbers>

#include "reelmint/engine/layer_effect_clocks.h"
#include "reelmint/engine/layer_effect_stack.h"
#include "reelmint/project/backdrop_catalog.h"
#include "reelmint/project/effect.h"
#include "reelmint/project/effect_catalog.h"
#include "reelmint/project/generator_instance.h"
#include "reelmint/project/gradient.h"
#include "zo/core/gradient_ramp.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {
namespace {

constexpr int kOverlayKind = 10;
constexpr int kBackdropKind = 14;
constexpr std::size_t kFrozenSlot = 95;

// Overlay indexes of the families whose clock is not the wrapped program clock.
constexpr int32_t kBokeh = 3;
constexpr int32_t kDustAndScratches = 4;
constexpr int32_t kLightLeak = 5;
constexpr int32_t kShadowPattern = 9;

float F(double value) { return static_cast<float>(value); }

double Seconds(long long ticks) {
  return static_cast<double>(ticks) / static_cast<double>(zo::kTicksPerSecond);
}

// The family's own slots from 6 on, by overlay index.
// A fixed list of parameter names.
struct NameRow {
  std::size_t count;
  const wchar_t* names[13];
};

constexpr NameRow kNoNames{0, {}};

NameRow OverlaySlotNames(int32_t index) {
  static constexpr NameRow kNames[10] = {
      {8, {L"Amount", L"Size", L"Chroma", L"Shadows", L"Midtones", L"Highlights", L"Animate", L"Seed"}},
      {4, {L"Pattern", L"Levels", L"Amount", L"Animate"}},
      {6, {L"Shape", L"Cell Size", L"Angle", L"Aspect", L"Size Source", L"Sharpness"}},
      {11,
       {L"Density", L"Size", L"Size Variation", L"Softness", L"Aspect", L"Rotation", L"Drift Speed",
        L"Drift Direction", L"Seed", L"Shape", L"Sides"}},
      {6, {L"Specks", L"Scratches", L"Length", L"Thickness", L"Flicker", L"Seed"}},
      {13,
       {L"Angle", L"Position", L"Width", L"Softness", L"Bloom", L"Drift Speed", L"Shape", L"Origin X",
        L"Origin Y", L"Spread", L"Length", L"Ray Density", L"Seed"}},
      {0, {}},
      {5, {L"Octaves", L"Scale", L"Contrast", L"Drift Speed", L"Seed"}},
      {7, {L"Style", L"Scale", L"Relief", L"Fiber Amount", L"Crease Amount", L"Light Angle", L"Seed"}},
      {9,
       {L"Pattern", L"Softness", L"Scale", L"Angle", L"Position X", L"Position Y", L"Spacing", L"Seed",
        L"Sway"}},
  };
  return index >= 0 && index < 10 ? kNames[index] : kNoNames;
}

// The own controls of the thirteen backdrops that have them (slots 12..17).
NameRow BackdropControlNames(int32_t type) {
  static constexpr NameRow kScenes[6] = {
      {6, {L"Layout", L"Inset", L"Line Weight", L"Readout", L"Audio Meters", L"Meter Activity"}},
      {6, {L"Reticle", L"Vignette", L"Line Weight", L"Sway", L"Breathing Rate", L"Lens Glint"}},
      {6, {L"Layout", L"Camera Number", L"Timestamp", L"Scan Line", L"Detection Boxes", L"Interference"}},
      {6, {L"Geometry", L"Nodes", L"Line Weight", L"Glow", L"Pulse Width", L"Trail"}},
      {6, {L"Marks", L"Amount", L"Stroke", L"Roughness", L"Hold", L"Motion"}},
      {6, {L"Ornament", L"Coverage", L"Density", L"Line Weight", L"Leaf Motion", L"Shimmer"}},
  };
  static constexpr NameRow kQuiet[7] = {
      {5, {L"Quiet Area", L"Quiet Size", L"Beam Width", L"Spread", L"Dust"}},
      {5, {L"Quiet Area", L"Quiet Size", L"Panels", L"Gutter", L"Accent Width"}},
      {5, {L"Quiet Area", L"Quiet Size", L"Blocks", L"Stretch", L"Hold"}},
      {5, {L"Quiet Area", L"Quiet Size", L"Layers", L"Cut Roughness", L"Parallax"}},
      {5, {L"Quiet Area", L"Quiet Size", L"Registration", L"Ink Coverage", L"Paper Tooth"}},
      {5, {L"Quiet Area", L"Quiet Size", L"Columns", L"Row Density", L"Persistence"}},
      {5, {L"Quiet Area", L"Quiet Size", L"Weave", L"Relief", L"Light Spread"}},
  };
  if (type >= 72 && type <= 77) return kScenes[type - 72];
  if (type >= 86 && type <= 92) return kQuiet[type - 86];
  return kNoNames;
}

template <class Source>
void SlotsFrom(const Source& source, long long ticks, gfx::CompositeEffect& entry, std::size_t first,
               std::initializer_list<const wchar_t*> names) {
  std::size_t slot = first;
  for (const wchar_t* name : names) entry.parameters[slot++] = F(source.Evaluate(name, ticks));
}

template <class Source>
void SlotsFrom(const Source& source, long long ticks, gfx::CompositeEffect& entry, std::size_t first,
               const NameRow& row) {
  for (std::size_t k = 0; k < row.count; ++k)
    entry.parameters[first + k] = F(source.Evaluate(row.names[k], ticks));
}

// Stop indexes in offset order, equal offsets in list order, stops without a
// place (NaN offset) last; at most the compositor's stop count.
template <class Stops>
std::vector<std::size_t> SortedStops(const Stops& stops) {
  std::vector<std::size_t> order(stops.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const double x = stops[a].offset;
    const double y = stops[b].offset;
    if (std::isnan(y)) return !std::isnan(x);
    return x < y;
  });
  if (order.size() > static_cast<std::size_t>(gfx::CompositeGradient::kMaxStops)) {
    order.resize(gfx::CompositeGradient::kMaxStops);
  }
  return order;
}

void CopyGradient(const project::Gradient& gradient, long long ticks, gfx::CompositeGradient& out) {
  const zo::color::GradientRamp ramp = project::EvaluateGradient(gradient, ticks);
  out.shape = static_cast<int32_t>(ramp.shape);
  out.repeat = static_cast<int32_t>(ramp.repeat);
  out.interpolationSpace = static_cast<int32_t>(ramp.space);
  out.reverse = ramp.reverse;
  out.dither = ramp.dither;
  out.angle = F(ramp.angle);
  out.centerX = F(ramp.centerX);
  out.centerY = F(ramp.centerY);
  out.scale = F(ramp.scale);
  out.aspect = F(ramp.aspect);

  const std::vector<std::size_t> colors = SortedStops(ramp.colorStops);
  out.colorStopCount = static_cast<int32_t>(colors.size());
  for (std::size_t k = 0; k < colors.size(); ++k) {
    const zo::color::GradientColorStopValue& stop = ramp.colorStops[colors[k]];
    const zo::color::GradientCoords coords =
        zo::color::EncodeGradientColor(ramp.space, stop.red, stop.green, stop.blue);
    gfx::CompositeGradient::ColorStop& target = out.colorStops[k];
    target.offset = F(stop.offset / 100.0);
    target.c0 = F(coords.c0);
    target.c1 = F(coords.c1);
    target.c2 = F(coords.c2);
    target.midpoint = F(stop.midpoint);
    target.interpolation = static_cast<int32_t>(stop.interpolation);
  }
  const std::vector<std::size_t> opacities = SortedStops(ramp.opacityStops);
  out.opacityStopCount = static_cast<int32_t>(opacities.size());
  for (std::size_t k = 0; k < opacities.size(); ++k) {
    const zo::color::GradientOpacityStopValue& stop = ramp.opacityStops[opacities[k]];
    gfx::CompositeGradient::OpacityStop& target = out.opacityStops[k];
    target.offset = F(stop.offset / 100.0);
    target.alpha = F(stop.alpha / 100.0);
    target.midpoint = F(stop.midpoint);
    target.interpolation = static_cast<int32_t>(stop.interpolation);
  }
}

// The integer part of "Shape" clamped to [0, 3].
int32_t ShapeIndex(double shape) {
  if (!std::isfinite(shape)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(shape), 0.0, 3.0));
}

template <class Source>
gfx::CompositeEffect BuildOverlay(const Source& source, project::EffectType type, long long effectTicks,
                                  long long programTicks, uint64_t seedId) {
  gfx::CompositeEffect entry = DefaultCompositeEffect();
  entry.kind = kOverlayKind;
  const int32_t index = project::OverlayEffectIndex(type);
  entry.parameters[0] = F(index);
  SlotsFrom(source, effectTicks, entry, 1, {L"Blend Mode", L"Opacity", L"Ramp Source"});
  entry.parameters[4] = TimeSeed(programTicks, seedId);

  bool effectClock = index == kBokeh || index == kDustAndScratches;
  if (index == kLightLeak) effectClock = ShapeIndex(source.Evaluate(L"Shape", effectTicks)) != 0;
  if (index == kShadowPattern) effectClock = source.Evaluate(L"Sway", effectTicks) > 0.0;
  entry.parameters[5] = effectClock ? F(Seconds(effectTicks)) : WrappedSeconds(programTicks);

  SlotsFrom(source, effectTicks, entry, 6, OverlaySlotNames(index));

  if (index == kLightLeak) {
    const double a = Seconds(effectTicks);
    const double m = source.Evaluate(L"Motion Amount", effectTicks) / 100.0;
    const double b = source.Evaluate(L"Light Breathing", effectTicks) / 100.0;
    const double period = std::max(source.Evaluate(L"Motion Period", effectTicks), 2.0);
    const double theta = source.Evaluate(L"Motion Phase", effectTicks) * std::numbers::pi / 180.0 +
                         a * 2.0 * std::numbers::pi / period;
    entry.parameters[6] = F(entry.parameters[6] + 12.0 * m * std::sin(theta));
    entry.parameters[7] = F(entry.parameters[7] + 8.0 * m * std::sin(0.7 * theta));
    entry.parameters[13] = F(entry.parameters[13] + 6.0 * m * std::sin(0.7 * theta));
    entry.parameters[14] = F(entry.parameters[14] + 4.0 * m * std::sin(0.9 * theta));
    entry.parameters[2] = F(entry.parameters[2] * (1.0 - 0.15 * b * (0.5 + 0.5 * std::sin(theta))));
  }

  if (const project::EffectParam* gradient = source.Find(L"Gradient")) {
    CopyGradient(gradient->gradient, effectTicks, entry.gradient);
  }
  return entry;
}

template <class Source>
void PackGenerator(const Source& source, project::EffectType type, long long effectTicks,
                   gfx::CompositeEffect* entry) {
  if (entry == nullptr) return;
  SlotsFrom(source, effectTicks, *entry, 6,
            {L"Scale", L"Rotation", L"Offset X", L"Offset Y", L"Seed", L"Detail"});
  SlotsFrom(source, effectTicks, *entry, 12, BackdropControlNames(static_cast<int32_t>(type)));
}

template <class Source>
gfx::CompositeEffect BuildBackdrop(const Source& source, project::EffectType type, long long effectTicks,
                                   long long programTicks, uint64_t seedId) {
  gfx::CompositeEffect entry = BuildOverlay(source, type, effectTicks, programTicks, seedId);
  entry.kind = kBackdropKind;
  const int32_t index = project::BackdropEffectIndex(type);
  entry.parameters[0] = F(index);
  entry.parameters[3] = source.Evaluate(L"Ramp Source", effectTicks) < 0.5 ? 2.0f : 0.0f;
  entry.parameters[4] = BackdropSeed(seedId, index);
  const double speed = source.Evaluate(L"Speed", effectTicks);
  entry.parameters[5] = F(Seconds(programTicks) * speed / 100.0);
  entry.parameters[kFrozenSlot] = speed == 0.0 ? 1.0f : 0.0f;
  PackGenerator(source, type, effectTicks, &entry);
  return entry;
}

// A choice or count narrowed to int32; a value without one reads 0.
int32_t Whole(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

}  // namespace

const project::EffectParam* GeneratedParamView::Find(std::wstring_view name) const {
  if (params == nullptr) return nullptr;
  for (const project::EffectParam& param : *params) {
    if (param.name == name) return &param;
  }
  return nullptr;
}

double GeneratedParamView::Evaluate(std::wstring_view name, long long ticks) const {
  const project::EffectParam* param = Find(name);
  return param != nullptr ? param->value.Evaluate(ticks) : 0.0;
}

gfx::CompositeEffect BuildOverlayEffect(const project::Effect& effect, long long effectTicks,
                                        long long programTicks, uint64_t seedId) {
  return BuildOverlayEffectFrom(effect, effectTicks, programTicks, seedId);
}

gfx::CompositeEffect BuildOverlayEffectFrom(const project::Effect& source, long long effectTicks,
                                            long long programTicks, uint64_t seedId) {
  return BuildOverlay(source, source.type, effectTicks, programTicks, seedId);
}

gfx::CompositeEffect BuildOverlayEffectFrom(const GeneratedParamView& source, long long effectTicks,
                                            long long programTicks, uint64_t seedId) {
  return BuildOverlay(source, source.type, effectTicks, programTicks, seedId);
}

gfx::CompositeEffect BuildBackdropEffect(const project::Effect& effect, long long effectTicks,
                                         long long programTicks, uint64_t seedId) {
  return BuildBackdrop(effect, effect.type, effectTicks, programTicks, seedId);
}

gfx::CompositeEffect BuildBackdropEffect(const project::BackdropInstance& backdrop, long long effectTicks,
                                         long long programTicks, uint64_t seedId) {
  const GeneratedParamView view{backdrop.type, &backdrop.params};
  return BuildBackdrop(view, view.type, effectTicks, programTicks, seedId);
}

void PackBackdropGeneratorParameters(const project::Effect& source, long long effectTicks,
                                     gfx::CompositeEffect* compositeEffect) {
  PackGenerator(source, source.type, effectTicks, compositeEffect);
}

void PackBackdropGeneratorParameters(const GeneratedParamView& source, long long effectTicks,
                                     gfx::CompositeEffect* compositeEffect) {
  PackGenerator(source, source.type, effectTicks, compositeEffect);
}

gfx::CompositeEffect BuildParticleEffect(const std::vector<project::EffectParam>& parameterList,
                                         long long effectTicks, long long clockTicks) {
  static constexpr const wchar_t* kSettings[] = {
      L"Life",
      L"Life Variation",
      L"Seed",
      L"Emitter X",
      L"Emitter Y",
      L"Emitter Width",
      L"Emitter Height",
      L"Emitter Angle",
      L"Direction",
      L"Spread",
      L"Speed",
      L"Speed Variation",
      L"Radial",
      L"Gravity",
      L"Gravity Angle",
      L"Wind X",
      L"Wind Y",
      L"Drag",
      L"Turbulence",
      L"Turbulence Scale",
      L"Turbulence Speed",
      L"Orbit",
      L"Size",
      L"Size Variation",
      L"Grow",
      L"Softness",
      L"Aspect",
      L"Rotation",
      L"Spin",
      L"Spin Variation",
  };
  static constexpr const wchar_t* kTail[] = {L"Stretch", L"Opacity", L"Fade In", L"Fade Out",
                                             L"Color Variation"};

  const GeneratedParamView source{project::EffectType{39}, &parameterList};
  const long long t = effectTicks;
  gfx::CompositeEffect entry = DefaultCompositeEffect();
  entry.kind = 15;
  entry.particleCount = Whole(source.Evaluate(L"Particles", t));
  entry.particleEmission = Whole(source.Evaluate(L"Emit", t));
  entry.particleEmitterShape = Whole(source.Evaluate(L"Emitter", t));
  entry.particleSpriteShape = Whole(source.Evaluate(L"Shape", t));
  entry.particleBlend = Whole(source.Evaluate(L"Blend Mode", t));

  std::size_t slot = 0;
  entry.particleValues[slot++] = F(Seconds(clockTicks));
  for (const wchar_t* name : kSettings) entry.particleValues[slot++] = F(source.Evaluate(name, t));
  entry.particleValues[slot++] = source.Evaluate(L"Align to Motion", t) >= 0.5 ? 1.0f : 0.0f;
  for (const wchar_t* name : kTail) entry.particleValues[slot++] = F(source.Evaluate(name, t));

  zo::color::GradientRamp ramp;
  if (const project::EffectParam* color = source.Find(L"Color"))
    ramp = project::EvaluateGradient(color->gradient, t);
  for (int k = 0; k < gfx::CompositeEffect::kParticleRampSamples; ++k) {
    const double position = zo::color::NormalizeGradientCoordinate(ramp, k / 15.0);
    const zo::color::GradientSample sample = zo::color::SampleGradientRamp(ramp, position);
    entry.particleRamp[static_cast<std::size_t>(k)] = {F(sample.red), F(sample.green), F(sample.blue),
                                                       F(sample.alpha)};
  }
  return entry;
}

gfx::CompositeEffect BuildParticleEffect(const project::Effect& effect, long long effectTicks) {
  return BuildParticleEffect(effect.params, effectTicks, effectTicks);
}

gfx::CompositeEffect BuildParticleEffect(const std::vector<project::EffectParam>& parameterList,
                                         long long effectTicks) {
  return BuildParticleEffect(parameterList, effectTicks, effectTicks);
}

}  // namespace rmt::engine
