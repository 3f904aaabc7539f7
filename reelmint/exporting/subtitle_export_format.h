#pragma once
// How an export delivers its captions: not at all, as a subtitle track
// inside the file, or as a SubRip or WebVTT file beside it.

#include <cstdint>

namespace rmt::exporting {

enum class SubtitleExportFormat : uint8_t { None = 0, Embedded = 1, SubRip = 2, WebVtt = 3 };

}  // namespace rmt::exporting
