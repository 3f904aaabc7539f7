#pragma once
// Finishing of every exported frame: the export run asks the frame engine for
// the sequence's plan at a time and then applies, in this order, the grading
// passes (tone mapping, output Look, SDR conform), the burnt-in overlays
// (image, name, timecode), each a layer on top, and finally hands the plan to
// its frame queue. Plus two helpers of the export: the frames that must start
// a key frame at cuts, and the project snapshot an export keeps.
//
// Plan sizes: `outputWidth`/`outputHeight` is the sequence frame (the canvas
// the layers are placed on) and `renderWidth`/`renderHeight` the size the
// picture is rendered at; either falls back to the other when not above 0.
//
// Pure functions apart from the plan they are given; any thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "reelmint/engine/program_frame_plan.h"
#include "reelmint/exporting/render_settings.h"
#include "zo/core/tick_time.h"

namespace zo::color {
struct CubeLut;
}
namespace rmt::project {
class Sequence;
}

namespace rmt::exporting {

struct CaptionTrack;

/// Clip ids of the overlay layers (signed values in the unsigned id fields).
inline constexpr uint64_t kTimecodeOverlayClipId = static_cast<uint64_t>(-2);
inline constexpr uint64_t kNameOverlayClipId = static_cast<uint64_t>(-3);
inline constexpr uint64_t kImageOverlayClipId = static_cast<uint64_t>(-4);

/// Each grading pass does nothing unless enabled; when enabled it also moves
/// the finishing boundary to the current layer count, so overlays appended
/// afterwards are not graded.
void ApplyToneMapping(rmt::engine::ProgramFramePlan& plan, const ToneMappingSettings& settings);
/// A cube-file source installs `lut` (also when null); a built-in source
/// installs the named Look preset, or nothing for an unknown name.
void ApplyOutputLook(rmt::engine::ProgramFramePlan& plan, const OutputLookSettings& settings,
                     std::shared_ptr<const zo::color::CubeLut> lut);
void ApplySdrConform(rmt::engine::ProgramFramePlan& plan, const SdrConformSettings& settings);

/// The picture overlay layer, or nothing when disabled, the media item has no
/// usable video, or the plan's sizes are unusable.
std::optional<rmt::engine::ProgramVideoLayerPlan> BuildImageOverlayLayer(
    const rmt::engine::ProgramFramePlan& plan, const ImageOverlaySettings& settings,
    const rmt::project::MediaItem& image);
/// Appends the layer; nothing without a media item.
void ApplyImageOverlay(rmt::engine::ProgramFramePlan& plan, const ImageOverlaySettings& settings,
                       const std::optional<rmt::project::MediaItem>& image);

/// The file-name text box, wrapped to the frame when it does not fit.
std::optional<rmt::engine::ProgramVideoLayerPlan> BuildNameOverlayLayer(
    const rmt::engine::ProgramFramePlan& plan, const NameOverlaySettings& settings,
    const std::filesystem::path& sourcePath, const std::filesystem::path& outputPath);
void ApplyNameOverlay(rmt::engine::ProgramFramePlan& plan, const NameOverlaySettings& settings,
                      const std::filesystem::path& sourcePath, const std::filesystem::path& outputPath);

/// The timecode text box of the frame at `frameTicks` (sequence time) of an
/// export starting at `startTicks`.
std::optional<rmt::engine::ProgramVideoLayerPlan> BuildTimecodeOverlayLayer(
    const rmt::engine::ProgramFramePlan& plan, const TimecodeOverlaySettings& settings, int64_t frameTicks,
    int64_t startTicks, const zo::Rational& sequenceRate, const zo::Rational& exportRate);
void ApplyTimecodeOverlay(rmt::engine::ProgramFramePlan& plan, const TimecodeOverlaySettings& settings,
                          int64_t frameTicks, int64_t startTicks, const zo::Rational& sequenceRate,
                          const zo::Rational& exportRate);

/// Frame numbers (relative to `startTicks`, ascending, each once) at which a
/// picture clip of an enabled, unmuted video track starts inside the range.
/// An end not after the start means the sequence's end.
/// The caption cue showing at `frameTicks` as a burnt-in layer in the
/// built-in Broadcast caption style, laid out on the sequence frame; nothing
/// unless the export mode is burn-in or when no cue shows.
std::optional<rmt::engine::ProgramVideoLayerPlan> BuildCaptionBurnInLayer(const rmt::engine::ProgramFramePlan& plan,
                                                                          const CaptionSettings& settings,
                                                                          const CaptionTrack& track,
                                                                          int64_t frameTicks);
/// Appends that layer (nothing for a null track).
void ApplyCaptionBurnIn(rmt::engine::ProgramFramePlan& plan, const CaptionSettings& settings,
                        const std::shared_ptr<const CaptionTrack>& track, int64_t frameTicks);

std::vector<int64_t> ForcedKeyframeFramesAtCuts(const rmt::project::Sequence& sequence, int64_t startTicks,
                                                int64_t endTicks, const zo::Rational& rate);

/// A copy of the project that shares nothing mutable with the one being
/// edited.
rmt::project::Project CaptureProjectSnapshotForExport(const rmt::project::Project& project);

}  // namespace rmt::exporting
