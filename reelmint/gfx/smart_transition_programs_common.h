#pragma once
// Shared by the package programs: a base for the programs that plan the
// standard frame, the unit conversions that turn a package parameter into a
// constant lane, and a clamp that reads NaN as its low end. Values are read
// as doubles and narrowed before they are scaled in float.

#include <array>

#include "reelmint/gfx/smart_transition_program.h"

namespace rmt::gfx {
namespace detail {

/// A program whose frame is the standard plan: one pass, the now picture of
/// each side that is present.
class StandardPlanProgram : public SmartTransitionProgram {
 public:
  void Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const override {
    StandardTransitionPlan(context, plan);
  }
};

inline constexpr float kLanePercent = 0.01f;
inline constexpr float kLanePerMille = 0.001f;
inline constexpr float kLaneDegreesToRadians = 0.017453292f;

/// The parameter as read, narrowed to float.
inline float AsReadLane(const TransitionPlanContext& context, const wchar_t* name) {
  return static_cast<float>(Param(context, name));
}

/// The parameter narrowed to float, then scaled in float.
inline float ScaledLane(const TransitionPlanContext& context, const wchar_t* name, float scale) {
  return AsReadLane(context, name) * scale;
}

inline float PercentLane(const TransitionPlanContext& context, const wchar_t* name) {
  return ScaledLane(context, name, kLanePercent);
}

inline float RadiansLane(const TransitionPlanContext& context, const wchar_t* name) {
  return ScaledLane(context, name, kLaneDegreesToRadians);
}

inline float PerMilleLane(const TransitionPlanContext& context, const wchar_t* name) {
  return ScaledLane(context, name, kLanePerMille);
}

/// `value` limited to [low, high]; NaN gives `low`.
constexpr double ClampOrLow(double value, double low, double high) {
  if (!(value >= low)) return low;
  return value > high ? high : value;
}

/// Records the standard pass with the common constant fields and `lanes` as
/// params0 then params1.
void RecordStandardPass(const TransitionRenderContext& context, TransitionRecorder& recorder,
                        const std::array<float, 8>& lanes);

}  // namespace detail
}  // namespace rmt::gfx
