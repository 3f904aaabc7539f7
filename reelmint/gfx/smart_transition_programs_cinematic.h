#pragma once
// The cinematic family of package programs: the parameters are uploaded as
// read, in order, into params0. Most plan the standard frame; some also ask
// for the outgoing picture from earlier in the span (held, lagging or
// rewinding) or for both pictures at stepped times.

#include <string_view>

#include "reelmint/gfx/smart_transition_programs_common.h"

namespace rmt::gfx {
namespace detail {

/// The standard plan plus the outgoing picture at the start of the span.
class HeldOutgoingProgram : public SmartTransitionProgram {
 public:
  void Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const override;
};

}  // namespace detail

class CatchCutProgram final : public SmartTransitionProgram {
 public:
  std::string_view PackageId() const override { return "catchCut"; }
  void Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const override;
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class DualCanvasProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "dualCanvas"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class ExposureSlamProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "exposureSlam"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class PanelSpreadProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "panelSpread"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class FreezeBeatProgram final : public detail::HeldOutgoingProgram {
 public:
  std::string_view PackageId() const override { return "freezeBeat"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class CorridorFoldProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "corridorFold"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class ThresholdShiftProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "thresholdShift"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class BureauStampProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "bureauStamp"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class StutterCutProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "stutterCut"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class RewindBridgeProgram final : public SmartTransitionProgram {
 public:
  std::string_view PackageId() const override { return "rewindBridge"; }
  void Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const override;
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class FacetFractureProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "facetFracture"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class LightBurnProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "lightBurn"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class DoublePlateProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "doublePlate"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class SpiralGateProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "spiralGate"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class StrandDrawProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "strandDraw"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class ChapterSmashProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "chapterSmash"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class SafeCircleProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "safeCircle"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class FogFrontProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "fogFront"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class HorrorFlashProgram final : public detail::HeldOutgoingProgram {
 public:
  std::string_view PackageId() const override { return "horrorFlash"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class TimefallProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "timefall"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class SnapshotHoldProgram final : public detail::HeldOutgoingProgram {
 public:
  std::string_view PackageId() const override { return "snapshotHold"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class ConcreteIrisProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "concreteIris"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class TimeSkipProgram final : public SmartTransitionProgram {
 public:
  std::string_view PackageId() const override { return "timeSkip"; }
  void Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const override;
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

extern const CatchCutProgram kCatchCut;
extern const DualCanvasProgram kDualCanvas;
extern const ExposureSlamProgram kExposureSlam;
extern const PanelSpreadProgram kPanelSpread;
extern const FreezeBeatProgram kFreezeBeat;
extern const CorridorFoldProgram kCorridorFold;
extern const ThresholdShiftProgram kThresholdShift;
extern const BureauStampProgram kBureauStamp;
extern const StutterCutProgram kStutterCut;
extern const RewindBridgeProgram kRewindBridge;
extern const FacetFractureProgram kFacetFracture;
extern const LightBurnProgram kLightBurn;
extern const DoublePlateProgram kDoublePlate;
extern const SpiralGateProgram kSpiralGate;
extern const StrandDrawProgram kStrandDraw;
extern const ChapterSmashProgram kChapterSmash;
extern const SafeCircleProgram kSafeCircle;
extern const FogFrontProgram kFogFront;
extern const HorrorFlashProgram kHorrorFlash;
extern const TimefallProgram kTimefall;
extern const SnapshotHoldProgram kSnapshotHold;
extern const ConcreteIrisProgram kConcreteIris;
extern const TimeSkipProgram kTimeSkip;

}  // namespace rmt::gfx
