#pragma once
// One timeline of the project: its format, its video, transcript and audio
// tracks, the active track of each kind, markers, transcript groups, caption
// settings and the view state saved with it.
//
// Sequence is a value handle holding one shared pointer to its data block,
// copy-on-write like Track. Copying a sequence copies that pointer; a copy is
// a snapshot that never changes. The first change through a handle copies the
// block, which keeps sharing the track blocks, the marker list and the
// transcript group list until they in turn change. Editing forms (those that
// answer a track, clip or list to change) make the sequence unique first;
// making a track or clip unique is left to the track's own operations. Const
// forms never copy.
//
// Wherever every track is visited the order is: video tracks, transcript
// tracks, audio tracks, each list in its own order.
//
// Invariants (CheckInvariants):
//  1. marks: a set in point is at least 0; a set out point is at least 0 and
//     after a set in point;
//  2. every track keeps its own invariants at the sequence's frame rate;
//  3. track, clip, effect and transition ids are non-zero and unique across
//     the whole sequence;
//  4. clip kinds match track kinds;
//  5. transcript clips carry no effect; audio clips carry only audio-domain
//     effects and other clips none;
//  6. transitions last at least 1 tick, name at least one existing clip of
//     their track that is long enough for them, and sit on a track of their
//     kind (audio crossfades exactly on audio tracks, none on transcripts).
//
// Threads: edited on the main thread only; other threads read snapshots.

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reelmint/project/color_description.h"
#include "reelmint/project/cow_ptr.h"
#include "reelmint/project/track.h"
#include "reelmint/project/transcript_rules.h"
#include "zo/core/tick_time.h"

namespace rmt::project {

class Project;

// File tokens "timeline", "image_sequence", "transcript_cut".
enum class SequenceKind : int32_t { Timeline = 0, ImageSequence = 1, TranscriptCut = 2 };

// The value of an unset in or out mark.
inline constexpr long long kNoMark = LLONG_MIN;

struct Marker {
  uint64_t id = 0;
  long long time = 0;      // ticks
  long long duration = 0;  // ticks
  std::wstring name;
  std::wstring comment;
  int32_t color = 0;
  int32_t kind = 0;  // 0 ordinary, 1 beat ("beat")

  bool operator==(const Marker&) const = default;
};

struct TranscriptGroup {
  uint64_t id = 0;
  std::wstring name;
  int32_t color = 0;
  bool collapsed = false;
  long long start = 0;  // ticks
  long long end = 0;

  bool operator==(const TranscriptGroup&) const = default;
};

// The active track of each kind (the paste destination); 0 = none.
struct ActiveTracks {
  uint64_t video = 0;
  uint64_t transcript = 0;
  uint64_t audio = 0;

  bool operator==(const ActiveTracks&) const = default;
};

struct SequenceCaptions {
  bool enabled = false;
  uint64_t sourceTrack = 0;  // track id
  uint64_t style = 0;        // caption style id

  bool operator==(const SequenceCaptions&) const = default;
};

// The format of a sequence as one record.
struct SequenceSettings {
  std::wstring name;
  zo::Rational frameRate{25, 1};
  int32_t width = 1920;
  int32_t height = 1080;
  zo::Rational pixelAspect{1, 1};
  int32_t sampleRate = 48000;
  int32_t channelCount = 2;
  BlendSpace blendSpace = BlendSpace::Linear;
  int32_t previewDivisor = 0;
  int32_t pausedDivisor = 0;

  // Names equal character for character, rates and aspects equal as ratios,
  // every other field equal.
  bool operator==(const SequenceSettings& other) const;
};

class Sequence {
 public:
  using TrackList = std::vector<Track>;
  using MarkerList = std::vector<Marker>;
  using TranscriptGroupList = std::vector<TranscriptGroup>;

  struct Data {
    uint64_t id = 0;
    std::wstring name;
    zo::Rational frameRate{25, 1};
    int32_t width = 1920;
    int32_t height = 1080;
    zo::Rational pixelAspect{1, 1};
    int32_t sampleRate = 48000;
    int32_t channelCount = 2;
    BlendSpace blendSpace = BlendSpace::Linear;
    int32_t previewDivisor = 0;  // 0 = not set
    int32_t pausedDivisor = 0;   // 0 = not set
    SequenceKind kind = SequenceKind::Timeline;
    TrackList videoTracks;
    TrackList transcriptTracks;
    TrackList audioTracks;
    ActiveTracks activeTracks;
    std::wstring transcriptLocale;
    SequenceCaptions captions;
    std::optional<TranscriptRules> readingRules;
    CowPtr<MarkerList> markers;
    CowPtr<TranscriptGroupList> transcriptGroups;
    long long playhead = 0;
    long long inPoint = kNoMark;
    long long outPoint = kNoMark;
    long long workAreaIn = 0;
    long long workAreaOut = 0;
    std::vector<uint64_t> selection;  // selected clip ids
  };

