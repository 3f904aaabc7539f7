#pragma once
// A caption track: timed caption cues with plain text, as a SubRip file is
// read and as an export writes captions back out. The reader is tolerant of
// encodings, line endings, missing index lines and inline tags, and refuses
// what it cannot read with one sentence. Every function here is re-entrant
// and keeps no state.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rmt::exporting {

/// One cue: [start, end) in ticks (zo::kTicksPerSecond); lines of `text` are
/// separated by a line feed.
struct CaptionCue {
  int64_t start = 0;
  int64_t end = 0;
  std::wstring text;

  bool operator==(const CaptionCue&) const = default;
};

/// A track read from a file is sorted by start, cues with equal starts in
/// file order; CaptionTextAt relies on that order.
struct CaptionTrack {
  std::vector<CaptionCue> cues;

  bool operator==(const CaptionTrack&) const = default;
};

/// What a SubRip read left out: the number of blocks not turned into cues
/// and the 1-based line number where the first of them starts (0: none).
struct SrtParseReport {
  int32_t skippedBlocks = 0;
  int32_t firstSkippedLine = 0;
};

/// Reads a SubRip file. Every pointer may be null. On failure the track is
/// left as it was and `error` receives the sentence; on success its cues are
/// replaced. The report is filled whenever the text was parsed.
bool LoadSrtCaptions(const std::filesystem::path& path, CaptionTrack* track, std::string* error,
                     SrtParseReport* report);

/// Parses the bytes of a SubRip file (UTF-8 or UTF-16, with or without a
/// byte order mark). The report, when given, is reset first.
bool ParseSrtCaptions(std::string_view bytes, CaptionTrack* track, std::string* error, SrtParseReport* report);

/// True when the path's extension is ".vtt" in any ASCII case.
bool PathLooksLikeWebVtt(const std::filesystem::path& path);

/// The texts of the cues covering `time`, joined by line feeds; empty when
/// none does. The cues must be sorted by start.
std::wstring CaptionTextAt(const CaptionTrack& track, int64_t time);

/// The cues overlapping [rangeStart, rangeEnd), clipped to it and shifted so
/// that rangeStart becomes 0, in track order. Empty for an empty range.
std::vector<CaptionCue> CaptionCuesForRange(const CaptionTrack& track, int64_t rangeStart, int64_t rangeEnd);

namespace detail {

/// The index into the entities a SubRip reader decodes ("&amp;", "&lt;",
/// "&gt;", "&quot;") of the one starting at `position`, or -1.
int SrtEntityAt(std::string_view text, size_t position);

/// True when the "<" at `position` opens an inline tag the reader drops
/// (b, i, s, u or font, opening or closing, any ASCII case); `end`, when
/// given, receives the position of its ">".
bool SrtTagAt(std::string_view text, size_t position, size_t* end);

/// Where the next ">" of a text lies, remembered between SrtTagAt calls of
/// one left-to-right walk so that the text is searched once, not once per
/// "<". Start a walk with a fresh scan; positions must not go back.
struct SrtTagScan {
  bool known = false;
  size_t close = 0;
};

/// SrtTagAt for a walk over `text` with its `scan`.
bool SrtTagAt(std::string_view text, size_t position, size_t* end, SrtTagScan* scan);

}  // namespace detail

}  // namespace rmt::exporting
