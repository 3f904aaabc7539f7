#pragma once
// SVG files with SMIL animation as a frame source, and the SVG probe.
//
// SvgAnimation supports a small, exactly checked subset of SMIL: `set` and
// `animate` elements that animate one numeric presentation attribute of their
// parent, with offset begins, simple durations, repetition, ends, freeze, the
// four calculation modes and key times and splines. Anything else is refused
// on opening with a sentence naming what is missing. One animation is used by
// one thread at a time (every frame rewrites its document). Times are ticks,
// 254,016,000,000 per second.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reelmint/media/svg_raster.h"
#include "reelmint/media/video_frame.h"

namespace rmt::project {
struct MediaItem;
}

namespace rmt::media {

class SvgAnimation {
 public:
  SvgAnimation();
  ~SvgAnimation();
  SvgAnimation(const SvgAnimation&) = delete;
  SvgAnimation& operator=(const SvgAnimation&) = delete;

  // Reads the file (at most 16 MiB) and opens its text.
  bool Open(const std::filesystem::path& path, int32_t width, int32_t height);
  // Opens SVG text; frames are drawn at width x height (a side below 1 takes
  // the SVG's own size). False with LastError() set when the animation is
  // outside the supported subset; no tracks are kept then.
  bool OpenBytes(std::string text, int32_t width, int32_t height);

  // The end of the last track (begin plus active duration); 0 with no tracks.
  int64_t Duration() const;
  const std::string& LastError() const;

  // Evaluates every track at `time` and draws the document. Frames may be
  // asked for in any order.
  SvgRaster FrameAt(int64_t time);

  // The frame at `*position`, snapped down to the item's frame grid, lasting
  // one frame (cut at the end of the stream, which lasts at least 1/30 s);
  // the position advances past it. Nothing without a position or at the end
  // of the stream; nothing on failure, with LastError() set, after which
  // every FrameAt and DecodeNext reports that sentence until the next open.
  std::optional<VideoFrame> DecodeNext(const rmt::project::MediaItem& item, int64_t* position);

  // The document as the last FrameAt wrote it.
  std::string DocumentTextForTesting() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct SvgProbe {
  int32_t width = 0;   // the SVG's own size rounded, at least 1; 0 on error
  int32_t height = 0;
  int64_t durationTicks = 0;   // 0 for a still; else at least 1/30 s
  std::string animationError;  // why the SMIL content is shown as a still
  std::string error;           // why the file cannot be used at all
  std::vector<std::string> unsupportedFeatures;
};

SvgProbe ProbeSvgBytes(std::string text);
SvgProbe ProbeSvgFile(const std::filesystem::path& path);

namespace detail {
// A SMIL clock value or time count in ticks; none for anything else (lists,
// event values, "indefinite", values reaching 2^63 ticks).
std::optional<int64_t> ParseSvgClock(std::string_view text);
}  // namespace detail

}  // namespace rmt::media
