#pragma once
// Kinetic moves: camera-style motion for a picture clip (punch-in, slow
// zooms, drift, slides, pop, float), performed by a Transform effect whose
// "Position X", "Position Y" and "Scale" are keyed over the clip. Everything
// here is pure; the catalogue is built once on first use.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reelmint/project/effect_param.h"
#include "zo/core/easing.h"

namespace rmt::project {

enum class KineticMove : int32_t {
  PunchIn = 0,
  SlowZoomIn = 1,
  SlowZoomOut = 2,
  Drift = 3,
  SlideIn = 4,
  SlideOut = 5,
  Pop = 6,
  Float = 7,
};

// The settings of one application of a move.
struct KineticAnimationParams {
  double amount = 12;           // percent: zoom added to "Scale", or travel as a share of the frame
  double directionDegrees = 0;  // 0 toward +x; 90 moves up (negative y)
  zo::KineticEase ease = zo::KineticEase::Smooth;
  double coveragePercent = 100;  // share of the clip the animated part takes (Punch In, Slides, Pop)
  std::string soundId;           // built-in sound key played with the move; empty for none
};

// Texts are static. Outside 0..7: "Kinetic Move", and empty description and key.
const wchar_t* KineticMoveName(KineticMove move);
const wchar_t* KineticMoveDescription(KineticMove move);
const char* KineticMoveKey(KineticMove move);
// Matches `key` byte for byte; stores the move through `move` when not null.
bool KineticMoveFromKey(std::string_view key, KineticMove* move);
// 0..7 in order.
const std::vector<KineticMove>& KineticMoveCatalog();
// True for the moves whose sound sits at the clip's end (Slow Zoom Out, Slide Out).
bool KineticMoveAccent(KineticMove move);
KineticAnimationParams DefaultKineticParams(KineticMove move);

// The parameters of a new Transform effect that performs `move` over a clip
// of `clipDuration` ticks in a frame of `width` by `height` (in the units of
// the position parameters). A number outside 0..7 gives the plain table.
std::vector<EffectParam> BuildKineticTransform(KineticMove move, const KineticAnimationParams& params,
                                               long long clipDuration, double width, double height);

}  // namespace rmt::project
