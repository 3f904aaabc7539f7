#pragma once
// Undo and redo put whole snapshots back, but some values change outside the
// user's edits: which tracks are targeted, the active track of each kind, and
// what background work learnt about media files (offline state, optimized
// media, analyses, the file's identity and geometry). These functions keep the
// live value of each such field unless the command being undone or redone
// changed it itself.
//
// Three states of the same objects take part: `restored` (the snapshot just
// put back; the only one written), `recorded` (the command's other snapshot,
// the state the history believes it is leaving) and `live` (the state just
// before the restore). A value takes the live value when restored == recorded
// (the command did not touch it) and live != restored. Objects are matched by
// id, looking at the same position first.
//
// Nothing is copied unless something needs the live value. Main thread only.

#include <filesystem>
#include <optional>
#include <type_traits>
#include <string>
#include <vector>

#include "reelmint/project/media_item.h"

namespace rmt::project {

class Project;
class Sequence;

namespace command_detail {

// Targeted flags of every track, then the active video, transcript and audio
// track ids.
void KeepLiveTrackChoices(Sequence& restored, const Sequence& recorded, const Sequence& live);
// True when the overload above would change something.
bool LiveTrackChoicesDiffer(const Sequence& restored, const Sequence& recorded,
                            const Sequence& live);
// The sequence rule applied to every sequence of the project that differs.
void KeepLiveTrackChoices(Project& restored, const Project& recorded, const Project& live);

// The operational fields of every media item the command neither relinked nor
// re-identified.
void KeepLiveOperationalMedia(Project& restored, const Project& recorded, const Project& live);
bool OperationalMediaNeedsLiveMerge(const MediaItem& restored, const MediaItem& recorded,
                                    const MediaItem& live);
void KeepLiveOperationalMediaFields(MediaItem& restored, const MediaItem& recorded,
                                    const MediaItem& live);

// Equality of one operational field: ratios cross-multiplied, optional
// stabilization results both absent or equal, everything else by value.
template <typename T>
bool SameOperationalValue(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, zo::Rational>) {
    return zo::SameRatio(a, b);
  } else {
    return a == b;
  }
}

// Visits the 29 operational fields of MediaItem in their fixed order, handing
// the visitor a pointer to each member.
template <typename Visitor>
void ForEachOperationalMediaField(Visitor&& visit) {
  visit(&MediaItem::offline);
  visit(&MediaItem::offlineReason);
  visit(&MediaItem::optimizedPath);
  visit(&MediaItem::optimizedState);
  visit(&MediaItem::optimizedWidth);
  visit(&MediaItem::optimizedHeight);
  visit(&MediaItem::optimizedCodec);
  visit(&MediaItem::optimizedError);
  visit(&MediaItem::beats);
  visit(&MediaItem::sceneColors);
  visit(&MediaItem::trackedTargets);
  visit(&MediaItem::stabilizationState);
  visit(&MediaItem::stabilization);
  visit(&MediaItem::stabilizationError);
  visit(&MediaItem::identityHigh);
  visit(&MediaItem::identityLow);
  visit(&MediaItem::fileSize);
  visit(&MediaItem::sourceWriteStamp);
  visit(&MediaItem::sourceChangeStamp);
  visit(&MediaItem::duration);
  visit(&MediaItem::sampleRate);
  visit(&MediaItem::channelCount);
  visit(&MediaItem::width);
  visit(&MediaItem::height);
  visit(&MediaItem::pixelAspect);
  visit(&MediaItem::fieldOrder);
  visit(&MediaItem::alphaMode);
  visit(&MediaItem::rotationDegrees);
  visit(&MediaItem::geometryKnown);
}

}  // namespace command_detail
}  // namespace rmt::project
