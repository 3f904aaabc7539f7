#include "reelmint/gfx/smart_transition_program_table.h"

#include <array>

#include "reelmint/gfx/smart_transition_program_builtin.h"

namespace rmt::gfx::detail {
namespace {

// Editorial programs first, then one object per package program class.
// Only programs that exist are listed: a catalogue package without one finds
// no program.
constexpr std::array<const SmartTransitionProgram*, 12> kTable = {
    &kGlassSlide, &kGlassDissolve, &kSilverBurn,   &kRaySweep,         &kDvSplice,  &kTapeHandoff,
    &kPhosphorVeil, &kArchiveGate, &kProjectorAdvance, &kPaperBurn,   &kFilmBurn,  &kPlasticBurn,
};

}  // namespace

std::span<const SmartTransitionProgram* const> SmartTransitionProgramTable() { return kTable; }

}  // namespace rmt::gfx::detail
