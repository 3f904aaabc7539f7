#include "reelmint/exporting/render_settings_validation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace rmt::exporting {
namespace {

using rmt::media::ExportAudioCodec;
using rmt::media::ExportContainer;
using rmt::media::ExportVideoCodec;
using rmt::media::VideoProfile;
using rmt::media::VideoRateControl;
using Mutate = std::function<void(RenderSettings&)>;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

RenderSettings Valid() {
  RenderSettings s;
  s.schemaVersion = kRenderSettingsVersion;
  return s;
}

struct Row {
  const char* name;
  Mutate mutate;
  std::vector<std::string> expected;
};

void Check(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    RenderSettings s = Valid();
    row.mutate(s);
    EXPECT_EQ(ValidateRenderSettings(s).errors, row.expected) << row.name;
  }
}

void StillPng(RenderSettings& s) {
  s.videoCodec = ExportVideoCodec::Png;
  s.container = ExportContainer::ImageSequence;
  s.exportAudio = false;
  s.audioCodec = ExportAudioCodec::None;
  s.videoEncodingPerformance = VideoEncodingPerformance::Software;
}

TEST(RenderSettingsValidationTest, DefaultsAreValidOnceVersioned) {
  EXPECT_TRUE(ValidateRenderSettings(Valid()).Valid());
  RenderSettings fresh;
  fresh.exportVideo = false;
  fresh.exportAudio = false;
  fresh.toneMapping.exposure = 50;
  EXPECT_EQ(ValidateRenderSettings(fresh).errors,
            std::vector<std::string>{"The render settings version is not supported."});
  fresh.schemaVersion = 24;
  EXPECT_EQ(ValidateRenderSettings(fresh).Summary(), "The render settings version is not supported.");
}

