#pragma once
// The ffmpeg command-line tool as an oracle: tests make their input with
// -f lavfi and run the same filters through the tool, in a scratch folder.

#include <filesystem>
#include <string>
#include <vector>

namespace rmt::engine::testing {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

bool HaveFfmpeg();
// Runs ffmpeg with the arguments (no shell); true when it exits with 0.
bool RunFfmpeg(const std::vector<std::string>& args);
// The whole file as native-endian floats.
std::vector<float> ReadFloats(const std::filesystem::path& file);
// Energy of (a - b) against the energy of b, in dB, over the first `count`
// values of both (all of the shorter when count is 0).
double ErrorDb(const std::vector<float>& a, const std::vector<float>& b, size_t from = 0,
               size_t count = 0);

}  // namespace rmt::engine::testing
