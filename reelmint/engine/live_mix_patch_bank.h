#pragma once
// Live level and pan changes of up to eight clips, handed from the main thread
// to the audio thread without a lock. One writer, one reader; neither waits.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "zo/core/curve.h"

namespace rmt::engine {

struct OverlayScratch;

// Most slots a bank holds.
inline constexpr int kLiveMixSlots = 8;

class LiveMixPatchBank {
 public:
  LiveMixPatchBank();
  LiveMixPatchBank(const LiveMixPatchBank&) = delete;
  LiveMixPatchBank& operator=(const LiveMixPatchBank&) = delete;

  // Writer: stores the clip's level and pan curves and fade lengths. False for
  // clip id 0, a full bank, or a curve with more keys than a reader can copy.
  bool Publish(uint64_t clipId, const zo::Curve& gain, const zo::Curve& pan, long long fadeIn, long long fadeOut);
  // Writer: empties every slot.
  void ClearAll();

  // Reader: fills `scratch` with the clip's patch and returns it, or null
  // when there is none or no consistent copy could be taken. Never allocates.
  OverlayScratch* Find(uint64_t clipId, OverlayScratch* scratch) const;
  // True when a stable slot holds a patch for the clip.
  bool HasSlot(uint64_t clipId) const;
  // Number of occupied slots; their clip ids go to `out` (room for 8) when set.
  int OccupiedClipIds(uint64_t* out) const;

 private:
  // Every field a reader copies is atomic so that a copy overlapping a write
  // is a detected race (the sequence check), never undefined behaviour.
  struct AtomicKey {
    std::atomic<long long> time{0};
    std::atomic<double> value{0.0};
    std::atomic<int> interpolation{1};
    std::atomic<double> outX{0.33};
    std::atomic<double> outY{0.0};
    std::atomic<double> inX{0.33};
    std::atomic<double> inY{0.0};
  };
  // Fixed storage for one curve: room for the reader's key limit, made by
  // the writer on the slot's first publish and never moved or freed before
  // the bank goes.
  struct CurveStore {
    std::atomic<double> constant{0.0};
    std::atomic<uint32_t> count{0};
    std::atomic<AtomicKey*> keys{nullptr};
    std::unique_ptr<AtomicKey[]> owner;
  };
  struct Buffer {
    std::atomic<uint64_t> clipId{0};
    std::atomic<bool> hasFades{false};
    std::atomic<long long> fadeIn{0};
    std::atomic<long long> fadeOut{0};
    CurveStore gain;
    CurveStore pan;
  };
  struct Slot {
    std::atomic<uint32_t> sequence{0};
    std::atomic<uint32_t> active{0};
    Buffer buffers[2];
  };

  static void Store(CurveStore& store, const zo::Curve& curve);
  static void Load(const CurveStore& store, zo::Curve& curve);
  static void Reset(Buffer& buffer);

  std::array<Slot, kLiveMixSlots> slots_;
};

}  // namespace rmt::engine
