#include "reelmint/gfx/smart_transition_programs_kinetic.h"

#include "reelmint/gfx/transition_recorder.h"

namespace rmt::gfx {
namespace {

using detail::ClampOrLow;

constexpr double kDegreesToRadians = 0.0174532925199433;

double Smoothstep(double x) { return x * x * (3.0 - 2.0 * x); }

}  // namespace

TransitionShaderConstants KineticConstants(const TransitionPlanContext& context) {
  TransitionShaderConstants constants = CommonTransitionConstants(context);
  constants.intensity = static_cast<float>(Param(context, L"Intensity")) * detail::kLanePercent;

  const double amount = ClampOrLow(Param(context, L"Amount") * 0.01, 0.0, 2.0);
  const double elasticity = ClampOrLow(Param(context, L"Elasticity") * 0.01, 0.0, 1.0);
  const double softness = ClampOrLow(Param(context, L"Softness") * 0.01, 0.0, 1.0);
  const double e = ClampOrLow(context.progress, 0.0, 1.0);
  const double r = 1.0 - e;
  const double outgoing = Smoothstep(e);
  // Undershoots below zero before it settles when the elasticity is above 0.
  const double overshoot = 1.7 * elasticity;
  const double incoming = r * r * ((1.0 + overshoot) * r - overshoot);
  double blend = outgoing;
  if (context.hasOutgoing && context.hasIncoming) {
    const double w = 0.18 + 0.25 * softness;
    blend = Smoothstep(ClampOrLow((e - 0.5 + w) / (2.0 * w), 0.0, 1.0));
  }
  const double envelope = 16.0 * e * e * r * r;

  constants.params = {static_cast<float>(Param(context, L"Direction") * kDegreesToRadians),
                      static_cast<float>(amount),
                      static_cast<float>(elasticity),
                      static_cast<float>(softness),
                      static_cast<float>(outgoing),
                      static_cast<float>(incoming),
                      static_cast<float>(blend),
                      static_cast<float>(envelope)};
  return constants;
}

namespace detail {

void KineticProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  recorder.Add(StandardTransitionPass(render, KineticConstants(render.context)));
}

}  // namespace detail

constinit const SpringPushProgram kSpringPush;
constinit const GlideSweepProgram kGlideSweep;
constinit const ScaleRelayProgram kScaleRelay;
constinit const ScaleRetreatProgram kScaleRetreat;
constinit const ElasticArcProgram kElasticArc;
constinit const TiltDissolveProgram kTiltDissolve;
constinit const StretchFlowProgram kStretchFlow;
constinit const SqueezeReleaseProgram kSqueezeRelease;
constinit const RippleDriftProgram kRippleDrift;
constinit const LensDriftProgram kLensDrift;
constinit const CornerLiftProgram kCornerLift;
constinit const RibbonFlowProgram kRibbonFlow;
constinit const FocusPullProgram kFocusPull;
constinit const VeilSweepProgram kVeilSweep;
constinit const ContourFlowProgram kContourFlow;
constinit const FrameBloomProgram kFrameBloom;
constinit const PrismSweepProgram kPrismSweep;
constinit const SliceCascadeProgram kSliceCascade;

}  // namespace rmt::gfx