TEST(RenderSettingsValidationTest, EachRuleGivesItsSentence) {
  Check({
      {"streams", [](RenderSettings& s) { s.exportVideo = s.exportAudio = false; },
       {"Enable Export Video or Export Audio."}},
      {"embed captions in webm",
       [](RenderSettings& s) {
         s.container = ExportContainer::WebM;
         s.videoCodec = ExportVideoCodec::Vp9;
         s.audioCodec = ExportAudioCodec::Opus;
         s.videoEncodingPerformance = VideoEncodingPerformance::Software;
         s.caption.exportMode = CaptionExportMode::Embed;
         s.caption.useProjectTranscript = true;
       },
       {"The selected format cannot embed captions."}},
      {"caption source not srt",
       [](RenderSettings& s) {
         s.caption.exportMode = CaptionExportMode::Sidecar;
         s.caption.sourcePath = "/captions/cues.vtt";
       },
       {"Captions require a SubRip .srt source file."}},
      {"caption source upper-case srt is fine",
       [](RenderSettings& s) {
         s.caption.exportMode = CaptionExportMode::Sidecar;
         s.caption.sourcePath = "/captions/CUES.SRT";
       },
       {}},
      {"loudness without audio",
       [](RenderSettings& s) {
         s.exportAudio = false;
         s.loudness.enabled = true;
       },
       {"Loudness Normalization requires Export Audio."}},
      {"loudness match source",
       [](RenderSettings& s) {
         s.loudness.enabled = true;
         s.audioChannelCount = 0;
       },
       {"Choose Mono, Stereo, or 5.1 for Loudness Normalization; Match Source is not supported."}},
      {"itu target",
       [](RenderSettings& s) {
         s.loudness.enabled = true;
         s.loudness.standard = LoudnessStandard::ItuBs1770_3;
         s.loudness.targetLufs = -80;
       },
       {"ITU loudness must be from -70 through -5 LUFS."}},
      {"ebu target is not tested",
       [](RenderSettings& s) {
         s.loudness.enabled = true;
         s.loudness.standard = LoudnessStandard::EbuR128;
         s.loudness.targetLufs = -80;
       },
       {}},
      {"limiter figures",
       [](RenderSettings& s) {
         s.loudness.enabled = true;
         s.loudness.truePeakLimiter = true;
         s.loudness.maximumTruePeakDbtp = 0.5;
         s.loudness.lookAheadMilliseconds = 0.05;
         s.loudness.releaseMilliseconds = kNan;
       },
       {"Maximum True Peak must be from -9 through 0 dBTP.",
        "True Peak Look-Ahead Time must be from 0.1 through 80 ms.",
        "True Peak Release Time must be from 1 through 1000 ms."}},
      {"tone mapping without video",
       [](RenderSettings& s) {
         s.exportVideo = false;
         s.toneMapping.enabled = true;
       },
       {"Tone Mapping requires Export Video."}},
      {"tone mapping figures while off",
       [](RenderSettings& s) {
         s.toneMapping.exposure = 12;
         s.toneMapping.highlightSaturation = -1;
         s.toneMapping.knee = INFINITY;
       },
       {"Tone Mapping exposure must be from -10 through 10 stops.",
        "Tone Mapping highlight saturation must be from 0 through 100 percent.",
        "Tone Mapping knee must be from 0 through 100 percent."}},
      {"sdr conform",
       [](RenderSettings& s) {
         s.exportVideo = false;
         s.sdrConform.enabled = true;
         s.sdrConform.contrast = -101;
         s.sdrConform.softKnee = kNan;
       },
       {"SDR Conform requires Export Video.",
        "SDR Conform brightness and contrast must be from -100 through 100 percent.",
        "SDR Conform soft knee must be from 0 through 100 percent."}},
      {"look without video, unknown preset",
       [](RenderSettings& s) {
         s.exportVideo = false;
         s.outputLook.enabled = true;
         s.outputLook.presetName = L"No Such Look";
       },
       {"Look requires Export Video.", "Look requires a built-in applied preset."}},
      {"the default look is a built-in preset", [](RenderSettings& s) { s.outputLook.enabled = true; }, {}},
      {"look lut not cube",
       [](RenderSettings& s) {
         s.outputLook.enabled = true;
         s.outputLook.source = OutputLookSource::CubeFile;
         s.outputLook.lutPath = "/looks/grade.3dl";
       },
       {"Look requires an applied .cube LUT file."}},
      {"image overlay figures",
       [](RenderSettings& s) {
         s.exportVideo = false;
         s.imageOverlay.enabled = true;
         s.imageOverlay.offsetY = 16385;
         s.imageOverlay.size = 0.5;
         s.imageOverlay.opacity = 150;
       },
       {"Image Overlay requires Export Video.", "Image Overlay requires an applied image.",
        "Image Overlay X and Y offsets must be from -16384 through 16384 pixels.",
        "Image Overlay size must be from 1 through 100 percent.",
        "Image Overlay opacity must be from 0 through 100 percent."}},
      {"image overlay not a still image",
       [](RenderSettings& s) {
         s.imageOverlay.enabled = true;
         s.imageOverlay.path = "/media/clip.mov";
       },
       {"Image Overlay requires a supported still image."}},
      {"image overlay figures while off", [](RenderSettings& s) { s.imageOverlay.opacity = 150; }, {}},
      {"timecode overlay",
       [](RenderSettings& s) {
         s.exportVideo = false;
         s.timecodeOverlay.enabled = true;
         s.timecodeOverlay.offsetX = -16385;
         s.timecodeOverlay.size = 101;
         s.timecodeOverlay.opacity = -0.1;
         s.timecodeOverlay.rateNumerator = 30;
         s.timecodeOverlay.rateDenominator = 0;
         s.timecodeOverlay.offsetFrames = 10'000'001;
       },
       {"Timecode Overlay requires Export Video.",
        "Timecode Overlay X and Y offsets must be from -16384 through 16384 pixels.",
        "Timecode Overlay size must be from 1 through 100 percent.",
        "Timecode Overlay opacity must be from 0 through 100 percent.",
        "Generated timecode format must be Match Output or from 1 through 240 fps.",
        "Timecode Overlay frame offset must be from -10000000 through 10000000 frames."}},
      {"name overlay",
       [](RenderSettings& s) {
         s.exportVideo = false;
         s.nameOverlay.enabled = true;
         s.nameOverlay.format = NameOverlayFormat::PrefixSuffixOnly;
         s.nameOverlay.offsetX = 20000;
         s.nameOverlay.size = 0;
         s.nameOverlay.opacity = 101;
       },
       {"Name Overlay requires Export Video.",
        "Name Overlay requires a prefix or suffix when Format is Prefix and Suffix Only.",
        "Name Overlay X and Y offsets must be from -16384 through 16384 pixels.",
        "Name Overlay size must be from 1 through 100 percent.",
        "Name Overlay opacity must be from 0 through 100 percent."}},
      {"name overlay texts",
       [](RenderSettings& s) {
         s.nameOverlay.enabled = true;
         s.nameOverlay.prefix = std::wstring(L"a\x01");
       },
       {"Name Overlay prefix and suffix must be no longer than 4096 characters and cannot contain control "
        "characters."}},
      {"metadata",
       [](RenderSettings& s) {
         s.container = ExportContainer::Matroska;
         s.metadataExportMode = MetadataExportMode::EmbedAndSidecar;
         s.metadata.keywords = std::wstring(4097, L'k');
         s.metadata.sourceFields = 64;
       },
       {"Metadata fields must be no longer than 4096 characters and cannot contain control characters.",
        "The selected format does not support embedded XMP metadata.",
        "The source metadata field selection is invalid."}},
      {"metadata tabs and line breaks are fine, no source field",
       [](RenderSettings& s) {
         s.metadata.description = L"one\ttwo\r\nthree";
         s.metadata.includeSource = true;
         s.metadata.sourceFields = 0;
       },
       {"Select at least one source metadata field."}},
      {"image sequence needs still codec",
       [](RenderSettings& s) {
         s.container = ExportContainer::ImageSequence;
         s.exportAsSequence = true;
       },
       {"Choose a still-image codec for image output.",
        "Export As Sequence is available only for still-image formats."}},
      {"still codec in mp4",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::Jpeg;
         s.videoEncodingPerformance = VideoEncodingPerformance::Software;
       },
       {"Still-image codecs require the image-sequence format."}},
      {"gif container",
       [](RenderSettings& s) {
         s.container = ExportContainer::AnimatedGif;
         s.exportAudio = false;
       },
       {"The GIF container requires the GIF codec."}},
      {"animated gif",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::Gif;
         s.container = ExportContainer::AnimatedGif;
         s.videoEncodingPerformance = VideoEncodingPerformance::Software;
         s.gifColors = 1;
         s.exportAsSequence = true;
         s.exportAudio = false;
       },
       {"Animated GIF loop must be -1 or greater, and colors 2 through 256.",
        "Export As Sequence is available only for still-image formats.", "Animated GIF does not include audio."}},
      {"still sequence with audio",
       [](RenderSettings& s) {
         StillPng(s);
         s.exportAudio = true;
         s.audioCodec = ExportAudioCodec::Aac;
       },
       {"Still-image exports do not include audio."}},
      {"no video codec",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::None;
         s.videoEncodingPerformance = VideoEncodingPerformance::Software;
       },
       {"Choose a video codec."}},
      {"odd video size", [](RenderSettings& s) { s.outputWidth = 1921, s.outputHeight = 1080; },
       {"Video dimensions must be even values from 16 through 16384, or both zero for Match Source."}},
      {"odd image size is fine",
       [](RenderSettings& s) {
         StillPng(s);
         s.outputWidth = 1921, s.outputHeight = 1080;
       },
       {}},
      {"half-zero image size",
       [](RenderSettings& s) {
         StillPng(s);
         s.outputWidth = 0, s.outputHeight = 1080;
       },
       {"Image dimensions must be from 16 through 16384, or both zero for Match Source."}},
      {"frame rate", [](RenderSettings& s) { s.frameRateNumerator = 241; },
       {"Frame rate must be from 1 through 240 fps."}},
      {"video bit rate", [](RenderSettings& s) { s.videoBitRate = 999'999; },
       {"Video bitrate must be from 1 through 800 Mbps."}},
      {"prores ignores bit rate",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::ProRes;
         s.container = ExportContainer::QuickTime;
         s.videoEncodingPerformance = VideoEncodingPerformance::Software;
         s.videoBitRate = 1;
       },
       {}},
      {"av1 cbr, peak, hardware",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::Av1;
         s.container = ExportContainer::Matroska;
         s.videoRateControl = VideoRateControl::Constant;
       },
       {"The selected video codec does not support constant bitrate encoding.",
        "The selected video codec, profile, and bit depth do not support this encoding performance."}},
      {"h264 two-pass and main 10",
       [](RenderSettings& s) {
         s.videoRateControl = VideoRateControl::TwoPassVariable;
         s.videoProfile = VideoProfile::Main10;
       },
       {"The selected video codec does not support full-file VBR 2 Pass encoding.",
        "The selected video codec does not support this profile."}},
      {"level not in the list", [](RenderSettings& s) { s.videoLevel = 53; },
       {"The selected video codec does not support this level."}},
      {"level too low",
       [](RenderSettings& s) {
         s.videoLevel = 30;
         s.outputWidth = 3840, s.outputHeight = 2160;
         s.frameRateNumerator = 60;
       },
       {"The selected video level is too low for the output size, frame rate, profile, or bitrate."}},
      {"bit depth and chroma on h264",
       [](RenderSettings& s) {
         s.videoBitDepth = 10;
         s.videoChromaSubsampling = rmt::media::VideoChromaSubsampling::Yuv422;
       },
       {"The selected video codec does not support this bit depth.",
        "The selected video codec does not support this chroma subsampling."}},
      {"vp9 10-bit software is fine",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::Vp9;
         s.container = ExportContainer::WebM;
         s.audioCodec = ExportAudioCodec::Opus;
         s.videoBitDepth = 10;
         s.videoEncodingPerformance = VideoEncodingPerformance::Software;
       },
       {}},
      {"hevc main 10 software",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::Hevc;
         s.videoProfile = VideoProfile::Main10;
         s.videoEncodingPerformance = VideoEncodingPerformance::Software;
       },
       {"The selected video codec, profile, and bit depth do not support this encoding performance."}},
      {"hevc main 10 hardware is fine",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::Hevc;
         s.videoProfile = VideoProfile::Main10;
       },
       {}},
      {"hevc main at 10 bits",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::Hevc;
         s.videoProfile = VideoProfile::Main;
         s.videoBitDepth = 10;
       },
       {"HEVC Main requires 8-bit output and Main10 requires 10-bit output."}},
      {"av1 peak bit rate",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::Av1;
         s.container = ExportContainer::Matroska;
         s.videoEncodingPerformance = VideoEncodingPerformance::Software;
         s.videoMaximumBitRate = 30'000'000;
       },
       {"The selected video codec does not support a maximum bitrate."}},
      {"peak with cbr",
       [](RenderSettings& s) {
         s.videoRateControl = VideoRateControl::Constant;
         s.videoMaximumBitRate = 1'000;
       },
       {"Maximum bitrate is available only for variable bitrate encoding."}},
      {"peak below target", [](RenderSettings& s) { s.videoMaximumBitRate = 19'000'000; },
       {"Maximum bitrate must be at least the target bitrate and no more than 800 Mbps."}},
      {"interval too long",
       [](RenderSettings& s) {
         s.keyFrameIntervalSeconds = 400;
         s.frameRateNumerator = 30;
       },
       {"Keyframe interval must be greater than zero and no more than 10000 frames at the output frame rate, or "
        "zero for Automatic."}},
      {"interval 300 s at 30 fps",
       [](RenderSettings& s) {
         s.keyFrameIntervalSeconds = 300;
         s.frameRateNumerator = 30;
       },
       {}},
      {"interval without rate", [](RenderSettings& s) { s.keyFrameIntervalSeconds = 5000; }, {}},
      {"mjpeg custom interval and cuts",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::MotionJpeg;
         s.container = ExportContainer::Avi;
         s.videoEncodingPerformance = VideoEncodingPerformance::Software;
         s.keyFrameDistance = 10;
         s.keyframesAtCuts = true;
       },
       {"The selected video codec does not support a custom keyframe interval.",
        "The selected video codec does not support keyframes at cuts."}},
      {"key-frame distance", [](RenderSettings& s) { s.keyFrameDistance = 10001; },
       {"Keyframe interval must be from 1 through 10000 frames, or zero for Automatic."}},
      {"no audio codec takes no rate and no count",
       [](RenderSettings& s) { s.audioCodec = ExportAudioCodec::None; },
       {"Choose an audio codec.", "The selected audio codec does not support this sample rate.",
        "The selected audio codec and format do not support this channel count."}},
      {"sample rate range", [](RenderSettings& s) { s.audioSampleRate = 7999; },
       {"Audio sample rate must be Match Source or from 8000 through 192000 Hz."}},
      {"opus at 44100",
       [](RenderSettings& s) {
         s.audioCodec = ExportAudioCodec::Opus;
         s.container = ExportContainer::Matroska;
         s.audioSampleRate = 44100;
       },
       {"The selected audio codec does not support this sample rate."}},
      {"aac at a rate its encoder refuses", [](RenderSettings& s) { s.audioSampleRate = 50000; },
       {"The selected audio codec does not support this sample rate."}},
      {"channel range", [](RenderSettings& s) { s.audioChannelCount = 9; },
       {"Audio channels must be Match Source or from 1 through 8."}},
      {"aac 8 channels in mp4", [](RenderSettings& s) { s.audioChannelCount = 8; },
       {"The selected audio codec and format do not support this channel count."}},
      {"audio bit rate", [](RenderSettings& s) { s.audioBitRate = 7999; },
       {"Audio bitrate must be from 8 through 1536 Kbps."}},
      {"pcm at 1536 kbps is fine",
       [](RenderSettings& s) {
         s.audioCodec = ExportAudioCodec::Pcm16;
         s.container = ExportContainer::QuickTime;
         s.audioBitRate = 1'536'000;
       },
       {}},
  });
}

