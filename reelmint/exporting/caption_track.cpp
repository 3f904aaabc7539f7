#include "reelmint/exporting/caption_track.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <system_error>

#include "reelmint/exporting/render_settings_validation.h"
#include "zo/core/text.h"

namespace rmt::exporting {

namespace fs = std::filesystem;

namespace {

constexpr int64_t kTicksPerMillisecond = 254'016'000;
// The largest whole-millisecond time whose tick count fits in 64 bits.
constexpr int64_t kLargestMilliseconds = 36'310'201'077;
constexpr uintmax_t kLargestFileBytes = 16'777'216;
constexpr size_t kUtf16Sample = 512;

constexpr std::array<std::string_view, 4> kSrtEntities{"&amp;", "&lt;", "&gt;", "&quot;"};
constexpr std::array<char, 4> kSrtEntityCharacters{'&', '<', '>', '"'};

constexpr const char* kNoDestination = "The caption destination is unavailable.";
constexpr const char* kMissingFile = "The SubRip caption file does not exist.";
constexpr const char* kWebVtt = "WebVTT is not supported. Use SRT.";
constexpr const char* kBadSize = "The SubRip caption file is empty or larger than 16 MiB.";
constexpr const char* kNotOpened = "The SubRip caption file could not be opened.";
constexpr const char* kNotRead = "The SubRip caption file could not be read.";
constexpr const char* kNotText = "The SubRip file must use UTF-8 or UTF-16 text.";
constexpr const char* kNoCues = "The SubRip file contains no caption cues.";

bool Fail(std::string* error, const char* sentence) {
  if (error != nullptr) *error = sentence;
  return false;
}

bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimSpacesAndTabs(std::string_view text) {
  while (!text.empty() && IsSpaceOrTab(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpaceOrTab(text.back())) text.remove_suffix(1);
  return text;
}

bool IsBlank(std::string_view line) { return TrimSpacesAndTabs(line).empty(); }

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A non-empty run of ASCII digits within the signed 32-bit range.
bool ReadField(std::string_view digits, int64_t* value) {
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsAsciiDigit)) return false;
  int32_t parsed = 0;
  const auto [end, code] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  if (code != std::errc() || end != digits.data() + digits.size()) return false;
  *value = parsed;
  return true;
}

// "hh:mm:ss,fff" or with a dot, 1 to 3 fraction digits; anything after a
// space or tab that ends the fraction is ignored.
bool ParseSrtTimestamp(std::string_view text, int64_t* ticks) {
  text = TrimSpacesAndTabs(text);
  if (text.size() <= 9) return false;
  const size_t first = text.find(':');
  if (first == std::string_view::npos) return false;
  const size_t second = text.find(':', first + 1);
  if (second == std::string_view::npos) return false;
  const size_t separator = text.find_first_of(",.", second + 1);
  if (separator == std::string_view::npos) return false;
  int64_t hours = 0;
  int64_t minutes = 0;
  int64_t seconds = 0;
  if (!ReadField(text.substr(0, first), &hours) || !ReadField(text.substr(first + 1, second - first - 1), &minutes) ||
      !ReadField(text.substr(second + 1, separator - second - 1), &seconds)) {
    return false;
  }
  std::string_view fraction = text.substr(separator + 1);
  const size_t stop = fraction.find_first_of(" \t");
  if (stop != std::string_view::npos) fraction = fraction.substr(0, stop);
  if (fraction.empty() || fraction.size() > 3 || !std::all_of(fraction.begin(), fraction.end(), IsAsciiDigit))
    return false;
  int64_t milliseconds = 0;
  for (const char c : fraction) milliseconds = milliseconds * 10 + (c - '0');
  for (size_t i = fraction.size(); i < 3; ++i) milliseconds *= 10;
  if (minutes >= 60 || seconds >= 60) return false;
  const int64_t total = (hours * 3600 + minutes * 60 + seconds) * 1000 + milliseconds;
  if (total > kLargestMilliseconds) return false;
  if (ticks != nullptr) *ticks = total * kTicksPerMillisecond;
  return true;
}

// The bytes as UTF-8: UTF-16 (by its mark or by its NUL bytes) is converted,
// a leading UTF-8 mark is dropped.
std::string DecodeSrtText(std::string_view bytes) {
  bool utf16 = false;
  bool bigEndian = false;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    utf16 = true;
    bytes.remove_prefix(2);
  } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
             static_cast<unsigned char>(bytes[1]) == 0xFF) {
    utf16 = true;
    bigEndian = true;
    bytes.remove_prefix(2);
  } else if (bytes.size() >= 4) {
    const size_t sample = std::min(bytes.size(), kUtf16Sample);
    size_t evenNuls = 0;
    size_t oddNuls = 0;
    for (size_t i = 0; i < sample; ++i) {
      if (bytes[i] != '\0') continue;
      ((i % 2) == 0 ? evenNuls : oddNuls) += 1;
    }
    if ((evenNuls + oddNuls) * 3 > sample) {
      utf16 = true;
      bigEndian = oddNuls < evenNuls;
    }
  }
  std::string text;
  if (utf16) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
      const auto a = static_cast<unsigned char>(bytes[2 * i]);
      const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
      units[i] = static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    text = zo::ToUtf8(zo::FromUtf16(units));
  } else {
    text.assign(bytes);
  }
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

