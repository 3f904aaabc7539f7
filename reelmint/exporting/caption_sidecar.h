#pragma once
// Caption files written beside an export (SubRip and WebVTT, byte for byte),
// cue times snapped to frames for delivery, and the table that says, for a
// delivery choice and container, whether captions can be delivered and what
// the user is told. Stateless; any thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "reelmint/exporting/caption_track.h"
#include "reelmint/exporting/render_settings.h"
#include "reelmint/exporting/subtitle_export_format.h"
#include "reelmint/media/encoding_settings.h"
#include "zo/core/tick_time.h"
#include "zo/platform/durable_file.h"

namespace rmt::exporting {

/// The markup rules a caption text is escaped for.
enum class CaptionSyntax : uint8_t { SubRip = 0, WebVtt = 1 };

/// Whether a delivery choice works for a container and what the user is told.
struct CaptionDelivery {
  bool supported = false;
  int32_t embeddedTrack = 0;  // subtitle codec the encoder writes: 0 none, 1 Timed Text, 2 SubRip
  std::wstring sidecarExtension;  // ".srt" or ".vtt" for sidecar choices
  std::wstring explanation;
};

/// UTF-8 text with what the syntax would read as markup escaped, so that a
/// reader gives back exactly these characters.
std::string EscapeCaptionMarkup(std::string_view text, CaptionSyntax syntax);

/// The text's lines (split at LF, CR LF and a lone CR) with trailing spaces
/// and tabs removed, empty lines dropped, each escaped for the syntax.
std::vector<std::string> CaptionPayloadLines(std::wstring_view text, CaptionSyntax syntax);

/// The export path with its extension replaced by ".srt" (added when none).
std::filesystem::path CaptionSidecarPath(const std::filesystem::path& exportPath);
/// The export path with ".srt" or ".vtt".
std::filesystem::path CaptionSidecarPathFor(const std::filesystem::path& exportPath, CaptionSidecarFormat format);

/// Writes the cues of [rangeStart, rangeEnd), relative to rangeStart, as a
/// SubRip file at CaptionSidecarPath. `error` may be null.
bool WriteCaptionSidecar(const std::filesystem::path& exportPath, const CaptionTrack& track, int64_t rangeStart,
                         int64_t rangeEnd, std::string* error);

/// The first frame boundary at or after `ticks`; unchanged for an unusable
/// rate.
int64_t CaptionFrameCeiling(int64_t ticks, const zo::Rational& rate);
/// Snaps starts and ends to frame boundaries; a cue left without length
/// lasts one frame.
void QuantizeCaptionCues(std::vector<CaptionCue>& cues, const zo::Rational& rate);
CaptionTrack QuantizeCaptionTrack(CaptionTrack track, const zo::Rational& rate);
/// CaptionCuesForRange followed by QuantizeCaptionCues.
std::vector<CaptionCue> CaptionCuesForDelivery(const CaptionTrack& track, int64_t rangeStart, int64_t rangeEnd,
                                               const zo::Rational& rate);

/// "WEBVTT" followed by one block per cue with a span and visible lines.
std::string BuildWebVttDocument(const std::vector<CaptionCue>& cues);

/// Writes the range's cues, snapped to the rate's frames, beside the export
/// in the given format. `error` may be null.
bool WriteCaptionSidecarAs(const std::filesystem::path& exportPath, const CaptionTrack& track, int64_t rangeStart,
                           int64_t rangeEnd, CaptionSidecarFormat format, const zo::Rational& rate,
                           std::string* error);

/// The sentence for a SubRip sidecar that could not be published; empty for
/// success.
std::string CaptionPublishFailureText(zo::platform::AtomicFileWriteResult result);

CaptionDelivery CaptionDeliveryFor(SubtitleExportFormat format, rmt::media::ExportContainer container);
/// The supported choices among embedded, subrip and webvtt, in that order.
std::vector<SubtitleExportFormat> CaptionDeliveriesFor(rmt::media::ExportContainer container);
bool CaptionDeliveryEmbeds(SubtitleExportFormat format);
bool CaptionDeliveryWritesSidecar(SubtitleExportFormat format);
CaptionSidecarFormat CaptionSidecarFormatFor(SubtitleExportFormat format);
/// The sidecar a choice writes for the export path; empty when it writes
/// none or the path is empty.
std::filesystem::path CaptionSidecarPathForDelivery(SubtitleExportFormat format,
                                                    const std::filesystem::path& exportPath);

const std::wstring& CaptionBurnInNotice();
const std::wstring& SpokenWordNeedsBurnInNotice();

}  // namespace rmt::exporting
