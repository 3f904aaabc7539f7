#pragma once
// The programs of the editor's packages that stand outside the one-class-per-
// package pattern: the Editorial program, one class serving twelve packages
// through a style number, and the two built-in programs through which
// classic kinetic and spatial transitions are drawn.

#include <array>
#include <string_view>

#include "reelmint/gfx/smart_transition_program.h"

namespace rmt::gfx {

class EditorialProgram final : public SmartTransitionProgram {
 public:
  constexpr EditorialProgram(const char* packageId, float style, const wchar_t* name0, const wchar_t* name1,
                             const wchar_t* name2)
      : packageId_(packageId), style_(style), names_{name0, name1, name2} {}

  std::string_view PackageId() const override { return packageId_; }
  void Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const override;
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;

  float style() const { return style_; }

 private:
  const char* packageId_;
  float style_;  // selects the treatment inside the package's fragment source
  std::array<const wchar_t*, 3> names_;  // uploaded as params1.y..w
};

class BuiltinKineticProgram final : public SmartTransitionProgram {
 public:
  std::string_view PackageId() const override { return "builtinKinetic"; }
  void Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const override;
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

class BuiltinSpatialProgram final : public SmartTransitionProgram {
 public:
  std::string_view PackageId() const override { return "builtinSpatial"; }
  void Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const override;
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override;
};

extern const EditorialProgram kGlassSlide;
extern const EditorialProgram kGlassDissolve;
extern const EditorialProgram kSilverBurn;
extern const EditorialProgram kRaySweep;
extern const EditorialProgram kDvSplice;
extern const EditorialProgram kTapeHandoff;
extern const EditorialProgram kPhosphorVeil;
extern const EditorialProgram kArchiveGate;
extern const EditorialProgram kProjectorAdvance;
extern const EditorialProgram kPaperBurn;
extern const EditorialProgram kFilmBurn;
extern const EditorialProgram kPlasticBurn;
extern const BuiltinKineticProgram kBuiltinKinetic;
extern const BuiltinSpatialProgram kBuiltinSpatial;

}  // namespace rmt::gfx
