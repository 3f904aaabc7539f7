#pragma once
// The record that says what an export produces: streams, codecs, container,
// picture and rate, encoder tuning, the finishing passes, audio format,
// loudness, colour, metadata, captions and the animated-GIF options.
//
// Every field but `schemaVersion` has one document key: a top-level field's
// key is its name, a sub-record field's key is the member's name followed by
// the field's name with a capital first letter (toneMapping.enabled is
// "toneMappingEnabled"). The record enforces no range or relation between
// fields; ValidateRenderSettings does. A plain value; any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "reelmint/media/encoding_settings.h"
#include "reelmint/project/color_description.h"
#include "reelmint/project/transcript_rules.h"

namespace rmt::exporting {

/// The layout version of the record described here.
inline constexpr int32_t kRenderSettingsVersion = 25;

/// Whether the encoder may be a hardware one.
enum class VideoEncodingPerformance : uint32_t { Hardware = 0, Software = 1 };

enum class TimeInterpolation : uint32_t { FrameSampling = 0, FrameBlending = 1 };
enum class ToneMappingMethod : uint32_t { HuePreservation = 0, ByChannel = 1, MaxRgb = 2 };
enum class OutputLookSource : uint32_t { BuiltIn = 0, CubeFile = 1 };
enum class ExportOverlayPosition : uint32_t {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  CenterLeft = 3,
  Center = 4,
  CenterRight = 5,
  BottomLeft = 6,
  BottomCenter = 7,
  BottomRight = 8,
};
enum class NameOverlayFormat : uint32_t {
  PrefixSuffixOnly = 0,
  SourceFileName = 1,
  SourceFileNameNoExtension = 2,
  OutputFileName = 3,
  OutputFileNameNoExtension = 4,
};
enum class TimecodeSource : uint32_t { MediaFile = 0, Generated = 1 };
enum class LoudnessStandard : uint32_t { AtscA85 = 0, EbuR128 = 1, ItuBs1770_3 = 2 };
enum class MetadataExportMode : uint32_t { Off = 0, Embed = 1, Sidecar = 2, EmbedAndSidecar = 3 };
enum class CaptionExportMode : uint32_t { Off = 0, BurnIn = 1, Embed = 2, Sidecar = 3 };
enum class CaptionSidecarFormat : uint8_t { SubRip = 0, WebVtt = 1 };

struct ToneMappingSettings {
  bool enabled = false;
  ToneMappingMethod method = ToneMappingMethod::HuePreservation;
  double exposure = 0;              // stops
  double highlightSaturation = 50;  // percent
  double knee = 75;                 // percent

  bool operator==(const ToneMappingSettings&) const = default;
};

struct OutputLookSettings {
  bool enabled = false;
  OutputLookSource source = OutputLookSource::BuiltIn;
  std::wstring presetName = L"Teal and Orange";
  std::filesystem::path lutPath;  // the .cube file

  bool operator==(const OutputLookSettings&) const = default;
};

struct SdrConformSettings {
  bool enabled = false;
  double brightness = 0;  // percent
  double contrast = 0;    // percent
  double softKnee = 50;   // percent

  bool operator==(const SdrConformSettings&) const = default;
};

struct ImageOverlaySettings {
  bool enabled = false;
  std::filesystem::path path;
  ExportOverlayPosition position = ExportOverlayPosition::Center;
  int32_t offsetX = 0;  // pixels
  int32_t offsetY = 0;
  double size = 100;  // percent
  bool absoluteSizing = false;
  double opacity = 100;  // percent

  bool operator==(const ImageOverlaySettings&) const = default;
};

struct NameOverlaySettings {
  bool enabled = false;
  std::wstring prefix;
  NameOverlayFormat format = NameOverlayFormat::SourceFileName;
  std::wstring suffix;
  ExportOverlayPosition position = ExportOverlayPosition::BottomLeft;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  double size = 5;
  double opacity = 75;

  bool operator==(const NameOverlaySettings&) const = default;
};

struct TimecodeOverlaySettings {
  bool enabled = false;
  ExportOverlayPosition position = ExportOverlayPosition::BottomRight;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  double size = 5;
  double opacity = 100;
  TimecodeSource source = TimecodeSource::MediaFile;
  int64_t rateNumerator = 0;  // 0 = the output's rate
  int64_t rateDenominator = 1;
  int64_t generatedStart = 0;
  int64_t offsetFrames = 0;

  bool operator==(const TimecodeOverlaySettings&) const = default;
};

struct LoudnessSettings {
  bool enabled = false;
  LoudnessStandard standard = LoudnessStandard::AtscA85;
  double targetLufs = -24;  // read for the ITU standard only
  bool truePeakLimiter = false;
  double maximumTruePeakDbtp = -2;
  double lookAheadMilliseconds = 10;
  double releaseMilliseconds = 100;
  bool writeReport = false;
  std::filesystem::path reportDirectory;  // empty = the output's folder

