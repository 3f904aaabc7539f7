#pragma once
// The residency book of the Smart Transition renderer: four slots, each
// remembering which package at which size and capabilities last used the GPU
// surfaces of that slot and how many bytes they hold. It decides which slot a
// package gets and which slots must give their surfaces up; the renderer
// keeps the surfaces themselves. Used on one thread; never fails.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rmt::gfx {

/// Bytes the pool keeps resident before it evicts.
inline constexpr std::uint64_t kTransitionPoolBudgetBytes = 268435456;  // 256 MiB
/// A slot not acquired during this many steps is listed by Step.
inline constexpr std::uint64_t kTransitionPoolIdleSteps = 30;

struct TransitionPoolSlot {
  std::string key;  ///< package id
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t capabilities = 0;
  std::uint64_t bytes = 0;
  std::uint64_t lastUse = 0;  ///< clock at the last acquisition; 0: free
};

/// What Acquire grants.
struct TransitionPoolGrant {
  std::uint64_t slot = 0;
  bool fresh = false;  ///< the slot was newly assigned: its surfaces must be made
  std::vector<std::uint64_t> evicted;  ///< slots whose surfaces the caller releases, in order
};

class TransitionPool {
 public:
  static constexpr std::size_t kSlotCount = 4;

  /// A hit (same key, size and capabilities) refreshes that slot; a miss takes
  /// a free slot or the least recently used one, then evicts least recently
  /// used slots until the estimate fits the budget (or nothing else is left).
  TransitionPoolGrant Acquire(std::string_view key, std::int32_t width, std::int32_t height,
                              std::uint32_t capabilities, std::uint64_t bytes);
  /// Advances the clock and lists the slots idle too long. Does not clear them.
  std::vector<std::uint64_t> Step();
  std::uint64_t ResidentBytes() const;
  std::uint64_t ResidentSlots() const;
  /// Frees the slot; an index above 3 does nothing. The clock is kept.
  void Clear(std::uint64_t slot);

  const std::array<TransitionPoolSlot, kSlotCount>& slots() const { return slots_; }
  std::uint64_t clock() const { return clock_; }

 private:
  // Least recently used slot in use, lowest index on ties; kSlotCount if none.
  std::size_t LeastRecentlyUsed() const;

  std::array<TransitionPoolSlot, kSlotCount> slots_{};
  std::uint64_t clock_ = 0;
};

}  // namespace rmt::gfx
