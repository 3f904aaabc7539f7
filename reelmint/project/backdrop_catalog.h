#pragma once
// The backdrops: the 83 effect types that generate a moving picture. Each has
// a dense backdrop index 0 to 82 (types 46-69, 72-77, 86-92, 126-171 in that
// order) by which every per-backdrop table is read, a family for the
// gallery, a tier, a loop length, a description and a placeability. All texts
// are static and live as long as the program. Any thread may call any
// function; the two lists are built once on first use and only read after.

#include <cstdint>
#include <vector>

#include "reelmint/project/effect_type.h"

namespace rmt::project {

// True for types 72 to 77, which draw over the picture and leave the rest of
// the frame transparent.
bool IsBackdropOverlay(EffectType type);
// The backdrop index 0 to 82, or -1 for a type that is no backdrop.
int32_t BackdropEffectIndex(EffectType type);
// The tier 0 to 3, or -1 for a type that is no backdrop.
int32_t BackdropTier(EffectType type);
// The gallery family; "Backdrops" for a type that is no backdrop.
const wchar_t* BackdropFamily(EffectType type);
// The fixed loop length in seconds, or 0.0 for none.
double BackdropLoopSeconds(EffectType type);
// The one-line description, or the empty text.
const wchar_t* BackdropDescription(EffectType type);
// True for a backdrop that is not held out of placement.
bool BackdropIsPlaceable(EffectType type);
// Why a type may not be placed; empty exactly when it is placeable.
const wchar_t* BackdropHoldReason(EffectType type);

// Every backdrop type in index order (83).
const std::vector<EffectType>& AllBackdrops();
// The placeable backdrop types in index order (72).
const std::vector<EffectType>& BackdropCatalog();

}  // namespace rmt::project
