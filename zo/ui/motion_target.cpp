#include "zo/ui/motion_target.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zo::ui {
namespace {

// Ended targets leave a null slot until no advance is running, so that an
// advance in progress never skips or repeats a target when the set changes.
thread_local bool tMotionsGone = false;

struct RunningMotions {
  ~RunningMotions() { tMotionsGone = true; }

  std::vector<MotionTarget*> slots;
  int advancing = 0;
  bool hasHoles = false;

  void Compact() {
    if (advancing > 0 || !hasHoles) return;
    slots.erase(std::remove(slots.begin(), slots.end(), nullptr), slots.end());
    hasHoles = false;
  }
};

RunningMotions& ThreadMotions() {
  thread_local RunningMotions motions;
  return motions;
}

}  // namespace

MotionTarget::~MotionTarget() { EndMotion(); }

void MotionTarget::BeginMotion() {
  if (inMotion_) return;
  ThreadMotions().slots.push_back(this);
  inMotion_ = true;
}

void MotionTarget::EndMotion() {
  if (!inMotion_) return;
  inMotion_ = false;
  if (tMotionsGone) return;  // a target outliving its thread's set at thread exit
  RunningMotions& motions = ThreadMotions();
  auto it = std::find(motions.slots.begin(), motions.slots.end(), this);
  if (it != motions.slots.end()) {
    *it = nullptr;
    motions.hasHoles = true;
  }
  motions.Compact();
}

void AdvanceThreadMotion(double seconds) {
  RunningMotions& motions = ThreadMotions();
  ++motions.advancing;
  const std::size_t count = motions.slots.size();
  for (std::size_t i = 0; i < count; ++i) {
    MotionTarget* target = motions.slots[i];
    if (target == nullptr) continue;
    const bool moving = target->AdvanceMotion(seconds);
    // The slot is still this target's only if it neither ended nor was
    // destroyed meanwhile; a target that ended and began again has a new slot.
    if (!moving && motions.slots[i] == target) target->EndMotion();
  }
  --motions.advancing;
  motions.Compact();
}

int RunningMotionCount() {
  const RunningMotions& motions = ThreadMotions();
  return static_cast<int>(std::count_if(motions.slots.begin(), motions.slots.end(),
                                        [](const MotionTarget* t) { return t != nullptr; }));
}

}  // namespace zo::ui
