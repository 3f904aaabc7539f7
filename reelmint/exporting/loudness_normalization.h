#pragma once
// The export's loudness pass: the whole mixed audio goes once through an
// FFmpeg filter graph that normalises it to the standard's target, limits
// true peaks when asked, measures the result (EBU R 128) and writes it to a
// headerless file of little-endian 32-bit floats, which the encoder later
// reads in place of the mixer. The measurements come back as a
// LoudnessReport, which can be written beside the output as XML.
//
// Both operations run on the caller's thread (the export worker) and report
// a failure as false plus one sentence in `error` (which may be null).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "reelmint/exporting/render_settings.h"

namespace rmt::exporting {

struct LoudnessReport {
  double targetLufs = 0;
  double integratedLufs = -99;       // -99 when nothing was measured
  double loudnessRangeLu = 0;        // 0 when nothing was measured
  double maximumTruePeakDbtp = -99;  // -99 when nothing was measured
  int32_t sampleRate = 0;
  int32_t channels = 0;
  int64_t sampleFrames = 0;
};

/// Fills `destination` with up to `frames` interleaved float frames and
/// returns how many it delivered.
using LoudnessAudioReader = std::function<int64_t(float* destination, int64_t frames)>;

/// How far the measured result may stray before the pass warns: the
/// integrated loudness from the target, and the true peak above the ceiling.
inline constexpr double kLoudnessTargetToleranceLu = 1.0;
inline constexpr double kTruePeakToleranceDb = 0.5;

/// Pulls `frames` frames through `read`, normalises them and writes exactly
/// `frames` frames to `rawPath`, which must not exist yet: the file is made
/// new (never through a link) so a name planted beside the output cannot
/// redirect the write. `report` (may be null) is filled only on success.
/// On success `warning` (may be null) receives a sentence when the measured
/// loudness misses the target or the true peak exceeds the ceiling, else is
/// cleared. A failed or cancelled pass leaves its partial file for the
/// caller to delete.
bool NormalizeAudioToRawFile(const LoudnessSettings& loudness, int32_t sampleRate, int32_t channels, int64_t frames,
                             const LoudnessAudioReader& read, const std::filesystem::path& rawPath,
                             LoudnessReport* report, std::string* error,
                             const std::function<void(int64_t done, int64_t total)>& progress = {},
                             const std::function<bool()>& cancelled = {}, std::string* warning = nullptr);

/// The sentence for a measured result outside the tolerances above (the
/// ceiling is the limiter's when it is on, else 0 dBTP); empty when the
/// result is on target.
std::string LoudnessResultWarning(const LoudnessSettings& loudness, const LoudnessReport& report);

/// Writes the XML loudness report to LoudnessReportPath(outputPath, loudness)
/// atomically. Needs a non-empty output path and `enabled` and `writeReport`.
bool WriteLoudnessReportXml(const std::filesystem::path& outputPath, const LoudnessSettings& loudness,
                            const LoudnessReport& report, std::string* error);

namespace detail {
/// The report file's text.
std::string LoudnessReportXml(const std::filesystem::path& outputPath, const LoudnessSettings& loudness,
                              const LoudnessReport& report);
/// The limiter's argument text for the settings.
std::string LimiterArguments(const LoudnessSettings& loudness);
/// A meter value: the whole text must be a finite number.
bool ParseMeterValue(const char* text, double* value);
}  // namespace detail

}  // namespace rmt::exporting
