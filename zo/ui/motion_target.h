#pragma once
// Objects that animate register with the calling thread's running motions and
// are advanced once per frame by AdvanceThreadMotion until they report that
// they have settled. The frame driver (a window's clock, or a test) decides
// the time step; nothing here reads a clock.
//
// A target may begin or end motion, destroy itself or destroy other targets
// from inside AdvanceMotion: targets ended during a step are skipped, targets
// begun during a step are first advanced at the next step.
//
// Each thread has its own set; a target is used on one thread only.

namespace zo::ui {

class MotionTarget {
 public:
  MotionTarget() = default;
  // Ends motion.
  virtual ~MotionTarget();
  MotionTarget(const MotionTarget&) = delete;
  MotionTarget& operator=(const MotionTarget&) = delete;

  // Advances the object's animations by `seconds`; false once nothing moves,
  // which ends its motion.
  virtual bool AdvanceMotion(double seconds) = 0;

  // Registers with the calling thread's running motions (once).
  void BeginMotion();
  void EndMotion();
  bool InMotion() const { return inMotion_; }

 private:
  bool inMotion_ = false;
};

// Advances every running motion registered on the calling thread by `seconds`.
void AdvanceThreadMotion(double seconds);

// The number of running motions registered on the calling thread.
int RunningMotionCount();

}  // namespace zo::ui
