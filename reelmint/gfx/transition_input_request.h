#pragma once
// Which input picture a Smart Transition program asks for: a side of the cut
// at a moment of the transition's span.

#include <cstdint>

namespace rmt::gfx {

enum class TransitionInputSide : std::uint32_t { kOutgoing = 0, kIncoming = 1 };
/// Now: the side's picture at the frame being rendered; boundary: at an edge
/// of the transition's span (the frame engine picks which); fraction: at
/// `fraction` of the span.
enum class TransitionInputMoment : std::uint32_t { kNow = 0, kBoundary = 1, kFraction = 2 };

struct TransitionInputRequest {
  TransitionInputSide side = TransitionInputSide::kOutgoing;
  TransitionInputMoment moment = TransitionInputMoment::kNow;
  double fraction = 0.0;  ///< 0..1, read only for kFraction

  /// Field by field; a NaN fraction never compares equal.
  bool operator==(const TransitionInputRequest&) const = default;
};

}  // namespace rmt::gfx
