#include "reelmint/media/export_encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

#include "reelmint/media/tests/encode_test_media.h"
#include "zo/platform/soft_gpu_resources.h"

namespace rmt::media {
namespace {

using testing::HaveFfmpegTools;
using testing::PatternFrame;
using testing::ProbeFile;
using testing::ScratchDir;
using testing::SoftGpuProvider;
using C = ExportVideoCodec;
using K = ExportContainer;

constexpr int kW = 64;
constexpr int kH = 48;

#define REQUIRE_FFMPEG_TOOLS() \
  if (!HaveFfmpegTools()) GTEST_SKIP() << "ffmpeg tools are missing"

EncoderSettings Video(const std::filesystem::path& path, C codec = C::H264, K container = K::Mp4) {
  EncoderSettings s;
  s.path = path;
  s.width = kW;
  s.height = kH;
  s.frameRate = {25, 1};
  s.videoCodec = codec;
  s.container = container;
  s.includeAudio = false;
  s.encoderThreads = 2;
  return s;
}

// Writes `frames` pattern frames and keeps their raw bytes beside the export.
bool WriteFrames(Encoder& encoder, SoftGpuProvider& gpu, int frames, const std::filesystem::path& raw = {}) {
  std::ofstream rawFile;
  if (!raw.empty()) rawFile.open(raw, std::ios::binary);
  for (int i = 0; i < frames; ++i) {
    const std::vector<uint8_t> pixels = PatternFrame(kW, kH, i);
    if (rawFile.is_open()) rawFile.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
    auto texture = gpu.Texture(kW, kH, pixels.data());
    if (!encoder.WriteVideoTexture(texture->Handle(), i)) return false;
  }
  return true;
}

std::vector<zo::platform::Json> Streams(const zo::platform::Json& probe) { return probe["streams"].AsArray(); }

TEST(ExportEncoderTest, SettingsValidation) {
  struct Case {
    const char* what;
    std::function<void(EncoderSettings&)> change;
    bool valid;
    bool device = true;
  };
  const Case cases[] = {
      {"plain H.264", [](EncoderSettings&) {}, true},
      {"no device for video", [](EncoderSettings&) {}, false, false},
      {"audio only without device", [](EncoderSettings& s) { s.videoCodec = C::None, s.includeAudio = true; }, true, false},
      {"nothing to carry", [](EncoderSettings& s) { s.videoCodec = C::None; }, false},
      {"empty path", [](EncoderSettings& s) { s.path.clear(); }, false},
      {"zero rate numerator", [](EncoderSettings& s) { s.frameRate = {0, 1}; }, false},
      {"zero rate denominator", [](EncoderSettings& s) { s.frameRate = {25, 0}; }, false},
      {"zero size", [](EncoderSettings& s) { s.width = 0; }, false},
      {"cues without codec", [](EncoderSettings& s) { s.subtitleCues = {{0, 10, L"a"}}; }, false},
      {"timed text in MP4", [](EncoderSettings& s) { s.subtitleCodec = 1, s.subtitleCues = {{0, 10, L"a"}}; }, true},
      {"SubRip in MP4", [](EncoderSettings& s) { s.subtitleCodec = 2, s.subtitleCues = {{0, 10, L"a"}}; }, false},
      {"codec without cues", [](EncoderSettings& s) { s.subtitleCodec = 1; }, false},
      {"unsorted cues",
       [](EncoderSettings& s) { s.subtitleCodec = 1, s.subtitleCues = {{20, 30, L"a"}, {10, 40, L"b"}}; }, false},
      {"inverted cue", [](EncoderSettings& s) { s.subtitleCodec = 1, s.subtitleCues = {{20, 20, L"a"}}; }, false},
      {"empty cue", [](EncoderSettings& s) { s.subtitleCodec = 1, s.subtitleCues = {{0, 20, L""}}; }, false},
      {"XMP with MXF", [](EncoderSettings& s) { s.container = K::Mxf, s.metadata.xmp = "<x/>"; }, false},
      {"16 MiB of XMP", [](EncoderSettings& s) { s.metadata.xmp.assign(16'777'216, 'x'); }, true},
      {"XMP over 16 MiB", [](EncoderSettings& s) { s.metadata.xmp.assign(16'777'217, 'x'); }, false},
      {"title in GIF",
       [](EncoderSettings& s) { s.container = K::AnimatedGif, s.videoCodec = C::Gif, s.metadata.title = L"t"; },
       false},
      {"GIF", [](EncoderSettings& s) { s.container = K::AnimatedGif, s.videoCodec = C::Gif; }, true},
      {"GIF with 1 colour",
       [](EncoderSettings& s) { s.container = K::AnimatedGif, s.videoCodec = C::Gif, s.gifColors = 1; }, false},
      {"numbered outside sequences", [](EncoderSettings& s) { s.numberedSequence = true; }, false},
      {"PNG sequence",
       [](EncoderSettings& s) { s.container = K::ImageSequence, s.videoCodec = C::Png, s.numberedSequence = true; },
       true},
      {"sequence with audio",
       [](EncoderSettings& s) { s.container = K::ImageSequence, s.videoCodec = C::Png, s.includeAudio = true; },
       false},
      {"H.264 sequence", [](EncoderSettings& s) { s.container = K::ImageSequence; }, false},
      {"fragmented Matroska", [](EncoderSettings& s) { s.container = K::Matroska, s.fragmented = true; }, false},
      {"fragmented QuickTime", [](EncoderSettings& s) { s.container = K::QuickTime, s.fragmented = true; }, true},
      {"HEVC 10-bit software only",
       [](EncoderSettings& s) { s.videoCodec = C::Hevc, s.bitDepth = 10, s.allowHardware = false; }, false},
      {"HEVC Main at 10 bits",
       [](EncoderSettings& s) { s.videoCodec = C::Hevc, s.bitDepth = 10, s.profile = VideoProfile::Main; }, false},
      {"HEVC Main 10", [](EncoderSettings& s) { s.videoCodec = C::Hevc, s.profile = VideoProfile::Main10; }, true},
      {"H.264 Main 10", [](EncoderSettings& s) { s.profile = VideoProfile::Main10; }, false},
      {"ProRes profile", [](EncoderSettings& s) { s.videoCodec = C::ProRes, s.profile = VideoProfile::Main; }, false},
      {"level too small", [](EncoderSettings& s) { s.level = 10; }, false},
      {"level fits", [](EncoderSettings& s) { s.level = 41; }, true},
      {"H.264 at 10 bits", [](EncoderSettings& s) { s.bitDepth = 10; }, false},
      {"chroma for H.264", [](EncoderSettings& s) { s.chromaSubsampling = VideoChromaSubsampling::Yuv444; }, false},
      {"require without allow", [](EncoderSettings& s) { s.requireHardware = true, s.allowHardware = false; }, false},
      {"two passes of H.264", [](EncoderSettings& s) { s.pass = 1; }, false},
      {"second VP9 pass without stats", [](EncoderSettings& s) { s.videoCodec = C::Vp9, s.pass = 2; }, false},
      {"CBR ProRes", [](EncoderSettings& s) { s.videoCodec = C::ProRes, s.rateControl = VideoRateControl::Constant; },
       false},
      {"CBR with a peak",
       [](EncoderSettings& s) { s.rateControl = VideoRateControl::Constant, s.maxVideoBitRate = 30'000'000; }, false},
      {"peak below average", [](EncoderSettings& s) { s.maxVideoBitRate = 1'000'000; }, false},
      {"keyframes for ProRes", [](EncoderSettings& s) { s.videoCodec = C::ProRes, s.keyframeInterval = 10; }, false},
  };
  for (const Case& c : cases) {
    EncoderSettings s = Video("/x/out.mp4");
    c.change(s);
    EXPECT_EQ(detail::ValidateEncoderSettings(s, c.device), c.valid) << c.what;
  }
}

TEST(ExportEncoderTest, RefusalsBeforeAnythingIsCreated) {
  ScratchDir dir;
  auto gpu = std::make_shared<SoftGpuProvider>();
  Encoder encoder;
  EncoderSettings s = Video(dir / "frag.mkv", C::H264, K::Matroska);
  s.fragmented = true;
  EXPECT_FALSE(encoder.Open(s, gpu->Graphics()));
  EXPECT_EQ(encoder.LastError(), "The export encoder settings are invalid.");
  EXPECT_FALSE(encoder.Open(Video(dir / "nogpu.mp4"), nullptr));
  EXPECT_EQ(encoder.LastError(), "The export encoder settings are invalid.");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));

