#pragma once
// One lane of a sequence: a video, audio or transcript track with its flags,
// its clips and the transitions at its cuts.
//
// Track is a value handle holding one shared pointer to its data block.
// Copying a track copies that pointer; a copy is a snapshot that never
// changes. The first change through a handle copies the data block, which
// keeps sharing its clip list, clip index and transition list until they in
// turn change; a clip list copy shares the clips, and only the clips an edit
// changes are copied. Editing forms make every block on their path unique;
// const forms never copy.
//
// Invariants kept by every edit (and checked by CheckInvariants):
//  1. clips are sorted by timelineStart and do not overlap (touching is fine);
//  2. every clip lasts at least 1 tick, starts at or after 0 and its end does
//     not overflow;
//  3. the clip index maps every clip's id to its position.
//
// Edits are local: none shows a message, consults other tracks, looks at the
// track's own flags (commands check `locked`) or repairs transitions beyond
// the shifts each edit names; callers re-anchor transitions afterwards.
// Tick arithmetic saturates at the 64-bit limits.
//
// Threads: edited on the main thread only. Blocks are counted atomically, so
// a copy handed to another thread stays valid and unchanged while the main
// thread edits its own handle.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "reelmint/project/clip.h"
#include "reelmint/project/cow_ptr.h"
#include "reelmint/project/transition.h"
#include "zo/core/tick_time.h"

namespace rmt::project {

// File tokens "video", "audio", "transcript".
enum class TrackKind : int32_t { Video = 0, Audio = 1, Transcript = 2 };

// The file token; "" for values outside the table.
const char* TrackKindKey(TrackKind kind);
// Exact, case-sensitive match; false and nothing stored otherwise or for a
// null `out`.
bool ReadTrackKind(std::string_view token, TrackKind* out);

// A cut found near a time: the cut's time and the clips that end and start
// there (0 when absent).
struct TrackCut {
  long long time = 0;
  uint64_t outgoingClipId = 0;
  uint64_t incomingClipId = 0;

  bool operator==(const TrackCut&) const = default;
};

class Track {
 public:
  using ClipList = std::vector<CowPtr<Clip>>;
  using ClipIndex = std::unordered_map<uint64_t, int32_t>;
  using TransitionList = std::vector<Transition>;

  struct Data {
    uint64_t id = 0;
    TrackKind kind = TrackKind::Video;
    std::wstring name;
    bool enabled = true;
    bool locked = false;      // commands refuse to edit the track
    bool syncLocked = true;   // ripples on other tracks move this track too
    bool muted = false;
    bool soloed = false;
    bool targeted = true;     // takes part in edits aimed at targeted tracks
    bool showSceneColors = false;  // video tracks only
    float height = 0;         // lane height chosen by the user; 0 = default
    CowPtr<ClipList> clips;   // sorted by timelineStart
    CowPtr<ClipIndex> clipIndex;  // clip id -> position in clips
    CowPtr<TransitionList> transitions;  // sorted by Transition::Start
  };

  Track();
  Track(uint64_t id, TrackKind kind, std::wstring name);
  // A moved-from track still holds a block: moving shares it.
  Track(const Track&) = default;
  Track(Track&& other) noexcept : data_(other.data_) {}
  Track& operator=(const Track&) = default;
  Track& operator=(Track&& other) noexcept {
    data_ = other.data_;
    return *this;
  }

  const Data& Fields() const { return *data_; }
  uint64_t Id() const { return data_->id; }
  TrackKind Kind() const { return data_->kind; }
  const std::wstring& Name() const { return data_->name; }
  void SetName(std::wstring name) { EnsureUnique().name = std::move(name); }
  // True when no other handle shares the data block, so an edit writes it
  // in place.
  bool IsUnique() const { return data_.IsUnique(); }
  // True when both handles share one data block.
  bool SharesDataWith(const Track& other) const { return data_.SharesWith(other.data_); }

  // --- Copy-on-write ---

  // Makes the data block unique (a copy shares the lists) and answers it.
  // Do not change the lists through it; use the operations below.
  Data& EnsureUnique();
  // EnsureUnique, then copies the list of clip pointers when it is shared.
  void EnsureUniqueClips();
  // EnsureUniqueClips, then copies the clip at `position` when it is shared.
  Clip& MutableClipAt(size_t position);
  void EnsureUniqueClipIndex();
  // EnsureUnique, then copies the transition list when it is shared.
  TransitionList& EnsureUniqueTransitions();
  // Maps every clip's id to its position anew (a later duplicate wins).
  void RebuildClipIndex();

  // --- Queries (never copy) ---

