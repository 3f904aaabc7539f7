// The family builders of the layer effect stack.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "reelmint/engine/layer_effect_clocks.h"
#include "reelmint/engine/layer_effect_stack.h"
#include "reelmint/project/effect.h"
#include "reelmint/project/effect_catalog.h"
#include "reelmint/project/gradient.h"
#include "reelmint/project/post_effect.h"
#include "zo/core/look_image.h"
#include "zo/core/look_params.h"
#include "zo/core/look_payload.h"

namespace rmt::engine {
namespace {

float F(double value) { return static_cast<float>(value); }

// Stores the named parameters at `ticks` in consecutive slots from `first`.
void Slots(const project::Effect& effect, long long ticks, gfx::CompositeEffect& entry, std::size_t first,
           std::initializer_list<const wchar_t*> names) {
  std::size_t slot = first;
  for (const wchar_t* name : names) entry.parameters[slot++] = F(effect.Evaluate(name, ticks));
}

void Mix(const project::Effect& effect, long long ticks, gfx::CompositeEffect& entry) {
  entry.parameters[gfx::CompositeEffect::kMixSlot] = F(effect.Evaluate(L"Mix", ticks));
}

// The analog finish parameters: name, slot, default, range, and whether the
// value is a whole number.
struct FilmParam {
  const wchar_t* name;
  int slot;
  double defaultValue;
  double minimum;
  double maximum;
  bool rounded;
};

constexpr FilmParam kFilmParams[] = {
    {L"Process", 0, 0, 0, 2, true},
    {L"Response", 1, 3, 0, 3, true},
    {L"Tone", 2, 0, 0, 5, true},
    {L"Input Encoding", 3, 0, 0, 6, true},
    {L"Exposure", 4, 0, -6, 6, false},
    {L"Warmth", 5, 0, -100, 100, false},
    {L"Tint", 6, 0, -100, 100, false},
    {L"Contrast", 7, 1, 0, 2, false},
    {L"Saturation", 8, 1, 0, 2, false},
    {L"Lift", 9, 0, -0.25, 0.25, false},
    {L"Gamma", 10, 1, 0.25, 2, false},
    {L"Output Brightness", 11, 1, 0, 2, false},
    {L"Texture", 12, 1, 0, 3, true},
    {L"Grain", 13, 1, 0, 3, false},
    {L"Halation", 14, 1, 0, 1, false},
    {L"Halation Radius", 15, 1, 0, 2, false},
    {L"Grain Color", 16, 1, 0, 2, false},
    {L"Grain Softness", 17, 0, -1, 1, false},
    {L"Grain Roughness", 18, 0, -1, 1, false},
    {L"Flicker", 19, 0, 0, 1, false},
    {L"Dust", 20, 0, 0, 1, false},
    {L"Gate Weave", 21, 0, 0, 1, false},
    {L"Texture Seed", 22, 0, 0, 65535, true},
    {L"Mix", 94, 100, 0, 100, false},
};

// One frame at 24 fps.
constexpr long long kFilmFrameTicks = 10'584'000'000LL;

}  // namespace

gfx::CompositeEffect BuildCreativeEffect(const project::Effect& effect, long long effectTicks,
                                         long long programTicks) {
  gfx::CompositeEffect entry = DefaultCompositeEffect();
  entry.kind = 9;
  entry.parameters[0] = F(project::CreativeEffectIndex(effect.type));
  Slots(effect, effectTicks, entry, 1, {L"Intensity", L"Scale", L"Speed", L"Chaos", L"Hue"});
  entry.parameters[6] = WrappedSeconds(programTicks);
  Mix(effect, effectTicks, entry);
  return entry;
}

gfx::CompositeEffect BuildTapeEffect(const project::Effect& effect, long long effectTicks,
                                     long long programTicks) {
  static constexpr const wchar_t* kKnobs[5][3] = {
      {L"Tracking", L"Softness", L"Noise"}, {L"Grain", L"Flicker", L"Specks"},  {L"Scale", L"Drift", L"Heat"},
      {L"Glow", L"Grain", L"Vignette"},     {L"Fringe", L"Vignette", L"Punch"},
  };
  gfx::CompositeEffect entry = DefaultCompositeEffect();
  entry.kind = 11;
  const int32_t index = project::TapeEffectIndex(effect.type);
  entry.parameters[0] = F(index);
  entry.parameters[1] = F(effect.Evaluate(L"Amount", effectTicks));
  const int32_t row = index >= 0 && index < 4 ? index : 4;
  for (int k = 0; k < 3; ++k) entry.parameters[2 + k] = F(effect.Evaluate(kKnobs[row][k], effectTicks));
  const double speed = effect.Evaluate(L"Speed", effectTicks);
  entry.parameters[5] = F(speed);
  entry.parameters[6] = F(WrappedSeconds(programTicks) * std::max(speed / 100.0, 0.0));
  Mix(effect, effectTicks, entry);
  return entry;
}

gfx::CompositeEffect BuildPostFxEffect(const project::Effect& effect, long long effectTicks,
                                       long long programTicks) {
  gfx::CompositeEffect entry = DefaultCompositeEffect();
  entry.kind = static_cast<uint32_t>(static_cast<int32_t>(effect.type) - 76);
  entry.parameters[0] = F(effect.Evaluate(L"Amount", effectTicks));
  const project::PostFxDescription* row = project::PostFxDescriptionOf(effect.type);
  if (row != nullptr) {
    for (int k = 0; k < 4; ++k) {
      if (row->knobs[k].name != nullptr)
        entry.parameters[1 + k] = F(effect.Evaluate(row->knobs[k].name, effectTicks));
    }
    if (row->animated) entry.parameters[6] = PhaseSeconds(programTicks);
  }
  Mix(effect, effectTicks, entry);
  return entry;
}

gfx::CompositeEffect BuildAnalogTvEffect(const project::Effect& effect, long long effectTicks,
                                         long long programTicks) {
  gfx::CompositeEffect entry = DefaultCompositeEffect();
  entry.kind = 48;
  Slots(
      effect, effectTicks, entry, 0,
      {L"System", L"Signal", L"Snow", L"Chroma Bleed", L"Dot Crawl", L"Scanlines", L"Interlace", L"Sync Tear",
       L"Vertical Roll", L"Ghosting", L"Tracking", L"Color Drift", L"Geometry", L"Bloom", L"Vignette"});
  entry.parameters[15] = PhaseSeconds(programTicks);
  Mix(effect, effectTicks, entry);
  return entry;
}

gfx::CompositeEffect BuildReceiverEffect(const project::Effect& effect, long long effectTicks,
                                         long long programTicks) {
  gfx::CompositeEffect entry = DefaultCompositeEffect();
  entry.kind = 50;
  Slots(effect, effectTicks, entry, 0,
        {L"Signal", L"Vertical Hold", L"Horizontal Hold", L"Lock Speed", L"Black Level", L"Ghost",
         L"Ghost Delay", L"Hum", L"Caption Data", L"Head Switch", L"Jitter", L"Crinkle", L"Head Clog",
         L"Tracking", L"Search", L"Dropouts", L"Dropout Fix"});
  entry.parameters[17] = PhaseSeconds(programTicks);
  Mix(effect, effectTicks, entry);
  return entry;
}

gfx::CompositeEffect BuildChromaticZoomEffect(const project::Effect& effect, long long effectTicks,
                                              long long programTicks) {
  gfx::CompositeEffect entry = DefaultCompositeEffect();
  entry.kind = 51;
  Slots(effect, effectTicks, entry, 0,
        {L"Amount", L"Fringe", L"Center X", L"Center Y", L"Power", L"Softness", L"Grain", L"Vibrance"});
  entry.parameters[8] = PhaseSeconds(programTicks);
  Mix(effect, effectTicks, entry);
  return entry;
}

gfx::CompositeEffect BuildPictureTubeEffect(const project::Effect& effect, long long effectTicks,
                                            long long programTicks) {
  gfx::CompositeEffect entry = DefaultCompositeEffect();
  entry.kind = 52;
  Slots(effect, effectTicks, entry, 0,
        {L"Curve", L"Scanlines", L"Glow", L"Mask", L"Flicker", L"Fringe", L"Tint", L"Vignette"});
  entry.parameters[8] = PhaseSeconds(programTicks);
  Mix(effect, effectTicks, entry);
  return entry;
}

gfx::CompositeEffect BuildLensEffect(const project::Effect& effect, long long effectTicks) {
  static constexpr const wchar_t* kKnobs[5][4] = {
      {L"Length", L"Threshold", L"Tint", L"Softness"},
      {L"Swirl", L"Clear Center", L"Vignette", L"Softness"},
      {L"Size", L"Threshold", L"Lift", L"Warmth"},
      {L"Distortion", L"Fringe", L"Corner Softness", L"Vignette"},
      {L"Position", L"Focus Width", L"Angle", L"Falloff"},
  };
  gfx::CompositeEffect entry = DefaultCompositeEffect();
  entry.kind = 16;
  const int32_t index = std::clamp(project::LensEffectIndex(effect.type), 0, 4);
  entry.parameters[0] = F(index);
  entry.parameters[1] = F(effect.Evaluate(L"Amount", effectTicks));
  for (int k = 0; k < 4; ++k) entry.parameters[2 + k] = F(effect.Evaluate(kKnobs[index][k], effectTicks));
  Mix(effect, effectTicks, entry);
  return entry;
}

gfx::CompositeEffect BuildApertureEffect(const project::Effect& effect, long long effectTicks) {
  gfx::CompositeEffect entry = DefaultCompositeEffect();
  entry.kind = 47;
  const double shape = effect.Evaluate(L"Shape", effectTicks);
  int32_t code = std::isfinite(shape) ? static_cast<int32_t>(std::clamp(std::trunc(shape), 0.0, 3.0)) : 0;
  if (effect.Evaluate(L"Bars", effectTicks) >= 0.5) code += 4;
  entry.parameters[0] = F(code);
  Slots(effect, effectTicks, entry, 1, {L"Aspect", L"Amount", L"Softness", L"Center"});
  if (const project::EffectParam* bar = effect.Find(L"Bar Color")) {
    const zo::color::GradientSample color =
        zo::color::SampleGradientRamp(project::EvaluateGradient(bar->gradient, effectTicks), 0.5);
    entry.parameters[5] = F(color.red);
    entry.parameters[6] = F(color.green);
    entry.parameters[7] = F(color.blue);
  }
  return entry;
}

gfx::CompositeEffect BuildSwirlBokehEffect(const project::Effect& effect, long long effectTicks) {
  gfx::CompositeEffect entry = DefaultCompositeEffect();
  entry.kind = 53;
  Slots(effect, effectTicks, entry, 0,
        {L"Size", L"Swirl", L"Threshold", L"Shape", L"Rotation", L"Direction", L"Edge", L"Cat Eye", L"Rings",
         L"Fringe"});
  Mix(effect, effectTicks, entry);
  return entry;
}

gfx::CompositeEffect BuildFilmEmulationEffect(const project::Effect& effect, long long effectTicks,
                                              long long clockTicks) {
  gfx::CompositeEffect entry = DefaultCompositeEffect();
  entry.kind = 49;
  for (const FilmParam& row : kFilmParams) {
    double v = effect.Evaluate(row.name, effectTicks);
    if (!std::isfinite(v)) v = row.defaultValue;
    if (v < row.minimum) {
      v = row.minimum;
    } else if (v > row.maximum) {
      v = row.maximum;
    }
    if (row.rounded) v = std::floor(v + 0.5);
    entry.parameters[static_cast<std::size_t>(row.slot)] = F(v);
  }
  const long long frame = clockTicks / kFilmFrameTicks;
  entry.parameters[23] = F(static_cast<double>(static_cast<uint64_t>(frame) & 0xffffULL));
  return entry;
}

gfx::CompositeEffect BuildLookEffect(const project::Effect& effect, long long effectTicks, uint64_t clipId,
                                     long long programTicks) {
  gfx::CompositeEffect entry = DefaultCompositeEffect();
  entry.kind = 8;
  for (const zo::look::LookParamDesc& row : zo::look::kLookParams) {
    entry.parameters[static_cast<std::size_t>(row.slot)] = F(effect.Evaluate(row.key, effectTicks));
  }
  entry.parameters[88] = TimeSeed(programTicks, clipId);
  entry.parameters[89] = F(static_cast<double>(WrappedMilliseconds(programTicks)));
  zo::look::LookPayload payload;
  std::copy(entry.parameters.begin(), entry.parameters.end(), payload.slots.begin());
  entry.parameters[90] = zo::look::LookNeedsPyramid(payload) ? 1.0f : 0.0f;
  return entry;
}

}  // namespace rmt::engine
