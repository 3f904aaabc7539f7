#include "reelmint/project/backdrop_catalog.h"

#include <utility>

#include "reelmint/project/backdrop_table.h"

namespace rmt::project {
namespace {

constexpr const wchar_t* kAuthoredHold =
    L"One of the seven authored designs. It is held out of the gallery and out of every placement tool until "
    L"the "
    L"per-design release proof in BACKDROPS_AND_BORDERS_PLAN.md BX3.3 is green. A project that already "
    L"places one "
    L"still loads, renders, and round-trips it.";
constexpr const wchar_t* kWithdrawnHold =
    L"Withdrawn from the gallery and from every placement tool. A project that already places one still "
    L"loads, "
    L"renders, and round-trips it.";

constexpr const wchar_t* kTierFamilies[] = {L"Soft", L"Graphic", L"Deep", L"Overlay Graphics"};
constexpr const wchar_t* kAuthoredFamilies[] = {L"Cinema", L"News",   L"Music", L"Cartoon",
                                                L"Retro",  L"Hacker", L"Calm"};
constexpr int32_t kAuthoredTiers[] = {0, 1, 1, 0, 1, 1, 0};
constexpr double kAuthoredLoops[] = {20, 12, 4, 16, 10, 10, 32};

int32_t Number(EffectType type) { return static_cast<int32_t>(type); }

bool IsAuthored(int32_t t) { return t >= 86 && t <= 92; }

bool IsHeld(int32_t t) { return t == 63 || t == 72 || t == 74 || t == 76 || IsAuthored(t); }

std::vector<EffectType> BuildAll() {
  std::vector<EffectType> all;
  all.reserve(detail::kBackdropCount);
  for (const auto& [first, last] :
       {std::pair{46, 69}, std::pair{72, 77}, std::pair{86, 92}, std::pair{126, 171}}) {
    for (int32_t t = first; t <= last; ++t) all.push_back(EffectType{t});
  }
  return all;
}

std::vector<EffectType> BuildPlaceable() {
  std::vector<EffectType> placeable;
  placeable.reserve(detail::kBackdropCount);
  for (const EffectType type : AllBackdrops()) {
    if (!IsHeld(Number(type))) placeable.push_back(type);
  }
  return placeable;
}

}  // namespace

bool IsBackdropOverlay(EffectType type) { return Number(type) >= 72 && Number(type) <= 77; }

int32_t BackdropEffectIndex(EffectType type) {
  const int32_t t = Number(type);
  if (t >= 46 && t <= 69) return t - 46;
  if (t >= 72 && t <= 77) return t - 48;
  if (t >= 86 && t <= 92) return t - 56;
  if (t >= 126 && t <= 171) return t - 89;
  return -1;
}

int32_t BackdropTier(EffectType type) {
  const int32_t t = Number(type);
  if (BackdropEffectIndex(type) < 0) return -1;
  if (t <= 53) return 0;
  if (t <= 61) return 1;
  if (t <= 69) return 2;
  if (t <= 77) return 3;
  if (IsAuthored(t)) return kAuthoredTiers[t - 86];
  return 1;
}

const wchar_t* BackdropFamily(EffectType type) {
  const int32_t t = Number(type);
  if (t >= 164 && t <= 171) return L"Pixel Demos";
  if ((t >= 126 && t <= 163) || IsAuthored(t)) {
    const int32_t i = BackdropEffectIndex(type);
    if (i >= 65) return L"Cozy Funk";
    if (i >= 55) return L"Cartoon Playground";
    if (i >= 51) return L"Psychedelic";
    if (i >= 47) return L"Romance Cel";
    if (i >= 43) return L"Romance";
    if (i >= 41) return L"Dark";
    if (i >= 39) return L"Cartoon";
    if (i >= 37) return L"Pastel";
    return kAuthoredFamilies[i - 30];
  }
  const int32_t tier = BackdropTier(type);
  return tier < 0 ? L"Backdrops" : kTierFamilies[tier];
}

double BackdropLoopSeconds(EffectType type) {
  const int32_t t = Number(type);
  return IsAuthored(t) ? kAuthoredLoops[t - 86] : 0.0;
}

const wchar_t* BackdropDescription(EffectType type) {
  const int32_t i = BackdropEffectIndex(type);
  return i < 0 ? L"" : detail::kBackdropRows[i].description;
}

bool BackdropIsPlaceable(EffectType type) { return BackdropEffectIndex(type) >= 0 && !IsHeld(Number(type)); }

const wchar_t* BackdropHoldReason(EffectType type) {
  const int32_t t = Number(type);
  if (IsHeld(t)) return IsAuthored(t) ? kAuthoredHold : kWithdrawnHold;
  return BackdropEffectIndex(type) >= 0 ? L"" : kWithdrawnHold;
}

const std::vector<EffectType>& AllBackdrops() {
  static const std::vector<EffectType> all = BuildAll();
  return all;
}

const std::vector<EffectType>& BackdropCatalog() {
  static const std::vector<EffectType> placeable = BuildPlaceable();
  return placeable;
}

}  // namespace rmt::project
