#include "reelmint/exporting/render_settings_validation.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "reelmint/media/media_classification.h"
#include "reelmint/media/video_level_limits.h"
#include "zo/core/look_presets.h"
#include "zo/core/tick_time.h"

namespace rmt::exporting {
namespace {

using rmt::media::ExportAudioCodec;
using rmt::media::ExportContainer;
using rmt::media::ExportVideoCodec;
using rmt::media::VideoProfile;
using rmt::media::VideoRateControl;

// What the encoders of a video codec can be asked for.
struct VideoCodecCaps {
  bool bitRate = false;
  bool constantBitRate = false;
  bool twoPass = false;
  bool peakBitRate = false;
  bool keyFrameInterval = false;  // also key frames at cuts
};

VideoCodecCaps CapsOf(ExportVideoCodec codec) {
  switch (codec) {
    case ExportVideoCodec::H264:
    case ExportVideoCodec::Hevc:
      return {true, true, false, true, true};
    case ExportVideoCodec::Vp9:
    case ExportVideoCodec::Vp8:
    case ExportVideoCodec::Mpeg2:
    case ExportVideoCodec::Mpeg1:
    case ExportVideoCodec::Mpeg4:
      return {true, true, true, true, true};
    case ExportVideoCodec::Theora:
      return {true, true, true, false, true};
    case ExportVideoCodec::Av1:
      return {true, false, false, false, true};
    case ExportVideoCodec::MotionJpeg:
      return {true, false, false, false, false};
    default:
      return {};
  }
}

bool Finite(double value) { return std::isfinite(value); }
bool FiniteIn(double value, double low, double high) { return Finite(value) && value >= low && value <= high; }

// At most 4096 characters, and no control character but tab, line feed and
// carriage return.
bool AcceptableText(std::wstring_view text) {
  if (text.size() > 4096) return false;
  for (const wchar_t c : text) {
    if (c >= 0 && c < 32 && c != 9 && c != 10 && c != 13) return false;
  }
  return true;
}

bool HasExtension(const std::filesystem::path& path, std::wstring_view extension) {
  return rmt::media::detail::LowerExtension(path) == extension;
}

bool OffsetOk(int32_t x, int32_t y) { return x >= -16384 && x <= 16384 && y >= -16384 && y <= 16384; }

bool RateIn(int64_t numerator, int64_t denominator, double low, double high) {
  if (denominator == 0) return false;
  const double rate = static_cast<double>(numerator) / static_cast<double>(denominator);
  return rate >= low && rate <= high;
}

bool IsAnimatedGif(const RenderSettings& s) {
  return s.videoCodec == ExportVideoCodec::Gif && s.container == ExportContainer::AnimatedGif;
}

bool IsStillImageSequence(const RenderSettings& s) {
  return s.container == ExportContainer::ImageSequence && IsStillImageCodec(s.videoCodec);
}

class Rules {
 public:
  explicit Rules(const RenderSettings& settings) : s_(settings) {}

  RenderSettingsValidation Run() {
    if (s_.schemaVersion != kRenderSettingsVersion) {
      Add("The render settings version is not supported.");
      return std::move(result_);
    }
    if (!s_.exportVideo && !s_.exportAudio) Add("Enable Export Video or Export Audio.");
    Captions();
    Loudness();
    ToneMapping();
    SdrConform();
    OutputLook();
    ImageOverlay();
    TimecodeOverlay();
    NameOverlay();
    Metadata();
    Format();
    if (s_.exportVideo) Video();
    if (s_.exportAudio) Audio();
    return std::move(result_);
  }

 private:
  void Add(const char* message) { result_.errors.emplace_back(message); }

  void Captions() {
    const CaptionSettings& c = s_.caption;
    if (c.burnInCaptions && !s_.exportVideo) Add("Captions require Export Video.");
    if (c.exportMode == CaptionExportMode::Off) return;
    if (!s_.exportVideo) Add("Captions require Export Video.");
    if (c.exportMode == CaptionExportMode::Embed && s_.container != ExportContainer::Mp4 &&
        s_.container != ExportContainer::QuickTime && s_.container != ExportContainer::Matroska) {
      Add("The selected format cannot embed captions.");
    }
    if (!c.useProjectTranscript &&
        (c.sourcePath.empty() || !HasExtension(c.sourcePath, L".srt") || !IsUsableInputFile(c.sourcePath))) {
      Add("Captions require a SubRip .srt source file.");
    }
  }

