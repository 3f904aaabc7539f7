#pragma once
// The effect types in words and families: display names, stored keys, browser
// categories, usage hints, family tests and indexes, and the list of types a
// user may add, in browser order. Texts are static and live as long as the
// program; every function is pure except for building the list once.

#include <cstdint>
#include <string_view>
#include <vector>

#include "reelmint/project/effect_type.h"

namespace rmt::project {

extern const wchar_t* const kTapeEffectNames[5];       // types 13 to 17
extern const wchar_t* const kCreativeEffectNames[12];  // types 19 to 30
extern const wchar_t* const kOverlayEffectNames[10];   // types 31 to 38, 84, 85
extern const wchar_t* const kLensEffectNames[5];       // types 79 to 83

// The 93 types a user may add, in browser order; built once, read from any
// thread.
const std::vector<EffectType>& EffectCatalog();

// The display name; "Effect" for a number that is no type.
const wchar_t* EffectName(EffectType type);
// The browser category; "Geometry" for Transform and any number that is no type.
const wchar_t* EffectCategory(EffectType type);
// True for exactly "Backdrop" and "Stylize".
bool IsCategoryCollapsedByDefault(std::wstring_view category);
// The usage hint, or the empty text.
const wchar_t* EffectUsageHint(EffectType type);

// The key under which the project file and automation store the type;
// "transform" for a number that is no type, so writers check IsEffectType
// first.
const char* EffectTypeKey(EffectType type);

bool IsTapeEffect(EffectType type);      // 13 to 17
bool IsCreativeEffect(EffectType type);  // 19 to 30
bool IsOverlayEffect(EffectType type);   // 31 to 38, 84, 85
bool IsLensEffect(EffectType type);      // 79 to 83
bool IsBackdropEffect(EffectType type);  // 46-69, 72-77, 86-92, 126-171

// Indexes into the family tables, or -1 outside the family.
int32_t TapeEffectIndex(EffectType type);
int32_t CreativeEffectIndex(EffectType type);
int32_t OverlayEffectIndex(EffectType type);
int32_t LensEffectIndex(EffectType type);

}  // namespace rmt::project
