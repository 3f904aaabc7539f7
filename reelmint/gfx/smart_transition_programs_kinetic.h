#pragma once
// The elastic kinetic family of package programs. All share one constant
// builder, which computes the two pictures' motion curves, their crossfade
// and the motion envelope on the CPU, and all plan the standard frame.

#include <string_view>

#include "reelmint/gfx/smart_transition_programs_common.h"

namespace rmt::gfx {

/// The sixteen constants of an elastic kinetic frame: the common fields, the
/// direction of travel in radians, the travel amount (0..2), elasticity and
/// softness (0..1), the outgoing and incoming motion curves, the crossfade and
/// the envelope. A NaN where a value is clamped reads as the low end.
TransitionShaderConstants KineticConstants(const TransitionPlanContext& context);

namespace detail {

/// Records the standard pass carrying KineticConstants.
class KineticProgram : public StandardPlanProgram {
 public:
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

}  // namespace detail

class SpringPushProgram final : public detail::KineticProgram {
 public:
  std::string_view PackageId() const override { return "springPush"; }
};

class GlideSweepProgram final : public detail::KineticProgram {
 public:
  std::string_view PackageId() const override { return "glideSweep"; }
};

class ScaleRelayProgram final : public detail::KineticProgram {
 public:
  std::string_view PackageId() const override { return "scaleRelay"; }
};

class ScaleRetreatProgram final : public detail::KineticProgram {
 public:
  std::string_view PackageId() const override { return "scaleRetreat"; }
};

class ElasticArcProgram final : public detail::KineticProgram {
 public:
  std::string_view PackageId() const override { return "elasticArc"; }
};

class TiltDissolveProgram final : public detail::KineticProgram {
 public:
  std::string_view PackageId() const override { return "tiltDissolve"; }
};

class StretchFlowProgram final : public detail::KineticProgram {
 public:
  std::string_view PackageId() const override { return "stretchFlow"; }
};

class SqueezeReleaseProgram final : public detail::KineticProgram {
 public:
  std::string_view PackageId() const override { return "squeezeRelease"; }
};

class RippleDriftProgram final : public detail::KineticProgram {
 public:
  std::string_view PackageId() const override { return "rippleDrift"; }
};

class LensDriftProgram final : public detail::KineticProgram {
 public:
  std::string_view PackageId() const override { return "lensDrift"; }
};

class CornerLiftProgram final : public detail::KineticProgram {
 public:
  std::string_view PackageId() const override { return "cornerLift"; }
};

class RibbonFlowProgram final : public detail::KineticProgram {
 public:
  std::string_view PackageId() const override { return "ribbonFlow"; }
};

class FocusPullProgram final : public detail::KineticProgram {
 public:
  std::string_view PackageId() const override { return "focusPull"; }
};

class VeilSweepProgram final : public detail::KineticProgram {
 public:
  std::string_view PackageId() const override { return "veilSweep"; }
};

class ContourFlowProgram final : public detail::KineticProgram {
 public:
  std::string_view PackageId() const override { return "contourFlow"; }
};

class FrameBloomProgram final : public detail::KineticProgram {
 public:
  std::string_view PackageId() const override { return "frameBloom"; }
};

class PrismSweepProgram final : public detail::KineticProgram {
 public:
  std::string_view PackageId() const override { return "prismSweep"; }
};

class SliceCascadeProgram final : public detail::KineticProgram {
 public:
  std::string_view PackageId() const override { return "sliceCascade"; }
};

extern const SpringPushProgram kSpringPush;
extern const GlideSweepProgram kGlideSweep;
extern const ScaleRelayProgram kScaleRelay;
extern const ScaleRetreatProgram kScaleRetreat;
extern const ElasticArcProgram kElasticArc;
extern const TiltDissolveProgram kTiltDissolve;
extern const StretchFlowProgram kStretchFlow;
extern const SqueezeReleaseProgram kSqueezeRelease;
extern const RippleDriftProgram kRippleDrift;
extern const LensDriftProgram kLensDrift;
extern const CornerLiftProgram kCornerLift;
extern const RibbonFlowProgram kRibbonFlow;
extern const FocusPullProgram kFocusPull;
extern const VeilSweepProgram kVeilSweep;
extern const ContourFlowProgram kContourFlow;
extern const FrameBloomProgram kFrameBloom;
extern const PrismSweepProgram kPrismSweep;
extern const SliceCascadeProgram kSliceCascade;

}  // namespace rmt::gfx
