#include "reelmint/media/audio_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "reelmint/media/audio_extract.h"
#include "reelmint/media/intermediate_cache.h"
#include "reelmint/media/media_probe.h"
#include "reelmint/media/tests/test_media.h"
#include "reelmint/media/video_decoder.h"
#include "reelmint/project/audio_edit_wav_limit.h"
#include "reelmint/project/media_item.h"
#include "zo/audio/native_audio_reader.h"
#include "zo/core/text.h"

namespace rmt::media {
namespace {

namespace fs = std::filesystem;
using rmt::project::MediaItem;
using testing::FfmpegSamples;
constexpr long long kTicksPerSecond = 254016000000LL;

std::vector<float> ReadAll(AudioDecoder& decoder, int64_t limit = 1 << 22) {
  std::vector<float> samples;
  std::vector<float> block(1024 * static_cast<std::size_t>(decoder.OutputChannels()));
  while (static_cast<int64_t>(samples.size()) < limit) {
    const int64_t got = decoder.ReadFrames(block.data(), 1024);
    if (got <= 0) break;
    samples.insert(samples.end(), block.begin(), block.begin() + got * decoder.OutputChannels());
  }
  return samples;
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

MediaItem Probed(const fs::path& path) {
  MediaProbeResult result = ProbeMedia(path);
  EXPECT_TRUE(result.Succeeded()) << path << ": " << result.error;
  return result.item;
}

TEST(AudioDecoder, OutputFormatIsClampedAndInterleaved) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  AudioDecoder decoder;
  ASSERT_TRUE(decoder.Open(dir / "tone.wav", -1, 0, 0, nullptr, nullptr)) << decoder.LastError();
  EXPECT_TRUE(decoder.IsOpen());
  EXPECT_EQ(decoder.OutputSampleRate(), 8000);
  EXPECT_EQ(decoder.OutputChannels(), 1);
  const std::vector<float> mono = ReadAll(decoder);
  EXPECT_NEAR(static_cast<double>(mono.size()), 800.0, 20.0);  // 0.1 s

  // Two different channels stay apart, in order, as the tool decodes them.
  ASSERT_TRUE(decoder.Open(dir / "stereo.wav", 7, 44100, 2, nullptr, nullptr)) << decoder.LastError();
  const std::vector<float> stereo = ReadAll(decoder);
  const std::vector<float> oracle = FfmpegSamples(dir / "stereo.wav", 0, 44100, 2);
  ASSERT_EQ(stereo.size(), oracle.size());
  for (std::size_t i = 0; i < stereo.size(); ++i) ASSERT_NEAR(stereo[i], oracle[i], 1e-4) << i;
}

TEST(AudioDecoder, SeeksAreSampleExact) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  struct Case {
    const char* file;
    double seconds;
    int rate;
    int channels;
  } cases[] = {
      {"chirp.flac", 1.5, 48000, 1},
      {"chirp.flac", 0.7531, 48000, 1},
      {"stereo.wav", 0.25, 44100, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.seconds));
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.Open(dir / c.file, -1, c.rate, c.channels, nullptr, nullptr)) << decoder.LastError();
    // Read a little first, so the seek has to undo a running position.
    std::vector<float> warm(512 * c.channels);
    EXPECT_EQ(decoder.ReadFrames(warm.data(), 512), 512);
    const auto ticks = static_cast<int64_t>(std::llround(c.seconds * kTicksPerSecond));
    ASSERT_TRUE(decoder.Seek(ticks)) << decoder.LastError();
    std::vector<float> got(2000 * c.channels);
    ASSERT_EQ(decoder.ReadFrames(got.data(), 2000), 2000);
    const std::vector<float> oracle = FfmpegSamples(dir / c.file, c.seconds, c.rate, c.channels);
    ASSERT_GE(oracle.size(), got.size());
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], oracle[i], 1e-4) << "sample " << i;
  }
}

