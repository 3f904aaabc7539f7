#include "reelmint/engine/live_mix_patch_bank.h"

#include "reelmint/engine/clip_block_mix.h"

namespace rmt::engine {

namespace {
constexpr int kFindAttempts = 8;
constexpr auto kAcquire = std::memory_order_acquire;
constexpr auto kRelaxed = std::memory_order_relaxed;
}  // namespace

LiveMixPatchBank::LiveMixPatchBank() = default;

void LiveMixPatchBank::Store(CurveStore& store, const zo::Curve& curve) {
  if (store.keys.load(kRelaxed) == nullptr) {
    store.owner = std::make_unique<AtomicKey[]>(kOverlayCurveKeyLimit);
    store.keys.store(store.owner.get(), std::memory_order_release);
  }
  AtomicKey* keys = store.owner.get();
  store.constant.store(curve.constant, kRelaxed);
  const size_t n = curve.keys.size();
  for (size_t i = 0; i < n; ++i) {
    const zo::Keyframe& k = curve.keys[i];
    keys[i].time.store(k.time, kRelaxed);
    keys[i].value.store(k.value, kRelaxed);
    keys[i].interpolation.store(static_cast<int>(k.interpolation), kRelaxed);
    keys[i].outX.store(k.outHandleX, kRelaxed);
    keys[i].outY.store(k.outHandleY, kRelaxed);
    keys[i].inX.store(k.inHandleX, kRelaxed);
    keys[i].inY.store(k.inHandleY, kRelaxed);
  }
  store.count.store(static_cast<uint32_t>(n), kRelaxed);
}

void LiveMixPatchBank::Load(const CurveStore& store, zo::Curve& curve) {
  curve.keys.clear();
  curve.constant = store.constant.load(kRelaxed);
  const uint32_t n = store.count.load(kRelaxed);
  const AtomicKey* keys = store.keys.load(kAcquire);
  if (keys == nullptr) return;
  for (uint32_t i = 0; i < n && i < kOverlayCurveKeyLimit; ++i) {
    zo::Keyframe k;
    k.time = keys[i].time.load(kRelaxed);
    k.value = keys[i].value.load(kRelaxed);
    k.interpolation = static_cast<zo::Interpolation>(keys[i].interpolation.load(kRelaxed));
    k.outHandleX = keys[i].outX.load(kRelaxed);
    k.outHandleY = keys[i].outY.load(kRelaxed);
    k.inHandleX = keys[i].inX.load(kRelaxed);
    k.inHandleY = keys[i].inY.load(kRelaxed);
    curve.keys.push_back(k);  // within the reserved capacity: no allocation
  }
}

void LiveMixPatchBank::Reset(Buffer& b) {
  b.clipId.store(0, kRelaxed);
  b.hasFades.store(false, kRelaxed);
  b.fadeIn.store(0, kRelaxed);
  b.fadeOut.store(0, kRelaxed);
  for (CurveStore* c : {&b.gain, &b.pan}) {
    c->constant.store(0.0, kRelaxed);
    c->count.store(0, kRelaxed);
  }
}

bool LiveMixPatchBank::Publish(uint64_t clipId, const zo::Curve& gain, const zo::Curve& pan, long long fadeIn,
                               long long fadeOut) {
  if (clipId == 0) return false;
  // A curve the reader could never copy would sit in a slot unheard.
  if (gain.keys.size() > kOverlayCurveKeyLimit || pan.keys.size() > kOverlayCurveKeyLimit) return false;
  Slot* chosen = nullptr;
  for (Slot& s : slots_) {
    const uint32_t a = s.active.load(kRelaxed) & 1u;
    if (s.buffers[a].clipId.load(kRelaxed) == clipId) {
      chosen = &s;
      break;
    }
  }
  if (chosen == nullptr) {
    for (Slot& s : slots_) {
      const uint32_t a = s.active.load(kRelaxed) & 1u;
      if (s.buffers[a].clipId.load(kRelaxed) == 0) {
        chosen = &s;
        break;
      }
    }
  }
  if (chosen == nullptr) return false;
  Slot& s = *chosen;
  s.sequence.fetch_add(1, std::memory_order_seq_cst);
  const uint32_t next = (s.active.load(kRelaxed) & 1u) ^ 1u;
  Buffer& b = s.buffers[next];
  Store(b.gain, gain);
  Store(b.pan, pan);
  b.clipId.store(clipId, kRelaxed);
  b.hasFades.store(fadeIn > 0 || fadeOut > 0, kRelaxed);
  b.fadeIn.store(fadeIn, kRelaxed);
  b.fadeOut.store(fadeOut, kRelaxed);
  s.active.store(next, std::memory_order_seq_cst);
  s.sequence.fetch_add(1, std::memory_order_seq_cst);
  return true;
}

void LiveMixPatchBank::ClearAll() {
  for (Slot& s : slots_) {
    s.sequence.fetch_add(1, std::memory_order_seq_cst);
    Reset(s.buffers[0]);
    Reset(s.buffers[1]);
    s.active.store(0, std::memory_order_seq_cst);
    s.sequence.fetch_add(1, std::memory_order_seq_cst);
  }
}

OverlayScratch* LiveMixPatchBank::Find(uint64_t clipId, OverlayScratch* scratch) const {
  if (clipId == 0 || scratch == nullptr) return nullptr;
  for (int attempt = 0; attempt < kFindAttempts; ++attempt) {
    const Slot* found = nullptr;
    uint32_t seen = 0;
    uint32_t active = 0;
    for (const Slot& s : slots_) {
      const uint32_t seq = s.sequence.load(kAcquire);
      if ((seq & 1u) != 0) continue;
      const uint32_t a = s.active.load(kAcquire);
      if (a > 1) continue;
      if (s.buffers[a].clipId.load(kAcquire) == clipId) {
        found = &s;
        seen = seq;
        active = a;
        break;
      }
    }
    if (found == nullptr) {
      // A slot caught mid-update is skipped by the scan above; look again
      // before concluding the clip has no patch.
      bool busy = false;
      for (const Slot& s : slots_) busy = busy || (s.sequence.load(kAcquire) & 1u) != 0;
      if (!busy) return nullptr;
      continue;
    }
    const Buffer& b = found->buffers[active];
    if (b.gain.count.load(kAcquire) > kOverlayCurveKeyLimit || b.pan.count.load(kAcquire) > kOverlayCurveKeyLimit)
      return nullptr;
    Load(b.gain, scratch->gainStorage);
    Load(b.pan, scratch->panStorage);
    const uint64_t id = b.clipId.load(kRelaxed);
    const bool hasFades = b.hasFades.load(kRelaxed);
    const long long fadeIn = b.fadeIn.load(kRelaxed);
    const long long fadeOut = b.fadeOut.load(kRelaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    const uint32_t again = found->sequence.load(kRelaxed);
    if (again == seen && (again & 1u) == 0 && id == clipId) {
      scratch->clipId = id;
      scratch->hasFades = hasFades;
      scratch->fadeIn = fadeIn;
      scratch->fadeOut = fadeOut;
      scratch->gain = &scratch->gainStorage;
      scratch->pan = &scratch->panStorage;
      return scratch;
    }
  }
  return nullptr;
}

bool LiveMixPatchBank::HasSlot(uint64_t clipId) const {
  if (clipId == 0) return false;
  for (const Slot& s : slots_) {
    const uint32_t seq = s.sequence.load(kAcquire);
    if ((seq & 1u) != 0) continue;
    const uint32_t a = s.active.load(kAcquire);
    if (a > 1) continue;
    const uint64_t id = s.buffers[a].clipId.load(kAcquire);
    if (s.sequence.load(kAcquire) == seq && id == clipId) return true;
  }
  return false;
}

int LiveMixPatchBank::OccupiedClipIds(uint64_t* out) const {
  int count = 0;
  for (const Slot& s : slots_) {
    const uint32_t a = s.active.load(kAcquire);
    if (a > 1) continue;
    const uint64_t id = s.buffers[a].clipId.load(kAcquire);
    if (id == 0) continue;
    if (out != nullptr) out[count] = id;
    ++count;
  }
  return count;
}

}  // namespace rmt::engine
