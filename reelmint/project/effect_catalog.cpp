#include "reelmint/project/effect_catalog.h"

#include "reelmint/project/backdrop_catalog.h"
#include "reelmint/project/backdrop_table.h"
#include "reelmint/project/effect_names_table.h"
#include "reelmint/project/post_effect.h"

namespace rmt::project {
namespace {

int32_t Number(EffectType type) { return static_cast<int32_t>(type); }

bool In(int32_t t, int32_t first, int32_t last) { return t >= first && t <= last; }

std::vector<EffectType> BuildCatalog() {
  static constexpr int32_t kOrder[] = {
      0,   2,   3,   18,  172, 1,   7,   8,   78,  6,   41,  9,   10,  11,  12,  13,  14,  15,  16,
      17,  79,  80,  176, 81,  82,  83,  4,   5,   70,  123, 124, 173, 175, 93,  94,  95,  96,  97,
      98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116,
      117, 118, 119, 120, 121, 122, 174, 31,  32,  33,  34,  35,  36,  37,  38,  84,  85,  40,  125,
      19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  42,  43,  44,  45,  71};
  std::vector<EffectType> catalog;
  catalog.reserve(std::size(kOrder));
  for (const int32_t t : kOrder) catalog.push_back(EffectType{t});
  return catalog;
}

}  // namespace

const std::vector<EffectType>& EffectCatalog() {
  static const std::vector<EffectType> catalog = BuildCatalog();
  return catalog;
}

const wchar_t* EffectName(EffectType type) {
  if (const PostFxDescription* row = PostFxDescriptionOf(type)) return row->name;
  if (const int32_t i = BackdropEffectIndex(type); i >= 0) return detail::kBackdropRows[i].name;
  if (const int32_t i = CreativeEffectIndex(type); i >= 0) return kCreativeEffectNames[i];
  if (const int32_t i = OverlayEffectIndex(type); i >= 0) return kOverlayEffectNames[i];
  if (const int32_t i = TapeEffectIndex(type); i >= 0) return kTapeEffectNames[i];
  if (const int32_t i = LensEffectIndex(type); i >= 0) return kLensEffectNames[i];
  if (IsEffectType(type) && detail::kFixedEffectNames[Number(type)] != nullptr) {
    return detail::kFixedEffectNames[Number(type)];
  }
  return L"Effect";
}

const wchar_t* EffectCategory(EffectType type) {
  const int32_t t = Number(type);
  if (t == 125) return L"Generate";
  if (IsPostEffect(type)) return L"Post FX";
  if (IsBackdropEffect(type)) return L"Backdrop";
  switch (t) {
    case 1:
    case 6:
    case 7:
    case 8:
    case 41:
    case 78:
      return L"Detail";
    case 2:
    case 3:
    case 18:
    case 172:
      return L"Color";
    case 4:
    case 5:
    case 70:
      return L"Keying";
    case 9:
    case 10:
    case 11:
    case 12:
      return L"Time";
    case 124:
    case 173:
    case 175:
      return L"Analog";
    case 39:
    case 40:
      return L"Generate";
    case 42:
      return L"Levels";
    case 43:
    case 44:
      return L"Filters";
    case 45:
      return L"Dynamics";
    case 71:
      return L"Restoration";
    case 176:
      return L"Lens";
    case 123:
      return L"Framing";
    case 174:
      return L"Post FX";
    default:
      break;
  }
  if (IsTapeEffect(type)) return L"Analog";
  if (IsCreativeEffect(type)) return L"Stylize";
  if (IsOverlayEffect(type)) return L"Overlay";
  if (IsLensEffect(type)) return L"Lens";
  return L"Geometry";
}

bool IsCategoryCollapsedByDefault(std::wstring_view category) {
  return category == L"Backdrop" || category == L"Stylize";
}

const wchar_t* EffectUsageHint(EffectType type) {
  if (const PostFxDescription* row = PostFxDescriptionOf(type)) return row->usageHint;
  for (const detail::FixedEffectHint& entry : detail::kFixedEffectHints) {
    if (entry.type == Number(type)) return entry.hint;
  }
  return L"";
}

const char* EffectTypeKey(EffectType type) {
  if (const int32_t i = BackdropEffectIndex(type); i >= 0) return detail::kBackdropRows[i].key;
  if (!IsEffectType(type)) return "transform";
  return detail::kEffectTypeKeys[Number(type)];
}

bool IsTapeEffect(EffectType type) { return In(Number(type), 13, 17); }
bool IsCreativeEffect(EffectType type) { return In(Number(type), 19, 30); }
bool IsOverlayEffect(EffectType type) { return OverlayEffectIndex(type) >= 0; }
bool IsLensEffect(EffectType type) { return In(Number(type), 79, 83); }
bool IsBackdropEffect(EffectType type) { return BackdropEffectIndex(type) >= 0; }

int32_t TapeEffectIndex(EffectType type) { return IsTapeEffect(type) ? Number(type) - 13 : -1; }
int32_t CreativeEffectIndex(EffectType type) { return IsCreativeEffect(type) ? Number(type) - 19 : -1; }
int32_t LensEffectIndex(EffectType type) { return IsLensEffect(type) ? Number(type) - 79 : -1; }

int32_t OverlayEffectIndex(EffectType type) {
  const int32_t t = Number(type);
  if (In(t, 31, 38)) return t - 31;
  if (t == 84) return 8;
  if (t == 85) return 9;
  return -1;
}

}  // namespace rmt::project
