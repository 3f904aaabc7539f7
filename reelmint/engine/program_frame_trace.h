#pragma once
// The program frame trace: for measuring playback, each render worker may
// write one CSV file with a row per rendered playing frame (its size, layer
// count, path flags, stage times and the graphic rasteriser's shape
// counters). Switched on for the process by REELMINT_PROGRAM_TRACE_DIR,
// which names the directory of the files "program-<n>.csv"; n is taken from
// one process-wide counter by each worker when it writes its first row.
//
// A ProgramFrameTrace belongs to one worker thread. Failures to open or
// write are silent and never affect rendering.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace rmt::engine {

/// One traced frame, in column order.
struct ProgramFrameTraceRow {
  uint64_t sequence = 0;
  long long ticks = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint64_t layers = 0;
  bool player = false;
  bool hardware = false;
  bool preview = false;
  uint64_t openUs = 0, decodeUs = 0, convertUs = 0, compositeUs = 0;
  uint64_t planUs = 0, prepareUs = 0, renderUs = 0, retireUs = 0, totalUs = 0;
  uint64_t graphicRasters = 0, titleRasters = 0;
  // cpu_shapes, gpu_shapes, gpu_shape_hits, shape_bounds_us,
  // shape_resolve_us, shape_lookup_us, shape_record_us, shape_flush_us,
  // shape_cpufill_us, group_comp_us, final_comp_us: running totals.
  std::array<uint64_t, 11> shapeCounters{};
  uint64_t graphicUs = 0, titleUs = 0, maskUs = 0;
  uint32_t seeks = 0;
  uint32_t decodedFrames = 0;
};

/// The header line, without its line feed.
extern const char kProgramFrameTraceHeader[];

/// The row as one line of comma-separated decimals, without its line feed.
std::string FormatProgramFrameTraceRow(const ProgramFrameTraceRow& row);

/// The directory REELMINT_PROGRAM_TRACE_DIR names; none when unset.
std::optional<std::filesystem::path> ProgramFrameTraceDirectoryFromEnvironment();

/// Restarts the process-wide file numbering at 0, for tests.
void ResetProgramFrameTraceNumberingForTesting();

class ProgramFrameTrace {
 public:
  static constexpr uint64_t kMaxRows = 100'000;

  /// Tracing into `directory`; none switches tracing off.
  explicit ProgramFrameTrace(std::optional<std::filesystem::path> directory, uint64_t maxRows = kMaxRows);
  ~ProgramFrameTrace();
  ProgramFrameTrace(const ProgramFrameTrace&) = delete;
  ProgramFrameTrace& operator=(const ProgramFrameTrace&) = delete;

  bool Enabled() const { return directory_.has_value(); }
  /// Writes `row`, creating the file first on the first call (an existing
  /// file of that name is replaced; a link is never followed). Does nothing
  /// when tracing is off, after the row limit, or once opening or writing
  /// failed.
  void Write(const ProgramFrameTraceRow& row);
  uint64_t Rows() const { return rows_; }

 private:
  std::optional<std::filesystem::path> directory_;
  uint64_t maxRows_;
  int fd_ = -1;
  bool failed_ = false;
  bool openTried_ = false;
  uint64_t rows_ = 0;
};

}  // namespace rmt::engine