  bool operator==(const LoudnessSettings&) const = default;
};

struct ExportMetadata {
  std::wstring title;
  std::wstring creator;
  std::wstring description;
  std::wstring rights;
  std::wstring date;
  std::wstring keywords;
  bool includeSource = false;
  uint32_t sourceFields = 63;  // six low bits, one per source field

  bool operator==(const ExportMetadata&) const = default;
};

struct CaptionSettings {
  CaptionExportMode exportMode = CaptionExportMode::Off;
  CaptionSidecarFormat sidecarFormat = CaptionSidecarFormat::SubRip;
  std::filesystem::path sourcePath;  // a SubRip file
  bool useProjectTranscript = false;
  uint64_t projectTranscriptTrackId = 0;
  std::optional<rmt::project::TranscriptRules> projectTranscriptReadingRules;
  bool burnInCaptions = false;

  bool operator==(const CaptionSettings&) const = default;
};

/// The output colour description a fresh record holds: BT.709 limited range,
/// BT.1886 transfer, BT.709 primaries, 8 bits.
inline constexpr rmt::project::ColorInfo kDefaultExportColor{
    rmt::project::ColorMatrix::Bt709, rmt::project::ColorRange::Limited, rmt::project::ColorTransfer::Bt1886,
    rmt::project::ColorPrimaries::Bt709, 8};

struct RenderSettings {
  int32_t schemaVersion = 0;  // kRenderSettingsVersion once read or resolved
  bool exportVideo = true;
  bool exportAudio = true;
  rmt::media::ExportVideoCodec videoCodec = rmt::media::ExportVideoCodec::H264;
  rmt::media::ExportAudioCodec audioCodec = rmt::media::ExportAudioCodec::Aac;
  rmt::media::ExportContainer container = rmt::media::ExportContainer::Mp4;
  rmt::media::EncoderSpeed encoderSpeed = rmt::media::EncoderSpeed::Fastest;
  int32_t outputWidth = 0;  // 0 x 0 = the sequence's size
  int32_t outputHeight = 0;
  int64_t frameRateNumerator = 0;  // 0 = the sequence's rate
  int64_t frameRateDenominator = 1;
  int64_t videoBitRate = 20'000'000;
  rmt::media::VideoRateControl videoRateControl = rmt::media::VideoRateControl::Variable;
  rmt::media::VideoProfile videoProfile = rmt::media::VideoProfile::Automatic;
  int32_t videoLevel = 0;     // level code; 0 automatic
  int32_t videoBitDepth = 0;  // 0 automatic, 8 or 10
  rmt::media::VideoChromaSubsampling videoChromaSubsampling = rmt::media::VideoChromaSubsampling::Automatic;
  VideoEncodingPerformance videoEncodingPerformance = VideoEncodingPerformance::Hardware;
  int64_t videoMaximumBitRate = 0;
  int32_t keyFrameDistance = 0;  // frames
  double keyFrameIntervalSeconds = 0.0;
  bool keyframesAtCuts = false;
  bool exportAsSequence = false;
  TimeInterpolation timeInterpolation = TimeInterpolation::FrameSampling;
  bool useMaximumRenderQuality = false;
  ToneMappingSettings toneMapping;
  OutputLookSettings outputLook;
  SdrConformSettings sdrConform;
  ImageOverlaySettings imageOverlay;
  NameOverlaySettings nameOverlay;
  TimecodeOverlaySettings timecodeOverlay;
  int32_t audioSampleRate = 48000;  // 0 = the source's rate
  int32_t audioChannelCount = 2;    // 0 = the source's count
  int64_t audioBitRate = 320'000;
  LoudnessSettings loudness;
  rmt::project::ColorInfo color = kDefaultExportColor;
  MetadataExportMode metadataExportMode = MetadataExportMode::Off;
  ExportMetadata metadata;
  CaptionSettings caption;
  int32_t gifLoop = 0;
  int32_t gifColors = 256;
  rmt::media::GifDither gifDither = rmt::media::GifDither::FloydSteinberg;

  bool operator==(const RenderSettings&) const = default;
};

/// The integrated loudness target of the settings' standard: -23 for EBU
/// R128, `targetLufs` for ITU BS.1770-3, -24 for ATSC A/85 and anything else.
double LoudnessTargetLufs(const LoudnessSettings& loudness);

/// The output path with its extension replaced by ".xmp" (appended when it
/// has none).
std::filesystem::path MetadataSidecarPath(const std::filesystem::path& outputPath);

/// `reportDirectory` (or the output's folder when empty) / the output's stem
/// + "_LoudnessLog.xml".
std::filesystem::path LoudnessReportPath(const std::filesystem::path& outputPath, const LoudnessSettings& loudness);

}  // namespace rmt::exporting