TEST(RenderSettingsValidationTest, RulesReportInTheirOrder) {
  Check({
      // Both captions sentences come after the streams sentence, the burn-in one first.
      {"streams then captions twice",
       [](RenderSettings& s) {
         s.exportVideo = s.exportAudio = false;
         s.caption.burnInCaptions = true;
         s.caption.exportMode = CaptionExportMode::BurnIn;
         s.caption.useProjectTranscript = true;
       },
       {"Enable Export Video or Export Audio.", "Captions require Export Video.", "Captions require Export Video."}},
      {"loudness before tone mapping",
       [](RenderSettings& s) {
         s.toneMapping.knee = 101;
         s.loudness.enabled = true;
         s.audioChannelCount = 4;
       },
       {"Choose Mono, Stereo, or 5.1 for Loudness Normalization; Match Source is not supported.",
        "Tone Mapping knee must be from 0 through 100 percent."}},
      {"metadata before format",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::Tiff;
         s.videoEncodingPerformance = VideoEncodingPerformance::Software;
         s.metadata.title = L"bell\x07";
       },
       {"Metadata fields must be no longer than 4096 characters and cannot contain control characters.",
        "Still-image codecs require the image-sequence format."}},
      {"video before audio",
       [](RenderSettings& s) {
         s.audioBitRate = 2'000'000;
         s.frameRateNumerator = 30, s.frameRateDenominator = 0;
       },
       {"Frame rate must be from 1 through 240 fps.", "Audio bitrate must be from 8 through 1536 Kbps."}},
      {"image overlay before timecode before name",
       [](RenderSettings& s) {
         s.nameOverlay.enabled = true;
         s.nameOverlay.size = 0;
         s.timecodeOverlay.enabled = true;
         s.timecodeOverlay.size = 0;
         s.imageOverlay.enabled = true;
         s.imageOverlay.path = "/pictures/logo.png";
       },
       {"Timecode Overlay size must be from 1 through 100 percent.",
        "Name Overlay size must be from 1 through 100 percent."}},
  });
}

