// The live-state rule for the operational fields of media items.

#include "reelmint/project/live_state.h"

namespace rmt::project::command_detail {

bool OperationalMediaNeedsLiveMerge(const MediaItem& restored, const MediaItem& recorded,
                                    const MediaItem& live) {
  bool needed = false;
  ForEachOperationalMediaField([&](auto member) {
    if (needed) return;
    needed = SameOperationalValue(restored.*member, recorded.*member) &&
             !SameOperationalValue(live.*member, restored.*member);
  });
  return needed;
}

void KeepLiveOperationalMediaFields(MediaItem& restored, const MediaItem& recorded,
                                    const MediaItem& live) {
  ForEachOperationalMediaField([&](auto member) {
    if (SameOperationalValue(restored.*member, recorded.*member) &&
        !SameOperationalValue(live.*member, restored.*member)) {
      restored.*member = live.*member;
    }
  });
}

}  // namespace rmt::project::command_detail
