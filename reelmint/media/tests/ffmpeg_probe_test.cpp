#include "reelmint/media/ffmpeg_probe.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

#include "reelmint/media/ffmpeg_runtime.h"
#include "reelmint/media/tests/test_media.h"
#include "zo/core/text.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

namespace rmt::media {
namespace {

namespace fs = std::filesystem;
using zo::platform::Json;
constexpr long long kTicksPerSecond = 254016000000LL;

TEST(FFmpegRuntime, PolicyTable) {
  const FFmpegPolicy linux{59, true};
  const FFmpegPolicy strict{60, false};
  auto v = [](unsigned major) { return (major << 16) | (3u << 8) | 100u; };
  struct Case {
    unsigned format, codec, util;
    const char* configuration;
    FFmpegPolicy policy;
    bool supported, gpl, nonfree;
  } cases[] = {
      {v(60), v(60), v(58), "--enable-shared", strict, true, false, false},
      {v(60), v(60), v(58), "--enable-gpl --enable-libx264", strict, false, true, false},
      {v(59), v(60), v(58), "", strict, false, false, false},
      {v(60), v(59), v(58), "", strict, false, false, false},
      {v(61), v(61), v(1), "", strict, true, false, false},  // libavutil never decides
      {v(59), v(59), v(57), "--enable-gpl", linux, true, true, false},
      {v(58), v(59), v(57), "", linux, false, false, false},
      {v(59), v(59), v(57), "--enable-gpl --enable-nonfree", linux, false, true, true},
      {v(59), v(59), v(57), "--enable-nonfree", linux, false, false, true},
  };
  for (const Case& c : cases) {
    const FFmpegRuntimeInfo info = EvaluateFFmpegRuntime(c.format, c.codec, c.util, c.configuration, c.policy);
    EXPECT_EQ(info.supported, c.supported) << c.configuration << " " << (c.format >> 16) << "/" << (c.codec >> 16);
    EXPECT_EQ(info.gpl, c.gpl);
    EXPECT_EQ(info.nonfree, c.nonfree);
    EXPECT_EQ(info.avformatMajor, c.format >> 16);
    EXPECT_EQ(info.avutilMajor, c.util >> 16);
    EXPECT_EQ(info.configuration, c.configuration);
  }
}

TEST(FFmpegRuntime, LoadedLibrariesAreAcceptedOnThisPlatform) {
  const FFmpegRuntimeInfo info = QueryFFmpegRuntime();
  EXPECT_GE(info.avformatMajor, 59u);
  EXPECT_GE(info.avcodecMajor, 59u);
  EXPECT_FALSE(info.nonfree);
  EXPECT_EQ(info.supported, !info.gpl || BuildFFmpegPolicy().acceptGpl);
}

long long ParseLong(const Json& value, long long fallback) {
  const std::string text = value.AsString("");
  long long out = fallback;
  if (!text.empty()) std::from_chars(text.data(), text.data() + text.size(), out);
  return value.IsInt() ? value.AsInt(fallback) : out;
}

zo::Rational ParseRatio(const std::string& text, char separator) {
  const std::size_t at = text.find(separator);
  zo::Rational r{0, 1};
  if (at == std::string::npos) return r;
  std::from_chars(text.data(), text.data() + at, r.num);
  std::from_chars(text.data() + at + 1, text.data() + text.size(), r.den);
  return r;
}

const Json* FirstStream(const Json& probe, const char* type) {
  for (const Json& stream : probe["streams"].AsArray()) {
    if (stream["codec_type"].AsString("") == type) return &stream;
  }
  return nullptr;
}

// The probe agrees with ffprobe on every field both report.
TEST(FFmpegProbe, AgreesWithFfprobe) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  for (const char* name : {"h264.mp4", "tone.wav", "tagged.mkv", "rotated.mp4", "clip.ts"}) {
    SCOPED_TRACE(name);
    const fs::path file = dir / name;
    const CoreMediaProbeResult result = ProbeMediaCore(file);
    ASSERT_EQ(result.error, "");
    const MediaInfo& info = result.info;
    const Json probe = testing::Ffprobe(file);
    EXPECT_FALSE(info.offline);
    EXPECT_EQ(info.name, zo::ToWide(name));
    EXPECT_EQ(info.fileSize, fs::file_size(file));
    EXPECT_NE(info.identityLow, 0u);

    const Json* video = FirstStream(probe, "video");
    const Json* audio = FirstStream(probe, "audio");
    EXPECT_EQ(info.videoStreams, video != nullptr ? 1 : 0);
    EXPECT_EQ(info.audioStreams, audio != nullptr ? 1 : 0);
    const double seconds = std::stod(probe["format"]["duration"].AsString("0"));
    EXPECT_NEAR(static_cast<double>(info.duration) / kTicksPerSecond, seconds, 1e-6);
    if (video != nullptr) {
      EXPECT_EQ(info.codec, zo::ToWide((*video)["codec_name"].AsString("")));
      EXPECT_EQ(info.width, (*video)["width"].AsInt(-1));
      EXPECT_EQ(info.height, (*video)["height"].AsInt(-1));
      EXPECT_EQ(info.pixelFormat, zo::ToWide((*video)["pix_fmt"].AsString("")));
      EXPECT_EQ(info.codecLevel, (*video)["level"].AsInt(-99));
      const zo::Rational rate = ParseRatio((*video)["r_frame_rate"].AsString(""), '/');
      EXPECT_TRUE(zo::SameRatio(info.frameRate, rate)) << info.frameRate.num << "/" << info.frameRate.den;
      const std::string sar = (*video)["sample_aspect_ratio"].AsString("1:1");
      const zo::Rational aspect = ParseRatio(sar, ':');
      EXPECT_TRUE(zo::SameRatio(info.pixelAspect, aspect.num > 0 ? aspect : zo::Rational{1, 1}));
      long long rotation = 0;
      for (const Json& side : (*video)["side_data_list"].AsArray()) {
        if (side.Has("rotation")) rotation = ((-side["rotation"].AsInt(0)) % 360 + 360) % 360;
      }
      EXPECT_EQ(info.rotationDegrees, rotation);
    } else {
      EXPECT_TRUE(zo::SameRatio(info.frameRate, zo::Rational{0, 1}));
      EXPECT_EQ(info.codec, zo::ToWide((*audio)["codec_name"].AsString("")));
    }
    if (audio != nullptr) {
      EXPECT_EQ(info.sampleRate, ParseLong((*audio)["sample_rate"], -1));
      EXPECT_EQ(info.channelCount, (*audio)["channels"].AsInt(-1));
    }
  }
}

TEST(FFmpegProbe, ReadsAspectFieldOrderAndColourTags) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  const CoreMediaProbeResult result = ProbeMediaCore(dir / "tagged.mkv");
  ASSERT_EQ(result.error, "");
  const MediaInfo& info = result.info;
  EXPECT_EQ(info.pixelAspect.num, 4);
  EXPECT_EQ(info.pixelAspect.den, 3);
  EXPECT_EQ(info.fieldOrder, rmt::project::MediaFieldOrder::LowerFirst);
  EXPECT_EQ(info.frameRate.num, 30000);
  EXPECT_EQ(info.frameRate.den, 1001);
  EXPECT_EQ(info.videoBitDepth, 10);
  EXPECT_EQ(info.alphaMode, rmt::project::MediaAlphaMode::Ignore);
  EXPECT_EQ(info.color.matrix, rmt::project::ColorMatrix::Bt601);
  EXPECT_EQ(info.color.range, rmt::project::ColorRange::Full);
  EXPECT_EQ(info.color.transfer, rmt::project::ColorTransfer::Bt1886);
  EXPECT_EQ(info.color.primaries, rmt::project::ColorPrimaries::Bt601);
  EXPECT_EQ(info.color.bitDepth, 10);
  EXPECT_EQ(info.videoDuration, 0);  // Matroska gives no stream duration
}

