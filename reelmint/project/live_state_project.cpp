// The live-state rule over a whole restored project: track choices of every
// sequence, operational fields of every media item.

#include "reelmint/project/live_state.h"
#include "reelmint/project/project.h"

namespace rmt::project::command_detail {
namespace {

// The counterpart of the element at `position` of a restored list: the same
// position when it holds the same id, else the first element with that id.
template <typename List, typename IdOf>
auto Counterpart(const List& list, size_t position, uint64_t id, IdOf idOf) -> decltype(&list[0]) {
  if (position < list.size() && idOf(list[position]) == id) return &list[position];
  for (const auto& element : list) {
    if (idOf(element) == id) return &element;
  }
  return nullptr;
}

uint64_t SequenceIdOf(const Sequence& sequence) { return sequence.Id(); }
uint64_t MediaIdOf(const CowPtr<MediaItem>& item) { return item->id; }

// The item with `id` in `project`: by position first, then the project's own
// lookup.
const CowPtr<MediaItem>* MediaCounterpart(const Project& project, size_t position, uint64_t id) {
  return Counterpart(*project.Fields().media, position, id, MediaIdOf);
}

bool SameFileIdentity(const MediaItem& a, const MediaItem& b) {
  return a.path == b.path && a.identityHigh == b.identityHigh && a.identityLow == b.identityLow &&
         a.fileSize == b.fileSize && a.sourceWriteStamp == b.sourceWriteStamp &&
         a.sourceChangeStamp == b.sourceChangeStamp;
}

}  // namespace

void KeepLiveTrackChoices(Project& restored, const Project& recorded, const Project& live) {
  if (restored.Fields().sequences.SharesWith(live.Fields().sequences)) return;
  const Project::SequenceList& restoredList = *restored.Fields().sequences;
  const Project::SequenceList& recordedList = *recorded.Fields().sequences;
  const Project::SequenceList& liveList = *live.Fields().sequences;
  std::vector<size_t> differing;
  for (size_t i = 0; i < restoredList.size(); ++i) {
    const Sequence& sequence = restoredList[i];
    const Sequence* now = Counterpart(liveList, i, sequence.Id(), SequenceIdOf);
    if (now == nullptr || now->SharesDataWith(sequence)) continue;
    const Sequence* before = Counterpart(recordedList, i, sequence.Id(), SequenceIdOf);
    if (before == nullptr) continue;
    if (LiveTrackChoicesDiffer(sequence, *before, *now)) differing.push_back(i);
  }
  if (differing.empty()) return;
  Project::SequenceList& sequences = restored.EnsureUniqueSequences();
  for (size_t i : differing) {
    Sequence& sequence = sequences[i];
    const Sequence* before = Counterpart(recordedList, i, sequence.Id(), SequenceIdOf);
    const Sequence* now = Counterpart(liveList, i, sequence.Id(), SequenceIdOf);
    if (before != nullptr && now != nullptr) KeepLiveTrackChoices(sequence, *before, *now);
  }
}

void KeepLiveOperationalMedia(Project& restored, const Project& recorded, const Project& live) {
  const Project::MediaList& items = *restored.Fields().media;
  if (items.empty()) return;
  std::vector<uint64_t> needed;
  for (size_t i = 0; i < items.size(); ++i) {
    const CowPtr<MediaItem>& item = items[i];
    const CowPtr<MediaItem>* now = MediaCounterpart(live, i, item->id);
    if (now == nullptr || now->SharesWith(item)) continue;
    const CowPtr<MediaItem>* before = MediaCounterpart(recorded, i, item->id);
    if (before == nullptr) continue;
    // A command that relinked or re-identified the item keeps its state whole.
    if (!SameFileIdentity(*item, **before)) continue;
    if (OperationalMediaNeedsLiveMerge(*item, **before, **now)) needed.push_back(item->id);
  }
  for (uint64_t id : needed) {
    MediaItem* item = restored.FindMedia(id);
    const MediaItem* before = recorded.FindMedia(id);
    const MediaItem* now = live.FindMedia(id);
    if (item != nullptr && before != nullptr && now != nullptr) {
      KeepLiveOperationalMediaFields(*item, *before, *now);
    }
  }
}

}  // namespace rmt::project::command_detail