TEST(RenderSettingsValidationTest, InputsMustBeRegularFiles) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                    ("exporting-inputs-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "folder.cube");
  std::filesystem::create_directories(dir / "folder.png");
  std::filesystem::create_directory_symlink(dir / "folder.cube", dir / "link.srt");
  EXPECT_TRUE(IsUsableInputFile(dir / "missing.cube"));
  EXPECT_FALSE(IsUsableInputFile(dir / "folder.cube"));
  EXPECT_FALSE(IsUsableInputFile(dir / "link.srt"));

  RenderSettings s = Valid();
  s.outputLook.enabled = true;
  s.outputLook.source = OutputLookSource::CubeFile;
  s.outputLook.lutPath = dir / "folder.cube";
  s.imageOverlay.enabled = true;
  s.imageOverlay.path = dir / "folder.png";
  s.caption.exportMode = CaptionExportMode::Sidecar;
  s.caption.sourcePath = dir / "link.srt";
  EXPECT_EQ(ValidateRenderSettings(s).errors,
            (std::vector<std::string>{"Captions require a SubRip .srt source file.",
                                      "Look requires an applied .cube LUT file.",
                                      "Image Overlay requires a supported still image."}));
  std::filesystem::remove_all(dir);
}

TEST(RenderSettingsValidationTest, SummaryJoinsWithSingleSpaces) {
  RenderSettingsValidation v;
  EXPECT_EQ(v.Summary(), "");
  v.errors = {"One.", "Two.", "Three."};
  EXPECT_EQ(v.Summary(), "One. Two. Three.");
}

