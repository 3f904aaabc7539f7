#pragma once
// File tokens, display names and token parsers of the render-settings
// enumerations, and the level words of H.264 and HEVC.
//
// Tokens are static ASCII texts; a value outside an enumeration gives that
// enumeration's fallback token. Display names are new wide texts. Parsers
// accept exactly the listed words (byte for byte, case matters), store the
// value only on success and leave the output untouched otherwise; the output
// pointer may be null. Pure functions, any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "reelmint/exporting/render_settings.h"

namespace rmt::exporting {

/// Where a render-settings document came from.
enum class RenderSettingsOrigin : uint32_t { Preset = 0, Handoff = 1 };

const char* VideoCodecToken(rmt::media::ExportVideoCodec codec);
std::wstring VideoCodecDisplayName(rmt::media::ExportVideoCodec codec);
const char* AudioCodecToken(rmt::media::ExportAudioCodec codec);
std::wstring AudioCodecDisplayName(rmt::media::ExportAudioCodec codec);
const char* ContainerToken(rmt::media::ExportContainer container);

const char* EncoderSpeedToken(rmt::media::EncoderSpeed speed);
std::wstring EncoderSpeedDisplayName(rmt::media::EncoderSpeed speed);
bool ParseSettingsEncoderSpeed(std::string_view word, rmt::media::EncoderSpeed* out);

const char* VideoRateControlToken(rmt::media::VideoRateControl control);
std::wstring VideoRateControlDisplayName(rmt::media::VideoRateControl control);

const char* VideoProfileToken(rmt::media::VideoProfile profile);
std::wstring VideoProfileDisplayName(rmt::media::VideoProfile profile);
bool ParseVideoProfile(std::string_view word, rmt::media::VideoProfile* out);

/// Bit depths 0 (automatic), 8 and 10.
const char* VideoBitDepthToken(int32_t bitDepth);
std::wstring VideoBitDepthDisplayName(int32_t bitDepth);
bool ParseVideoBitDepth(std::string_view word, int32_t* out);

const char* VideoChromaSubsamplingToken(rmt::media::VideoChromaSubsampling subsampling);
std::wstring VideoChromaSubsamplingDisplayName(rmt::media::VideoChromaSubsampling subsampling);
bool ParseVideoChromaSubsampling(std::string_view word, rmt::media::VideoChromaSubsampling* out);

const char* VideoEncodingPerformanceToken(VideoEncodingPerformance performance);
std::wstring VideoEncodingPerformanceDisplayName(VideoEncodingPerformance performance);
bool ParseVideoEncodingPerformance(std::string_view word, VideoEncodingPerformance* out);

const char* TimeInterpolationToken(TimeInterpolation interpolation);
std::wstring TimeInterpolationDisplayName(TimeInterpolation interpolation);
bool ParseTimeInterpolation(std::string_view word, TimeInterpolation* out);

const char* ToneMappingMethodToken(ToneMappingMethod method);
bool ParseToneMappingMethod(std::string_view word, ToneMappingMethod* out);

const char* OutputLookSourceToken(OutputLookSource source);
bool ParseOutputLookSource(std::string_view word, OutputLookSource* out);

const char* ExportOverlayPositionToken(ExportOverlayPosition position);
std::wstring ExportOverlayPositionDisplayName(ExportOverlayPosition position);
bool ParseExportOverlayPosition(std::string_view word, ExportOverlayPosition* out);

const char* NameOverlayFormatToken(NameOverlayFormat format);
std::wstring NameOverlayFormatDisplayName(NameOverlayFormat format);
bool ParseNameOverlayFormat(std::string_view word, NameOverlayFormat* out);

const char* TimecodeSourceToken(TimecodeSource source);
std::wstring TimecodeSourceDisplayName(TimecodeSource source);
bool ParseTimecodeSource(std::string_view word, TimecodeSource* out);

const char* MetadataExportModeToken(MetadataExportMode mode);
std::wstring MetadataExportModeDisplayName(MetadataExportMode mode);
bool ParseMetadataExportMode(std::string_view word, MetadataExportMode* out);

const char* CaptionExportModeToken(CaptionExportMode mode);
std::wstring CaptionExportModeDisplayName(CaptionExportMode mode);
bool ParseCaptionExportMode(std::string_view word, CaptionExportMode* out);

/// Also reads "srt" and "vtt".
const char* CaptionSidecarFormatToken(CaptionSidecarFormat format);
bool ParseCaptionSidecarFormat(std::string_view word, CaptionSidecarFormat* out);

const char* LoudnessStandardToken(LoudnessStandard standard);
std::wstring LoudnessStandardDisplayName(LoudnessStandard standard);
bool ParseLoudnessStandard(std::string_view word, LoudnessStandard* out);

const char* RenderSettingsOriginToken(RenderSettingsOrigin origin);
/// Handoff for exactly "handoff", Preset for every other word; never fails.
RenderSettingsOrigin ParseRenderSettingsOrigin(std::string_view word);

/// The level word ("5.1") of an H.264 or HEVC level code; "auto" for 0, for
/// other codecs and for codes without a word.
const char* VideoLevelToken(rmt::media::ExportVideoCodec codec, int32_t level);
/// "Automatic" for 0, else the level's token.
std::wstring VideoLevelDisplayName(rmt::media::ExportVideoCodec codec, int32_t level);
/// "auto" is 0 with any codec; other words only for H.264 and HEVC.
bool ParseVideoLevel(rmt::media::ExportVideoCodec codec, std::string_view word, int32_t* out);

}  // namespace rmt::exporting