bool StartsAsWebVtt(std::string_view text) {
  while (!text.empty() && IsSpaceOrTab(text.front())) text.remove_prefix(1);
  return text.size() >= 6 && (text.substr(0, 6) == "WEBVTT" || text.substr(0, 6) == "webvtt");
}

// Entities decoded, inline tags dropped; everything else kept byte for byte.
std::string DecodeCueLine(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  detail::SrtTagScan scan;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '&') {
      const int entity = detail::SrtEntityAt(line, i);
      if (entity >= 0) {
        out += kSrtEntityCharacters[static_cast<size_t>(entity)];
        i += kSrtEntities[static_cast<size_t>(entity)].size() - 1;
        continue;
      }
    } else if (c == '<') {
      size_t end = 0;
      if (detail::SrtTagAt(line, i, &end, &scan)) {
        i = end;
        continue;
      }
    }
    out += c;
  }
  return out;
}

bool HoldsVisibleText(std::wstring_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](wchar_t c) { return c != L' ' && c != L'\t' && c != L'\r' && c != L'\n'; });
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

namespace detail {

int SrtEntityAt(std::string_view text, size_t position) {
  if (position >= text.size()) return -1;
  const std::string_view rest = text.substr(position);
  for (size_t i = 0; i < kSrtEntities.size(); ++i) {
    if (rest.substr(0, kSrtEntities[i].size()) == kSrtEntities[i]) return static_cast<int>(i);
  }
  return -1;
}

bool SrtTagAt(std::string_view text, size_t position, size_t* end) {
  return SrtTagAt(text, position, end, nullptr);
}

bool SrtTagAt(std::string_view text, size_t position, size_t* end, SrtTagScan* scan) {
  if (position >= text.size() || text[position] != '<') return false;
  size_t close = 0;
  if (scan != nullptr && scan->known && (scan->close == std::string_view::npos || scan->close > position)) {
    close = scan->close;  // no ">" lies between the walk's earlier search start and it
  } else {
    close = text.find('>', position + 1);
    if (scan != nullptr) *scan = {true, close};
  }
  if (close == std::string_view::npos) return false;
  std::string_view inner = text.substr(position + 1, close - position - 1);
  if (inner.empty()) return false;
  if (inner.front() == '/') inner.remove_prefix(1);
  size_t letters = 0;
  while (letters < inner.size() && IsAsciiLetter(inner[letters])) ++letters;
  if (letters < inner.size() && !IsSpaceOrTab(inner[letters])) return false;
  std::string name(inner.substr(0, letters));
  for (char& c : name) c = static_cast<char>(zo::AsciiToLower(static_cast<wchar_t>(c)));
  if (name != "b" && name != "i" && name != "s" && name != "u" && name != "font") return false;
  if (end != nullptr) *end = close;
  return true;
}

}  // namespace detail

bool PathLooksLikeWebVtt(const fs::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(zo::AsciiToLower(static_cast<wchar_t>(c)));
  return extension == ".vtt";
}

