#pragma once
// Stabilization path arithmetic: the camera's accumulated position per
// analysed frame, and the correction that takes out its shake (the position
// minus the mean of the positions around it). Pure functions, any thread.

#include <vector>

namespace rmt::media {

/// The camera's accumulated position per analysed frame, in fractions of the
/// analysed frame's width and height.
struct StabilizationAbsolutePath {
  std::vector<float> x;
  std::vector<float> y;
};

/// One correction per analysed frame, same units; x and y of equal length.
struct StabilizationCorrectionPath {
  std::vector<float> x;
  std::vector<float> y;
};

/// Fills `out` with the absolute path minus its moving mean over a window of
/// round(30 * smoothness + 1) frames each side (cut off at the ends). All
/// zeros for fewer than two frames, x and y of different lengths, or a
/// smoothness that is not above 0.
void BuildStabilizationCorrectionPath(const StabilizationAbsolutePath& absolute, double smoothness,
                                      StabilizationCorrectionPath& out);

}  // namespace rmt::media