  // No hardware encoder exists here, for any codec.
  for (C codec : {C::ProRes, C::H264}) {
    EncoderSettings hw = Video(dir / "hw.mov", codec, K::QuickTime);
    hw.requireHardware = true;
    EXPECT_FALSE(encoder.Open(hw, gpu->Graphics()));
    EXPECT_EQ(encoder.LastError(), "No hardware encoder for the selected video format is present: Encoder not found");
    EXPECT_FALSE(encoder.IsOpen());
  }
  EXPECT_FALSE(encoder.WriteVideoTexture(nullptr, 0));
  EXPECT_EQ(encoder.LastError(), "The export video frame is invalid.");
}

TEST(ExportEncoderTest, H264Mp4WithAudioCaptionsMetadataAndXmp) {
  REQUIRE_FFMPEG_TOOLS();
  ScratchDir dir;
  auto gpu = std::make_shared<SoftGpuProvider>();
  EncoderSettings s = Video(dir / "movie.mp4");
  s.includeAudio = true;
  s.metadata.title = L"Caf\u00e9 night";
  s.metadata.xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF/></x:xmpmeta>";
  s.subtitleCodec = 1;
  const int64_t tps = zo::kTicksPerSecond;
  s.subtitleCues = {{tps / 25, tps / 5, L"First line\nsecond"}, {tps / 5, tps / 5 + tps / 10, L"C:\\new {x}"}};
  Encoder encoder;
  ASSERT_TRUE(encoder.Open(s, gpu->Graphics())) << encoder.LastError();
  EXPECT_TRUE(encoder.IsOpen());
  EXPECT_FALSE(encoder.HardwareAccelerated());
  EXPECT_EQ(encoder.EncoderName(), L"libx264");
  EXPECT_EQ(encoder.RequiredSurfaceBitDepth(), 8);
  EXPECT_EQ(encoder.VideoEncoderThreads(), 2);
  EXPECT_TRUE(encoder.WriteAudioSamples(nullptr, 0));
  std::vector<float> tone(48000 / 25 * 10 * 2);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.25f * float(std::sin(double(i / 2) * 0.05));
  ASSERT_TRUE(encoder.WriteAudioSamples(tone.data(), int64_t(tone.size() / 2))) << encoder.LastError();
  ASSERT_TRUE(WriteFrames(encoder, *gpu, 10, dir / "ref.bgra")) << encoder.LastError();
  EXPECT_GE(encoder.LastPacketMicros(), 0);
  ASSERT_TRUE(encoder.Finish()) << encoder.LastError();
  EXPECT_FALSE(encoder.IsOpen());
  EXPECT_FALSE(encoder.Finish());
  EXPECT_FALSE(encoder.WriteAudioSamples(tone.data(), 10));

  const zo::platform::Json probe = ProbeFile(s.path);
  const auto streams = Streams(probe);
  ASSERT_EQ(streams.size(), 3u);
  EXPECT_EQ(streams[0]["codec_name"].AsString(""), "h264");
  EXPECT_EQ(streams[0]["width"].AsInt(0), kW);
  EXPECT_EQ(streams[0]["r_frame_rate"].AsString(""), "25/1");
  EXPECT_EQ(streams[0]["nb_read_frames"].AsString(""), "10");
  EXPECT_EQ(streams[0]["color_primaries"].AsString(""), "bt709");
  EXPECT_EQ(streams[1]["codec_name"].AsString(""), "aac");
  EXPECT_EQ(streams[1]["channels"].AsInt(0), 2);
  EXPECT_EQ(streams[2]["codec_name"].AsString(""), "mov_text");
  EXPECT_EQ(probe["format"]["tags"]["title"].AsString(""), "Caf\xC3\xA9 night");
  // 4:2:0 chroma on a tiny picture with sharp coloured edges bounds the PSNR.
  EXPECT_GT(testing::PsnrAgainstRaw(s.path, dir / "ref.bgra", kW, kH), 30.0);

  const std::string srt = testing::CaptionsAsSrt(s.path);
  EXPECT_NE(srt.find("00:00:00,040 --> 00:00:00,200\n"), std::string::npos) << srt;
  EXPECT_NE(srt.find("First line\r\nsecond"), std::string::npos) << srt;  // a line break inside one cue
  EXPECT_NE(srt.find("C:\\\xE2\x81\xA0new {x}"), std::string::npos) << srt;

  // The XMP packet sits in a uuid box at the end of the file.
  std::ifstream in(s.path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const std::string tail = bytes.substr(bytes.size() - 24 - s.metadata.xmp.size());
  EXPECT_EQ(tail.substr(4, 4), "uuid");
  EXPECT_EQ(uint8_t(tail[8]), 0xBE);
  EXPECT_EQ(tail.substr(24), s.metadata.xmp);
  const zo::platform::Json xmp = ProbeFile(s.path, {"-export_xmp", "1"});
  EXPECT_EQ(xmp["format"]["tags"]["xmp"].AsString(""), s.metadata.xmp);
}

TEST(ExportEncoderTest, ForcedKeyframesAndFragments) {
  REQUIRE_FFMPEG_TOOLS();
  ScratchDir dir;
  auto gpu = std::make_shared<SoftGpuProvider>();
  EncoderSettings s = Video(dir / "cuts.mov", C::H264, K::QuickTime);
  s.keyframeInterval = 100;
  s.forcedKeyframes = {7, 4, 4};
  s.fragmented = true;
  Encoder encoder;
  ASSERT_TRUE(encoder.Open(s, gpu->Graphics())) << encoder.LastError();
  ASSERT_TRUE(WriteFrames(encoder, *gpu, 10)) << encoder.LastError();
  ASSERT_TRUE(encoder.Finish()) << encoder.LastError();
  zo::platform::Json frames;
  ASSERT_TRUE(zo::platform::Json::Parse(
      testing::RunTool({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "frame=key_frame", "-of",
                        "json", "file:" + s.path.string()}),
      &frames));
  std::string keys;
  for (const zo::platform::Json& f : frames["frames"].AsArray()) keys += std::to_string(f["key_frame"].AsInt(-1));
  EXPECT_EQ(keys, "1000100100");
}

// The encoder's frame is reused from picture to picture; an encoder that
// still holds the previous picture (frame threads) must get fresh planes, or
// earlier pictures are overwritten while they are coded.
TEST(ExportEncoderTest, ReusedFramesNeverOverwriteAPictureStillBeingCoded) {
  REQUIRE_FFMPEG_TOOLS();
  ScratchDir dir;
  auto gpu = std::make_shared<SoftGpuProvider>();
  struct Case {
    C codec;
    K container;
    const char* file;
    double psnr;  // at least; 100 = identical
  };
  // HuffYUV codes BGRA as it is; Ut Video rounds through 4:2:2.
  const Case cases[] = {{C::HuffYuv, K::Avi, "huff.avi", 100},
                        {C::UtVideo, K::Matroska, "ut.mkv", 30}};
  for (const Case& c : cases) {
    EncoderSettings s = Video(dir / c.file, c.codec, c.container);
    s.encoderThreads = 4;
    const std::filesystem::path raw = dir / (std::string(c.file) + ".bgra");
    Encoder encoder;
    ASSERT_TRUE(encoder.Open(s, gpu->Graphics())) << encoder.LastError();
    ASSERT_TRUE(WriteFrames(encoder, *gpu, 12, raw)) << encoder.LastError();
    ASSERT_TRUE(encoder.Finish()) << encoder.LastError();
    encoder.Close();
    EXPECT_GE(testing::PsnrAgainstRaw(s.path, raw, kW, kH), c.psnr) << c.file;
  }
}

TEST(ExportEncoderTest, TenBitHevcKeepsRedAndBlueApart) {
  REQUIRE_FFMPEG_TOOLS();
  ScratchDir dir;
  auto gpu = std::make_shared<SoftGpuProvider>();
  EncoderSettings s = Video(dir / "deep.mkv", C::Hevc, K::Matroska);
  s.bitDepth = 10;
  Encoder encoder;
  ASSERT_TRUE(encoder.Open(s, gpu->Graphics())) << encoder.LastError();
  EXPECT_EQ(encoder.RequiredSurfaceBitDepth(), 10);
  EXPECT_EQ(encoder.EncodedColorInfo().bitDepth, 10);

  std::vector<uint8_t> eight = PatternFrame(kW, kH, 0);
  auto wrong = gpu->Texture(kW, kH, eight.data());
  EXPECT_FALSE(encoder.WriteVideoTexture(wrong->Handle(), 0));
  EXPECT_EQ(encoder.LastError(), "The compositor output does not match the Metal encoder surface.");

  // Pure red in the 10-bit surface: red in bits 20-29.
  std::vector<uint32_t> red(size_t(kW) * kH, (3u << 30) | (1023u << 20));
  auto texture = gpu->Texture(kW, kH, red.data(), zo::platform::SoftGpuPixelFormat::kBgr10A2Unorm);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(encoder.WriteVideoTexture(texture->Handle(), i)) << encoder.LastError();
  ASSERT_TRUE(encoder.Finish()) << encoder.LastError();
  const auto streams = Streams(ProbeFile(s.path));
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0]["pix_fmt"].AsString(""), "yuv420p10le");
  EXPECT_EQ(streams[0]["profile"].AsString(""), "Main 10");
  const std::vector<uint8_t> rgb = testing::DecodeFirstFrame(s.path, "rgb24");
  ASSERT_EQ(rgb.size(), size_t(kW) * kH * 3);
  const size_t centre = (size_t(kH / 2) * kW + kW / 2) * 3;
  EXPECT_GT(rgb[centre], 230);
  EXPECT_LT(rgb[centre + 2], 25);
}

