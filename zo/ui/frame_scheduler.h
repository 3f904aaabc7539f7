#pragma once
// A small ring of display lists handed out for recording, sealing, submission
// and release, so that recording frame N+1 never touches a list whose frame
// is still being encoded. Each slot moves free -> recording (BeginFrame) ->
// sealed (EndFrame) -> submitted (AcquireForSubmit) -> free (ReleaseSubmitted).
//
// Thread-safe: every operation takes the scheduler's mutex. The lists
// themselves are not locked; the state machine keeps one party on each.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "zo/ui/display_list.h"

namespace zo::ui::render {

class FrameScheduler {
 public:
  enum SlotState : std::uint8_t { kFree = 0, kRecording = 1, kSealed = 2, kSubmitted = 3 };

  struct Slot {
    DisplayList list;
    std::uint8_t state = kFree;
    std::uint64_t serial = 0;
  };

  // `buffers` is clamped to 2..8.
  explicit FrameScheduler(std::size_t buffers);
  FrameScheduler(const FrameScheduler&) = delete;
  FrameScheduler& operator=(const FrameScheduler&) = delete;

  // A cleared list from the first free slot; null (a dropped frame) when none is free.
  DisplayList* BeginFrame();
  // Seals a recording list; anything else, null included, is ignored.
  void EndFrame(DisplayList* list);
  // The oldest sealed list, now submitted; null when none is sealed.
  DisplayList* AcquireForSubmit();
  // Frees a submitted list; other states are left alone.
  void ReleaseSubmitted(DisplayList* list);

  std::uint64_t FramesRecorded() const;
  std::uint64_t FramesSubmitted() const;
  std::uint64_t FramesDropped() const;
  std::size_t BuffersInFlight() const;
  bool IsIdle() const;
  std::size_t SlotCount() const { return slots_.size(); }
  // The slot that owns the list, or null.
  const Slot* Find(const DisplayList* list) const;

 private:
  Slot* FindLocked(const DisplayList* list);

  mutable std::mutex mutex_;
  std::vector<Slot> slots_;  // sized once; lists never move
  std::uint64_t nextSerial_ = 1;
  std::uint64_t recorded_ = 0;
  std::uint64_t submitted_ = 0;
  std::uint64_t dropped_ = 0;
};

}  // namespace zo::ui::render
