#include "zo/ui/frame_scheduler.h"

#include <algorithm>

namespace zo::ui::render {

FrameScheduler::FrameScheduler(std::size_t buffers) : slots_(std::clamp<std::size_t>(buffers, 2, 8)) {}

FrameScheduler::Slot* FrameScheduler::FindLocked(const DisplayList* list) {
  if (list == nullptr) return nullptr;
  for (Slot& slot : slots_) {
    if (&slot.list == list) return &slot;
  }
  return nullptr;
}

const FrameScheduler::Slot* FrameScheduler::Find(const DisplayList* list) const {
  std::lock_guard lock(mutex_);
  return const_cast<FrameScheduler*>(this)->FindLocked(list);
}

DisplayList* FrameScheduler::BeginFrame() {
  std::lock_guard lock(mutex_);
  for (Slot& slot : slots_) {
    if (slot.state != kFree) continue;
    slot.state = kRecording;
    slot.serial = nextSerial_++;
    slot.list.Clear();
    ++recorded_;
    return &slot.list;
  }
  ++dropped_;
  return nullptr;
}

void FrameScheduler::EndFrame(DisplayList* list) {
  std::lock_guard lock(mutex_);
  Slot* slot = FindLocked(list);
  if (slot == nullptr || slot->state != kRecording) return;
  slot->list.Seal();
  slot->state = kSealed;
}

DisplayList* FrameScheduler::AcquireForSubmit() {
  std::lock_guard lock(mutex_);
  Slot* oldest = nullptr;
  for (Slot& slot : slots_) {
    if (slot.state == kSealed && (oldest == nullptr || slot.serial < oldest->serial)) oldest = &slot;
  }
  if (oldest == nullptr) return nullptr;
  oldest->state = kSubmitted;
  ++submitted_;
  return &oldest->list;
}

void FrameScheduler::ReleaseSubmitted(DisplayList* list) {
  std::lock_guard lock(mutex_);
  Slot* slot = FindLocked(list);
  if (slot != nullptr && slot->state == kSubmitted) slot->state = kFree;
}

std::uint64_t FrameScheduler::FramesRecorded() const {
  std::lock_guard lock(mutex_);
  return recorded_;
}

std::uint64_t FrameScheduler::FramesSubmitted() const {
  std::lock_guard lock(mutex_);
  return submitted_;
}

std::uint64_t FrameScheduler::FramesDropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

std::size_t FrameScheduler::BuffersInFlight() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.state == kSubmitted; }));
}

bool FrameScheduler::IsIdle() const {
  std::lock_guard lock(mutex_);
  return std::all_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.state == kFree; });
}

}  // namespace zo::ui::render
