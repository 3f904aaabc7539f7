#include "reelmint/engine/program_frame_plan.h"

namespace rmt::engine {

std::wstring_view ProgramFrameIssueHeadline(ProgramFrameIssueKind kind) {
  switch (kind) {
    case ProgramFrameIssueKind::MediaOffline: return L"MEDIA OFFLINE";
    case ProgramFrameIssueKind::MediaMissing: return L"MEDIA MISSING";
    case ProgramFrameIssueKind::NoVideoStream: return L"NO VIDEO STREAM";
    case ProgramFrameIssueKind::DecodeFailed: return L"MEDIA DECODE ERROR";
    case ProgramFrameIssueKind::SequenceUnavailable: return L"SEQUENCE UNAVAILABLE";
    case ProgramFrameIssueKind::GraphicUnavailable: return L"GRAPHIC UNAVAILABLE";
  }
  return L"";
}

std::string_view ProgramLayerKindName(const ProgramVideoLayerPlan& layer) {
  if (layer.adjustment) return "adjustment";
  if (layer.title) return "title";
  if (layer.graphic) return "graphic";
  if (layer.backdrop) return "backdrop";
  if (layer.particle) return "particle";
  if (layer.visualization) return "visualization";
  if (layer.blank) return "blank";
  if (layer.solid) return "solid";
  if (layer.nestedPlan) return "nested";
  return "video";
}

}  // namespace rmt::engine
