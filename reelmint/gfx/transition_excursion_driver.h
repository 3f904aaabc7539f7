#pragma once
// The CPU half of one Smart Transition frame: finds the package's program,
// lets it plan, validates the plan, checks the pictures the caller handed
// over, lets the program record its passes and reserves a residency slot.
// It touches no GPU object; the renderer embeds exactly one driver, which
// holds the renderer's pool.
//
// Thread affinity: the thread that owns the renderer. The pool is not locked.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reelmint/gfx/transition_plan.h"
#include "reelmint/gfx/transition_pool.h"

namespace rmt::gfx {

class SmartTransitionProgram;

/// Everything the GPU half needs for one frame. Starts empty: no package, a
/// fresh plan (one pass, supersample 1), no passes, zeros.
struct TransitionDispatch {
  const project::TransitionPackage* package = nullptr;
  TransitionFramePlan plan;            ///< validated
  std::vector<TransitionPass> passes;  ///< as recorded
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint64_t bytes = 0;  ///< the estimate handed to the pool
  std::uint32_t capabilities = 0;
  std::uint64_t slot = 0;
  bool fresh = false;
  std::vector<std::uint64_t> evicted;  ///< slots the pool evicted for this grant
};

class TransitionExcursionDriver {
 public:
  /// How programs are found; FindSmartTransitionProgram unless a test says otherwise.
  using ProgramLookup = const SmartTransitionProgram* (*)(std::string_view packageId);

  /// True when `*dispatch` is complete. On false `*error` (when given) holds
  /// one sentence, `*dispatch` is untouched and no pool slot is taken.
  bool Prepare(const TransitionRenderRequest& request, TransitionDispatch* dispatch, std::string* error);

  TransitionPool& pool() { return pool_; }
  const TransitionPool& pool() const { return pool_; }

  void SetProgramLookupForTesting(ProgramLookup lookup);

 private:
  TransitionPool pool_;
  ProgramLookup lookup_ = nullptr;
};

}  // namespace rmt::gfx
