#pragma once
// Automatic look balance: finds Temperature, Tint, Exposure and Contrast that
// neutralise a frame's colour cast and bring its tones to a requested midtone
// and spread, by trial renders through the look renderer (a fixed budget of
// 12) and a secant step per parameter.
//
// Pure: the solve works on its own copies; several may run on different
// threads at once. It takes no cancellation, so run it off the UI thread.

#include <cstdint>

#include "zo/core/look_payload.h"

namespace zo::look {

struct LookImage;

struct LookBalanceTargets {
  float midtone = 0;        // display luma the median should reach, 0 to 1
  float range = 0;          // 98th minus 2nd luma percentile to reach, 0 to 1
  float contrastMin = 0;    // lowest Contrast the solve may use
  float contrastMax = 0;    // highest Contrast the solve may use
  float exposureLimit = 0;  // largest Exposure magnitude in stops; negative or NaN is 0
};

struct LookBalanceResult {
  float temperature = 0;
  float tint = 0;
  float exposure = 0;
  float contrast = 0;
  int32_t renders = 0;  // trial renders made
  // Measured on the frame with all four values at 0.
  float warmthBefore = 0;
  float greenBefore = 0;
  float midtoneBefore = 0;
  float rangeBefore = 0;
  // Measured on the last trial render (the unrounded values).
  float warmthAfter = 0;
  float greenAfter = 0;
  float midtoneAfter = 0;
  float rangeAfter = 0;
  bool solved = false;
  const char* error = nullptr;  // static UTF-8 sentence for the user, or null
};

// Solves for the four values; on failure `solved` stays false and `error`
// says why. `frame` is read only.
LookBalanceResult SolveLookBalance(const LookImage& frame, const LookBalanceTargets& targets);

// The default look with the result's four values in their slots, unclamped.
LookPayload LookBalancePayload(const LookBalanceResult& result);

namespace detail {
// `value` rounded to the nearest multiple of 1 / scale in single precision,
// halves away from zero (the solve reports Exposure to 0.01, the others to 0.1).
float RoundLookBalanceValue(float value, float scale);
}  // namespace detail

}  // namespace zo::look
