#include "reelmint/gfx/smart_transition_programs_cinematic.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace rmt::gfx {
namespace {

using detail::ClampOrLow;

constexpr double kCatchCutLag = 0.08;
constexpr double kMinTimeSkipSteps = 3.0;
constexpr double kMaxTimeSkipSteps = 12.0;

constexpr TransitionInputRequest AtFraction(TransitionInputSide side, double fraction) {
  return {side, TransitionInputMoment::kFraction, fraction};
}

// The named parameters as read, in order, from params0.x on.
void RecordAsRead(const TransitionRenderContext& render, TransitionRecorder& recorder,
                  std::initializer_list<const wchar_t*> names) {
  std::array<float, 8> lanes{};
  std::size_t lane = 0;
  for (const wchar_t* name : names) lanes[lane++] = detail::AsReadLane(render.context, name);
  detail::RecordStandardPass(render, recorder, lanes);
}

}  // namespace

namespace detail {

void HeldOutgoingProgram::Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const {
  StandardTransitionPlan(context, plan);
  if (context.hasOutgoing) plan.inputs.push_back(AtFraction(TransitionInputSide::kOutgoing, 0.0));
}

}  // namespace detail

void CatchCutProgram::Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const {
  StandardTransitionPlan(context, plan);
  if (context.hasOutgoing) {
    const double lagging =
        ClampOrLow(context.progress - kCatchCutLag, 0.0, std::numeric_limits<double>::infinity());
    plan.inputs.push_back(AtFraction(TransitionInputSide::kOutgoing, lagging));
  }
}

void RewindBridgeProgram::Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const {
  StandardTransitionPlan(context, plan);
  if (context.hasOutgoing) {
    // The outgoing picture runs back to the start of the span by half way.
    const double rewound = ClampOrLow(1.0 - 2.0 * context.progress, 0.0, 1.0);
    plan.inputs.push_back(AtFraction(TransitionInputSide::kOutgoing, rewound));
  }
  if (context.hasIncoming) {
    plan.inputs.push_back({TransitionInputSide::kIncoming, TransitionInputMoment::kBoundary, 0.0});
  }
}

void TimeSkipProgram::Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const {
  StandardTransitionPlan(context, plan);
  // Both pictures advance in steps: the start of the step the progress is in.
  const double steps = ClampOrLow(Param(context, L"Steps"), kMinTimeSkipSteps, kMaxTimeSkipSteps);
  const double stepped = std::floor(steps * ClampOrLow(context.progress, 0.0, 1.0)) / steps;
  if (context.hasOutgoing) plan.inputs.push_back(AtFraction(TransitionInputSide::kOutgoing, stepped));
  if (context.hasIncoming) plan.inputs.push_back(AtFraction(TransitionInputSide::kIncoming, stepped));
}

void CatchCutProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Tighten", L"Smear"});
}

void DualCanvasProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Border"});
}

void ExposureSlamProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Exposure", L"Punch"});
}

void PanelSpreadProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Gutter", L"Stagger"});
}

void FreezeBeatProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Punch"});
}

void CorridorFoldProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Depth"});
}

void ThresholdShiftProgram::Render(const TransitionRenderContext& render,
                                   TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Edge"});
}

void BureauStampProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Bleed"});
}

void StutterCutProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Fracture", L"Steps"});
}

void RewindBridgeProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Ghost"});
}

void FacetFractureProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Refraction", L"Facets"});
}

void LightBurnProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Softness", L"Bloom"});
}

void DoublePlateProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Red Mix"});
}

void SpiralGateProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Turns"});
}

void StrandDrawProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Light"});
}

void ChapterSmashProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Hold"});
}

void SafeCircleProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Softness"});
}

void FogFrontProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Density"});
}

void HorrorFlashProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Flash"});
}

void TimefallProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Rain"});
}

void SnapshotHoldProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Frame"});
}

void ConcreteIrisProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Texture"});
}

void TimeSkipProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordAsRead(render, recorder, {L"Steps"});
}

constinit const CatchCutProgram kCatchCut;
constinit const DualCanvasProgram kDualCanvas;
constinit const ExposureSlamProgram kExposureSlam;
constinit const PanelSpreadProgram kPanelSpread;
constinit const FreezeBeatProgram kFreezeBeat;
constinit const CorridorFoldProgram kCorridorFold;
constinit const ThresholdShiftProgram kThresholdShift;
constinit const BureauStampProgram kBureauStamp;
constinit const StutterCutProgram kStutterCut;
constinit const RewindBridgeProgram kRewindBridge;
constinit const FacetFractureProgram kFacetFracture;
constinit const LightBurnProgram kLightBurn;
constinit const DoublePlateProgram kDoublePlate;
constinit const SpiralGateProgram kSpiralGate;
constinit const StrandDrawProgram kStrandDraw;
constinit const ChapterSmashProgram kChapterSmash;
constinit const SafeCircleProgram kSafeCircle;
constinit const FogFrontProgram kFogFront;
constinit const HorrorFlashProgram kHorrorFlash;
constinit const TimefallProgram kTimefall;
constinit const SnapshotHoldProgram kSnapshotHold;
constinit const ConcreteIrisProgram kConcreteIris;
constinit const TimeSkipProgram kTimeSkip;

}  // namespace rmt::gfx
