#include "reelmint/gfx/smart_transition_programs_legacy.h"

#include "reelmint/project/smart_transition_catalog.h"

namespace rmt::gfx {
namespace {

using detail::AsReadLane;
using detail::PercentLane;
using detail::PerMilleLane;
using detail::RadiansLane;
using detail::RecordStandardPass;

constexpr float kBandScale = 0.002f;

// Four parameters read as percentages into params0.
void RecordFourPercent(const TransitionRenderContext& render, TransitionRecorder& recorder, const wchar_t* x,
                       const wchar_t* y, const wchar_t* z, const wchar_t* w) {
  const TransitionPlanContext& c = render.context;
  RecordStandardPass(
      render, recorder,
      {PercentLane(c, x), PercentLane(c, y), PercentLane(c, z), PercentLane(c, w), 0, 0, 0, 0});
}

}  // namespace

void DissolveProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  const TransitionPlanContext& c = render.context;
  RecordStandardPass(render, recorder,
                     {AsReadLane(c, L"Curve"), PercentLane(c, L"Dip"), AsReadLane(c, L"Dip Color"),
                      PercentLane(c, L"Hold"), 0, 0, 0, 0});
}

void WipeProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  const TransitionPlanContext& c = render.context;
  const float shape = AsReadLane(c, L"Shape");
  const float angle = RadiansLane(c, L"Angle");
  const float softness = PerMilleLane(c, L"Softness");
  const float border = PerMilleLane(c, L"Border");
  // The border colour is a choice: the first (below 0.5) is lane value 1.
  const float firstBorderColor = Param(c, L"Border Color") < 0.5 ? 1.0f : 0.0f;
  RecordStandardPass(render, recorder, {shape, angle, softness, border, firstBorderColor, 0, 0, 0});
}

void ShapeBandProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  const TransitionPlanContext& c = render.context;
  RecordStandardPass(render, recorder,
                     {AsReadLane(c, L"Shape"), RadiansLane(c, L"Angle"), AsReadLane(c, L"Count"),
                      AsReadLane(c, L"Band") * kBandScale, PerMilleLane(c, L"Softness"),
                      AsReadLane(c, L"Palette"), PercentLane(c, L"Stagger"), 0});
}

void ChromaBloomProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  const TransitionPlanContext& c = render.context;
  RecordStandardPass(
      render, recorder,
      {PercentLane(c, L"Separation"), RadiansLane(c, L"Spin"), PercentLane(c, L"Softness"), 0, 0, 0, 0, 0});
}

void MeltProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  const TransitionPlanContext& c = render.context;
  RecordStandardPass(render, recorder,
                     {PercentLane(c, L"Drip Length"), PercentLane(c, L"Variation"), PercentLane(c, L"Smear"),
                      0, 0, 0, 0, 0});
}

void KaleidoscopeFoldProgram::Render(const TransitionRenderContext& render,
                                     TransitionRecorder& recorder) const {
  const TransitionPlanContext& c = render.context;
  RecordStandardPass(
      render, recorder,
      {AsReadLane(c, L"Segments"), RadiansLane(c, L"Twist"), PercentLane(c, L"Center Bias"), 0, 0, 0, 0, 0});
}

void HeatPassProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  const TransitionPlanContext& c = render.context;
  RecordStandardPass(
      render, recorder,
      {PercentLane(c, L"Distortion"), PercentLane(c, L"Scale"), RadiansLane(c, L"Direction"), 0, 0, 0, 0, 0});
}

void ColorBridgeProgram::Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const {
  StandardTransitionPlan(context, plan);
  if (context.hasOutgoing) {
    plan.inputs.push_back({TransitionInputSide::kOutgoing, TransitionInputMoment::kBoundary, 0.0});
  }
  if (context.hasIncoming) {
    plan.inputs.push_back({TransitionInputSide::kIncoming, TransitionInputMoment::kBoundary, 0.0});
  }
}

void ColorBridgeProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  const TransitionPlanContext& c = render.context;
  RecordStandardPass(render, recorder,
                     {PercentLane(c, L"Hold"), PercentLane(c, L"Saturation"), 0, 0, 0, 0, 0, 0});
}

void LumaDissolveProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  const TransitionPlanContext& c = render.context;
  RecordStandardPass(render, recorder,
                     {AsReadLane(c, L"Order"), PercentLane(c, L"Edge Softness"), 0, 0, 0, 0, 0, 0});
}

void ChannelChangeProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  const TransitionPlanContext& c = render.context;
  const float snow = PercentLane(c, L"Snow");
  const float roll = PercentLane(c, L"Roll");
  const float tear = PercentLane(c, L"Tear");
  // Where the package hands over from the outgoing to the incoming picture.
  const float handover = c.package != nullptr ? static_cast<float>(c.package->handover) : 0.5f;
  RecordStandardPass(render, recorder,
                     {snow, roll, tear, handover, AsReadLane(c, L"Static Size"), PercentLane(c, L"Scanlines"),
                      PercentLane(c, L"Curvature"), PercentLane(c, L"Color Bleed")});
}

void CrtCollapseProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordFourPercent(render, recorder, L"Collapse", L"Line Bloom", L"Afterglow", L"Phosphor");
}

void UhfDialSpinProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  const TransitionPlanContext& c = render.context;
  RecordStandardPass(render, recorder,
                     {AsReadLane(c, L"Stations"), PercentLane(c, L"Ghosting"), PercentLane(c, L"Snow"),
                      PercentLane(c, L"Mistune"), 0, 0, 0, 0});
}

void VerticalRollProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordFourPercent(render, recorder, L"Roll Speed", L"Bar Width", L"Bar Noise", L"Settle");
}

void SignalDropoutProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordFourPercent(render, recorder, L"Decay", L"Blocking", L"Snow", L"Snap");
}

void DegaussSwapProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  RecordFourPercent(render, recorder, L"Wobble", L"Fringe", L"Bloom", L"Rings");
}

void SlideCarouselProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  const TransitionPlanContext& c = render.context;
  RecordStandardPass(render, recorder,
                     {PercentLane(c, L"Lamp"), PercentLane(c, L"Dust"), PercentLane(c, L"Bounce"),
                      PercentLane(c, L"Defocus"), PercentLane(c, L"Gate"), 0, 0, 0});
}

void LensRevolverProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  const TransitionPlanContext& c = render.context;
  RecordStandardPass(render, recorder,
                     {PercentLane(c, L"Distortion"), PercentLane(c, L"Chromatic Aberration"),
                      AsReadLane(c, L"Clicks"), 0, 0, 0, 0, 0});
}

void GateFlareProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  const TransitionPlanContext& c = render.context;
  RecordStandardPass(render, recorder,
                     {PercentLane(c, L"Bloom"), PercentLane(c, L"Warmth"), RadiansLane(c, L"Entry"),
                      PercentLane(c, L"Weave"), PercentLane(c, L"Grain"), 0, 0, 0});
}

void ImageCircleProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  const TransitionPlanContext& c = render.context;
  RecordStandardPass(
      render, recorder,
      {PercentLane(c, L"Chromatic Aberration"), PercentLane(c, L"Distortion"), PercentLane(c, L"Falloff"),
       PercentLane(c, L"Smear"), PercentLane(c, L"Glare"), 0, 0, 0});
}

void FilterSlideProgram::Render(const TransitionRenderContext& render, TransitionRecorder& recorder) const {
  const TransitionPlanContext& c = render.context;
  RecordStandardPass(render, recorder,
                     {RadiansLane(c, L"Angle"), PercentLane(c, L"Diffusion"), PercentLane(c, L"Streak"),
                      PercentLane(c, L"Edge"), PercentLane(c, L"Bend"), 0, 0, 0});
}

void AnamorphicPullProgram::Render(const TransitionRenderContext& render,
                                   TransitionRecorder& recorder) const {
  RecordFourPercent(render, recorder, L"Squeeze", L"Streak", L"Softness", L"Fringe");
}

constinit const DissolveProgram kDissolve;
constinit const WipeProgram kWipe;
constinit const ShapeBandProgram kShapeBand;
constinit const ChromaBloomProgram kChromaBloom;
constinit const MeltProgram kMelt;
constinit const KaleidoscopeFoldProgram kKaleidoscopeFold;
constinit const HeatPassProgram kHeatPass;
constinit const ColorBridgeProgram kColorBridge;
constinit const LumaDissolveProgram kLumaDissolve;
constinit const ChannelChangeProgram kChannelChange;
constinit const CrtCollapseProgram kCrtCollapse;
constinit const UhfDialSpinProgram kUhfDialSpin;
constinit const VerticalRollProgram kVerticalRoll;
constinit const SignalDropoutProgram kSignalDropout;
constinit const DegaussSwapProgram kDegaussSwap;
constinit const SlideCarouselProgram kSlideCarousel;
constinit const LensRevolverProgram kLensRevolver;
constinit const GateFlareProgram kGateFlare;
constinit const ImageCircleProgram kImageCircle;
constinit const FilterSlideProgram kFilterSlide;
constinit const AnamorphicPullProgram kAnamorphicPull;

}  // namespace rmt::gfx
