#include "reelmint/project/transition_catalog.h"

#include "reelmint/project/transition_names_table.h"

namespace rmt::project {
namespace {

int32_t Number(TransitionType type) { return static_cast<int32_t>(type); }

std::vector<TransitionType> BuildCatalog() {
  std::vector<TransitionType> catalog;
  catalog.reserve(kTransitionTypeCount - 1);
  for (int32_t t = 0; t < kTransitionTypeCount - 1; ++t) catalog.push_back(TransitionType{t});
  return catalog;
}

}  // namespace

bool IsCreativeTransition(TransitionType type) { return Number(type) >= 15 && Number(type) <= 54; }
int32_t CreativeTransitionIndex(TransitionType type) {
  return IsCreativeTransition(type) ? Number(type) - 15 : -1;
}
bool IsKineticTransition(TransitionType type) { return Number(type) >= 9 && Number(type) <= 14; }
int32_t KineticTransitionIndex(TransitionType type) {
  return IsKineticTransition(type) ? Number(type) - 9 : -1;
}

const wchar_t* TransitionName(TransitionType type) {
  if (const int32_t i = CreativeTransitionIndex(type); i >= 0) return kCreativeTransitionNames[i];
  if (!IsTransitionType(type)) return L"Transition";
  return detail::kTransitionNameRows[Number(type)].name;
}

const wchar_t* TransitionCategory(TransitionType type) {
  if (!IsTransitionType(type)) return L"Dissolve";
  return detail::kTransitionNameRows[Number(type)].category;
}

const char* TransitionTypeKey(TransitionType type) {
  if (!IsTransitionType(type)) return "crossDissolve";
  return detail::kTransitionNameRows[Number(type)].key;
}

bool TransitionTypeFromKey(std::string_view key, TransitionType* type) {
  if (type == nullptr) return false;
  for (int32_t t = 0; t < kTransitionTypeCount; ++t) {
    if (key == detail::kTransitionNameRows[t].key) {
      *type = TransitionType{t};
      return true;
    }
  }
  return false;
}

const std::vector<TransitionType>& TransitionCatalog() {
  static const std::vector<TransitionType> catalog = BuildCatalog();
  return catalog;
}

}  // namespace rmt::project
