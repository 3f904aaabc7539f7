#pragma once
// Caption reading rules a sequence may carry in place of the caption code's
// defaults. The model only stores and copies them.

#include <cstdint>

namespace rmt::project {

struct TranscriptRules {
  int32_t charsPerLine = 0;
  int32_t maxLines = 0;
  long long minDuration = 0;  // ticks
  long long maxDuration = 0;
  long long minGap = 0;
  double charsPerSecond = 0;

  bool operator==(const TranscriptRules&) const = default;
};

}  // namespace rmt::project
