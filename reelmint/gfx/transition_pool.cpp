#include "reelmint/gfx/transition_pool.h"

namespace rmt::gfx {

std::size_t TransitionPool::LeastRecentlyUsed() const {
  std::size_t best = kSlotCount;
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    if (slots_[i].lastUse == 0) continue;
    if (best == kSlotCount || slots_[i].lastUse < slots_[best].lastUse) best = i;
  }
  return best;
}

TransitionPoolGrant TransitionPool::Acquire(std::string_view key, std::int32_t width, std::int32_t height,
                                            std::uint32_t capabilities, std::uint64_t bytes) {
  if (clock_ == 0) clock_ = 1;
  const std::uint64_t stamp = clock_;
  TransitionPoolGrant grant;

  for (std::size_t i = 0; i < kSlotCount; ++i) {
    TransitionPoolSlot& slot = slots_[i];
    if (slot.lastUse != 0 && slot.key == key && slot.width == width && slot.height == height &&
        slot.capabilities == capabilities) {
      slot.bytes = bytes;
      slot.lastUse = stamp;
      grant.slot = i;
      return grant;
    }
  }

  std::size_t chosen = kSlotCount;
  for (std::size_t i = 0; i < kSlotCount && chosen == kSlotCount; ++i) {
    if (slots_[i].lastUse == 0) chosen = i;
  }
  if (chosen == kSlotCount) {
    chosen = LeastRecentlyUsed();
    grant.evicted.push_back(chosen);
    Clear(chosen);
  }

  std::uint64_t total = bytes;
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    if (i != chosen) total += slots_[i].bytes;
  }
  while (total > kTransitionPoolBudgetBytes) {
    const std::size_t victim = LeastRecentlyUsed();
    if (victim == kSlotCount) break;
    grant.evicted.push_back(victim);
    total -= slots_[victim].bytes;
    Clear(victim);
  }

  TransitionPoolSlot& slot = slots_[chosen];
  slot.key.assign(key);
  slot.width = width;
  slot.height = height;
  slot.capabilities = capabilities;
  slot.bytes = bytes;
  slot.lastUse = stamp;
  grant.slot = chosen;
  grant.fresh = true;
  return grant;
}

std::vector<std::uint64_t> TransitionPool::Step() {
  if (clock_ == 0) clock_ = 1;
  ++clock_;
  std::vector<std::uint64_t> idle;
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    const std::uint64_t lastUse = slots_[i].lastUse;
    if (lastUse != 0 && clock_ - lastUse > kTransitionPoolIdleSteps) idle.push_back(i);
  }
  return idle;
}

std::uint64_t TransitionPool::ResidentBytes() const {
  std::uint64_t total = 0;
  for (const TransitionPoolSlot& slot : slots_) {
    if (slot.lastUse != 0) total += slot.bytes;
  }
  return total;
}

std::uint64_t TransitionPool::ResidentSlots() const {
  std::uint64_t count = 0;
  for (const TransitionPoolSlot& slot : slots_) count += slot.lastUse != 0 ? 1 : 0;
  return count;
}

void TransitionPool::Clear(std::uint64_t slot) {
  if (slot >= kSlotCount) return;
  TransitionPoolSlot& entry = slots_[slot];
  entry.key.clear();
  entry.width = 0;
  entry.height = 0;
  entry.capabilities = 0;
  entry.bytes = 0;
  entry.lastUse = 0;
}

}  // namespace rmt::gfx
