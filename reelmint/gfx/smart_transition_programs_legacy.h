#pragma once
// The legacy family of package programs: each parameter has a unit
// conversion of its own into a fixed constant lane. Every program records the
// standard pass; Color Bridge also plans both sides' boundary pictures.

#include <string_view>

#include "reelmint/gfx/smart_transition_programs_common.h"

namespace rmt::gfx {

class DissolveProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "dissolve"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class WipeProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "wipe"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class ShapeBandProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "shapeBand"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class ChromaBloomProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "chromaBloom"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class MeltProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "melt"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class KaleidoscopeFoldProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "kaleidoscopeFold"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class HeatPassProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "heatPass"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class ColorBridgeProgram final : public SmartTransitionProgram {
 public:
  std::string_view PackageId() const override { return "colorBridge"; }
  void Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const override;
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class LumaDissolveProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "lumaDissolve"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class ChannelChangeProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "channelChange"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class CrtCollapseProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "crtCollapse"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class UhfDialSpinProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "uhfDialSpin"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class VerticalRollProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "verticalRoll"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class SignalDropoutProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "signalDropout"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class DegaussSwapProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "degaussSwap"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class SlideCarouselProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "slideCarousel"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class LensRevolverProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "lensRevolver"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class GateFlareProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "gateFlare"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class ImageCircleProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "imageCircle"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class FilterSlideProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "filterSlide"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class AnamorphicPullProgram final : public detail::StandardPlanProgram {
 public:
  std::string_view PackageId() const override { return "anamorphicPull"; }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

extern const DissolveProgram kDissolve;
extern const WipeProgram kWipe;
extern const ShapeBandProgram kShapeBand;
extern const ChromaBloomProgram kChromaBloom;
extern const MeltProgram kMelt;
extern const KaleidoscopeFoldProgram kKaleidoscopeFold;
extern const HeatPassProgram kHeatPass;
extern const ColorBridgeProgram kColorBridge;
extern const LumaDissolveProgram kLumaDissolve;
extern const ChannelChangeProgram kChannelChange;
extern const CrtCollapseProgram kCrtCollapse;
extern const UhfDialSpinProgram kUhfDialSpin;
extern const VerticalRollProgram kVerticalRoll;
extern const SignalDropoutProgram kSignalDropout;
extern const DegaussSwapProgram kDegaussSwap;
extern const SlideCarouselProgram kSlideCarousel;
extern const LensRevolverProgram kLensRevolver;
extern const GateFlareProgram kGateFlare;
extern const ImageCircleProgram kImageCircle;
extern const FilterSlideProgram kFilterSlide;
extern const AnamorphicPullProgram kAnamorphicPull;

}  // namespace rmt::gfx