  void Loudness() {
    const LoudnessSettings& l = s_.loudness;
    if (!l.enabled) return;
    if (!s_.exportAudio) Add("Loudness Normalization requires Export Audio.");
    if (s_.audioChannelCount != 1 && s_.audioChannelCount != 2 && s_.audioChannelCount != 6) {
      Add("Choose Mono, Stereo, or 5.1 for Loudness Normalization; Match Source is not supported.");
    }
    if (l.standard == LoudnessStandard::ItuBs1770_3 && !FiniteIn(l.targetLufs, -70, -5)) {
      Add("ITU loudness must be from -70 through -5 LUFS.");
    }
    if (!l.truePeakLimiter) return;
    if (!FiniteIn(l.maximumTruePeakDbtp, -9, 0)) Add("Maximum True Peak must be from -9 through 0 dBTP.");
    if (!FiniteIn(l.lookAheadMilliseconds, 0.1, 80)) {
      Add("True Peak Look-Ahead Time must be from 0.1 through 80 ms.");
    }
    if (!FiniteIn(l.releaseMilliseconds, 1, 1000)) Add("True Peak Release Time must be from 1 through 1000 ms.");
  }

  void ToneMapping() {
    const ToneMappingSettings& t = s_.toneMapping;
    if (t.enabled && !s_.exportVideo) Add("Tone Mapping requires Export Video.");
    if (!FiniteIn(t.exposure, -10, 10)) Add("Tone Mapping exposure must be from -10 through 10 stops.");
    if (!FiniteIn(t.highlightSaturation, 0, 100)) {
      Add("Tone Mapping highlight saturation must be from 0 through 100 percent.");
    }
    if (!FiniteIn(t.knee, 0, 100)) Add("Tone Mapping knee must be from 0 through 100 percent.");
  }

  void SdrConform() {
    const SdrConformSettings& c = s_.sdrConform;
    if (c.enabled && !s_.exportVideo) Add("SDR Conform requires Export Video.");
    if (!FiniteIn(c.brightness, -100, 100) || !FiniteIn(c.contrast, -100, 100)) {
      Add("SDR Conform brightness and contrast must be from -100 through 100 percent.");
    }
    if (!FiniteIn(c.softKnee, 0, 100)) Add("SDR Conform soft knee must be from 0 through 100 percent.");
  }

  void OutputLook() {
    const OutputLookSettings& l = s_.outputLook;
    if (!l.enabled) return;
    if (!s_.exportVideo) Add("Look requires Export Video.");
    if (l.source == OutputLookSource::CubeFile) {
      if (l.lutPath.empty() || !HasExtension(l.lutPath, L".cube") || !IsUsableInputFile(l.lutPath)) {
        Add("Look requires an applied .cube LUT file.");
      }
    } else if (l.source == OutputLookSource::BuiltIn) {
      if (zo::look::FindLookPreset(l.presetName) < 0) Add("Look requires a built-in applied preset.");
    }
  }

  void ImageOverlay() {
    const ImageOverlaySettings& o = s_.imageOverlay;
    if (!o.enabled) return;
    if (!s_.exportVideo) Add("Image Overlay requires Export Video.");
    if (o.path.empty()) {
      Add("Image Overlay requires an applied image.");
    } else if (rmt::media::ClassifyMediaFile(o.path) != rmt::media::MediaFileKind::StillImage ||
               !IsUsableInputFile(o.path)) {
      Add("Image Overlay requires a supported still image.");
    }
    if (!OffsetOk(o.offsetX, o.offsetY)) {
      Add("Image Overlay X and Y offsets must be from -16384 through 16384 pixels.");
    }
    if (!FiniteIn(o.size, 1, 100)) Add("Image Overlay size must be from 1 through 100 percent.");
    if (!FiniteIn(o.opacity, 0, 100)) Add("Image Overlay opacity must be from 0 through 100 percent.");
  }

