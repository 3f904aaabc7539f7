#pragma once
// A soft caption track inside an export file: MP4 timed text (codec 1) or
// SubRip (codec 2). FFmpeg's caption encoders take ASS dialogue, so plain
// caption text is escaped first. One thread at a time.

#include <cstdint>
#include <string>

#include "reelmint/media/encoding_settings.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVStream;

namespace rmt::media::detail {

/// The ASS script header handed to the caption encoder.
const std::string& CaptionStyleHeader();

/// Plain UTF-8 text as ASS dialogue text that shows the same characters:
/// line breaks become "\N"; a backslash before n, N or h and a "{" before a
/// backslash get U+2060 WORD JOINER after them, so neither an escape nor an
/// override tag can start; everything else passes unchanged.
std::string PlainTextToAss(const std::string& text);

/// Plain UTF-8 text for a SubRip track: readers of SubRip take "<...>" as
/// markup (and drop unknown tags), so every "<" or "</" that a later ">"
/// closes, with no "<" between, gets U+2060 WORD JOINER after it and shows
/// as typed. Everything else passes unchanged.
std::string GuardSubRipMarkup(const std::string& text);

class CaptionTrack {
 public:
  CaptionTrack() = default;
  ~CaptionTrack();
  CaptionTrack(const CaptionTrack&) = delete;
  CaptionTrack& operator=(const CaptionTrack&) = delete;

  /// Adds the caption stream to `output` (before its header is written).
  bool Create(AVFormatContext* output, int32_t subtitleCodec, int width, int height);
  /// Encodes and muxes one cue; `index` is the number of cues written before.
  bool WriteCue(const EncoderSubtitleCue& cue, int64_t index);
  void Reset();
  const std::string& LastError() const { return error_; }

 private:
  bool Fail(std::string sentence);

  AVFormatContext* output_ = nullptr;  // not owned
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  bool subRip_ = false;
  std::string error_;
};

}  // namespace rmt::media::detail
