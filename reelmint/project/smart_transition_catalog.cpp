#include "reelmint/project/smart_transition_catalog.h"

#include "reelmint/project/smart_transition_table.h"
#include "reelmint/project/transition_catalog.h"

namespace rmt::project {
namespace {

uint64_t Fnv1a(std::string_view bytes) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}

uint64_t SplitMix(uint64_t v) {
  v += 0x9e3779b97f4a7c15ULL;
  v = (v ^ (v >> 30)) * 0xbf58476d1ce4e5b9ULL;
  v = (v ^ (v >> 27)) * 0x94d049bb133111ebULL;
  return v ^ (v >> 31);
}

}  // namespace

const std::vector<TransitionPackage>& SmartTransitionCatalog() {
  // A function-local static is built once under the compiler's guard.
  static const std::vector<TransitionPackage> catalog = BuildCatalog();
  return catalog;
}

const TransitionPackage* FindSmartTransition(std::string_view id) {
  if (id.empty()) return nullptr;
  for (const TransitionPackage& package : SmartTransitionCatalog()) {
    if (package.id == id) return &package;
  }
  return nullptr;
}

std::vector<EffectParam> SmartTransitionParams(std::string_view id) {
  const TransitionPackage* package = FindSmartTransition(id);
  return package != nullptr ? package->params : std::vector<EffectParam>{};
}

std::wstring PlacedTransitionName(TransitionType type, std::string_view packageId) {
  if (type == kSmartTransitionType) {
    if (const TransitionPackage* package = FindSmartTransition(packageId)) return package->name;
  }
  return TransitionName(type);
}

uint64_t MakeSmartTransitionSeed(std::string_view packageId, uint64_t transitionId, long long time) {
  uint64_t s = SplitMix(transitionId) ^ Fnv1a(packageId);
  s = SplitMix(s) ^ static_cast<uint64_t>(time);
  return SplitMix(s);
}

}  // namespace rmt::project