TEST(AudioDecoder, CancelChecksThatThrowOrAnswerTrueCancel) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  AudioDecoder decoder;
  ASSERT_TRUE(decoder.Open(dir / "chirp.flac", -1, 48000, 1, nullptr, [] { return false; }));
  std::vector<float> block(4096);
  EXPECT_EQ(decoder.ReadFrames(block.data(), 4096), 4096);

  decoder.SetCancelCheck([]() -> bool { throw std::runtime_error("job gone"); });
  EXPECT_EQ(decoder.ReadFrames(block.data(), 4096), 0);
  EXPECT_TRUE(decoder.WasCanceled());
  EXPECT_EQ(decoder.LastError(), "");
  decoder.SetCancelCheck(nullptr);
  EXPECT_TRUE(decoder.Seek(0));  // sticky only until the check is replaced
  EXPECT_FALSE(decoder.WasCanceled());

  // A check that turns true part-way through a read stops it short, and
  // everything after fails quietly.
  int polls = 0;
  decoder.SetCancelCheck([&polls] { return ++polls > 5; });
  std::vector<float> big(48000);
  const int64_t got = decoder.ReadFrames(big.data(), 48000);
  EXPECT_GT(got, 0);
  EXPECT_LT(got, 48000);
  EXPECT_TRUE(decoder.WasCanceled());
  EXPECT_FALSE(decoder.Seek(0));
  EXPECT_EQ(decoder.ReadFrames(block.data(), 16), 0);
  EXPECT_EQ(decoder.LastError(), "");

  // Cancelled inside FFmpeg's own reads, from a RAM copy.
  IntermediateCache cache(0);
  const auto bytes = std::make_shared<const std::vector<uint8_t>>(FileBytes(dir / "chirp.flac"));
  const std::wstring gone = IntermediateCache::Key(dir / "gone.flac");
  cache.RememberLease(gone, bytes);
  int checks = 0;
  AudioDecoder ram;
  EXPECT_FALSE(ram.Open(dir / "gone.flac", -1, 48000, 1, &cache, [&checks]() -> bool {
    if (++checks > 3) throw 42;
    return false;
  }));
  EXPECT_TRUE(ram.WasCanceled());
  EXPECT_EQ(ram.LastError(), "");
  EXPECT_FALSE(ram.IsOpen());

  // The same RAM copy, uncancelled, decodes as the file does.
  cache.RememberLease(gone, bytes);
  ASSERT_TRUE(ram.Open(dir / "gone.flac", -1, 48000, 1, &cache, nullptr)) << ram.LastError();
  AudioDecoder disk;
  ASSERT_TRUE(disk.Open(dir / "chirp.flac", -1, 48000, 1, nullptr, nullptr));
  EXPECT_EQ(ReadAll(ram), ReadAll(disk));
}

