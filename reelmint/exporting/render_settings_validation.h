#pragma once
// Whether a render-settings record describes an export this system can make,
// and the audio helpers that say which sample rates and channel counts an
// audio codec takes and settle "Match Source" rates and counts.
//
// Validation tests every rule in a fixed order and lists the message of each
// broken one, so the user sees every problem at once; it never changes the
// record. Pure functions, any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "reelmint/exporting/render_settings.h"

namespace rmt::exporting {

struct RenderSettingsValidation {
  std::vector<std::string> errors;  // messages of the broken rules, in rule order

  bool Valid() const { return errors.empty(); }
  /// The messages joined by single spaces; empty when there are none.
  std::string Summary() const;
};

RenderSettingsValidation ValidateRenderSettings(const RenderSettings& settings);

/// Whether the codec's encoder takes `sampleRate` Hz.
bool AudioCodecSupportsSampleRate(rmt::media::ExportAudioCodec codec, int32_t sampleRate);
/// Whether the codec in that container takes `channels` channels.
bool AudioCodecSupportsChannelCount(rmt::media::ExportAudioCodec codec, rmt::media::ExportContainer container,
                                    int32_t channels);

/// A requested rate above 0 as it is; else the source's rate (48000 when
/// unknown) or, when the codec refuses it, the nearest rate the codec takes
/// (the higher of two equally near).
int32_t ResolveAudioSampleRate(rmt::media::ExportAudioCodec codec, int32_t requested, int32_t sourceRate);
/// A requested count above 0 as it is; else the source's count (2 when
/// unknown, at most 8) as far as the codec in that container takes it.
int32_t ResolveAudioChannelCount(rmt::media::ExportAudioCodec codec, rmt::media::ExportContainer container,
                                 int32_t requested, int32_t sourceCount);

/// True for ExportVideoCodec 19 (BMP) through 26 (TIFF).
bool IsStillImageCodec(rmt::media::ExportVideoCodec codec);

/// False when something that is not a regular file (a folder, a device, a
/// pipe, or a link to one) is at `path`; true for a regular file and for a
/// path where nothing is, so settings made elsewhere still read. Inputs the
/// settings name (Look table, overlay picture, caption source) pass this test
/// before they count as given.
bool IsUsableInputFile(const std::filesystem::path& path);

}  // namespace rmt::exporting