  void TimecodeOverlay() {
    const TimecodeOverlaySettings& t = s_.timecodeOverlay;
    if (!t.enabled) return;
    if (!s_.exportVideo) Add("Timecode Overlay requires Export Video.");
    if (!OffsetOk(t.offsetX, t.offsetY)) {
      Add("Timecode Overlay X and Y offsets must be from -16384 through 16384 pixels.");
    }
    if (!FiniteIn(t.size, 1, 100)) Add("Timecode Overlay size must be from 1 through 100 percent.");
    if (!FiniteIn(t.opacity, 0, 100)) Add("Timecode Overlay opacity must be from 0 through 100 percent.");
    if (t.rateNumerator != 0 && !RateIn(t.rateNumerator, t.rateDenominator, 1, 240)) {
      Add("Generated timecode format must be Match Output or from 1 through 240 fps.");
    }
    if (t.offsetFrames < -10'000'000 || t.offsetFrames > 10'000'000) {
      Add("Timecode Overlay frame offset must be from -10000000 through 10000000 frames.");
    }
  }

  void NameOverlay() {
    const NameOverlaySettings& n = s_.nameOverlay;
    if (!n.enabled) return;
    if (!s_.exportVideo) Add("Name Overlay requires Export Video.");
    if (!AcceptableText(n.prefix) || !AcceptableText(n.suffix)) {
      Add("Name Overlay prefix and suffix must be no longer than 4096 characters and cannot contain control "
          "characters.");
    }
    if (n.format == NameOverlayFormat::PrefixSuffixOnly && n.prefix.empty() && n.suffix.empty()) {
      Add("Name Overlay requires a prefix or suffix when Format is Prefix and Suffix Only.");
    }
    if (!OffsetOk(n.offsetX, n.offsetY)) {
      Add("Name Overlay X and Y offsets must be from -16384 through 16384 pixels.");
    }
    if (!FiniteIn(n.size, 1, 100)) Add("Name Overlay size must be from 1 through 100 percent.");
    if (!FiniteIn(n.opacity, 0, 100)) Add("Name Overlay opacity must be from 0 through 100 percent.");
  }

  void Metadata() {
    const ExportMetadata& m = s_.metadata;
    if (!AcceptableText(m.title) || !AcceptableText(m.creator) || !AcceptableText(m.description) ||
        !AcceptableText(m.rights) || !AcceptableText(m.date) || !AcceptableText(m.keywords)) {
      Add("Metadata fields must be no longer than 4096 characters and cannot contain control characters.");
    }
    if ((s_.metadataExportMode == MetadataExportMode::Embed ||
         s_.metadataExportMode == MetadataExportMode::EmbedAndSidecar) &&
        s_.container != ExportContainer::Mp4 && s_.container != ExportContainer::QuickTime) {
      Add("The selected format does not support embedded XMP metadata.");
    }
    if (m.sourceFields > 63) Add("The source metadata field selection is invalid.");
    if (m.includeSource && m.sourceFields == 0) Add("Select at least one source metadata field.");
  }

  void Format() {
    const bool still = IsStillImageCodec(s_.videoCodec);
    const bool gif = IsAnimatedGif(s_);
    const bool stillSequence = IsStillImageSequence(s_);
    if (s_.container == ExportContainer::ImageSequence && !still) {
      Add("Choose a still-image codec for image output.");
    }
    if (still && s_.container != ExportContainer::ImageSequence && !gif) {
      Add("Still-image codecs require the image-sequence format.");
    }
    if (s_.container == ExportContainer::AnimatedGif && s_.videoCodec != ExportVideoCodec::Gif) {
      Add("The GIF container requires the GIF codec.");
    }
    if (gif && (s_.gifLoop < -1 || s_.gifColors < 2 || s_.gifColors > 256)) {
      Add("Animated GIF loop must be -1 or greater, and colors 2 through 256.");
    }
    if (s_.exportAsSequence && !stillSequence) Add("Export As Sequence is available only for still-image formats.");
    if ((stillSequence || gif) && (s_.exportAudio || s_.audioCodec != ExportAudioCodec::None)) {
      Add(stillSequence ? "Still-image exports do not include audio." : "Animated GIF does not include audio.");
    }
  }