TEST(FFmpegProbe, ReadsTagsRotationAndRamCopies) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  const CoreMediaProbeResult movie = ProbeMediaCore(dir / "h264.mp4");
  ASSERT_EQ(movie.error, "");
  EXPECT_EQ(movie.info.metadata.title, L"Hello");
  EXPECT_EQ(movie.info.metadata.creator, L"Maker");
  EXPECT_EQ(movie.info.codec, L"h264");
  EXPECT_NE(movie.info.codecProfile, -99);
  EXPECT_GT(movie.info.videoDuration, 0);
  EXPECT_GE(movie.info.duration, movie.info.videoDuration);
  EXPECT_EQ(ProbeMediaCore(dir / "rotated.mp4").info.rotationDegrees, 270);

  std::ifstream in(dir / "tone.wav", std::ios::binary);
  auto bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                             std::istreambuf_iterator<char>());
  const CoreMediaProbeResult ram = ProbeMediaCore("memory.wav", bytes);
  ASSERT_EQ(ram.error, "");
  EXPECT_EQ(ram.info.sampleRate, 44100);
  EXPECT_EQ(ram.info.channelCount, 2);
  EXPECT_EQ(ram.info.fileSize, bytes->size());
  EXPECT_EQ(ram.info.identityLow, 0u);
  EXPECT_EQ(ram.info.name, L"memory.wav");
}

