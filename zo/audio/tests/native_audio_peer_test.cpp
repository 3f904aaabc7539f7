// Cross-checks against sox and ffprobe on the same files: what we write reads
// the same in sox, and what sox writes reads the same in ours. Fixtures are
// made at test time; the tests skip when a tool is not installed.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "zo/audio/native_audio_reader.h"
#include "zo/audio/native_audio_writer.h"
#include "zo/audio/tests/audio_test_support.h"
#include "zo/platform/tests/test_folder.h"

namespace zo::audio {
namespace {

namespace fs = std::filesystem;
using testing::FindTool;
using testing::RunTool;
using platform::testing::TestFolder;

std::vector<float> ReadOurs(const fs::path& path, NativeAudioFormat* format = nullptr) {
  NativeAudioReader reader;
  EXPECT_TRUE(reader.Open(path)) << path << ": " << reader.LastError();
  if (format != nullptr) *format = reader.Format();
  std::vector<float> samples(reader.FrameCount() * reader.Format().channels);
  EXPECT_EQ(reader.ReadFrames(samples.data(), static_cast<uint32_t>(reader.FrameCount())), reader.FrameCount());
  return samples;
}

// sox's own reading of the file, as 32-bit signed integers (its internal
// sample form) or as 32-bit floats.
std::vector<int32_t> SoxInts(const fs::path& path) {
  const auto out = RunTool({"sox", path.string(), "-t", "raw", "-e", "signed-integer", "-b", "32", "-L", "-"});
  EXPECT_TRUE(out.has_value()) << "sox could not read " << path;
  std::vector<int32_t> values(out ? out->size() / 4 : 0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto* p = reinterpret_cast<const uint8_t*>(out->data()) + 4 * i;
    values[i] = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
  }
  return values;
}

// Our floats on sox's integer scale (exact for every integer width).
std::vector<int32_t> AsSoxInts(const std::vector<float>& samples) {
  std::vector<int32_t> values;
  for (float f : samples) {
    const double v = std::min(std::round(static_cast<double>(f) * 2147483648.0), 2147483647.0);
    values.push_back(static_cast<int32_t>(v));
  }
  return values;
}

std::map<std::string, std::string> Probe(const fs::path& path) {
  std::map<std::string, std::string> fields;
  const auto out = RunTool({"ffprobe", "-v", "error", "-show_streams", "-of", "default=noprint_wrappers=1",
                            path.string()});
  EXPECT_TRUE(out.has_value()) << "ffprobe could not read " << path;
  std::string_view text = out ? std::string_view(*out) : std::string_view();
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    const std::size_t eq = line.find('=');
    if (eq != std::string_view::npos) fields[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 1));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return fields;
}

// A few hundred frames that reach both ends of the range.
std::vector<float> TestSignal(uint16_t channels, uint32_t frames) {
  std::vector<float> s;
  for (uint32_t f = 0; f < frames; ++f) {
    for (uint16_t c = 0; c < channels; ++c) {
      s.push_back(static_cast<float>(std::sin(0.05 * f * (c + 1)) * 1.1));  // clips at the peaks
    }
  }
  s[0] = -1.0f;
  return s;
}

struct WrittenCase {
  const char* name;
  NativeAudioFormat format;
  const char* codec;
  const char* layout;  // checked for the extensible form only
};

class SoxReadsOurFile : public ::testing::TestWithParam<WrittenCase> {};

TEST_P(SoxReadsOurFile, SameSamplesAndFormat) {
  if (!FindTool("sox") || !FindTool("ffprobe")) GTEST_SKIP() << "sox or ffprobe is not installed";
  const WrittenCase& c = GetParam();
  TestFolder folder(/*in_memory=*/true);
  // An extra chunk of odd size in WAV. In AIFF sox 14.4 skips an unknown
  // chunk without its pad byte and loses the sound data after it (ffprobe
  // and the AIFF layout agree with us), so AIFF carries an even-sized one.
  NativeAudioChunk chunk;
  chunk.id = {'n', 'o', 't', 'e'};
  chunk.data = {'o', 'd', 'd'};
  if (c.format.container == NativeAudioContainer::Aiff) chunk.data.push_back('!');

  const fs::path path = folder.work() / c.name;
  const uint32_t frames = 301;  // odd, so 8-bit mono needs its pad byte
  const std::vector<float> signal = TestSignal(c.format.channels, frames);
  NativeAudioWriter writer;
  ASSERT_TRUE(writer.Open(path, c.format, std::span(&chunk, 1)));
  ASSERT_TRUE(writer.WriteFrames(signal.data(), frames));
  ASSERT_TRUE(writer.Finish()) << writer.LastError();

  const std::vector<float> ours = ReadOurs(path);
  if (c.format.encoding == NativeAudioSampleEncoding::Integer) {
    EXPECT_EQ(SoxInts(path), AsSoxInts(ours));
  } else {
    EXPECT_EQ(ours, signal);  // float WAV keeps the floats' own bits
    const std::vector<int32_t> sox = SoxInts(path);
    ASSERT_EQ(sox.size(), ours.size());
    for (std::size_t i = 0; i < sox.size(); ++i) {
      EXPECT_NEAR(sox[i] / 2147483648.0, std::clamp(ours[i], -1.0f, 1.0f), 1e-9) << i;
    }
  }

  auto probe = Probe(path);
  EXPECT_EQ(probe["codec_name"], c.codec);
  EXPECT_EQ(probe["sample_rate"], std::to_string(c.format.sampleRate));
  EXPECT_EQ(probe["channels"], std::to_string(c.format.channels));
  EXPECT_EQ(probe["duration_ts"], std::to_string(frames));
  if (c.layout != nullptr) {
    EXPECT_EQ(probe["channel_layout"], c.layout);
  }
}

constexpr auto kWav = NativeAudioContainer::Wav;
constexpr auto kAiff = NativeAudioContainer::Aiff;
constexpr auto kInt = NativeAudioSampleEncoding::Integer;
constexpr auto kFloat = NativeAudioSampleEncoding::Float;

INSTANTIATE_TEST_SUITE_P(
    Formats, SoxReadsOurFile,
    ::testing::Values(WrittenCase{"u8.wav", {kWav, kInt, 8000, 1, 8}, "pcm_u8", nullptr},
                      WrittenCase{"s16.wav", {kWav, kInt, 44100, 2, 16}, "pcm_s16le", nullptr},
                      WrittenCase{"s24x3.wav", {kWav, kInt, 48000, 3, 24}, "pcm_s24le", "2.1"},
                      WrittenCase{"s32x6.wav", {kWav, kInt, 96000, 6, 32}, "pcm_s32le", "5.1"},
                      WrittenCase{"f32.wav", {kWav, kFloat, 48000, 2, 32}, "pcm_f32le", nullptr},
                      WrittenCase{"s16.aiff", {kAiff, kInt, 22050, 2, 16}, "pcm_s16be", nullptr},
                      WrittenCase{"s24.aiff", {kAiff, kInt, 44100, 1, 24}, "pcm_s24be", nullptr},
                      WrittenCase{"s8.aiff", {kAiff, kInt, 11025, 1, 8}, "pcm_s8", nullptr}),
    [](const ::testing::TestParamInfo<WrittenCase>& info) {
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), '.', '_');
      return name;
    });