  void Video() {
    const ExportVideoCodec codec = s_.videoCodec;
    const VideoCodecCaps caps = CapsOf(codec);
    const bool still = IsStillImageCodec(codec);
    if (codec == ExportVideoCodec::None) Add("Choose a video codec.");

    const int32_t w = s_.outputWidth;
    const int32_t h = s_.outputHeight;
    if (w != 0 || h != 0) {
      const bool inRange = w >= 16 && w <= 16384 && h >= 16 && h <= 16384;
      const bool even = still || (w % 2 == 0 && h % 2 == 0);
      if (!inRange || !even) {
        Add(still ? "Image dimensions must be from 16 through 16384, or both zero for Match Source."
                  : "Video dimensions must be even values from 16 through 16384, or both zero for Match Source.");
      }
    }
    if (s_.frameRateNumerator != 0 && !RateIn(s_.frameRateNumerator, s_.frameRateDenominator, 1, 240)) {
      Add("Frame rate must be from 1 through 240 fps.");
    }
    if (caps.bitRate && (s_.videoBitRate < 1'000'000 || s_.videoBitRate > 800'000'000)) {
      Add("Video bitrate must be from 1 through 800 Mbps.");
    }
    if (s_.videoRateControl == VideoRateControl::Constant && !caps.constantBitRate) {
      Add("The selected video codec does not support constant bitrate encoding.");
    }
    if (s_.videoRateControl == VideoRateControl::TwoPassVariable && !caps.twoPass) {
      Add("The selected video codec does not support full-file VBR 2 Pass encoding.");
    }
    if (s_.videoProfile != VideoProfile::Automatic && !ProfileAccepted(codec, s_.videoProfile)) {
      Add("The selected video codec does not support this profile.");
    }
    if (s_.videoLevel != 0 && !rmt::media::VideoLevelSupported(codec, s_.videoLevel)) {
      Add("The selected video codec does not support this level.");
    } else {
      const int64_t bitRate = s_.videoMaximumBitRate > 0 ? s_.videoMaximumBitRate : s_.videoBitRate;
      const zo::Rational rate{s_.frameRateNumerator, s_.frameRateDenominator};
      if (!rmt::media::VideoLevelSupportsDelivery(codec, s_.videoLevel, w, h, rate, s_.videoProfile, bitRate)) {
        Add("The selected video level is too low for the output size, frame rate, profile, or bitrate.");
      }
    }
    if (s_.videoBitDepth != 0 &&
        ((s_.videoBitDepth != 8 && s_.videoBitDepth != 10) ||
         (codec != ExportVideoCodec::Hevc && codec != ExportVideoCodec::Av1 && codec != ExportVideoCodec::Vp9))) {
      Add("The selected video codec does not support this bit depth.");
    }
    if (s_.videoChromaSubsampling != rmt::media::VideoChromaSubsampling::Automatic &&
        codec != ExportVideoCodec::Vp9 && codec != ExportVideoCodec::MotionJpeg) {
      Add("The selected video codec does not support this chroma subsampling.");
    }

    const int depth = rmt::media::ResolveBitDepth(codec, s_.videoBitDepth, s_.videoProfile, s_.color.bitDepth);
    if (!PerformanceAccepted(codec, depth)) {
      Add("The selected video codec, profile, and bit depth do not support this encoding performance.");
    }
    if (codec == ExportVideoCodec::Hevc && ((s_.videoProfile == VideoProfile::Main && depth != 8) ||
                                            (s_.videoProfile == VideoProfile::Main10 && depth != 10))) {
      Add("HEVC Main requires 8-bit output and Main10 requires 10-bit output.");
    }

    if (s_.videoMaximumBitRate != 0) {
      if (s_.videoRateControl == VideoRateControl::Constant) {
        Add("Maximum bitrate is available only for variable bitrate encoding.");
      } else if (!caps.peakBitRate) {
        Add("The selected video codec does not support a maximum bitrate.");
      } else if (s_.videoMaximumBitRate > 800'000'000 || s_.videoMaximumBitRate < s_.videoBitRate) {
        Add("Maximum bitrate must be at least the target bitrate and no more than 800 Mbps.");
      }
    }

    if (s_.keyFrameIntervalSeconds != 0) {
      if (!caps.keyFrameInterval) {
        Add("The selected video codec does not support a custom keyframe interval.");
      } else {
        double rate = 0;
        if (s_.frameRateNumerator != 0 && s_.frameRateDenominator != 0) {
          rate = static_cast<double>(s_.frameRateNumerator) / static_cast<double>(s_.frameRateDenominator);
        }
        const double limit = rate > 0 ? 10000.0 / rate : 10000.0;
        const double interval = s_.keyFrameIntervalSeconds;
        if (!(interval > 0 && interval <= limit)) {
          Add("Keyframe interval must be greater than zero and no more than 10000 frames at the output frame "
              "rate, or zero for Automatic.");
        }
      }
    } else if (s_.keyFrameDistance != 0) {
      if (!caps.keyFrameInterval) {
        Add("The selected video codec does not support a custom keyframe interval.");
      } else if (s_.keyFrameDistance < 1 || s_.keyFrameDistance > 10000) {
        Add("Keyframe interval must be from 1 through 10000 frames, or zero for Automatic.");
      }
    }
    if (s_.keyframesAtCuts && !caps.keyFrameInterval) {
      Add("The selected video codec does not support keyframes at cuts.");
    }
  }

