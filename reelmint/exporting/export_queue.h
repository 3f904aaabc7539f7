#pragma once
// The export queue's records: what one run reports when it ends. The queue
// itself (starting, cancelling and handing out completions) is built on top
// of these records.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "reelmint/project/color_description.h"
#include "zo/core/tick_time.h"

namespace rmt::exporting {

/// A title font that was not installed and the font drawn in its place.
struct TitleFontSubstitution {
  std::wstring requested;
  std::wstring used;
  uint32_t flags = 0;  // the font resolver's flags
};

class ExportQueue {
 public:
  /// The frame a run could not render.
  struct SourceFailure {
    // "offline_media", "missing_media", "missing_video_stream", "decode_failure",
    // "invalid_nested_sequence", "invalid_graphic_definition" or "source_failure".
    std::string kind;
    int64_t timelineTicks = 0;
    int64_t rangeStartTicks = 0;  // the affected clip's range in the sequence
    int64_t rangeEndTicks = 0;
    zo::Rational rate;  // the sequence's frame rate, to show times as timecode
    std::wstring mediaName;
    std::filesystem::path mediaPath;
    std::wstring headline;
    std::wstring recovery;
    std::string decoderMessage;  // the decoder's own sentence, when it failed
  };

  /// The outcome of one run.
  struct Completed {
    bool ok = false;        // the output was published
    bool canceled = false;  // ended by cancellation ("Export canceled.")
    std::filesystem::path outputPath;
    int64_t framesWritten = 0;
    double elapsedSeconds = 0;
    std::wstring encoderName;
    std::wstring deliveredVideoProfile;  // empty when unknown
    bool hardwareDecoded = false;
    bool hardwareComposited = false;
    bool hardwareEncoded = false;
    uint64_t cacheBudgetBytes = 0;
    uint64_t cacheBytes = 0;
    uint64_t cacheHits = 0;
    uint64_t cacheMisses = 0;
    uint64_t warmedFiles = 0;
    double warmupSeconds = 0;
    double framesPerSecond = 0;
    bool cpuTimeValid = false;
    double cpuSeconds = 0;
    double cpuLoad = 0;
    bool gpuMemoryValid = false;
    uint64_t gpuRecommendedWorkingSet = 0;
    uint64_t gpuAllocatedAtStart = 0;
    uint64_t gpuPeakAllocated = 0;
    uint64_t gpuAllocatedGrowth = 0;
    std::wstring graphicsDeviceName;
    rmt::project::ColorInfo encodedColor;
    std::vector<TitleFontSubstitution> titleFontSubstitutions;
    std::optional<SourceFailure> sourceFailure;
    std::string error;     // the failure sentence; empty on success
    std::string warnings;  // sidecar sentences joined by single spaces
  };
};

}  // namespace rmt::exporting