TEST(AudioDecoder, ResamplerFollowsRateChangesMidStream) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  // Two ADTS streams back to back: 0.5 s at 48 kHz, then 0.5 s at 22.05 kHz.
  const fs::path joined = dir / "joined-48-22.aac";
  {
    std::vector<uint8_t> bytes = FileBytes(dir / "tone48.aac");
    const std::vector<uint8_t> second = FileBytes(dir / "tone22.aac");
    bytes.insert(bytes.end(), second.begin(), second.end());
    std::ofstream(joined, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  AudioDecoder decoder;
  ASSERT_TRUE(decoder.Open(joined, -1, 48000, 1, nullptr, nullptr)) << decoder.LastError();
  const std::vector<float> samples = ReadAll(decoder);
  // With encoder priming the halves last 0.533 s and 0.557 s; taking the
  // second for 48 kHz would give 0.79 s in all.
  const std::vector<float> oracle = FfmpegSamples(joined, 0, 48000, 1);
  EXPECT_NEAR(samples.size() / 48000.0, 1.09, 0.01);
  EXPECT_NEAR(static_cast<double>(samples.size()), static_cast<double>(oracle.size()), 48.0);
  EXPECT_EQ(decoder.LastError(), "");
}

TEST(AudioDecoder, FlashAndBeepStayTogetherWithAStartOffset) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  const MediaItem item = Probed(dir / "sync.ts");
  VideoDecoder video;
  ASSERT_TRUE(video.Open(item, nullptr, nullptr)) << video.LastError();
  int64_t flash = -1;
  while (std::optional<VideoFrame> frame = video.DecodeNext()) {
    if ((*frame->pixels)[0] > 128) {
      flash = frame->timestamp;
      break;
    }
  }
  AudioDecoder audio;
  ASSERT_TRUE(audio.Open(item, -1, 48000, 1, nullptr, nullptr)) << audio.LastError();
  const std::vector<float> samples = ReadAll(audio);
  int64_t beep = -1;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::fabs(samples[i]) > 0.3f) {
      beep = static_cast<int64_t>(i) * (kTicksPerSecond / 48000);
      break;
    }
  }
  ASSERT_GE(flash, 0);
  ASSERT_GE(beep, 0);
  EXPECT_NEAR(static_cast<double>(flash) / kTicksPerSecond, 0.5, 0.045);
  EXPECT_NEAR(static_cast<double>(beep) / kTicksPerSecond, 0.5, 0.015);  // MP2 delays by 481 samples
  EXPECT_NEAR(static_cast<double>(flash - beep) / kTicksPerSecond, 0.0, 0.045);

  // A seek to the beep lands on it on the same time line.
  ASSERT_TRUE(audio.Seek(beep));
  float first = 0;
  for (int i = 0; i < 48 && first == 0; ++i) {
    float s = 0;
    ASSERT_EQ(audio.ReadFrames(&s, 1), 1);
    first = std::fabs(s) > 0.05f ? s : 0;
  }
  EXPECT_NE(first, 0.0f);
}

TEST(AudioDecoder, PicksTheAudioAndSaysWhyNot) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  AudioDecoder decoder;
  // Cover art is a video stream; the audio is found past it.
  ASSERT_TRUE(decoder.Open(dir / "cover.mp3", 1, 44100, 2, nullptr, nullptr)) << decoder.LastError();
  EXPECT_NEAR(ReadAll(decoder).size() / 2 / 44100.0, 0.3, 0.06);

  EXPECT_FALSE(decoder.Open(dir / "missing.wav", -1, 48000, 2, nullptr, nullptr));
  EXPECT_EQ(decoder.LastError().rfind("FFmpeg could not open audio: ", 0), 0u) << decoder.LastError();
  EXPECT_FALSE(decoder.WasCanceled());
  EXPECT_FALSE(decoder.Open(dir / "still.png", -1, 48000, 2, nullptr, nullptr));
  EXPECT_EQ(decoder.LastError(), "The media has no decodable audio stream.");
  float sample = 0;
  EXPECT_EQ(decoder.ReadFrames(&sample, 1), 0);
  EXPECT_FALSE(decoder.Seek(0));

  // An item plays its optimized file once that is ready.
  MediaItem item;
  item.path = dir / "missing.wav";
  item.optimizedPath = dir / "tone.wav";
  item.optimizedState = rmt::project::OptimizedMediaState::Ready;
  EXPECT_TRUE(decoder.Open(item, -1, 44100, 2, nullptr, nullptr)) << decoder.LastError();
  item.optimizedState = rmt::project::OptimizedMediaState::Queued;
  EXPECT_FALSE(decoder.Open(item, -1, 44100, 2, nullptr, nullptr));
}

std::vector<float> WavSamples(const fs::path& path, zo::audio::NativeAudioFormat* format) {
  zo::audio::NativeAudioReader reader;
  if (!reader.Open(path)) return {};
  *format = reader.Format();
  std::vector<float> samples(reader.FrameCount() * format->channels);
  reader.ReadFrames(samples.data(), static_cast<uint32_t>(reader.FrameCount()));
  return samples;
}