  static bool ProfileAccepted(ExportVideoCodec codec, VideoProfile profile) {
    if (codec == ExportVideoCodec::H264) {
      return profile == VideoProfile::Baseline || profile == VideoProfile::Main || profile == VideoProfile::High;
    }
    if (codec == ExportVideoCodec::Hevc) return profile == VideoProfile::Main || profile == VideoProfile::Main10;
    return false;
  }

  bool PerformanceAccepted(ExportVideoCodec codec, int depth) const {
    const bool hardware = s_.videoEncodingPerformance == VideoEncodingPerformance::Hardware;
    const bool software = s_.videoEncodingPerformance == VideoEncodingPerformance::Software;
    if (!hardware && !software) return false;  // not a value of the enumeration
    if (codec == ExportVideoCodec::None) return !hardware;
    if (hardware) return codec == ExportVideoCodec::H264 || codec == ExportVideoCodec::Hevc;
    return !(codec == ExportVideoCodec::Hevc && depth == 10);
  }

  void Audio() {
    if (s_.audioCodec == ExportAudioCodec::None) Add("Choose an audio codec.");
    if (s_.audioSampleRate != 0) {
      if (s_.audioSampleRate < 8000 || s_.audioSampleRate > 192000) {
        Add("Audio sample rate must be Match Source or from 8000 through 192000 Hz.");
      } else if (!AudioCodecSupportsSampleRate(s_.audioCodec, s_.audioSampleRate)) {
        Add("The selected audio codec does not support this sample rate.");
      }
    }
    if (s_.audioChannelCount >= 9 || s_.audioChannelCount < 0) {
      Add("Audio channels must be Match Source or from 1 through 8.");
    } else if (s_.audioChannelCount != 0 &&
               !AudioCodecSupportsChannelCount(s_.audioCodec, s_.container, s_.audioChannelCount)) {
      Add("The selected audio codec and format do not support this channel count.");
    }
    if (s_.audioBitRate < 8000 || s_.audioBitRate > 1'536'000) Add("Audio bitrate must be from 8 through 1536 Kbps.");
  }

