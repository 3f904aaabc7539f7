#include "reelmint/exporting/export_completion.h"

namespace rmt::exporting {

ExportCompletion MakeExportCompletion(const ExportQueue::Completed& record) {
  ExportCompletion completion;
  completion.ok = record.ok;
  completion.canceled = record.canceled;
  completion.outputPath = record.outputPath;
  completion.framesWritten = record.framesWritten;
  completion.elapsedSeconds = record.elapsedSeconds;
  completion.encoderName = record.encoderName;
  completion.titleFontSubstitutions.reserve(record.titleFontSubstitutions.size());
  for (const TitleFontSubstitution& font : record.titleFontSubstitutions) {
    completion.titleFontSubstitutions.emplace_back(font.requested, font.used);
  }
  completion.deliveredVideoProfile = record.deliveredVideoProfile;
  completion.hardwareEncoded = record.hardwareEncoded;
  completion.error = record.error;
  completion.warnings = record.warnings;
  if (record.sourceFailure) {
    const ExportQueue::SourceFailure& f = *record.sourceFailure;
    completion.sourceFailure = ExportCompletion::SourceFailure{
        f.kind,      f.timelineTicks, f.rangeStartTicks, f.rangeEndTicks, f.rate, f.mediaName,
        f.mediaPath, f.headline,      f.recovery,        f.decoderMessage};
  }
  return completion;
}

}  // namespace rmt::exporting
