#include "reelmint/exporting/loudness_normalization.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "reelmint/exporting/tests/scratch_dir.h"

namespace rmt::exporting {
namespace {

constexpr double kPi = 3.14159265358979323846;

LoudnessSettings Enabled(LoudnessStandard standard) {
  LoudnessSettings l;
  l.enabled = true;
  l.standard = standard;
  return l;
}

// A stereo sine of `amplitude` at 997 Hz, delivered as the mixer would.
LoudnessAudioReader Tone(int32_t rate, int32_t channels, double amplitude, int64_t* position) {
  return [=](float* out, int64_t frames) {
    for (int64_t i = 0; i < frames; ++i, ++*position) {
      const float v = static_cast<float>(amplitude * std::sin(2 * kPi * 997.0 * static_cast<double>(*position) / rate));
      for (int32_t c = 0; c < channels; ++c) out[i * channels + c] = v;
    }
    return frames;
  };
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The integrated loudness ffmpeg's own ebur128 meter reads from a raw file;
// NaN when the tool is missing or says nothing.
double FfmpegIntegratedLufs(const std::filesystem::path& raw, int rate, int channels) {
  const std::string command = "ffmpeg -hide_banner -nostats -f f32le -ar " + std::to_string(rate) + " -ac " +
                              std::to_string(channels) + " -i '" + raw.string() +
                              "' -af ebur128 -f null - 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return NAN;
  std::string text;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  ::pclose(pipe);
  const size_t summary = text.rfind("Summary:");
  if (summary == std::string::npos) return NAN;
  const size_t i = text.find("I:", summary);
  if (i == std::string::npos) return NAN;
  return std::strtod(text.c_str() + i + 2, nullptr);
}

bool HaveFfmpeg() { return std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") == 0; }

TEST(LoudnessNormalizationTest, InvalidRequestsAreRefusedBeforeAnyWork) {
  const std::filesystem::path dir = testing::ScratchDir("loudness");
  const std::filesystem::path raw = dir / "a.loudness.f32";
  int64_t position = 0;
  const LoudnessAudioReader tone = Tone(48000, 2, 0.1, &position);
  struct Case {
    const char* name;
    bool enabled;
    int32_t rate, channels;
    int64_t frames;
    bool reader;
    std::filesystem::path path;
  };
  const Case cases[] = {
      {"four channels", true, 48000, 4, 480, true, raw}, {"7999 Hz", true, 7999, 2, 480, true, raw},
      {"no frames", true, 48000, 2, 0, true, raw},       {"no path", true, 48000, 2, 480, true, {}},
      {"disabled", false, 48000, 2, 480, true, raw},     {"no reader", true, 48000, 2, 480, false, raw},
  };
  for (const Case& c : cases) {
    LoudnessSettings l = Enabled(LoudnessStandard::EbuR128);
    l.enabled = c.enabled;
    std::string error;
    EXPECT_FALSE(NormalizeAudioToRawFile(l, c.rate, c.channels, c.frames, c.reader ? tone : LoudnessAudioReader(),
                                         c.path, nullptr, &error))
        << c.name;
    EXPECT_EQ(error, "The loudness normalization request is invalid.") << c.name;
    EXPECT_FALSE(std::filesystem::exists(raw)) << c.name;
  }
  std::filesystem::remove_all(dir);
}

TEST(LoudnessNormalizationTest, LimiterArgumentsAndMeterValues) {
  LoudnessSettings l;
  l.maximumTruePeakDbtp = -2;
  EXPECT_EQ(detail::LimiterArguments(l), "limit=0.794328234724:attack=10.000:release=100.000:level=false:latency=true");
  double value = 5;
  EXPECT_TRUE(detail::ParseMeterValue("-23.4", &value));
  EXPECT_DOUBLE_EQ(value, -23.4);
  for (const char* bad : {"nan", "12abc", "", "inf", " 1"}) {
    EXPECT_FALSE(detail::ParseMeterValue(bad, &value)) << bad;
  }
  EXPECT_DOUBLE_EQ(value, -23.4);
}

TEST(LoudnessNormalizationTest, ShortMixerCancelAndPlantedFileFail) {
  const std::filesystem::path dir = testing::ScratchDir("loudness");
  const LoudnessSettings l = Enabled(LoudnessStandard::EbuR128);
  std::string error;

  const LoudnessAudioReader shortMixer = [](float* out, int64_t frames) {
    std::fill(out, out + frames * 2, 0.0f);
    return std::min<int64_t>(frames, 100);
  };
  EXPECT_FALSE(NormalizeAudioToRawFile(l, 48000, 2, 48000, shortMixer, dir / "short.f32", nullptr, &error));
  EXPECT_EQ(error, "The export audio mixer ended during loudness analysis.");

  int64_t position = 0;
  int calls = 0;
  EXPECT_FALSE(NormalizeAudioToRawFile(l, 48000, 2, 48000, Tone(48000, 2, 0.1, &position), dir / "cancel.f32",
                                       nullptr, &error, {}, [&] { return ++calls > 2; }));
  EXPECT_EQ(error, "Loudness normalization was canceled.");

  // A link planted at the temporary name is neither followed nor replaced.
  const std::filesystem::path victim = dir / "victim.txt";
  std::ofstream(victim) << "keep";
  std::filesystem::create_symlink(victim, dir / "planted.f32");
  EXPECT_FALSE(NormalizeAudioToRawFile(l, 48000, 2, 4800, Tone(48000, 2, 0.1, &position), dir / "planted.f32",
                                       nullptr, &error));
  EXPECT_EQ(error, "The normalized audio temporary file could not be created.");
  EXPECT_EQ(ReadFile(victim), "keep");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "planted.f32"));
  std::filesystem::remove_all(dir);
}

TEST(LoudnessNormalizationTest, FileHoldsExactlyTheExportLength) {
  const std::filesystem::path dir = testing::ScratchDir("loudness");
  int64_t position = 0;
  LoudnessReport report;
  std::vector<int64_t> steps;
  ASSERT_TRUE(NormalizeAudioToRawFile(Enabled(LoudnessStandard::AtscA85), 44100, 1, 10,
                                      Tone(44100, 1, 0.1, &position), dir / "ten.f32", &report, nullptr,
                                      [&](int64_t done, int64_t total) {
                                        steps.push_back(done);
                                        EXPECT_EQ(total, 10);
                                      }));
  EXPECT_EQ(std::filesystem::file_size(dir / "ten.f32"), 10 * sizeof(float));
  EXPECT_EQ(steps, std::vector<int64_t>{10});
  EXPECT_EQ(report.targetLufs, -24);
  EXPECT_EQ(report.sampleRate, 44100);
  EXPECT_EQ(report.channels, 1);
  EXPECT_EQ(report.sampleFrames, 10);
  std::filesystem::remove_all(dir);
}

// Normalises two seconds of a tone and checks the result with the pass's own
// figures and with ffmpeg's meter on the written file.
void ExpectToneReachesTarget(LoudnessStandard standard, double target, double amplitude, bool limiter) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg tool is not installed";
  const std::filesystem::path dir = testing::ScratchDir("loudness");
  LoudnessSettings l = Enabled(standard);
  l.targetLufs = target;
  l.truePeakLimiter = limiter;
  const int64_t frames = 48000 * 2;
  int64_t position = 0;
  LoudnessReport report;
  std::string error;
  std::string warning = "stale";
  const std::filesystem::path raw = dir / "tone.loudness.f32";
  ASSERT_TRUE(NormalizeAudioToRawFile(l, 48000, 2, frames, Tone(48000, 2, amplitude, &position), raw, &report,
                                      &error, {}, {}, &warning))
      << error;
  EXPECT_EQ(std::filesystem::file_size(raw), static_cast<uintmax_t>(frames * 2 * sizeof(float)));
  EXPECT_EQ(report.targetLufs, target);
  EXPECT_NEAR(report.integratedLufs, target, 0.5);
  EXPECT_NEAR(FfmpegIntegratedLufs(raw, 48000, 2), target, 0.5);
  EXPECT_LE(report.maximumTruePeakDbtp, limiter ? l.maximumTruePeakDbtp + kTruePeakToleranceDb : 0.5);
  EXPECT_EQ(warning, "");
  std::filesystem::remove_all(dir);
}

TEST(LoudnessNormalizationTest, QuietToneReachesEbuTarget) {
  ExpectToneReachesTarget(LoudnessStandard::EbuR128, -23, 0.02, false);
}

TEST(LoudnessNormalizationTest, LoudToneReachesItuTargetUnderTheLimiter) {
  ExpectToneReachesTarget(LoudnessStandard::ItuBs1770_3, -16, 0.5, true);
}

TEST(LoudnessNormalizationTest, ResultOffTargetIsWarned) {
  LoudnessSettings l = Enabled(LoudnessStandard::EbuR128);
  LoudnessReport report{-23, -23.4, 3, -1.5, 48000, 2, 480000};
  EXPECT_EQ(LoudnessResultWarning(l, report), "");
  report.integratedLufs = -70;  // silence cannot be raised to the target
  EXPECT_EQ(LoudnessResultWarning(l, report),
            "The normalized audio measures -70.0 LUFS, more than 1.0 LU from the -23.0 LUFS target.");
  report.integratedLufs = -99;
  l.truePeakLimiter = true;
  report.maximumTruePeakDbtp = -1.0;  // the limiter's ceiling is -2 dBTP
  EXPECT_EQ(LoudnessResultWarning(l, report),
            "The loudness of the normalized audio could not be measured. The normalized audio peaks at -1.0 dBTP, "
            "above the -2.0 dBTP ceiling.");
}

TEST(LoudnessReportTest, WritesTheReportBesideTheOutput) {
  const std::filesystem::path dir = testing::ScratchDir("loudness-report");
  LoudnessSettings l = Enabled(LoudnessStandard::EbuR128);
  const LoudnessReport report{-23, -23.1, 4.25, -1.5, 48000, 2, 480000};
  std::string error;
  EXPECT_FALSE(WriteLoudnessReportXml(dir / "clip.mov", l, report, &error));
  EXPECT_EQ(error, "The loudness report request is invalid.");
  l.writeReport = true;
  ASSERT_TRUE(WriteLoudnessReportXml(dir / "clip.mov", l, report, &error)) << error;
  const std::string xml = ReadFile(dir / "clip_LoudnessLog.xml");
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<QuvarLoudnessReport version=\"1\">\n"
            "  <OutputFile>clip.mov</OutputFile>\n"
            "  <Standard>EBU R128</Standard>\n"
            "  <TargetLufs>-23.000</TargetLufs>\n"
            "  <IntegratedLufs>-23.100</IntegratedLufs>\n"
            "  <LoudnessRangeLu>4.250</LoudnessRangeLu>\n"
            "  <MaximumTruePeakDbtp>-1.500</MaximumTruePeakDbtp>\n"
            "  <SampleRate>48000</SampleRate>\n"
            "  <Channels>2</Channels>\n"
            "  <SampleFrames>480000</SampleFrames>\n"
            "</QuvarLoudnessReport>\n");

  l.reportDirectory = dir / "no-such-folder";
  EXPECT_FALSE(WriteLoudnessReportXml(dir / "clip.mov", l, report, &error));
  EXPECT_EQ(error, "The loudness report could not be installed.");
  std::filesystem::remove_all(dir);
}

TEST(LoudnessReportTest, FileNameIsEscaped) {
  const LoudnessSettings l = Enabled(LoudnessStandard::ItuBs1770_3);
  const std::string xml =
      detail::LoudnessReportXml(std::string("/out/a<b>&'\"\t\x01.mov"), l, LoudnessReport{});
  EXPECT_NE(xml.find("<OutputFile>a&lt;b&gt;&amp;&apos;&quot;\t\xEF\xBF\xBD.mov</OutputFile>"), std::string::npos);
  EXPECT_NE(xml.find("<Standard>ITU BS.1770-3</Standard>"), std::string::npos);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(xml.data(), xml.size()));
  EXPECT_STREQ(doc.child("QuvarLoudnessReport").child("OutputFile").text().get(),
               "a<b>&'\"\t\xEF\xBF\xBD.mov");
}

}  // namespace
}  // namespace rmt::exporting
