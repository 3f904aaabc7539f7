#pragma once
// Tiny media files made with the ffmpeg command-line tool, once per build
// tree, together with what ffprobe says about them.

#include <filesystem>
#include <string>

#include "zo/platform/json.h"

namespace rmt::media::testing {

// The folder of test media, or empty (with `why` set) when ffmpeg is absent.
const std::filesystem::path& TestMediaDir(std::string* why);

// ffprobe's JSON for a test medium (-show_streams -show_format), read at
// the time the medium was made.
zo::platform::Json Ffprobe(const std::filesystem::path& file);

}  // namespace rmt::media::testing

#define RMT_REQUIRE_TEST_MEDIA(dir)                                   \
  std::string rmtMediaWhy_;                                           \
  const std::filesystem::path dir = ::rmt::media::testing::TestMediaDir(&rmtMediaWhy_); \
  if (dir.empty()) GTEST_SKIP() << rmtMediaWhy_