struct SoxCase {
  const char* name;
  std::vector<std::string> options;  // output options before the file name
  NativeAudioContainer container;
  uint16_t channels;
  uint16_t bits;
  bool is_float;
};

class WeReadSoxFile : public ::testing::TestWithParam<SoxCase> {};

TEST_P(WeReadSoxFile, SameSamplesAndFormat) {
  if (!FindTool("sox")) GTEST_SKIP() << "sox is not installed";
  const SoxCase& c = GetParam();
  TestFolder folder(/*in_memory=*/true);
  const fs::path path = folder.work() / c.name;
  std::vector<std::string> argv = {"sox", "-n", "-r", "44100"};
  argv.insert(argv.end(), c.options.begin(), c.options.end());
  argv.insert(argv.end(), {"--comment", "made by a test", path.string(), "synth", "0.01", "sine", "300", "gain", "-1"});
  ASSERT_TRUE(RunTool(argv).has_value());

  NativeAudioFormat format;
  const std::vector<float> ours = ReadOurs(path, &format);
  EXPECT_EQ(format.container, c.container);
  EXPECT_EQ(format.channels, c.channels);
  EXPECT_EQ(format.bitsPerSample, c.bits);
  EXPECT_EQ(format.sampleRate, 44100u);
  EXPECT_EQ(ours.size(), 441u * c.channels);
  const std::vector<int32_t> sox = SoxInts(path);
  ASSERT_EQ(sox.size(), ours.size());
  if (!c.is_float && c.bits < 32) {
    EXPECT_EQ(sox, AsSoxInts(ours));
  } else if (!c.is_float) {
    // sox's synth fills all 32 bits; a float keeps the top 24 of them.
    const std::vector<int32_t> mine = AsSoxInts(ours);
    for (std::size_t i = 0; i < sox.size(); ++i) EXPECT_LE(std::abs(int64_t{sox[i]} - mine[i]), 64) << i;
  } else {
    // 64-bit floats are rounded to 32 bits: half a float step.
    const double tolerance = c.bits == 64 ? std::ldexp(1.0, -25) : 1e-9;
    for (std::size_t i = 0; i < sox.size(); ++i) EXPECT_NEAR(sox[i] / 2147483648.0, ours[i], tolerance) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WeReadSoxFile,
    ::testing::Values(SoxCase{"u8.wav", {"-c", "1", "-b", "8"}, kWav, 1, 8, false},
                      SoxCase{"s16.wav", {"-c", "2", "-b", "16"}, kWav, 2, 16, false},
                      SoxCase{"s24x3.wav", {"-c", "3", "-b", "24"}, kWav, 3, 24, false},
                      SoxCase{"s32.wav", {"-c", "2", "-b", "32"}, kWav, 2, 32, false},
                      SoxCase{"f32.wav", {"-c", "2", "-e", "floating-point", "-b", "32"}, kWav, 2, 32, true},
                      SoxCase{"f64.wav", {"-c", "1", "-e", "floating-point", "-b", "64"}, kWav, 1, 64, true},
                      SoxCase{"s16.aiff", {"-c", "2", "-b", "16"}, kAiff, 2, 16, false},
                      SoxCase{"s24.aif", {"-c", "1", "-b", "24"}, kAiff, 1, 24, false},
                      SoxCase{"s16.aifc", {"-c", "2", "-b", "16"}, kAiff, 2, 16, false}),
    [](const ::testing::TestParamInfo<SoxCase>& info) {
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), '.', '_');
      return name;
    });