TEST(ExportEncoderTest, AnimatedGifAndPngSequence) {
  REQUIRE_FFMPEG_TOOLS();
  ScratchDir dir;
  auto gpu = std::make_shared<SoftGpuProvider>();
  {
    EncoderSettings s = Video(dir / "loop.gif", C::Gif, K::AnimatedGif);
    s.gifLoop = -1;
    Encoder encoder;
    ASSERT_TRUE(encoder.Open(s, gpu->Graphics())) << encoder.LastError();
    ASSERT_TRUE(WriteFrames(encoder, *gpu, 4, dir / "gif.bgra")) << encoder.LastError();
    ASSERT_TRUE(encoder.Finish()) << encoder.LastError();
    const auto streams = Streams(ProbeFile(s.path));
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0]["codec_name"].AsString(""), "gif");
    EXPECT_EQ(streams[0]["nb_read_frames"].AsString(""), "4");
    EXPECT_GT(testing::PsnrAgainstRaw(s.path, dir / "gif.bgra", kW, kH), 28.0);
  }
  {
    EncoderSettings s = Video(dir / "still_%03d.png", C::Png, K::ImageSequence);
    s.numberedSequence = true;
    s.startNumber = 5;
    Encoder encoder;
    ASSERT_TRUE(encoder.Open(s, gpu->Graphics())) << encoder.LastError();
    ASSERT_TRUE(WriteFrames(encoder, *gpu, 3, dir / "png.bgra")) << encoder.LastError();
    ASSERT_TRUE(encoder.Finish()) << encoder.LastError();
    EXPECT_TRUE(std::filesystem::exists(dir / "still_005.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "still_007.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "still_008.png"));
    // PNG is lossless: the first picture comes back exactly.
    const std::vector<uint8_t> back = testing::DecodeFirstFrame(dir / "still_005.png", "bgra");
    EXPECT_EQ(back, PatternFrame(kW, kH, 0));
  }
}

