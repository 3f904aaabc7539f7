#pragma once
// How much slower the frame compositor runs than the reference machine the
// composite-cost estimates were made on. Process-wide; 1 until a measurement
// sets it. Thread-safe.

namespace rmt::media {

/// The smallest and the largest ratio kept.
inline constexpr double kMinCompositorSpeedRatio = 0.1;
inline constexpr double kMaxCompositorSpeedRatio = 512.0;

/// Stores `ratio`. Values above the largest ratio (infinity included) are
/// kept as the largest; values below the smallest, and NaN, are ignored.
/// Returns true when a value was stored.
bool SetCompositorSpeedRatio(double ratio);

/// The stored ratio; 1 when none was set.
double CompositorSpeedRatio();

/// Forgets the stored ratio (back to 1), for tests.
void ResetCompositorSpeedRatioForTesting();

}  // namespace rmt::media
