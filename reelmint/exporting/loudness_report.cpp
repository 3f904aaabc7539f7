#include <charconv>
#include <fstream>

#include "reelmint/exporting/loudness_normalization.h"
#include "reelmint/exporting/settings_tokens.h"
#include "reelmint/exporting/xmp_sidecar.h"
#include "zo/core/text.h"
#include "zo/platform/durable_file.h"

namespace rmt::exporting {
namespace {

std::string Fixed3(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
  return std::string(text, result.ptr);
}

}  // namespace

namespace detail {

std::string LoudnessReportXml(const std::filesystem::path& outputPath, const LoudnessSettings& loudness,
                              const LoudnessReport& report) {
  std::string xml;
  xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += "<QuvarLoudnessReport version=\"1\">\n";
  xml += "  <OutputFile>" + EscapeXml(std::string_view(outputPath.filename().native())) + "</OutputFile>\n";
  xml += "  <Standard>" + zo::ToUtf8(LoudnessStandardDisplayName(loudness.standard)) + "</Standard>\n";
  xml += "  <TargetLufs>" + Fixed3(report.targetLufs) + "</TargetLufs>\n";
  xml += "  <IntegratedLufs>" + Fixed3(report.integratedLufs) + "</IntegratedLufs>\n";
  xml += "  <LoudnessRangeLu>" + Fixed3(report.loudnessRangeLu) + "</LoudnessRangeLu>\n";
  xml += "  <MaximumTruePeakDbtp>" + Fixed3(report.maximumTruePeakDbtp) + "</MaximumTruePeakDbtp>\n";
  xml += "  <SampleRate>" + std::to_string(report.sampleRate) + "</SampleRate>\n";
  xml += "  <Channels>" + std::to_string(report.channels) + "</Channels>\n";
  xml += "  <SampleFrames>" + std::to_string(report.sampleFrames) + "</SampleFrames>\n";
  xml += "</QuvarLoudnessReport>\n";
  return xml;
}

}  // namespace detail

bool WriteLoudnessReportXml(const std::filesystem::path& outputPath, const LoudnessSettings& loudness,
                            const LoudnessReport& report, std::string* error) {
  if (outputPath.empty() || !loudness.enabled || !loudness.writeReport) {
    if (error != nullptr) *error = "The loudness report request is invalid.";
    return false;
  }
  const std::string xml = detail::LoudnessReportXml(outputPath, loudness, report);
  const bool installed = zo::platform::CreateFileAtomically(
      LoudnessReportPath(outputPath, loudness), [&](const std::filesystem::path& staging) {
        std::ofstream out(staging, std::ios::binary | std::ios::trunc);
        out.write(xml.data(), static_cast<std::streamsize>(xml.size()));
        out.flush();
        return static_cast<bool>(out);
      });
  if (!installed) {
    if (error != nullptr) *error = "The loudness report could not be installed.";
    return false;
  }
  return true;
}

}  // namespace rmt::exporting