bool ParseSrtCaptions(std::string_view bytes, CaptionTrack* track, std::string* error, SrtParseReport* report) {
  if (report != nullptr) *report = SrtParseReport{};
  if (track == nullptr) return Fail(error, kNoDestination);
  const std::string text = DecodeSrtText(bytes);
  if (StartsAsWebVtt(text)) return Fail(error, kWebVtt);
  if (text.find('\0') != std::string::npos) return Fail(error, kNotText);

  const std::vector<std::string_view> lines = SplitLines(text);
  std::vector<CaptionCue> cues;
  SrtParseReport counted;
  size_t i = 0;
  const auto skipBlock = [&](size_t first) {
    counted.skippedBlocks += 1;
    if (counted.firstSkippedLine == 0) {
      counted.firstSkippedLine = static_cast<int32_t>(std::min<size_t>(first + 1, INT32_MAX));
    }
    i = first;
    while (i < lines.size() && !IsBlank(lines[i])) ++i;
  };
  while (i < lines.size()) {
    if (IsBlank(lines[i])) {
      ++i;
      continue;
    }
    const size_t first = i;
    const std::string_view head = TrimSpacesAndTabs(lines[i]);
    size_t timing = first;
    if (head.size() <= 2 || head.find("-->") == std::string_view::npos) {
      // An index line, whose content is not checked; the timing line follows.
      if (first + 1 >= lines.size() || IsBlank(lines[first + 1]) ||
          lines[first + 1].find("-->") == std::string_view::npos) {
        skipBlock(first);
        continue;
      }
      timing = first + 1;
    }
    const std::string_view timingLine = lines[timing];
    const size_t arrow = timingLine.find("-->");
    CaptionCue cue;
    if (!ParseSrtTimestamp(timingLine.substr(0, arrow), &cue.start) ||
        !ParseSrtTimestamp(timingLine.substr(arrow + 3), &cue.end) || cue.start >= cue.end) {
      skipBlock(first);
      continue;
    }
    size_t next = timing + 1;
    for (; next < lines.size() && !IsBlank(lines[next]); ++next) {
      if (next > timing + 1) cue.text += L'\n';
      cue.text += zo::ToWide(DecodeCueLine(lines[next]));
    }
    if (!HoldsVisibleText(cue.text)) {
      skipBlock(first);
      continue;
    }
    cues.push_back(std::move(cue));
    i = next;
  }
  if (report != nullptr) *report = counted;
  if (cues.empty()) return Fail(error, kNoCues);
  std::stable_sort(cues.begin(), cues.end(),
                   [](const CaptionCue& a, const CaptionCue& b) { return a.start < b.start; });
  track->cues = std::move(cues);
  return true;
}

bool LoadSrtCaptions(const fs::path& path, CaptionTrack* track, std::string* error, SrtParseReport* report) {
  if (track == nullptr) return Fail(error, kNoDestination);
  // The same judgement as every other input the export settings name: a
  // folder, a device, a pipe or a link to one is not a caption file.
  std::error_code code;
  if (path.empty() || !fs::exists(path, code) || !IsUsableInputFile(path)) return Fail(error, kMissingFile);
  if (PathLooksLikeWebVtt(path)) return Fail(error, kWebVtt);
  const uintmax_t size = fs::file_size(path, code);
  if (code || size == 0 || size > kLargestFileBytes) return Fail(error, kBadSize);
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return Fail(error, kNotOpened);
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (static_cast<uintmax_t>(in.gcount()) != size) return Fail(error, kNotRead);
  return ParseSrtCaptions(bytes, track, error, report);
}

std::wstring CaptionTextAt(const CaptionTrack& track, int64_t time) {
  std::wstring text;
  for (const CaptionCue& cue : track.cues) {
    if (cue.start > time) break;
    if (cue.end <= time) continue;
    if (!text.empty()) text += L'\n';
    text += cue.text;
  }
  return text;
}

std::vector<CaptionCue> CaptionCuesForRange(const CaptionTrack& track, int64_t rangeStart, int64_t rangeEnd) {
  std::vector<CaptionCue> cues;
  if (rangeStart >= rangeEnd) return cues;
  for (const CaptionCue& cue : track.cues) {
    if (cue.end <= rangeStart || cue.start >= rangeEnd) continue;
    CaptionCue clipped;
    clipped.start = std::max(cue.start, rangeStart) - rangeStart;
    clipped.end = std::min(cue.end, rangeEnd) - rangeStart;
    clipped.text = cue.text;
    cues.push_back(std::move(clipped));
  }
  return cues;
}

}  // namespace rmt::exporting
