#include "reelmint/media/audio_encoders.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <fstream>
#include <vector>

#include "reelmint/media/tests/encode_test_media.h"

namespace rmt::media {
namespace {

using testing::HaveFfmpegTools;
using testing::ProbeFile;
using testing::ScratchDir;

std::vector<float> Sine(int rate, int channels, int64_t frames, double hz = 440) {
  std::vector<float> out(static_cast<size_t>(frames) * channels);
  for (int64_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) out[i * channels + c] = 0.5f * float(std::sin(2 * M_PI * hz * double(i) / rate));
  return out;
}

double DurationSeconds(const zo::platform::Json& probe) {
  const std::string text = probe["format"]["duration"].AsString("");
  return text.empty() ? -1 : std::stod(text);
}

TEST(AudioEncodersTest, EncoderRatesFollowTheEncodersList) {
  const AVCodec* opus = avcodec_find_encoder_by_name("libopus");
  const AVCodec* aac = avcodec_find_encoder_by_name("aac");
  const AVCodec* flac = avcodec_find_encoder_by_name("flac");
  ASSERT_NE(aac, nullptr);
  EXPECT_EQ(detail::EncoderSampleRate(aac, 44100), 44100);
  EXPECT_EQ(detail::EncoderSampleRate(aac, 50000), 64000);
  EXPECT_EQ(detail::EncoderSampleRate(aac, 192000), 96000);
  EXPECT_EQ(detail::EncoderSampleRate(flac, 4000), 8000);
  EXPECT_EQ(detail::EncoderSampleRate(flac, 44100), 44100);
  if (opus != nullptr) {
    EXPECT_EQ(detail::EncoderSampleRate(opus, 44100), 48000);
    EXPECT_EQ(detail::EncoderSampleRate(opus, 22050), 24000);
  }
}

TEST(AudioEncodersTest, AttachedEncoderBlocksAndRefusals) {
  AVFormatContext* output = nullptr;
  ASSERT_GE(avformat_alloc_output_context2(&output, nullptr, "mp4", nullptr), 0);
  detail::AttachedAudioEncoder audio;
  AudioEncoderSettings s;
  s.channels = 65;
  EXPECT_FALSE(audio.Open(output, s));
  EXPECT_EQ(audio.LastError(), "The export audio format is invalid or unavailable.");
  s.channels = 0;
  EXPECT_FALSE(audio.Open(output, s));
  EXPECT_FALSE(audio.Open(nullptr, AudioEncoderSettings{}));

  s.channels = 2;
  s.audioBitRate = 32'000;
  ASSERT_TRUE(audio.Open(output, s)) << audio.LastError();
  EXPECT_EQ(audio.EncoderName(), L"aac");
  EXPECT_EQ(output->streams[0]->codecpar->bit_rate, 64'000);
  // Packets are only counted, never muxed: no header is needed for that in
  // the interleaver, so the test stops before encoding a full block.
  EXPECT_TRUE(audio.WriteSamples(nullptr, 0));
  EXPECT_FALSE(audio.WriteSamples(nullptr, 5));
  EXPECT_EQ(audio.LastError(), "The export audio block is invalid.");
  const std::vector<float> block = Sine(48000, 2, 1000);
  EXPECT_TRUE(audio.WriteSamples(block.data(), 1000));
  EXPECT_EQ(audio.PendingFrames(), 1000);
  EXPECT_FALSE(audio.WriteSamples(block.data(), INT64_MAX / 2 + 1));
  EXPECT_EQ(audio.LastError(), "The export audio block is too large.");
  audio.Close();
  EXPECT_FALSE(audio.IsOpen());
  avformat_free_context(output);
}

TEST(AudioEncodersTest, AacFileKeepsTheRemainderForTheLastBlock) {
  if (!HaveFfmpegTools()) GTEST_SKIP() << "ffmpeg tools are missing";
  ScratchDir dir;
  AudioEncoderSettings s;
  s.path = dir / "out" / "tone.m4a";
  s.container = ExportContainer::Mp4;
  AudioEncoder encoder;
  ASSERT_TRUE(encoder.Open(s)) << encoder.LastError();
  const std::vector<float> samples = Sine(48000, 2, 1500);
  ASSERT_TRUE(encoder.WriteSamples(samples.data(), 1500));
  EXPECT_FALSE(std::filesystem::exists(s.path));
  ASSERT_TRUE(encoder.Finish()) << encoder.LastError();
  EXPECT_FALSE(encoder.IsOpen());
  const zo::platform::Json probe = ProbeFile(s.path);
  const zo::platform::Json& stream = probe["streams"].AsArray().at(0);
  EXPECT_EQ(stream["codec_name"].AsString(""), "aac");
  EXPECT_EQ(stream["sample_rate"].AsString(""), "48000");
  EXPECT_NEAR(DurationSeconds(probe), 1500.0 / 48000, 0.03);
}

TEST(AudioEncodersTest, LowRatesAreResampledNotRelabelled) {
  if (!HaveFfmpegTools()) GTEST_SKIP() << "ffmpeg tools are missing";
  ScratchDir dir;
  struct Case {
    ExportAudioCodec codec;
    ExportContainer container;
    int rate;
    const char* file;
    const char* encodedRate;
  };
  const Case cases[] = {
      {ExportAudioCodec::Pcm16, ExportContainer::Wave, 4000, "low.wav", "8000"},
      {ExportAudioCodec::Opus, ExportContainer::Opus, 44100, "cd.opus", "48000"},
  };
  for (const Case& c : cases) {
    AudioEncoderSettings s;
    s.path = dir / c.file;
    s.audioCodec = c.codec;
    s.container = c.container;
    s.sampleRate = c.rate;
    s.channels = 1;
    s.audioBitRate = 96'000;  // libopus takes at most 256 kbit/s per channel
    AudioEncoder encoder;
    ASSERT_TRUE(encoder.Open(s)) << encoder.LastError();
    const std::vector<float> second = Sine(c.rate, 1, c.rate, 200);
    ASSERT_TRUE(encoder.WriteSamples(second.data(), c.rate));
    ASSERT_TRUE(encoder.Finish()) << encoder.LastError();
    const zo::platform::Json probe = ProbeFile(s.path);
    EXPECT_EQ(probe["streams"].AsArray().at(0)["sample_rate"].AsString(""), c.encodedRate) << c.file;
    // One second in stays one second out.
    EXPECT_NEAR(DurationSeconds(probe), 1.0, 0.03) << c.file;
  }
}

TEST(AudioEncodersTest, FailedOrAbandonedWritesLeaveTheDestinationAlone) {
  ScratchDir dir;
  const std::filesystem::path destination = dir / "keep.wav";
  std::ofstream(destination) << "old";
  AudioEncoderSettings s;
  s.path = destination;
  s.audioCodec = ExportAudioCodec::Pcm16;
  {
    AudioEncoder encoder;
    ASSERT_TRUE(encoder.Open(s)) << encoder.LastError();
    const std::vector<float> samples = Sine(48000, 2, 4800);
    ASSERT_TRUE(encoder.WriteSamples(samples.data(), 4800));
    encoder.Close();
    EXPECT_FALSE(encoder.Finish());
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  std::ifstream in(destination);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "old");

  // A folder that cannot be made (a file stands in its way).
  AudioEncoder blocked;
  s.path = destination / "sub" / "x.wav";
  EXPECT_FALSE(blocked.Open(s));
  EXPECT_EQ(blocked.LastError(), "The audio export directory could not be created.");
  s.path.clear();
  EXPECT_FALSE(blocked.Open(s));
  EXPECT_EQ(blocked.LastError(), "The audio export settings are invalid.");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

}  // namespace
}  // namespace rmt::media