// Opening a sox file and saving it with ours keeps every sample and every
// extra chunk, and sox reads the result as it read the original.
TEST(NativeAudioPeers, OpenAndSaveOfASoxFile) {
  if (!FindTool("sox")) GTEST_SKIP() << "sox is not installed";
  TestFolder folder(/*in_memory=*/true);
  const fs::path original = folder.work() / "in.wav";
  ASSERT_TRUE(RunTool({"sox", "-n", "-r", "48000", "-c", "3", "-b", "24", original.string(), "synth", "0.02",
                       "sine", "200", "sine", "300", "sine", "400"}));
  NativeAudioReader reader;
  ASSERT_TRUE(reader.Open(original));
  std::vector<float> samples(reader.FrameCount() * 3);
  ASSERT_EQ(reader.ReadFrames(samples.data(), static_cast<uint32_t>(reader.FrameCount())), reader.FrameCount());
  ASSERT_FALSE(reader.PreservedChunks().empty());  // sox adds a "fact" chunk
  const fs::path saved = folder.work() / "out.wav";
  NativeAudioWriter writer;
  ASSERT_TRUE(writer.Open(saved, reader.Format(), reader.PreservedChunks()));
  ASSERT_TRUE(writer.WriteFrames(samples.data(), static_cast<uint32_t>(reader.FrameCount())));
  ASSERT_TRUE(writer.Finish());
  EXPECT_EQ(SoxInts(saved), SoxInts(original));
  NativeAudioReader again;
  ASSERT_TRUE(again.Open(saved));
  ASSERT_EQ(again.PreservedChunks().size(), reader.PreservedChunks().size());
  EXPECT_EQ(again.PreservedChunks()[0].data, reader.PreservedChunks()[0].data);
}

}  // namespace
}  // namespace zo::audio