TEST(RenderSettingsValidationTest, AudioResolution) {
  struct RateCase {
    ExportAudioCodec codec;
    int32_t requested, source, expected;
  };
  const RateCase rates[] = {
      {ExportAudioCodec::Opus, 0, 44100, 48000}, {ExportAudioCodec::Mp2, 0, 22050, 32000},
      {ExportAudioCodec::Mp3, 0, 96000, 48000},  {ExportAudioCodec::Opus, 0, 10000, 12000},
      {ExportAudioCodec::Opus, 44100, 0, 44100}, {ExportAudioCodec::Aac, 0, 0, 48000},
      {ExportAudioCodec::Aac, 0, 192000, 96000}, {ExportAudioCodec::Flac, 0, 176400, 176400},
      {ExportAudioCodec::None, 0, 44100, 48000},
  };
  for (const RateCase& c : rates) {
    EXPECT_EQ(ResolveAudioSampleRate(c.codec, c.requested, c.source), c.expected)
        << static_cast<int>(c.codec) << " " << c.source;
  }
  EXPECT_EQ(ResolveAudioChannelCount(ExportAudioCodec::Aac, ExportContainer::Mp4, 0, 8), 6);
  EXPECT_EQ(ResolveAudioChannelCount(ExportAudioCodec::Aac, ExportContainer::Matroska, 0, 8), 8);
  EXPECT_EQ(ResolveAudioChannelCount(ExportAudioCodec::Mp3, ExportContainer::Mp3, 0, 6), 2);
  EXPECT_EQ(ResolveAudioChannelCount(ExportAudioCodec::Flac, ExportContainer::Flac, 0, 12), 8);
  EXPECT_EQ(ResolveAudioChannelCount(ExportAudioCodec::Aac, ExportContainer::Mp4, 0, 0), 2);
  EXPECT_EQ(ResolveAudioChannelCount(ExportAudioCodec::None, ExportContainer::Mp4, 0, 6), 2);
  EXPECT_EQ(ResolveAudioChannelCount(ExportAudioCodec::Mp3, ExportContainer::Mp3, 5, 1), 5);
  EXPECT_TRUE(AudioCodecSupportsChannelCount(ExportAudioCodec::Aac, ExportContainer::Adts, 6));
  EXPECT_FALSE(AudioCodecSupportsChannelCount(ExportAudioCodec::Aac, ExportContainer::Adts, 7));
  EXPECT_FALSE(AudioCodecSupportsChannelCount(ExportAudioCodec::Opus, ExportContainer::Ogg, 0));
}

}  // namespace
}  // namespace rmt::exporting