  Sequence() = default;
  // A moved-from sequence still holds a block: moving shares it.
  Sequence(const Sequence&) = default;
  Sequence(Sequence&& other) noexcept : data_(other.data_) {}
  Sequence& operator=(const Sequence&) = default;
  Sequence& operator=(Sequence&& other) noexcept {
    data_ = other.data_;
    return *this;
  }

  const Data& Fields() const { return *data_; }
  uint64_t Id() const { return data_->id; }
  bool IsUnique() const { return data_.IsUnique(); }
  bool SharesDataWith(const Sequence& other) const { return data_.SharesWith(other.data_); }

  // --- Copy-on-write ---

  // Makes the data block unique (a copy shares tracks, markers and transcript
  // groups) and answers it. Change the shared lists only through the forms
  // below.
  Data& EnsureUnique();
  // EnsureUnique, then copies the marker list when it is shared.
  MarkerList& EnsureUniqueMarkers();
  // EnsureUnique, then copies the transcript group list when it is shared.
  TranscriptGroupList& EnsureUniqueTranscriptGroups();

  // --- Settings ---

  SequenceSettings Settings() const;
  // Copies every settings field in; tracks and everything else stay.
  void ApplySettings(const SequenceSettings& settings);

  // --- Tracks ---

  // The list of one kind; video for any kind but audio and transcript.
  const TrackList& TracksOfKind(TrackKind kind) const;
  TrackList& TracksOfKind(TrackKind kind);
  std::vector<const Track*> AllTracks() const;
  std::vector<Track*> AllTracks();
  // The video tracks in list order.
  std::vector<const Track*> CompositeOrder() const;
  // Append a new track of the kind with that id and name and answer it.
  Track& AddVideoTrack(uint64_t id, std::wstring name);
  Track& AddAudioTrack(uint64_t id, std::wstring name);
  Track& AddTranscriptTrack(uint64_t id, std::wstring name);
  // Per kind: 0 without tracks; an unlocked track of the kind stays;
  // otherwise the first targeted unlocked track, else the first unlocked
  // one, else 0.
  void NormalizeActiveTracks();
  // Null for another kind, an id naming no track or a track of another kind,
  // or a locked track.
  const Track* ActiveTrack(TrackKind kind) const;
  // Position among the tracks of its kind, found by id; -1 when absent.
  int32_t IndexInKind(const Track& track) const;
  int32_t IndexInKind(uint64_t trackId) const;
  const Track* FindTrack(uint64_t trackId) const;
  Track* FindTrack(uint64_t trackId);

  // --- Clips ---

  const Track* FindTrackOfClip(uint64_t clipId) const;
  Track* FindTrackOfClip(uint64_t clipId);
  const Clip* FindClip(uint64_t clipId) const;
  // Makes the clip unique through its track.
  Clip* FindClip(uint64_t clipId);
  // The clip's own id, then every other clip sharing its non-zero link group
  // or group, in all-track order; empty for an unknown clip.
  std::vector<uint64_t> LinkedClips(uint64_t clipId) const;

  // --- Extents and edit points ---

  // The latest clip end on video and audio tracks; 0 when empty.
  long long Duration() const;
  // The latest clip end on all tracks; 0 when empty.
  long long ViewExtent() const;
  // Sorted, duplicate-free clip starts and ends (of targeted tracks only when
  // asked), always with 0.
  std::vector<long long> EditPoints(bool targetedOnly) const;
  // The nearest edge after (forward) or before `time`; backward falls back to
  // 0 for a time after 0.
  std::optional<long long> AdjacentEdit(long long time, bool forward, bool targetedOnly) const;
  // `time` moved to the nearest clip edge (but those of `exceptClipId`),
  // playhead, sequence start or marker within `tolerance`; earlier candidates
  // win ties. A negative tolerance never snaps.
  long long Snap(long long time, long long tolerance, uint64_t exceptClipId) const;

  // --- Checking ---

  bool CheckInvariants() const;

 private:
  CowPtr<Data> data_;
};

// Dissolves every link group and group that only one clip of the sequence
// still carries; only those clips are copied.
void DropBondsWithOneMember(Sequence& sequence);

namespace command_detail {

// Appends a track of `kind` with the project's next id and the default name
// ("V2", "A3", "Transcript 1": the count of tracks of that kind plus one),
// then normalizes the active tracks. Null for an unknown kind, which adds
// nothing and takes no id. `sequence` may be one of the project's own,
// reached through its editing form.
Track* AppendTrack(Project& project, Sequence& sequence, TrackKind kind);

}  // namespace command_detail

}  // namespace rmt::project
