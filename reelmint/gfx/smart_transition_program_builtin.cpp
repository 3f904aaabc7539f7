#include "reelmint/gfx/smart_transition_program_builtin.h"

#include <cmath>

#include "reelmint/gfx/transition_recorder.h"
#include "zo/core/easing.h"

namespace rmt::gfx {
namespace {

constexpr double kPercent = 0.01;
constexpr double kDegreesToRadians = 0.0174532925199433;

float Read(const TransitionPlanContext& context, const wchar_t* name, double scale = 1.0) {
  return static_cast<float>(Param(context, name) * scale);
}

// "Easing" rounded to the nearest ease and clamped to the known ones; a
// non-finite value reads as Linear.
zo::KineticEase EaseOf(double value) {
  double rounded = std::round(value);
  if (!(rounded >= 0.0)) rounded = 0.0;
  if (rounded > 5.0) rounded = 5.0;
  return static_cast<zo::KineticEase>(static_cast<int>(rounded));
}

}  // namespace

void EditorialProgram::Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const {
  StandardTransitionPlan(context, plan);
}

void EditorialProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  const TransitionPlanContext& context = render.context;
  TransitionShaderConstants constants = CommonTransitionConstants(context);
  constants.params = {Read(context, L"Softness"), Read(context, L"Texture"), Read(context, L"Glow"), style_,
                      Read(context, L"Embers"),   Read(context, names_[0]), Read(context, names_[1]),
                      Read(context, names_[2])};
  recorder.Add(StandardTransitionPass(render, constants));
}

void BuiltinKineticProgram::Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const {
  StandardTransitionPlan(context, plan);
}

void BuiltinKineticProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  const TransitionPlanContext& context = render.context;
  TransitionShaderConstants constants = CommonTransitionConstants(context);
  constants.params[0] = Read(context, L"Variant");
  constants.params[1] = Read(context, L"Amount", kPercent);
  constants.params[2] = Read(context, L"Direction", kDegreesToRadians);
  constants.params[3] = Read(context, L"Motion Blur", kPercent);
  constants.params[4] =
      static_cast<float>(zo::ApplyKineticEase(context.progress, EaseOf(Param(context, L"Easing"))));
  recorder.Add(StandardTransitionPass(render, constants));
}

void BuiltinSpatialProgram::Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const {
  StandardTransitionPlan(context, plan);
}

void BuiltinSpatialProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  const TransitionPlanContext& context = render.context;
  TransitionShaderConstants constants = CommonTransitionConstants(context);
  constants.params = {Read(context, L"Variant"),          Read(context, L"Perspective", kPercent),
                      Read(context, L"Shading", kPercent), Read(context, L"Travel", kPercent),
                      Read(context, L"Softness", kPercent), Read(context, L"Center X", kPercent),
                      Read(context, L"Center Y", kPercent), 0.0f};
  recorder.Add(StandardTransitionPass(render, constants));
}

constinit const EditorialProgram kGlassSlide{"glassSlide", 0.0f, L"Travel", L"Roundness", L"Refraction"};
constinit const EditorialProgram kGlassDissolve{"glassDissolve", 1.0f, L"Travel", L"Roundness", L"Refraction"};
constinit const EditorialProgram kSilverBurn{"silverBurn", 2.0f, L"Direction", L"Burn Width", L"Desaturation"};
constinit const EditorialProgram kRaySweep{"raySweep", 3.0f, L"Ray Spread", L"Ray Length", L"Ray Angle"};
constinit const EditorialProgram kDvSplice{"dvSplice", 0.0f, L"Block Size", L"Chroma Loss", L"Block Offset"};
constinit const EditorialProgram kTapeHandoff{"tapeHandoff", 1.0f, L"Tracking Width", L"Tape Slip", L"Color Bleed"};
constinit const EditorialProgram kPhosphorVeil{"phosphorVeil", 2.0f, L"Scanlines", L"Beam Width", L"Phosphor Bloom"};
constinit const EditorialProgram kArchiveGate{"archiveGate", 3.0f, L"Gate Weave", L"Desaturation", L"Dust"};
constinit const EditorialProgram kProjectorAdvance{"projectorAdvance", 4.0f, L"Film Advance", L"Shutter",
                                                   L"Gate Weave"};
constinit const EditorialProgram kPaperBurn{"paperBurn", 0.0f, L"Direction", L"Edge Detail", L"Charring"};
constinit const EditorialProgram kFilmBurn{"filmBurn", 1.0f, L"Direction", L"Edge Detail", L"Desaturation"};
constinit const EditorialProgram kPlasticBurn{"plasticBurn", 2.0f, L"Direction", L"Edge Detail", L"Refraction"};
constinit const BuiltinKineticProgram kBuiltinKinetic;
constinit const BuiltinSpatialProgram kBuiltinSpatial;

}  // namespace rmt::gfx
