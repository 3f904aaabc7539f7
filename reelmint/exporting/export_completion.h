#pragma once
// What the application hands to the export coordinator after taking a
// completion record from the export queue: the fields the result dialog and
// the automation status need, copied from the record.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "reelmint/exporting/export_queue.h"

namespace rmt::exporting {

struct ExportCompletion {
  /// The same fields as ExportQueue::SourceFailure.
  struct SourceFailure {
    std::string kind;
    int64_t timelineTicks = 0;
    int64_t rangeStartTicks = 0;
    int64_t rangeEndTicks = 0;
    zo::Rational rate;
    std::wstring mediaName;
    std::filesystem::path mediaPath;
    std::wstring headline;
    std::wstring recovery;
    std::string decoderMessage;
  };

  bool ok = false;
  bool canceled = false;
  std::filesystem::path outputPath;
  int64_t framesWritten = 0;
  double elapsedSeconds = 0;
  std::wstring encoderName;
  std::vector<std::pair<std::wstring, std::wstring>> titleFontSubstitutions;  // requested, used
  std::wstring deliveredVideoProfile;
  bool hardwareEncoded = false;
  std::string error;
  std::string warnings;
  std::optional<SourceFailure> sourceFailure;
};

/// The completion of a queue record, field by field.
ExportCompletion MakeExportCompletion(const ExportQueue::Completed& record);

}  // namespace rmt::exporting
