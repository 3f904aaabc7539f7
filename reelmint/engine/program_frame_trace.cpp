#include "reelmint/engine/program_frame_trace.h"

#include <atomic>
#include <charconv>

#include "reelmint/engine/program_frame_trace_file.h"
#include "zo/platform/app_paths_os.h"

namespace rmt::engine {

namespace {

constexpr const char* kTraceVariable = "REELMINT_PROGRAM_TRACE_DIR";

std::atomic<uint64_t> g_nextFileNumber{0};

template <typename T>
void AppendNumber(std::string& out, T value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  out.append(buffer, result.ptr);
}

}  // namespace

const char kProgramFrameTraceHeader[] =
    "sequence,ticks,width,height,layers,player,hardware,preview,open_us,decode_us,convert_us,composite_us,"
    "plan_us,"
    "prepare_us,render_us,retire_us,total_us,graphic_rasters,title_rasters,cpu_shapes,gpu_shapes,gpu_shape_"
    "hits,"
    "shape_bounds_us,shape_resolve_us,shape_lookup_us,shape_record_us,shape_flush_us,shape_cpufill_us,"
    "group_comp_us,final_comp_us,graphic_us,title_us,mask_us,seeks,decoded_frames";

std::string FormatProgramFrameTraceRow(const ProgramFrameTraceRow& row) {
  std::string line;
  line.reserve(256);
  bool first = true;
  auto field = [&](auto value) {
    if (!first) line.push_back(',');
    first = false;
    if constexpr (std::is_same_v<decltype(value), bool>) {
      line.push_back(value ? '1' : '0');
    } else {
      AppendNumber(line, value);
    }
  };
  field(row.sequence);
  field(row.ticks);
  field(row.width);
  field(row.height);
  field(row.layers);
  field(row.player);
  field(row.hardware);
  field(row.preview);
  for (uint64_t v : {row.openUs, row.decodeUs, row.convertUs, row.compositeUs, row.planUs, row.prepareUs,
                     row.renderUs, row.retireUs, row.totalUs, row.graphicRasters, row.titleRasters}) {
    field(v);
  }
  for (uint64_t v : row.shapeCounters) field(v);
  field(row.graphicUs);
  field(row.titleUs);
  field(row.maskUs);
  field(row.seeks);
  field(row.decodedFrames);
  return line;
}

std::optional<std::filesystem::path> ProgramFrameTraceDirectoryFromEnvironment() {
  std::optional<std::string> value = zo::platform::detail::EnvironmentValue(kTraceVariable);
  if (!value) return std::nullopt;
  return std::filesystem::path(*value);
}

void ResetProgramFrameTraceNumberingForTesting() { g_nextFileNumber.store(0); }

ProgramFrameTrace::ProgramFrameTrace(std::optional<std::filesystem::path> directory, uint64_t maxRows)
    : directory_(std::move(directory)), maxRows_(maxRows) {}

ProgramFrameTrace::~ProgramFrameTrace() { detail::CloseProgramFrameTraceFile(fd_); }

void ProgramFrameTrace::Write(const ProgramFrameTraceRow& row) {
  if (!directory_ || rows_ >= maxRows_) return;
  if (!openTried_) {
    openTried_ = true;
    const uint64_t number = g_nextFileNumber.fetch_add(1);
    std::string name = "program-";
    AppendNumber(name, number);
    name += ".csv";
    fd_ = detail::CreateProgramFrameTraceFile(*directory_ / name);
    failed_ = fd_ < 0 || !detail::WriteProgramFrameTraceFile(fd_, std::string(kProgramFrameTraceHeader) + '\n');
  }
  if (failed_) return;
  std::string line = FormatProgramFrameTraceRow(row);
  line.push_back('\n');
  if (!detail::WriteProgramFrameTraceFile(fd_, line)) {
    failed_ = true;
    return;
  }
  ++rows_;
}

}  // namespace rmt::engine