// A JPEG copy with an EXIF block whose orientation is 6 (90 degrees clockwise).
fs::path WriteExifRotatedJpeg(const fs::path& jpeg, const fs::path& out) {
  std::ifstream in(jpeg, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string tiff("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 26);
  const std::string app1 = std::string("Exif\0\0", 6) + tiff;
  std::string segment("\xFF\xE1", 2);
  segment += static_cast<char>((app1.size() + 2) >> 8);
  segment += static_cast<char>((app1.size() + 2) & 0xFF);
  std::ofstream(out, std::ios::binary) << bytes.substr(0, 2) << segment << app1 << bytes.substr(2);
  return out;
}

TEST(FFmpegProbe, StillsTakeTheirRotationFromTheFirstFrame) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  const CoreMediaProbeResult rotated = ProbeMediaCore(WriteExifRotatedJpeg(dir / "still.jpg", dir / "probe-rot.jpg"));
  ASSERT_EQ(rotated.error, "");
  EXPECT_EQ(rotated.info.rotationDegrees, 90);
  EXPECT_EQ(rotated.info.color.transfer, rmt::project::ColorTransfer::Srgb);
  // The same bytes under a video name are not decoded for a rotation.
  const CoreMediaProbeResult video = ProbeMediaCore(WriteExifRotatedJpeg(dir / "still.jpg", dir / "probe-rot.mov"));
  ASSERT_EQ(video.error, "");
  EXPECT_EQ(video.info.rotationDegrees, 0);
  EXPECT_EQ(ProbeMediaCore(dir / "still.jpg").info.rotationDegrees, 0);
}

TEST(FFmpegProbe, FailuresSayWhy) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  const fs::path text = dir / "probe-text.mp4";
  std::ofstream(text) << "this is not a movie at all, just some words in a file";
  const CoreMediaProbeResult bad = ProbeMediaCore(text);
  EXPECT_EQ(bad.error, "FFmpeg could not open the media: Invalid data found when processing input");
  EXPECT_TRUE(bad.info.offline);
  EXPECT_EQ(bad.info.name, L"probe-text.mp4");
  EXPECT_GT(bad.info.fileSize, 0u);

  for (const fs::path& missing : {fs::path(), dir / "missing.mp4", dir}) {
    EXPECT_EQ(ProbeMediaCore(missing).error, "The media file does not exist or is not a regular file.");
  }
  EXPECT_EQ(ProbeMediaCore("a.wav", nullptr).error, "The RAM media asset is empty.");
  EXPECT_EQ(ProbeMediaCore("a.wav", std::make_shared<const std::vector<uint8_t>>()).error,
            "The RAM media asset is empty.");
  const auto junk = std::make_shared<const std::vector<uint8_t>>(100, uint8_t{7});
  EXPECT_EQ(ProbeMediaCore("a.mp4", junk).error.rfind("FFmpeg could not open RAM media: ", 0), 0u);
}

TEST(FFmpegProbe, DeadlineInterruptsTheProbe) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  const CoreMediaProbeResult late = ProbeMediaCore(dir / "h264.mp4", ProbeLimits{std::chrono::milliseconds(0)});
  EXPECT_EQ(late.error, "FFmpeg could not open the media: Immediate exit requested");
  EXPECT_TRUE(late.info.offline);
}

