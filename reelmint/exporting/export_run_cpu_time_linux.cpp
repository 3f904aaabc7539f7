#include <sys/resource.h>

#include "reelmint/exporting/export_run_cpu_time.h"

namespace rmt::exporting {

ExportRunCpuTime CurrentExportCpuTime() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return {};
  ExportRunCpuTime time;
  time.valid = true;
  time.userSeconds = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
  time.systemSeconds = static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
  return time;
}

}  // namespace rmt::exporting
