#pragma once
// Tiny grey clips for frame tests and the output grey the compositor gives
// for a linear-light mix of them.

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "reelmint/engine/tests/ffmpeg_oracle.h"

namespace rmt::engine::testing {

/// 16 x 16 at 30 fps, one second, stored as RGB so that no YUV matrix stands
/// between the file and the expected figures: `grey` is a geq expression of
/// the frame number N.
inline bool MakeGreyClip(const std::filesystem::path& file, const std::string& grey) {
  return RunFfmpeg({"-f", "lavfi", "-i", "color=c=black:s=16x16:r=30:d=1", "-vf",
                    "format=rgb24,geq=r=" + grey + ":g=" + grey + ":b=" + grey, "-c:v", "ffv1", "-pix_fmt", "bgr0",
                    file.string()});
}

/// The output code of sRGB-coded source greys mixed in linear light with
/// their weights, as the compositor blends; BT.1886 output with a 2.4 power.
inline double MixedGreyCode(const std::vector<std::pair<int, double>>& greys) {
  double sum = 0;
  for (const auto& [g, weight] : greys) {
    const double v = g / 255.0;
    sum += weight * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
  }
  return std::pow(sum, 1 / 2.4) * 255.0;
}

}  // namespace rmt::engine::testing
