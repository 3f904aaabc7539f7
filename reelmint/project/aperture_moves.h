#pragma once
// Aperture moves: framing bars or a slit that close in at a clip's head or
// open out at its tail, performed by an Aperture effect (123) whose "Amount"
// is keyed over the move's length. Everything here is pure; the catalogue is
// built once on first use.

#include <cstdint>
#include <string_view>
#include <vector>

#include "reelmint/project/effect.h"
#include "zo/core/easing.h"

namespace rmt::project {

enum class ApertureMove : int32_t {
  CinemaBarsIn = 0,
  CinemaBarsOut = 1,
  AcademyFrameIn = 2,
  AcademyFrameOut = 3,
  SlitOpenWide = 4,
  SlitOpenTall = 5,
  SlitCloseWide = 6,
  SlitCloseTall = 7,
};

// The settings of one application of a move.
struct ApertureMoveParams {
  long long duration = 0;  // ticks; below 1 means the move's own length
  double aspect = 2.39;    // bar shapes only
  double softness = 0;     // percent
  double center = 50;      // slit shapes only, percent
  zo::KineticEase ease = zo::KineticEase::EaseOut;
  bool cutBars = false;  // bars cut the picture rather than matting it
};

// Texts are static. Outside 0..7: "Aperture Move", and empty description and key.
const wchar_t* ApertureMoveName(ApertureMove move);
const wchar_t* ApertureMoveDescription(ApertureMove move);
const char* ApertureMoveKey(ApertureMove move);
// Matches `key` byte for byte; stores the move through `move` when not null.
// An empty key never matches.
bool ApertureMoveFromKey(std::string_view key, ApertureMove* move);
// 0..7 in order.
const std::vector<ApertureMove>& ApertureMoveCatalog();

// The "Shape" option index: 0 Letterbox, 1 Pillarbox, 2 Slit Wide, 3 Slit Tall.
int32_t ApertureMoveShape(ApertureMove move);
double ApertureMoveStartAmount(ApertureMove move);
double ApertureMoveEndAmount(ApertureMove move);
// 0 at the clip's head, 1 at its tail.
int32_t ApertureMoveEdgeOf(ApertureMove move);
ApertureMoveParams DefaultApertureMoveParams(ApertureMove move);

// A new Aperture effect with id `id` that performs `move` over a clip of
// `clipDuration` ticks.
Effect StampApertureMove(ApertureMove move, const ApertureMoveParams& params, long long clipDuration,
                         uint64_t id);

}  // namespace rmt::project
