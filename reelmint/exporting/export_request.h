#pragma once
// Everything one export run needs, fixed when the export starts: a project
// snapshot, the sequence and range, where to write, and every encoding and
// finishing setting. Built from render settings by the request builder (or
// directly by the timeline preview queue), handed by value to the export
// queue and read by the run. A movable value owning its texts; a moved-from
// request can be destroyed or assigned again.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "reelmint/exporting/render_settings.h"
#include "reelmint/project/project.h"

namespace zo::color {
struct CubeLut;
}  // namespace zo::color

namespace rmt::exporting {

struct CaptionTrack;

struct ExportRequest {
  ExportRequest() = default;
  ExportRequest(ExportRequest&&) noexcept = default;
  ExportRequest& operator=(ExportRequest&&) noexcept = default;
  ExportRequest(const ExportRequest&) = delete;
  ExportRequest& operator=(const ExportRequest&) = delete;
  ~ExportRequest() = default;

  rmt::project::Project project;  // the run may change its private copy
  uint64_t sequenceId = 0;        // 0 is refused by the queue
  std::filesystem::path sourcePath;  // for the name overlay's source-file formats
  std::filesystem::path outputPath;  // an image sequence's name pattern for image output
  std::filesystem::path featureCacheDirectory;  // empty = no disk cache of audio features
  rmt::media::ExportVideoCodec videoCodec = rmt::media::ExportVideoCodec::H264;  // None without video
  rmt::media::ExportAudioCodec audioCodec = rmt::media::ExportAudioCodec::Aac;   // None without audio
  rmt::media::ExportContainer container = rmt::media::ExportContainer::Mp4;
  rmt::media::EncoderSpeed encoderSpeed = rmt::media::EncoderSpeed::Fastest;
  int64_t videoBitRate = 20'000'000;
  rmt::media::VideoRateControl videoRateControl = rmt::media::VideoRateControl::Variable;
  rmt::media::VideoProfile videoProfile = rmt::media::VideoProfile::Automatic;
  int32_t videoLevel = 0;
  int32_t videoBitDepth = 0;
  rmt::media::VideoChromaSubsampling videoChromaSubsampling = rmt::media::VideoChromaSubsampling::Automatic;
  VideoEncodingPerformance videoEncodingPerformance = VideoEncodingPerformance::Hardware;
  int64_t videoMaximumBitRate = 0;
  int32_t keyFrameDistance = 0;
  double keyFrameIntervalSeconds = 0;
  bool keyframesAtCuts = false;
  bool exportAsSequence = false;
  TimeInterpolation timeInterpolation = TimeInterpolation::FrameSampling;
  bool useMaximumRenderQuality = false;
  ToneMappingSettings toneMapping;
  OutputLookSettings outputLook;
  std::shared_ptr<const zo::color::CubeLut> outputLookLut;  // the loaded .cube table
  SdrConformSettings sdrConform;
  ImageOverlaySettings imageOverlay;
  std::optional<rmt::project::MediaItem> imageOverlayMedia;  // the overlay is drawn only from this
  NameOverlaySettings nameOverlay;
  TimecodeOverlaySettings timecodeOverlay;
  int32_t outputWidth = 0;  // 0 = the sequence's size
  int32_t outputHeight = 0;
  int64_t frameRateNumerator = 0;  // 0 = the sequence's rate
  int64_t frameRateDenominator = 1;
  int64_t rangeStart = 0;  // ticks; an end not after the start runs to the sequence's end
  int64_t rangeEnd = 0;
  int32_t rotation = 0;  // 90, 180 and 270 are honoured
  bool exportAudio = true;
  int32_t audioSampleRate = 0;  // 0 = resolved from the sequence's audio
  int32_t audioChannelCount = 0;
  int64_t audioBitRate = 320'000;
  LoudnessSettings loudness;
  bool allowHardwareDecoding = true;
  bool allowHardwareEncoder = true;
  bool requireHardwareEncoder = false;
  bool forceSoftwareEncoder = false;
  rmt::project::ColorInfo color = kDefaultExportColor;
  MetadataExportMode metadataExportMode = MetadataExportMode::Off;
  ExportMetadata metadata;
  CaptionSettings caption;
  std::shared_ptr<const CaptionTrack> captionTrack;  // the cues to burn in, embed or write
  int32_t gifLoop = 0;  // normalised values
  int32_t gifColors = 256;
  rmt::media::GifDither gifDither = rmt::media::GifDither::FloydSteinberg;
  bool stripOverlays = false;  // no overlay layers and no caption burn-in
};

}  // namespace rmt::exporting
