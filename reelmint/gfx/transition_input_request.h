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
static_assert(sizeof(TransitionInputRequest) == 16);

/// The two requests every standard plan makes.
inline constexpr TransitionInputRequest kOutgoingNow{TransitionInputSide::kOutgoing, TransitionInputMoment::kNow, 0.0};
inline constexpr TransitionInputRequest kIncomingNow{TransitionInputSide::kIncoming, TransitionInputMoment::kNow, 0.0};

/// The input register (0..3) a request occupies: outgoing-now, incoming-now,
/// outgoing-other-time, incoming-other-time. The renderer binds register i to
/// fragment texture i. Only meaningful for a request with a known side.
constexpr std::uint32_t TransitionInputRegister(const TransitionInputRequest& request) {
  return (request.moment == TransitionInputMoment::kNow ? 0u : 2u) + static_cast<std::uint32_t>(request.side);
}

}  // namespace rmt::gfx
