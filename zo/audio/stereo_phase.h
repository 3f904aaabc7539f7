#pragma once
// Correlation and mid/side levels of a stereo window, for phase meters. A plain
// calculation on caller-owned data.

#include <cstdint>

namespace zo::audio {

struct AudioSampleWindow;

struct StereoPhaseResult {
  bool valid = false;
  float correlation = 0.0f;  ///< -1 (opposite) ... 1 (identical)
  float midLevel = 0.0f;     ///< RMS of (L + R) / 2
  float sideLevel = 0.0f;    ///< RMS of (L - R) / 2
};

/// Analyses interleaved frames: the first two channels as left and right (one
/// channel counts as both). Frames with a non-finite sample are skipped but still
/// count in the RMS divisor. Silent or empty input is invalid and all zero.
StereoPhaseResult AnalyzeStereoPhase(const float* samples, uint64_t frames, int channels);

/// The same for a published window; a window without data is invalid.
StereoPhaseResult AnalyzeStereoPhase(const AudioSampleWindow& window);

}  // namespace zo::audio