// A playlist or concat list names other files; the probe must not read them.
TEST(FFmpegProbe, ListsCannotOpenOtherFiles) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  const fs::path playlist = dir / "probe-list.m3u8";
  std::ofstream(playlist) << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:0.2,\nclip.ts\n#EXT-X-ENDLIST\n";
  const fs::path concat = dir / "probe-list.ffconcat";
  std::ofstream(concat) << "ffconcat version 1.0\nfile clip.ts\n";
  const fs::path absolute = dir / "probe-absolute.m3u8";
  std::ofstream(absolute) << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:0.2,\nfile:" << (dir / "clip.ts").string()
                          << "\n#EXT-X-ENDLIST\n";
  for (const fs::path& list : {playlist, concat, absolute}) {
    SCOPED_TRACE(list.filename().string());
    const CoreMediaProbeResult result = ProbeMediaCore(list);
    EXPECT_NE(result.error, "");
    EXPECT_EQ(result.info.videoStreams, 0);
    EXPECT_EQ(result.info.width, 0);
  }
  // Bytes in memory may open nothing at all.
  std::ifstream in(playlist, std::ios::binary);
  auto bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                             std::istreambuf_iterator<char>());
  EXPECT_NE(ProbeMediaCore(playlist, bytes).error, "");
  // A name that looks like a protocol is still only a file name.
  EXPECT_EQ(ProbeMediaCore("concat:" + (dir / "tone.wav").string()).error,
            "The media file does not exist or is not a regular file.");
}

TEST(FFmpegProbe, MemoryCallbacks) {
  detail::MemoryCursor cursor{std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3, 4, 5}), 0};
  uint8_t buffer[8] = {};
  EXPECT_EQ(detail::ReadMemory(&cursor, buffer, 3), 3);
  EXPECT_EQ(detail::ReadMemory(&cursor, buffer, 8), 2);
  EXPECT_EQ(buffer[1], 5);
  EXPECT_EQ(detail::ReadMemory(&cursor, buffer, 8), AVERROR_EOF);
  EXPECT_EQ(detail::ReadMemory(&cursor, buffer, 0), AVERROR_EOF);
  EXPECT_EQ(detail::ReadMemory(nullptr, buffer, 1), AVERROR_EOF);

  struct Seek {
    int64_t offset;
    int whence;
    int64_t expected;
  } seeks[] = {
      {0, AVSEEK_SIZE, 5},        {5, SEEK_SET, 5},  {6, SEEK_SET, AVERROR(EINVAL)}, {-1, SEEK_END, 4},
      {-2, SEEK_CUR, 2},          {-3, SEEK_CUR, AVERROR(EINVAL)},                   {1, SEEK_SET | AVSEEK_FORCE, 1},
      {0, 7, AVERROR(EINVAL)},    {INT64_MAX, SEEK_END, AVERROR(EINVAL)},
  };
  for (const Seek& s : seeks) {
    EXPECT_EQ(detail::SeekMemory(&cursor, s.offset, s.whence), s.expected) << s.offset << " " << s.whence;
  }
  EXPECT_EQ(cursor.position, 1);
  EXPECT_EQ(detail::SeekMemory(nullptr, 0, SEEK_SET), AVERROR(EINVAL));
}

TEST(FFmpegQueries, DecodersAndProtocols) {
  EXPECT_TRUE(HasVideoDecoder(L"h264"));
  EXPECT_FALSE(HasVideoDecoder(L"aac"));  // an audio codec
  EXPECT_FALSE(HasVideoDecoder(L"no-such-codec"));

  EXPECT_TRUE(HasInputProtocol("/media/clip.mp4"));
  EXPECT_FALSE(HasInputProtocol("://host/x"));
  EXPECT_FALSE(HasInputProtocol("nosuchscheme://host/x"));
  EXPECT_TRUE(HasInputProtocol("FILE:///media/clip.mp4"));
  bool rtmp = false;
  void* state = nullptr;
  while (const char* name = avio_enum_protocols(&state, 0)) rtmp = rtmp || std::string_view(name) == "rtmp";
  EXPECT_EQ(HasInputProtocol("RTMP://host/live"), rtmp);
}

}  // namespace
}  // namespace rmt::media