TEST(AudioExtract, WritesTheRangeAsFloatWav) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  const fs::path out = dir / "extract" / "ramp-part.wav";
  fs::remove(out);
  const MediaItem item = Probed(dir / "ramp.wav");  // value t - 0.5 at 8 kHz
  std::atomic<bool> cancel{false};
  const AudioExtractResult result =
      WriteAudioExtract(item, kTicksPerSecond / 4, kTicksPerSecond / 2, out, cancel);
  ASSERT_TRUE(result.ok) << zo::ToUtf8(result.error);
  EXPECT_EQ(result.framesWritten, 2000u);
  EXPECT_TRUE(result.stagedPath.empty());
  zo::audio::NativeAudioFormat format;
  const std::vector<float> samples = WavSamples(out, &format);
  EXPECT_EQ(format.encoding, zo::audio::NativeAudioSampleEncoding::Float);
  EXPECT_EQ(format.bitsPerSample, 32);
  EXPECT_EQ(format.sampleRate, 8000u);
  EXPECT_EQ(format.channels, 1);
  ASSERT_EQ(samples.size(), 2000u);
  for (std::size_t i = 0; i < samples.size(); i += 250) EXPECT_NEAR(samples[i], -0.25 + i / 8000.0, 1e-6) << i;

  // The staged form leaves the destination alone and names its file.
  const fs::path staged = dir / "extract" / "ramp-staged.wav";
  fs::remove(staged);
  const AudioExtractResult second = WriteAudioExtractStaged(item, -1, 0, kTicksPerSecond / 8, staged, cancel);
  ASSERT_TRUE(second.ok);
  EXPECT_FALSE(fs::exists(staged));
  ASSERT_FALSE(second.stagedPath.empty());
  EXPECT_EQ(WavSamples(second.stagedPath, &format).size(), 1000u);
  fs::remove(second.stagedPath);
}

TEST(AudioExtract, RefusalsAndCancellation) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  const MediaItem item = Probed(dir / "ramp.wav");
  const fs::path out = dir / "extract" / "refused.wav";
  fs::remove(out);
  std::atomic<bool> cancel{false};

  AudioExtractResult r = WriteAudioExtract(item, kTicksPerSecond, kTicksPerSecond, out, cancel);
  EXPECT_EQ(r.error, L"The extract range is empty.");

  MediaItem huge = item;
  huge.sampleRate = 192000;
  huge.channelCount = 8;
  r = WriteAudioExtract(huge, 0, 3600 * kTicksPerSecond, out, cancel);
  EXPECT_EQ(r.error,
            L"This audio is longer than a WAV file can hold. Edit a clip's range instead, or trim the source first.");
  EXPECT_TRUE(rmt::project::AudioEditExceedsWavLimit(3600 * kTicksPerSecond, 192000, 8));
  EXPECT_FALSE(rmt::project::AudioEditExceedsWavLimit(3600 * kTicksPerSecond, 48000, 2));
  EXPECT_FALSE(rmt::project::AudioEditExceedsWavLimit(3600 * kTicksPerSecond, 0, 2));

  // Past the end of the file: what there is, and the reason.
  r = WriteAudioExtract(item, kTicksPerSecond / 2, 2 * kTicksPerSecond, out, cancel);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.framesWritten, 4000u);
  EXPECT_EQ(r.error, L"The extract is shorter than the requested range.");
  fs::remove(out);

  MediaItem missing = item;
  missing.path = dir / "missing.wav";
  r = WriteAudioExtract(missing, 0, kTicksPerSecond, out, cancel);
  EXPECT_EQ(r.error.rfind(L"Could not extract audio: FFmpeg could not open audio: ", 0), 0u);

  cancel = true;
  r = WriteAudioExtract(item, 0, kTicksPerSecond, out, cancel);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, L"Extract canceled. The clip still uses the original media.");
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace rmt::media
