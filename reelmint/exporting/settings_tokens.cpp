#include "reelmint/exporting/settings_tokens.h"

#include <array>
#include <cstddef>

namespace rmt::exporting {
namespace {

using rmt::media::EncoderSpeed;
using rmt::media::ExportAudioCodec;
using rmt::media::ExportContainer;
using rmt::media::ExportVideoCodec;
using rmt::media::VideoChromaSubsampling;
using rmt::media::VideoProfile;
using rmt::media::VideoRateControl;

// One enumeration value with its token and display name (null when the
// enumeration has none).
struct Word {
  uint32_t value;
  const char* token;
  const wchar_t* display;
};

template <size_t N>
struct WordTable {
  std::array<Word, N> rows;
  Word other;  // what a value outside the table gives
};

template <size_t N>
const Word& Lookup(const WordTable<N>& table, uint32_t value) {
  for (const Word& row : table.rows) {
    if (row.value == value) return row;
  }
  return table.other;
}

template <size_t N>
bool ParseWord(const WordTable<N>& table, std::string_view word, uint32_t* value) {
  for (const Word& row : table.rows) {
    if (word == row.token) {
      *value = row.value;
      return true;
    }
  }
  return false;
}

template <typename Enum, size_t N>
bool ParseEnum(const WordTable<N>& table, std::string_view word, Enum* out) {
  uint32_t value = 0;
  if (!ParseWord(table, word, &value)) return false;
  if (out != nullptr) *out = static_cast<Enum>(value);
  return true;
}

template <typename Enum, size_t N>
const char* TokenOf(const WordTable<N>& table, Enum value) {
  return Lookup(table, static_cast<uint32_t>(value)).token;
}

template <typename Enum, size_t N>
std::wstring DisplayOf(const WordTable<N>& table, Enum value) {
  return Lookup(table, static_cast<uint32_t>(value)).display;
}

constexpr WordTable<27> kVideoCodecs{{{
                                         {0, "none", L"None"},
                                         {1, "h264", L"H.264"},
                                         {2, "hevc", L"HEVC"},
                                         {3, "prores", L"Apple ProRes"},
                                         {4, "dnxhr", L"DNxHR"},
                                         {5, "ffv1", L"FFV1"},
                                         {6, "av1", L"AV1"},
                                         {7, "vp9", L"VP9"},
                                         {8, "vp8", L"VP8"},
                                         {9, "theora", L"Theora"},
                                         {10, "mpeg2", L"MPEG-2"},
                                         {11, "mpeg1", L"MPEG-1"},
                                         {12, "mpeg4", L"MPEG-4 Part 2"},
                                         {13, "mjpeg", L"Motion JPEG"},
                                         {14, "huffyuv", L"HuffYUV"},
                                         {15, "utvideo", L"Ut Video"},
                                         {16, "qtrle", L"QuickTime Animation"},
                                         {17, "cineform", L"GoPro CineForm"},
                                         {18, "jpeg2000", L"JPEG 2000"},
                                         {19, "bmp", L"Bitmap"},
                                         {20, "dpx", L"DPX"},
                                         {21, "gif", L"GIF"},
                                         {22, "jpeg", L"JPEG"},
                                         {23, "openexr", L"OpenEXR"},
                                         {24, "png", L"PNG"},
                                         {25, "targa", L"Targa"},
                                         {26, "tiff", L"TIFF"},
                                     }},
                                     {0, "none", L"Unknown"}};

constexpr WordTable<8> kAudioCodecs{{{
                                        {0, "none", L"None"},
                                        {1, "aac", L"AAC"},
                                        {2, "pcm", L"PCM"},
                                        {3, "opus", L"Opus"},
                                        {4, "vorbis", L"Vorbis"},
                                        {5, "mp3", L"MP3"},
                                        {6, "flac", L"FLAC"},
                                        {7, "mp2", L"MP2"},
                                    }},
                                    {0, "none", L"Unknown"}};

constexpr WordTable<15> kContainers{{{
                                        {0, "mp4", nullptr},
                                        {1, "quicktime", nullptr},
                                        {2, "mxf", nullptr},
                                        {3, "matroska", nullptr},
                                        {4, "wave", nullptr},
                                        {5, "adts", nullptr},
                                        {6, "webm", nullptr},
                                        {7, "ogg", nullptr},
                                        {8, "avi", nullptr},
                                        {9, "mpeg-program", nullptr},
                                        {10, "mp3", nullptr},
                                        {11, "flac", nullptr},
                                        {12, "opus", nullptr},
                                        {13, "image-sequence", nullptr},
                                        {14, "gif", nullptr},
                                    }},
                                    {0, "mp4", nullptr}};

constexpr WordTable<3> kEncoderSpeeds{
    {{{0, "fastest", L"Fastest"}, {1, "balanced", L"Balanced"}, {2, "highest-quality", L"Highest Quality"}}},
    {0, "fastest", L"Unknown"}};

constexpr WordTable<3> kRateControls{
    {{{0, "vbr", L"VBR 1 Pass"}, {1, "vbr-2-pass", L"VBR 2 Pass"}, {2, "cbr", L"CBR"}}},
    {0, "vbr", L"VBR 1 Pass"}};

constexpr WordTable<5> kProfiles{{{{0, "auto", L"Automatic"},
                                   {1, "baseline", L"Baseline"},
                                   {2, "main", L"Main"},
                                   {3, "main10", L"Main 10"},
                                   {4, "high", L"High"}}},
                                 {0, "auto", L"Automatic"}};

constexpr WordTable<3> kBitDepths{{{{0, "auto", L"Automatic"}, {8, "8", L"8-bit"}, {10, "10", L"10-bit"}}},
                                  {0, "auto", L"Automatic"}};

constexpr WordTable<4> kChromaSubsamplings{
    {{{0, "auto", L"Automatic"}, {1, "4:2:0", L"4:2:0"}, {2, "4:2:2", L"4:2:2"}, {3, "4:4:4", L"4:4:4"}}},
    {0, "auto", L"Automatic"}};

constexpr WordTable<2> kPerformances{
    {{{0, "hardware", L"Hardware Accelerated"}, {1, "software", L"Software Only"}}},
    {0, "hardware", L"Hardware Accelerated"}};

constexpr WordTable<2> kTimeInterpolations{
    {{{0, "frame-sampling", L"Frame Sampling"}, {1, "frame-blending", L"Frame Blending"}}},
    {0, "frame-sampling", L"Frame Sampling"}};

constexpr WordTable<3> kToneMappingMethods{
    {{{0, "hue-preservation", nullptr}, {1, "by-channel", nullptr}, {2, "max-rgb", nullptr}}},
    {0, "hue-preservation", nullptr}};

constexpr WordTable<2> kLookSources{{{{0, "built-in", nullptr}, {1, "cube-file", nullptr}}},
                                    {0, "built-in", nullptr}};

constexpr WordTable<9> kOverlayPositions{{{{0, "top-left", L"Top Left"},
                                           {1, "top-center", L"Top Center"},
                                           {2, "top-right", L"Top Right"},
                                           {3, "center-left", L"Center Left"},
                                           {4, "center", L"Center"},
                                           {5, "center-right", L"Center Right"},
                                           {6, "bottom-left", L"Bottom Left"},
                                           {7, "bottom-center", L"Bottom Center"},
                                           {8, "bottom-right", L"Bottom Right"}}},
                                         {8, "bottom-right", L"Bottom Right"}};

constexpr WordTable<5> kNameFormats{
    {{{0, "prefix-suffix-only", L"Prefix and Suffix Only"},
      {1, "source-file-name", L"Source File Name"},
      {2, "source-file-name-no-extension", L"Source File Name (Without Extension)"},
      {3, "output-file-name", L"Output File Name"},
      {4, "output-file-name-no-extension", L"Output File Name (Without Extension)"}}},
    {1, "source-file-name", L"Source File Name"}};

constexpr WordTable<2> kTimecodeSources{{{{0, "media-file", L"Media File"}, {1, "generate", L"Generate Timecode"}}},
                                        {0, "media-file", L"Media File"}};

constexpr WordTable<4> kMetadataModes{{{{0, "off", L"Off"},
                                        {1, "embed", L"Embed in Output File"},
                                        {2, "sidecar", L"Create Sidecar File"},
                                        {3, "embed-and-sidecar", L"Embed and Create Sidecar"}}},
                                      {0, "off", L"Off"}};

constexpr WordTable<4> kCaptionModes{{{{0, "off", L"Off"},
                                       {1, "burn-in", L"Burn Captions Into Video"},
                                       {2, "embed", L"Embed in Output File"},
                                       {3, "sidecar", L"Create Sidecar File"}}},
                                     {0, "off", L"Off"}};

// The two extra rows are read-only aliases; Lookup finds the canonical
// token first because it comes first.
constexpr WordTable<4> kSidecarFormats{
    {{{0, "subrip", nullptr}, {1, "webvtt", nullptr}, {0, "srt", nullptr}, {1, "vtt", nullptr}}},
    {0, "subrip", nullptr}};

constexpr WordTable<3> kLoudnessStandards{
    {{{0, "atsc-a85", L"ATSC A/85"}, {1, "ebu-r128", L"EBU R128"}, {2, "itu-bs1770-3", L"ITU BS.1770-3"}}},
    {0, "atsc-a85", L"ATSC A/85"}};

constexpr WordTable<2> kOrigins{{{{0, "preset", nullptr}, {1, "handoff", nullptr}}}, {0, "preset", nullptr}};

constexpr WordTable<19> kH264Levels{{{
                                        {10, "1.0", nullptr}, {11, "1.1", nullptr}, {12, "1.2", nullptr},
                                        {13, "1.3", nullptr}, {20, "2.0", nullptr}, {21, "2.1", nullptr},
                                        {22, "2.2", nullptr}, {30, "3.0", nullptr}, {31, "3.1", nullptr},
                                        {32, "3.2", nullptr}, {40, "4.0", nullptr}, {41, "4.1", nullptr},
                                        {42, "4.2", nullptr}, {50, "5.0", nullptr}, {51, "5.1", nullptr},
                                        {52, "5.2", nullptr}, {60, "6.0", nullptr}, {61, "6.1", nullptr},
                                        {62, "6.2", nullptr},
                                    }},
                                    {0, "auto", nullptr}};

constexpr WordTable<13> kHevcLevels{{{
                                        {30, "1.0", nullptr}, {60, "2.0", nullptr}, {63, "2.1", nullptr},
                                        {90, "3.0", nullptr}, {93, "3.1", nullptr}, {120, "4.0", nullptr},
                                        {123, "4.1", nullptr}, {150, "5.0", nullptr}, {153, "5.1", nullptr},
                                        {156, "5.2", nullptr}, {180, "6.0", nullptr}, {183, "6.1", nullptr},
                                        {186, "6.2", nullptr},
                                    }},
                                    {0, "auto", nullptr}};

}  // namespace

const char* VideoCodecToken(ExportVideoCodec codec) { return TokenOf(kVideoCodecs, codec); }
std::wstring VideoCodecDisplayName(ExportVideoCodec codec) { return DisplayOf(kVideoCodecs, codec); }
const char* AudioCodecToken(ExportAudioCodec codec) { return TokenOf(kAudioCodecs, codec); }
std::wstring AudioCodecDisplayName(ExportAudioCodec codec) { return DisplayOf(kAudioCodecs, codec); }
const char* ContainerToken(ExportContainer container) { return TokenOf(kContainers, container); }

const char* EncoderSpeedToken(EncoderSpeed speed) { return TokenOf(kEncoderSpeeds, speed); }
std::wstring EncoderSpeedDisplayName(EncoderSpeed speed) { return DisplayOf(kEncoderSpeeds, speed); }
bool ParseSettingsEncoderSpeed(std::string_view word, EncoderSpeed* out) {
  return ParseEnum(kEncoderSpeeds, word, out);
}

const char* VideoRateControlToken(VideoRateControl control) { return TokenOf(kRateControls, control); }
std::wstring VideoRateControlDisplayName(VideoRateControl control) { return DisplayOf(kRateControls, control); }

const char* VideoProfileToken(VideoProfile profile) { return TokenOf(kProfiles, profile); }
std::wstring VideoProfileDisplayName(VideoProfile profile) { return DisplayOf(kProfiles, profile); }
bool ParseVideoProfile(std::string_view word, VideoProfile* out) { return ParseEnum(kProfiles, word, out); }

const char* VideoBitDepthToken(int32_t bitDepth) { return Lookup(kBitDepths, static_cast<uint32_t>(bitDepth)).token; }
std::wstring VideoBitDepthDisplayName(int32_t bitDepth) {
  return Lookup(kBitDepths, static_cast<uint32_t>(bitDepth)).display;
}
bool ParseVideoBitDepth(std::string_view word, int32_t* out) {
  uint32_t value = 0;
  if (!ParseWord(kBitDepths, word, &value)) return false;
  if (out != nullptr) *out = static_cast<int32_t>(value);
  return true;
}

const char* VideoChromaSubsamplingToken(VideoChromaSubsampling subsampling) {
  return TokenOf(kChromaSubsamplings, subsampling);
}
std::wstring VideoChromaSubsamplingDisplayName(VideoChromaSubsampling subsampling) {
  return DisplayOf(kChromaSubsamplings, subsampling);
}
bool ParseVideoChromaSubsampling(std::string_view word, VideoChromaSubsampling* out) {
  return ParseEnum(kChromaSubsamplings, word, out);
}

const char* VideoEncodingPerformanceToken(VideoEncodingPerformance performance) {
  return TokenOf(kPerformances, performance);
}
std::wstring VideoEncodingPerformanceDisplayName(VideoEncodingPerformance performance) {
  return DisplayOf(kPerformances, performance);
}
bool ParseVideoEncodingPerformance(std::string_view word, VideoEncodingPerformance* out) {
  return ParseEnum(kPerformances, word, out);
}

const char* TimeInterpolationToken(TimeInterpolation interpolation) {
  return TokenOf(kTimeInterpolations, interpolation);
}
std::wstring TimeInterpolationDisplayName(TimeInterpolation interpolation) {
  return DisplayOf(kTimeInterpolations, interpolation);
}
bool ParseTimeInterpolation(std::string_view word, TimeInterpolation* out) {
  return ParseEnum(kTimeInterpolations, word, out);
}

const char* ToneMappingMethodToken(ToneMappingMethod method) { return TokenOf(kToneMappingMethods, method); }
bool ParseToneMappingMethod(std::string_view word, ToneMappingMethod* out) {
  return ParseEnum(kToneMappingMethods, word, out);
}

const char* OutputLookSourceToken(OutputLookSource source) { return TokenOf(kLookSources, source); }
bool ParseOutputLookSource(std::string_view word, OutputLookSource* out) {
  return ParseEnum(kLookSources, word, out);
}

const char* ExportOverlayPositionToken(ExportOverlayPosition position) {
  return TokenOf(kOverlayPositions, position);
}
std::wstring ExportOverlayPositionDisplayName(ExportOverlayPosition position) {
  return DisplayOf(kOverlayPositions, position);
}
bool ParseExportOverlayPosition(std::string_view word, ExportOverlayPosition* out) {
  return ParseEnum(kOverlayPositions, word, out);
}

const char* NameOverlayFormatToken(NameOverlayFormat format) { return TokenOf(kNameFormats, format); }
std::wstring NameOverlayFormatDisplayName(NameOverlayFormat format) { return DisplayOf(kNameFormats, format); }
bool ParseNameOverlayFormat(std::string_view word, NameOverlayFormat* out) {
  return ParseEnum(kNameFormats, word, out);
}

const char* TimecodeSourceToken(TimecodeSource source) { return TokenOf(kTimecodeSources, source); }
std::wstring TimecodeSourceDisplayName(TimecodeSource source) { return DisplayOf(kTimecodeSources, source); }
bool ParseTimecodeSource(std::string_view word, TimecodeSource* out) {
  return ParseEnum(kTimecodeSources, word, out);
}

const char* MetadataExportModeToken(MetadataExportMode mode) { return TokenOf(kMetadataModes, mode); }
std::wstring MetadataExportModeDisplayName(MetadataExportMode mode) { return DisplayOf(kMetadataModes, mode); }
bool ParseMetadataExportMode(std::string_view word, MetadataExportMode* out) {
  return ParseEnum(kMetadataModes, word, out);
}

const char* CaptionExportModeToken(CaptionExportMode mode) { return TokenOf(kCaptionModes, mode); }
std::wstring CaptionExportModeDisplayName(CaptionExportMode mode) { return DisplayOf(kCaptionModes, mode); }
bool ParseCaptionExportMode(std::string_view word, CaptionExportMode* out) {
  return ParseEnum(kCaptionModes, word, out);
}

const char* CaptionSidecarFormatToken(CaptionSidecarFormat format) { return TokenOf(kSidecarFormats, format); }
bool ParseCaptionSidecarFormat(std::string_view word, CaptionSidecarFormat* out) {
  return ParseEnum(kSidecarFormats, word, out);
}

const char* LoudnessStandardToken(LoudnessStandard standard) { return TokenOf(kLoudnessStandards, standard); }
std::wstring LoudnessStandardDisplayName(LoudnessStandard standard) {
  return DisplayOf(kLoudnessStandards, standard);
}
bool ParseLoudnessStandard(std::string_view word, LoudnessStandard* out) {
  return ParseEnum(kLoudnessStandards, word, out);
}

const char* RenderSettingsOriginToken(RenderSettingsOrigin origin) { return TokenOf(kOrigins, origin); }
RenderSettingsOrigin ParseRenderSettingsOrigin(std::string_view word) {
  return word == "handoff" ? RenderSettingsOrigin::Handoff : RenderSettingsOrigin::Preset;
}

const char* VideoLevelToken(ExportVideoCodec codec, int32_t level) {
  const uint32_t code = static_cast<uint32_t>(level);
  if (level == 0) return "auto";
  if (codec == ExportVideoCodec::H264) return Lookup(kH264Levels, code).token;
  if (codec == ExportVideoCodec::Hevc) return Lookup(kHevcLevels, code).token;
  return "auto";
}

std::wstring VideoLevelDisplayName(ExportVideoCodec codec, int32_t level) {
  if (level == 0) return L"Automatic";
  const std::string_view token = VideoLevelToken(codec, level);
  return std::wstring(token.begin(), token.end());
}

bool ParseVideoLevel(ExportVideoCodec codec, std::string_view word, int32_t* out) {
  uint32_t value = 0;
  bool found = false;
  if (word == "auto") {
    found = true;
  } else if (codec == ExportVideoCodec::H264) {
    found = ParseWord(kH264Levels, word, &value);
  } else if (codec == ExportVideoCodec::Hevc) {
    found = ParseWord(kHevcLevels, word, &value);
  }
  if (found && out != nullptr) *out = static_cast<int32_t>(value);
  return found;
}

}  // namespace rmt::exporting
