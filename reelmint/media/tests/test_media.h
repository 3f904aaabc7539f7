#pragma once
// Tiny media files made with the ffmpeg command-line tool, once per build
// tree, together with what ffprobe says about them.

#include <filesystem>
#include <string>
#include <vector>
#include <cstdint>

#include "zo/platform/json.h"

namespace rmt::media::testing {

// A folder of its own for the running test: ctest runs every test in a
// process of its own, in parallel, so tests never share a scratch folder.
std::filesystem::path TestScratchDir(const std::string& stem);

// The folder of test media, or empty (with `why` set) when ffmpeg is absent.
const std::filesystem::path& TestMediaDir(std::string* why);

// ffprobe's JSON for a test medium (-show_streams -show_format), read at
// the time the medium was made.
zo::platform::Json Ffprobe(const std::filesystem::path& file);

// What a shell command writes to its standard output; empty on failure.
std::vector<uint8_t> CommandOutput(const std::string& command);

// Every picture of `file` as the ffmpeg tool converts it to BGRA with
// bilinear scaling, pictures one after another.
std::vector<uint8_t> FfmpegBgra(const std::filesystem::path& file);

// The interleaved float samples the ffmpeg tool decodes from `file`, from
// `startSeconds` on (an input seek, which ffmpeg makes sample-exact), at
// `rate` Hz and `channels` channels.
std::vector<float> FfmpegSamples(const std::filesystem::path& file, double startSeconds, int rate, int channels);

}  // namespace rmt::media::testing

#define RMT_REQUIRE_TEST_MEDIA(dir)                                   \
  std::string rmtMediaWhy_;                                           \
  const std::filesystem::path dir = ::rmt::media::testing::TestMediaDir(&rmtMediaWhy_); \
  if (dir.empty()) GTEST_SKIP() << rmtMediaWhy_
