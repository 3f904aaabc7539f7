#include "reelmint/gfx/smart_transition_program_table.h"

#include <array>

#include "reelmint/gfx/smart_transition_program_builtin.h"
#include "reelmint/gfx/smart_transition_programs_cinematic.h"
#include "reelmint/gfx/smart_transition_programs_kinetic.h"
#include "reelmint/gfx/smart_transition_programs_legacy.h"

namespace rmt::gfx::detail {
namespace {

// The twelve Editorial objects, then one object per package program class:
// the legacy, cinematic and elastic kinetic families in turn.
constexpr std::array<const SmartTransitionProgram*, 74> kTable = {
    // Editorial
    &kGlassSlide, &kGlassDissolve, &kSilverBurn, &kRaySweep, &kDvSplice, &kTapeHandoff, &kPhosphorVeil,
    &kArchiveGate, &kProjectorAdvance, &kPaperBurn, &kFilmBurn, &kPlasticBurn,
    // Legacy family
    &kDissolve, &kWipe, &kShapeBand, &kChromaBloom, &kMelt, &kKaleidoscopeFold, &kHeatPass, &kColorBridge,
    &kLumaDissolve, &kChannelChange, &kCrtCollapse, &kUhfDialSpin, &kVerticalRoll, &kSignalDropout,
    &kDegaussSwap, &kSlideCarousel, &kLensRevolver, &kGateFlare, &kImageCircle, &kFilterSlide,
    &kAnamorphicPull,
    // Cinematic family
    &kCatchCut, &kDualCanvas, &kExposureSlam, &kPanelSpread, &kFreezeBeat, &kCorridorFold, &kThresholdShift,
    &kBureauStamp, &kStutterCut, &kRewindBridge, &kFacetFracture, &kLightBurn, &kDoublePlate, &kSpiralGate,
    &kStrandDraw, &kChapterSmash, &kSafeCircle, &kFogFront, &kHorrorFlash, &kTimefall, &kSnapshotHold,
    &kConcreteIris, &kTimeSkip,
    // Elastic kinetic family
    &kSpringPush, &kGlideSweep, &kScaleRelay, &kScaleRetreat, &kElasticArc, &kTiltDissolve, &kStretchFlow,
    &kSqueezeRelease, &kRippleDrift, &kLensDrift, &kCornerLift, &kRibbonFlow, &kFocusPull, &kVeilSweep,
    &kContourFlow, &kFrameBloom, &kPrismSweep, &kSliceCascade,
};

}  // namespace

std::span<const SmartTransitionProgram* const> SmartTransitionProgramTable() { return kTable; }

}  // namespace rmt::gfx::detail
