#include "reelmint/exporting/render_settings.h"

namespace rmt::exporting {

double LoudnessTargetLufs(const LoudnessSettings& loudness) {
  switch (loudness.standard) {
    case LoudnessStandard::EbuR128:
      return -23.0;
    case LoudnessStandard::ItuBs1770_3:
      return loudness.targetLufs;
    default:
      return -24.0;
  }
}

std::filesystem::path MetadataSidecarPath(const std::filesystem::path& outputPath) {
  std::filesystem::path sidecar = outputPath;
  sidecar.replace_extension(".xmp");
  return sidecar;
}

std::filesystem::path LoudnessReportPath(const std::filesystem::path& outputPath, const LoudnessSettings& loudness) {
  const std::filesystem::path folder =
      loudness.reportDirectory.empty() ? outputPath.parent_path() : loudness.reportDirectory;
  // Names are bytes here: the stem is joined as it is, whatever its encoding.
  return folder / std::filesystem::path(outputPath.stem().native() + "_LoudnessLog.xml");
}

}  // namespace rmt::exporting