  size_t ClipCount() const { return data_->clips->size(); }
  const Clip& ClipAtPosition(size_t position) const { return *(*data_->clips)[position]; }
  const TransitionList& Transitions() const { return *data_->transitions; }

  // Position of the first clip starting at or after `time`.
  size_t LowerBound(long long time) const;
  // Position of the clip covering `time`, or -1.
  int32_t IndexAt(long long time) const;
  const Clip* ClipAt(long long time) const;
  Clip* ClipAt(long long time);
  int32_t IndexOf(uint64_t clipId) const;
  // The const form checks the indexed clip's id and falls back to a scan; the
  // editing form answers the indexed position without the check.
  const Clip* FindClip(uint64_t clipId) const;
  Clip* FindClip(uint64_t clipId);
  // Half-open positions of the clips overlapping [from, to).
  std::pair<size_t, size_t> ClipRange(long long from, long long to) const;
  // The nearest clip edge strictly after (forward) or before `time`.
  std::optional<long long> AdjacentEdge(long long time, bool forward) const;
  // True when no clip but `exceptClipId` (0 = none) overlaps
  // [start, start + length); false for a length below 1.
  bool IsRangeFree(long long start, long long length, uint64_t exceptClipId) const;
  // The bounded empty span around `time` as (start, end).
  std::optional<std::pair<long long, long long>> BoundedGapAt(long long time) const;
  // The nearest cut within `tolerance` of `time`; earlier edges win ties.
  std::optional<TrackCut> CutAt(long long time, long long tolerance) const;
  // Ids in track order of the clips ending after `time` (forward) or starting
  // at or before it (backward).
  std::vector<uint64_t> ClipsFrom(long long time, bool forward) const;
  // Appends each clip's start and end to `times`.
  void CollectEdges(std::vector<long long>* times) const;
  bool CheckInvariants(const zo::Rational& rate) const;

  // --- Clip edits (a refusal changes nothing) ---
  // `tailId` is a fresh id for a piece split off a clip; `rate` is the
  // sequence's frame rate.

  bool Insert(const Clip& clip);
  bool InsertBatch(std::vector<Clip> clips);
  // Puts `clip` over its range: clips inside it go, clips reaching into it
  // keep their outer pieces, whose keys stay on the same content.
  void Overwrite(const Clip& clip, uint64_t tailId, const zo::Rational& rate);
  void InsertAndRipple(const Clip& clip, uint64_t tailId, const zo::Rational& rate);
  void InsertGap(long long time, long long length, uint64_t tailId, const zo::Rational& rate);
  // Answers the id of the second half, or 0 when nothing was split.
  uint64_t SplitAt(long long time, uint64_t newId, const zo::Rational& rate);
  void ShiftClips(long long time, long long delta, uint64_t exceptClipId, bool inclusive);
  void SortClips();
  bool Remove(uint64_t clipId);
  // Removes the video, audio and nested clips playing `sourceId`; answers
  // how many.
  int32_t RemoveSourceClips(uint64_t sourceId);
  bool RemoveAndRipple(uint64_t clipId);
  bool MoveTo(uint64_t clipId, long long start);
  bool TrimHead(uint64_t clipId, long long newStart, const zo::Rational& rate);
  bool TrimTail(uint64_t clipId, long long newEnd, const zo::Rational& rate);
  // For the project file reader: appends with no check of order or overlap.
  void AppendClipForProjectIO(const Clip& clip);

  // --- Transitions (track_transitions.cpp) ---

  const Transition* FindTransition(uint64_t transitionId) const;
  Transition* FindTransition(uint64_t transitionId);
  // Half-open positions of the transitions that may overlap [from, to).
  std::pair<size_t, size_t> TransitionRange(long long from, long long to) const;
  const Transition* TransitionAt(long long time) const;
  bool CanAddTransition(long long cut, TransitionType type, long long duration,
                        TransitionAlignment alignment) const;
  bool AddTransition(long long cut, TransitionType type, long long duration, TransitionAlignment alignment,
                     uint64_t transitionId);
  bool AddSmartTransition(long long cut, std::string_view packageId, long long duration,
                          TransitionAlignment alignment, uint64_t transitionId);
  bool RemoveTransition(uint64_t transitionId);
  // Moves each transition to the cut between its clips, shortens it to what
  // they allow and drops the ones left without a cut.
  void ReanchorTransitions();

 private:
  CowPtr<Data> data_;
};

// The shortest a trim may leave a clip: 1 tick for audio, one frame of
// `rate` (rounded) for other kinds, 0 without a rate.
long long MinimumTrimmedLength(ClipKind kind, const zo::Rational& rate);

}  // namespace rmt::project
