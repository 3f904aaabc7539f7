// The live-state rule for track targeting and the active tracks of a sequence.

#include "reelmint/project/live_state.h"
#include "reelmint/project/sequence.h"

namespace rmt::project::command_detail {
namespace {

constexpr TrackKind kKindOrder[] = {TrackKind::Video, TrackKind::Transcript, TrackKind::Audio};

// The counterpart of the track at `position` of a restored list: the same
// position when it holds the same id, else the first track with that id.
const Track* Counterpart(const Sequence::TrackList& list, size_t position, uint64_t id) {
  if (position < list.size() && list[position].Id() == id) return &list[position];
  for (const Track& track : list) {
    if (track.Id() == id) return &track;
  }
  return nullptr;
}

uint64_t ActiveId(const ActiveTracks& active, TrackKind kind) {
  switch (kind) {
    case TrackKind::Transcript: return active.transcript;
    case TrackKind::Audio: return active.audio;
    default: return active.video;
  }
}

uint64_t& ActiveId(ActiveTracks& active, TrackKind kind) {
  switch (kind) {
    case TrackKind::Transcript: return active.transcript;
    case TrackKind::Audio: return active.audio;
    default: return active.video;
  }
}

// Walks every value of the rule; `change` is called for each value that needs
// the live one and answers whether to go on.
template <typename OnTargeted, typename OnActive>
void WalkTrackChoices(const Sequence& restored, const Sequence& recorded, const Sequence& live,
                      OnTargeted&& onTargeted, OnActive&& onActive) {
  for (TrackKind kind : kKindOrder) {
    const Sequence::TrackList& tracks = restored.TracksOfKind(kind);
    for (size_t i = 0; i < tracks.size(); ++i) {
      const Track& track = tracks[i];
      const Track* before = Counterpart(recorded.TracksOfKind(kind), i, track.Id());
      if (before == nullptr || before->Fields().targeted != track.Fields().targeted) continue;
      const Track* now = Counterpart(live.TracksOfKind(kind), i, track.Id());
      if (now == nullptr || now->Fields().targeted == track.Fields().targeted) continue;
      if (!onTargeted(kind, i, now->Fields().targeted)) return;
    }
  }
  for (TrackKind kind : kKindOrder) {
    uint64_t r = ActiveId(restored.Fields().activeTracks, kind);
    uint64_t h = ActiveId(recorded.Fields().activeTracks, kind);
    uint64_t l = ActiveId(live.Fields().activeTracks, kind);
    if (r != h || l == r) continue;
    if (l != 0) {
      const Track* track = restored.FindTrack(l);
      if (track == nullptr || track->Kind() != kind) continue;
    }
    if (!onActive(kind, l)) return;
  }
}

}  // namespace

bool LiveTrackChoicesDiffer(const Sequence& restored, const Sequence& recorded,
                            const Sequence& live) {
  bool differs = false;
  WalkTrackChoices(
      restored, recorded, live,
      [&](TrackKind, size_t, bool) { return !(differs = true); },
      [&](TrackKind, uint64_t) { return !(differs = true); });
  return differs;
}

void KeepLiveTrackChoices(Sequence& restored, const Sequence& recorded, const Sequence& live) {
  // Collect first: the walk reads the restored sequence, which must not be
  // copied under it.
  struct Targeted {
    TrackKind kind;
    size_t position;
    bool value;
  };
  struct Active {
    TrackKind kind;
    uint64_t id;
  };
  std::vector<Targeted> targeted;
  std::vector<Active> active;
  WalkTrackChoices(
      restored, recorded, live,
      [&](TrackKind kind, size_t position, bool value) {
        targeted.push_back({kind, position, value});
        return true;
      },
      [&](TrackKind kind, uint64_t id) {
        active.push_back({kind, id});
        return true;
      });
  if (targeted.empty() && active.empty()) return;
  restored.EnsureUnique();
  for (const Targeted& change : targeted) {
    restored.TracksOfKind(change.kind)[change.position].EnsureUnique().targeted = change.value;
  }
  for (const Active& change : active) {
    ActiveId(restored.EnsureUnique().activeTracks, change.kind) = change.id;
  }
}

}  // namespace rmt::project::command_detail
