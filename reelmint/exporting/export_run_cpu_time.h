#pragma once
// The CPU time this process has used so far, user and system apart.

namespace rmt::exporting {

struct ExportRunCpuTime {
  bool valid = false;
  double userSeconds = 0;
  double systemSeconds = 0;
};

ExportRunCpuTime CurrentExportCpuTime();

}  // namespace rmt::exporting
