#include "reelmint/exporting/caption_sidecar.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <functional>

#include "zo/core/text.h"

namespace rmt::exporting {

namespace fs = std::filesystem;
using rmt::media::ExportContainer;

namespace {

constexpr int64_t kTicksPerMillisecond = 254'016'000;
constexpr const char* kInvalidRange = "The caption export range is invalid.";
constexpr const char* kNoCuesInRange = "No caption cues intersect the exported range.";
constexpr const char* kWebVttNotInstalled = "The WebVTT caption sidecar could not be installed.";
constexpr const char* kCrLf = "\r\n";

bool Fail(std::string* error, std::string sentence) {
  if (error != nullptr) *error = std::move(sentence);
  return false;
}

void AppendPadded(std::string* out, long long value, int width) {
  char digits[24];
  const auto [end, code] = std::to_chars(digits, digits + sizeof(digits), value);
  (void)code;
  const auto length = static_cast<int>(end - digits);
  for (int i = length; i < width; ++i) *out += '0';
  out->append(digits, end);
}

// hh:mm:ss followed by the separator and milliseconds; hours do not wrap.
std::string FormatTimestamp(int64_t ticks, char separator) {
  const long long milliseconds = ticks < 0 ? 0 : ticks / kTicksPerMillisecond;
  std::string text;
  AppendPadded(&text, milliseconds / 3'600'000, 2);
  text += ':';
  AppendPadded(&text, milliseconds / 60'000 % 60, 2);
  text += ':';
  AppendPadded(&text, milliseconds / 1000 % 60, 2);
  text += separator;
  AppendPadded(&text, milliseconds % 1000, 3);
  return text;
}

std::string FormatSrtTimestamp(int64_t ticks) { return FormatTimestamp(ticks, ','); }
std::string FormatWebVttTimestamp(int64_t ticks) { return FormatTimestamp(ticks, '.'); }

// One frame in ticks, or 0 when the rate cannot snap anything.
int64_t UsableFrameDuration(const zo::Rational& rate) {
  if (rate.num == 0 || rate.den == 0) return 0;
  const long long frame = zo::FrameToTicks(1, rate);
  return frame > 0 ? frame : 0;
}

std::function<bool(const fs::path&)> StagingWriter(const std::string& bytes) {
  return [&bytes](const fs::path& staging) {
    std::ofstream out(staging, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    return static_cast<bool>(out);
  };
}

CaptionDelivery Delivery(bool supported, int32_t track, const wchar_t* extension, const wchar_t* explanation) {
  return CaptionDelivery{supported, track, extension, explanation};
}

}  // namespace

std::string EscapeCaptionMarkup(std::string_view text, CaptionSyntax syntax) {
  std::string out;
  out.reserve(text.size());
  detail::SrtTagScan scan;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (syntax == CaptionSyntax::WebVtt) {
      if (c == '&') {
        out += "&amp;";
      } else if (c == '<') {
        out += "&lt;";
      } else if (c == '>') {
        out += "&gt;";
      } else {
        out += c;
      }
      continue;
    }
    if (c == '&' && detail::SrtEntityAt(text, i) >= 0) {
      out += "&amp;";
    } else if (c == '<' && detail::SrtTagAt(text, i, nullptr, &scan)) {
      out += "&lt;";
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::string> CaptionPayloadLines(std::wstring_view text, CaptionSyntax syntax) {
  const std::string utf8 = zo::ToUtf8(text);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= utf8.size()) {
    size_t end = utf8.find_first_of("\r\n", start);
    if (end == std::string::npos) end = utf8.size();
    std::string_view line(utf8.data() + start, end - start);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (!line.empty()) lines.push_back(EscapeCaptionMarkup(line, syntax));
    if (end < utf8.size() && utf8[end] == '\r' && end + 1 < utf8.size() && utf8[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

fs::path CaptionSidecarPath(const fs::path& exportPath) {
  fs::path path = exportPath;
  path.replace_extension(".srt");
  return path;
}

fs::path CaptionSidecarPathFor(const fs::path& exportPath, CaptionSidecarFormat format) {
  fs::path path = exportPath;
  path.replace_extension(format == CaptionSidecarFormat::WebVtt ? ".vtt" : ".srt");
  return path;
}

bool WriteCaptionSidecar(const fs::path& exportPath, const CaptionTrack& track, int64_t rangeStart,
                         int64_t rangeEnd, std::string* error) {
  if (rangeStart >= rangeEnd) return Fail(error, kInvalidRange);
  std::string text;
  int64_t number = 0;
  for (const CaptionCue& cue : CaptionCuesForRange(track, rangeStart, rangeEnd)) {
    const std::vector<std::string> lines = CaptionPayloadLines(cue.text, CaptionSyntax::SubRip);
    if (lines.empty()) continue;
    ++number;
    char digits[24];
    const auto [end, code] = std::to_chars(digits, digits + sizeof(digits), number);
    (void)code;
    text.append(digits, end);
    text += kCrLf;
    text += FormatSrtTimestamp(cue.start) + " --> " + FormatSrtTimestamp(cue.end) + kCrLf;
    for (const std::string& line : lines) text += line + kCrLf;
    text += kCrLf;
  }
  if (number == 0) return Fail(error, kNoCuesInRange);
  // A folder that vanished would only show as a failed staging write.
  const fs::path folder = CaptionSidecarPath(exportPath).parent_path();
  std::error_code code;
  if (!folder.empty() && !fs::is_directory(folder, code))
    return Fail(error, CaptionPublishFailureText(zo::platform::AtomicFileWriteResult::DestinationUnavailable));
  const zo::platform::AtomicFileWriteResult outcome =
      zo::platform::CreateFileAtomicallyDetailed(CaptionSidecarPath(exportPath), StagingWriter(text));
  if (outcome != zo::platform::AtomicFileWriteResult::Ok) return Fail(error, CaptionPublishFailureText(outcome));
  return true;
}

int64_t CaptionFrameCeiling(int64_t ticks, const zo::Rational& rate) {
  if (UsableFrameDuration(rate) == 0) return ticks;
  const long long index = zo::TicksToFrame(ticks, rate);
  const long long start = zo::FrameToTicks(index, rate);
  if (start >= ticks) return start;
  return std::max<int64_t>(ticks, zo::FrameToTicks(index + 1, rate));
}

void QuantizeCaptionCues(std::vector<CaptionCue>& cues, const zo::Rational& rate) {
  const int64_t frame = UsableFrameDuration(rate);
  if (frame == 0) return;
  for (CaptionCue& cue : cues) {
    cue.start = CaptionFrameCeiling(cue.start, rate);
    cue.end = CaptionFrameCeiling(cue.end, rate);
    if (cue.start >= cue.end) cue.end = cue.start + frame;
  }
}

CaptionTrack QuantizeCaptionTrack(CaptionTrack track, const zo::Rational& rate) {
  QuantizeCaptionCues(track.cues, rate);
  return track;
}

std::vector<CaptionCue> CaptionCuesForDelivery(const CaptionTrack& track, int64_t rangeStart, int64_t rangeEnd,
                                               const zo::Rational& rate) {
  std::vector<CaptionCue> cues = CaptionCuesForRange(track, rangeStart, rangeEnd);
  QuantizeCaptionCues(cues, rate);
  return cues;
}

std::string BuildWebVttDocument(const std::vector<CaptionCue>& cues) {
  std::string text = "WEBVTT\n";
  for (const CaptionCue& cue : cues) {
    if (cue.start >= cue.end) continue;
    const std::vector<std::string> lines = CaptionPayloadLines(cue.text, CaptionSyntax::WebVtt);
    if (lines.empty()) continue;
    text += '\n';
    text += FormatWebVttTimestamp(cue.start) + " --> " + FormatWebVttTimestamp(cue.end) + '\n';
    for (const std::string& line : lines) text += line + '\n';
  }
  return text;
}

bool WriteCaptionSidecarAs(const fs::path& exportPath, const CaptionTrack& track, int64_t rangeStart,
                           int64_t rangeEnd, CaptionSidecarFormat format, const zo::Rational& rate,
                           std::string* error) {
  if (rangeStart >= rangeEnd) return Fail(error, kInvalidRange);
  CaptionTrack delivered{CaptionCuesForDelivery(track, rangeStart, rangeEnd, rate)};
  if (format == CaptionSidecarFormat::WebVtt) {
    const std::string document = BuildWebVttDocument(delivered.cues);
    if (document.find("-->") == std::string::npos) return Fail(error, kNoCuesInRange);
    if (!zo::platform::CreateFileAtomically(CaptionSidecarPathFor(exportPath, format), StagingWriter(document)))
      return Fail(error, kWebVttNotInstalled);
    return true;
  }
  // Snapping may push an end past the range; the file keeps it.
  int64_t end = rangeEnd - rangeStart;
  for (const CaptionCue& cue : delivered.cues) end = std::max(end, cue.end);
  return WriteCaptionSidecar(exportPath, delivered, 0, end, error);
}

std::string CaptionPublishFailureText(zo::platform::AtomicFileWriteResult result) {
  using R = zo::platform::AtomicFileWriteResult;
  switch (result) {
    case R::Ok:
      return {};
    case R::InvalidDestination:
      return "The SubRip destination path is invalid.";
    case R::DestinationUnavailable:
      return "The SubRip destination folder is unavailable.";
    case R::WriteFailed:
      return "The temporary SubRip file could not be written.";
    case R::DestinationBusy:
      return "The SubRip destination is in use by another application.";
    case R::DestinationChanged:
      return "The SubRip destination changed while the export was being prepared. Try again.";
    case R::ReplaceFailed:
      return "The SubRip file was written, but it could not replace the destination.";
  }
  return "The SubRip caption sidecar could not be installed.";
}

CaptionDelivery CaptionDeliveryFor(SubtitleExportFormat format, ExportContainer container) {
  constexpr const wchar_t* kNotWritten = L"The transcript is not written to the file.";
  constexpr const wchar_t* kNoSingleFile =
      L"An image sequence has no single output file to write a sidecar beside. Choose a movie format.";
  switch (format) {
    case SubtitleExportFormat::None:
      return Delivery(true, 0, L"", kNotWritten);
    case SubtitleExportFormat::Embedded:
      if (container == ExportContainer::Mp4 || container == ExportContainer::QuickTime) {
        return Delivery(true, 1, L"",
                        L"Timed Text carries text and timing. The style, the placement, and Spoken Word are not in "
                        L"the file, and some players do not show it.");
      }
      if (container == ExportContainer::Matroska)
        return Delivery(true, 2, L"", L"The embedded track carries text and timing only.");
      if (container == ExportContainer::WebM) {
        return Delivery(false, 0, L"",
                        L"Reelmint does not deliver WebM, so there is no WebM file to embed a WebVTT track in.");
      }
      return Delivery(false, 0, L"",
                      L"This container cannot carry a subtitle track. Choose MP4, MOV, or MKV, or write a sidecar.");
    case SubtitleExportFormat::SubRip:
      if (container == ExportContainer::ImageSequence) return Delivery(false, 0, L".srt", kNoSingleFile);
      return Delivery(true, 0, L".srt",
                      L"SubRip carries text and timing only. The style, the placement, and Spoken Word are not in "
                      L"the file.");
    case SubtitleExportFormat::WebVtt:
      if (container == ExportContainer::ImageSequence) return Delivery(false, 0, L".vtt", kNoSingleFile);
      return Delivery(true, 0, L".vtt",
                      L"WebVTT carries text and timing. The style, the placement, and Spoken Word are not in the "
                      L"file.");
  }
  return Delivery(false, 0, L"", kNotWritten);
}

std::vector<SubtitleExportFormat> CaptionDeliveriesFor(ExportContainer container) {
  std::vector<SubtitleExportFormat> formats;
  for (const SubtitleExportFormat format :
       {SubtitleExportFormat::Embedded, SubtitleExportFormat::SubRip, SubtitleExportFormat::WebVtt}) {
    if (CaptionDeliveryFor(format, container).supported) formats.push_back(format);
  }
  return formats;
}

bool CaptionDeliveryEmbeds(SubtitleExportFormat format) { return format == SubtitleExportFormat::Embedded; }

bool CaptionDeliveryWritesSidecar(SubtitleExportFormat format) {
  return format == SubtitleExportFormat::SubRip || format == SubtitleExportFormat::WebVtt;
}

CaptionSidecarFormat CaptionSidecarFormatFor(SubtitleExportFormat format) {
  return format == SubtitleExportFormat::WebVtt ? CaptionSidecarFormat::WebVtt : CaptionSidecarFormat::SubRip;
}

fs::path CaptionSidecarPathForDelivery(SubtitleExportFormat format, const fs::path& exportPath) {
  if (!CaptionDeliveryWritesSidecar(format) || exportPath.empty()) return {};
  return CaptionSidecarPathFor(exportPath, CaptionSidecarFormatFor(format));
}

const std::wstring& CaptionBurnInNotice() {
  static const std::wstring kNotice =
      L"Burned-in captions are part of the picture and cannot be turned off during playback.";
  return kNotice;
}

const std::wstring& SpokenWordNeedsBurnInNotice() {
  static const std::wstring kNotice = L"Spoken Word is a picture effect. Turn on Burn In Captions to deliver it.";
  return kNotice;
}

}  // namespace rmt::exporting
