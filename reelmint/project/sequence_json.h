#pragma once
// The file form of a sequence: settings, marks, the three track lists, the
// active tracks, captions, reading rules, markers, transcript groups and the
// clip selection.

#include <cstdint>
#include <functional>
#include <string>

#include "reelmint/project/sequence.h"
#include "zo/platform/json.h"

namespace rmt::project {

// What the sequence reader needs of the project being loaded.
struct SequenceReadContext {
  // The project's id counter; raised to every id read. May be null.
  unsigned long long* idCounter = nullptr;
  // Whether the project already holds a caption style with this id.
  std::function<bool(uint64_t)> hasCaptionStyle;
  // Whether the project already holds a sequence with this id (during a load,
  // the sequences stored earlier in the document).
  std::function<bool(uint64_t)> hasSequence;
};

zo::platform::Json SequenceJson(const Sequence& sequence);

// On success `*out` holds the new sequence. `titleTracksSeen` (may be null)
// becomes true when the object carries legacy title tracks; never cleared.
bool ReadSequence(const zo::platform::Json& value, Sequence* out, const SequenceReadContext& context,
                  std::string* error, bool* titleTracksSeen);
bool ReadMarker(const zo::platform::Json& value, Marker* out, std::string* error);

// "T" followed by one or more digits 0-9.
bool IsPositionalTitleName(const std::wstring& name);
// The playhead snapped back to the start of its frame; 0 for a rate with a
// zero part or a negative start.
long long SnapPlayhead(long long ticks, const zo::Rational& frameRate);
// Marks nested clips on video tracks whose sound is already on an audio track
// of this sequence (an audio clip of the same nested sequence that shares the
// link group or overlaps in time).
void MigrateNestedAudioOwnership(Sequence& sequence, const std::function<bool(uint64_t)>& isSequence);

}  // namespace rmt::project