TEST(ExportEncoderTest, MatroskaSubRipCaptionsRoundTrip) {
  REQUIRE_FFMPEG_TOOLS();
  ScratchDir dir;
  auto gpu = std::make_shared<SoftGpuProvider>();
  EncoderSettings s = Video(dir / "subs.mkv", C::Vp8, K::Matroska);
  s.subtitleCodec = 2;
  const int64_t tps = zo::kTicksPerSecond;
  s.subtitleCues = {{0, tps / 10, L"a\\b {x} 5 < 6"},
                    {0, 100, L"tiny"},  // well below a millisecond: shown for 1 ms
                    {tps * 2, tps * 3, L"after the last frame"}};
  Encoder encoder;
  ASSERT_TRUE(encoder.Open(s, gpu->Graphics())) << encoder.LastError();
  ASSERT_TRUE(WriteFrames(encoder, *gpu, 3)) << encoder.LastError();
  ASSERT_TRUE(encoder.Finish()) << encoder.LastError();
  const std::string srt = testing::CaptionsAsSrt(s.path);
  EXPECT_NE(srt.find("00:00:00,000 --> 00:00:00,100\na\\b {x} 5 < 6\n"), std::string::npos) << srt;
  EXPECT_NE(srt.find("00:00:00,000 --> 00:00:00,001\ntiny\n"), std::string::npos) << srt;
  EXPECT_NE(srt.find("00:00:02,000 --> 00:00:03,000\nafter the last frame\n"), std::string::npos) << srt;

  // Text that looks like SubRip markup reads back as text, not as a style.
  s.path = dir / "tags.mkv";
  s.subtitleCues = {{0, tps, L"<b>not bold</b> <i>"}};
  ASSERT_TRUE(encoder.Open(s, gpu->Graphics())) << encoder.LastError();
  ASSERT_TRUE(WriteFrames(encoder, *gpu, 1)) << encoder.LastError();
  ASSERT_TRUE(encoder.Finish()) << encoder.LastError();
  const std::string ass =
      testing::RunTool({"ffmpeg", "-v", "error", "-i", "file:" + s.path.string(), "-map", "0:s:0", "-f", "ass", "-"});
  EXPECT_EQ(ass.find("{\\"), std::string::npos) << ass;
  EXPECT_NE(ass.find("not bold</\xE2\x81\xA0" "b> <\xE2\x81\xA0" "i>"), std::string::npos) << ass;

  // A cue larger than 60 KiB stops the export.
  s.path = dir / "big.mkv";
  s.subtitleCues = {{0, tps, std::wstring(61'441, L'x')}};
  ASSERT_TRUE(encoder.Open(s, gpu->Graphics())) << encoder.LastError();
  auto texture = gpu->Texture(kW, kH, PatternFrame(kW, kH, 0).data());
  EXPECT_FALSE(encoder.WriteVideoTexture(texture->Handle(), 0));
  EXPECT_EQ(encoder.LastError(), "An embedded caption cue is empty or larger than 60 KiB.");
  s.subtitleCues = {{0, tps, std::wstring(61'440, L'x')}};
  ASSERT_TRUE(encoder.Open(s, gpu->Graphics())) << encoder.LastError();
  EXPECT_TRUE(encoder.WriteVideoTexture(texture->Handle(), 0)) << encoder.LastError();
}

TEST(ExportEncoderTest, TwoPassVp8CarriesStatistics) {
  REQUIRE_FFMPEG_TOOLS();
  ScratchDir dir;
  auto gpu = std::make_shared<SoftGpuProvider>();
  EncoderSettings s = Video(dir / "pass1.webm", C::Vp8, K::WebM);
  s.pass = 1;
  Encoder encoder;
  // libvpx's real-time mode (the fastest speed) keeps no first-pass statistics.
  ASSERT_TRUE(encoder.Open(s, gpu->Graphics())) << encoder.LastError();
  ASSERT_TRUE(WriteFrames(encoder, *gpu, 2)) << encoder.LastError();
  EXPECT_FALSE(encoder.Finish());
  EXPECT_EQ(encoder.LastError(), "The first encoding pass produced no bitrate statistics.");
  s.speed = EncoderSpeed::Balanced;
  ASSERT_TRUE(encoder.Open(s, gpu->Graphics())) << encoder.LastError();
  ASSERT_TRUE(WriteFrames(encoder, *gpu, 5)) << encoder.LastError();
  ASSERT_TRUE(encoder.Finish()) << encoder.LastError();
  const std::string stats = encoder.VideoPassStats();
  ASSERT_FALSE(stats.empty());
  s.path = dir / "pass2.webm";
  s.pass = 2;
  s.passStats = stats;
  ASSERT_TRUE(encoder.Open(s, gpu->Graphics())) << encoder.LastError();
  ASSERT_TRUE(WriteFrames(encoder, *gpu, 5, dir / "ref.bgra")) << encoder.LastError();
  ASSERT_TRUE(encoder.Finish()) << encoder.LastError();
  EXPECT_GT(testing::PsnrAgainstRaw(s.path, dir / "ref.bgra", kW, kH), 25.0);
}

TEST(ExportEncoderTest, AudioOnlyAndFilePathsOnly) {
  REQUIRE_FFMPEG_TOOLS();
  ScratchDir dir;
  EncoderSettings s;
  s.videoCodec = C::None;
  s.audioCodec = ExportAudioCodec::Flac;
  s.container = K::Flac;
  // Looks like a URL, is a file name relative to the current folder.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  s.path = "concat:a.flac";
  Encoder encoder;
  const bool opened = encoder.Open(s, nullptr);
  std::filesystem::current_path(previous);
  s.path = dir / "concat:a.flac";
  ASSERT_TRUE(opened) << encoder.LastError();
  EXPECT_EQ(encoder.EncoderName(), L"flac");
  EXPECT_EQ(encoder.VideoEncoderThreads(), 0);
  EXPECT_EQ(encoder.EncodedColorInfo(), s.color);
  EXPECT_FALSE(encoder.WriteVideoTexture(reinterpret_cast<void*>(1), 0));
  EXPECT_EQ(encoder.LastError(), "The export video frame is invalid.");
  std::vector<float> silence(4800 * 2);
  ASSERT_TRUE(encoder.WriteAudioSamples(silence.data(), 4800));
  ASSERT_TRUE(encoder.Finish()) << encoder.LastError();
  EXPECT_TRUE(std::filesystem::exists(s.path));
  const auto streams = Streams(ProbeFile(s.path));
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0]["codec_name"].AsString(""), "flac");
}

TEST(ExportEncoderTest, FinalizeMessages) {
  EXPECT_STREQ(ExportFinalizeFailureMessage(true), "Could not close the export");
  EXPECT_STREQ(ExportFinalizeFailureMessage(false), "Could not finish the export");
  ScratchDir dir;
  EXPECT_FALSE(detail::AppendXmpBox(dir / "missing" / "x.mp4", "<x/>"));
}

}  // namespace
}  // namespace rmt::media

namespace rmt::media {
namespace {

// Every export codec opens with its candidate's pixel format and options and
// takes frames, in a container that carries it.
TEST(ExportEncoderTest, EveryCodecOpensAndEncodes) {
  ScratchDir dir;
  auto gpu = std::make_shared<SoftGpuProvider>();
  struct Case {
    C codec;
    K container;
    const char* file;
    std::function<void(EncoderSettings&)> change;
  };
  const auto none = [](EncoderSettings&) {};
  const Case cases[] = {
      {C::H264, K::Mp4, "cbr.mp4",
       [](EncoderSettings& s) {
         s.rateControl = VideoRateControl::Constant, s.profile = VideoProfile::High, s.level = 41;
         s.speed = EncoderSpeed::HighestQuality;
       }},
      {C::Hevc, K::QuickTime, "cbr.mov",
       [](EncoderSettings& s) { s.rateControl = VideoRateControl::Constant, s.level = 123; }},
      {C::ProRes, K::QuickTime, "prores.mov", none},
      {C::Ffv1, K::Matroska, "ffv1.mkv", none},
      {C::DnxHr, K::Mxf, "dnx.mxf", [](EncoderSettings& s) { s.width = 256, s.height = 128; }},  // its minimum
      {C::Av1, K::Matroska, "av1.mkv", [](EncoderSettings& s) { s.height = 64; }},  // its minimum
      {C::Vp8, K::WebM, "vp8.webm", none},
      {C::Theora, K::Ogg, "theora.ogv", none},
      {C::Mpeg1, K::MpegPs, "m1.mpg", none},
      {C::Vp9, K::WebM, "vp9.webm",
       [](EncoderSettings& s) { s.bitDepth = 10, s.chromaSubsampling = VideoChromaSubsampling::Yuv444; }},
      {C::Mpeg2, K::MpegPs, "m2.mpg", [](EncoderSettings& s) { s.speed = EncoderSpeed::Balanced; }},
      {C::Mpeg4, K::Avi, "m4.avi", none},
      {C::MotionJpeg, K::Avi, "mjpeg.avi", none},
      {C::HuffYuv, K::Avi, "huff.avi", none},
      {C::UtVideo, K::Matroska, "ut.mkv", none},
      {C::QtAnimation, K::QuickTime, "rle.mov", none},
      {C::CineForm, K::QuickTime, "cfhd.mov", none},
      {C::Jpeg2000, K::Matroska, "j2k.mkv", none},
      {C::Bmp, K::ImageSequence, "a.bmp", none},
      {C::Dpx, K::ImageSequence, "a.dpx", none},
      {C::Jpeg, K::ImageSequence, "a.jpg", none},
      {C::OpenExr, K::ImageSequence, "a.exr", none},
      {C::Targa, K::ImageSequence, "a.tga", none},
      {C::Tiff, K::ImageSequence, "a.tif", none},
      {C::Gif, K::ImageSequence, "a.gif", none},
  };
  for (const Case& c : cases) {
    EncoderSettings s = Video(dir / c.file, c.codec, c.container);
    c.change(s);
    Encoder encoder;
    ASSERT_TRUE(encoder.Open(s, gpu->Graphics())) << c.file << ": " << encoder.LastError();
    EXPECT_EQ(encoder.RequiredSurfaceBitDepth(),
              c.codec == C::Vp9 || c.codec == C::ProRes || c.codec == C::CineForm || c.codec == C::Jpeg2000 ||
                      c.codec == C::Dpx || c.codec == C::OpenExr
                  ? 10
                  : 8)
        << c.file;
    const auto format = encoder.RequiredSurfaceBitDepth() == 10 ? zo::platform::SoftGpuPixelFormat::kBgr10A2Unorm
                                                                : zo::platform::SoftGpuPixelFormat::kBgra8Unorm;
    const std::vector<uint8_t> pixels = PatternFrame(s.width, s.height, 0);  // any bytes will do for 10-bit words
    auto texture = gpu->Texture(s.width, s.height, pixels.data(), format);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(encoder.WriteVideoTexture(texture->Handle(), i)) << c.file << ": " << encoder.LastError();
    ASSERT_TRUE(encoder.Finish()) << c.file << ": " << encoder.LastError();
    EXPECT_GT(std::filesystem::file_size(s.path), 0u) << c.file;
  }
}

}  // namespace
}  // namespace rmt::media