  const RenderSettings& s_;
  RenderSettingsValidation result_;
};

bool OneOf(int32_t rate, std::initializer_list<int32_t> rates) {
  for (const int32_t r : rates) {
    if (r == rate) return true;
  }
  return false;
}

bool AacLimitedContainer(ExportContainer container) {
  return container == ExportContainer::Mp4 || container == ExportContainer::Adts;
}

}  // namespace

std::string RenderSettingsValidation::Summary() const {
  std::string summary;
  for (const std::string& error : errors) {
    if (!summary.empty()) summary += ' ';
    summary += error;
  }
  return summary;
}

RenderSettingsValidation ValidateRenderSettings(const RenderSettings& settings) { return Rules(settings).Run(); }

bool IsStillImageCodec(ExportVideoCodec codec) {
  const auto value = static_cast<uint32_t>(codec);
  return value >= static_cast<uint32_t>(ExportVideoCodec::Bmp) && value <= static_cast<uint32_t>(ExportVideoCodec::Tiff);
}

bool AudioCodecSupportsSampleRate(ExportAudioCodec codec, int32_t sampleRate) {
  switch (codec) {
    case ExportAudioCodec::Aac:
      // FFmpeg's AAC encoder takes only the rates of the MPEG-4 sampling
      // frequency table; anything else fails when the encoder opens.
      return OneOf(sampleRate, {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000});
    case ExportAudioCodec::Pcm16:
    case ExportAudioCodec::Vorbis:
    case ExportAudioCodec::Flac:
      return sampleRate >= 8000 && sampleRate <= 192000;
    case ExportAudioCodec::Opus:
      return OneOf(sampleRate, {8000, 12000, 16000, 24000, 48000});
    case ExportAudioCodec::Mp3:
      return OneOf(sampleRate, {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000});
    case ExportAudioCodec::Mp2:
      return OneOf(sampleRate, {32000, 44100, 48000});
    default:
      return false;
  }
}

bool AudioCodecSupportsChannelCount(ExportAudioCodec codec, ExportContainer container, int32_t channels) {
  if (channels < 1 || channels > 8) return false;
  switch (codec) {
    case ExportAudioCodec::Pcm16:
    case ExportAudioCodec::Opus:
    case ExportAudioCodec::Vorbis:
    case ExportAudioCodec::Flac:
      return true;
    case ExportAudioCodec::Mp3:
    case ExportAudioCodec::Mp2:
      return channels <= 2;
    case ExportAudioCodec::Aac:
      return channels <= (AacLimitedContainer(container) ? 6 : 8);
    default:
      return false;
  }
}

int32_t ResolveAudioSampleRate(ExportAudioCodec codec, int32_t requested, int32_t sourceRate) {
  if (requested > 0) return requested;
  const int32_t wanted = sourceRate > 0 ? sourceRate : 48000;
  if (AudioCodecSupportsSampleRate(codec, wanted)) return wanted;
  static constexpr int32_t kCandidates[] = {8000, 11025, 12000, 16000, 22050, 24000,
                                            32000, 44100, 48000, 88200, 96000, 192000};
  int32_t best = 0;
  int64_t bestDistance = 0;
  for (const int32_t candidate : kCandidates) {
    if (!AudioCodecSupportsSampleRate(codec, candidate)) continue;
    const int64_t distance = std::llabs(static_cast<int64_t>(candidate) - wanted);
    // Candidates ascend, so "<=" lets the higher of two equally near win.
    if (best == 0 || distance <= bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best == 0 ? 48000 : best;
}

int32_t ResolveAudioChannelCount(ExportAudioCodec codec, ExportContainer container, int32_t requested,
                                 int32_t sourceCount) {
  if (requested > 0) return requested;
  const int32_t wanted = sourceCount > 0 ? (sourceCount > 8 ? 8 : sourceCount) : 2;
  switch (codec) {
    case ExportAudioCodec::Pcm16:
    case ExportAudioCodec::Opus:
    case ExportAudioCodec::Vorbis:
    case ExportAudioCodec::Flac:
      return wanted;
    case ExportAudioCodec::Mp3:
    case ExportAudioCodec::Mp2:
      return wanted <= 2 ? wanted : 2;
    case ExportAudioCodec::Aac:
      return AacLimitedContainer(container) && wanted > 6 ? 6 : wanted;
    default:
      return 2;
  }
}

}  // namespace rmt::exporting
