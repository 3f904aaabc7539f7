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

zo::platform::Json SequenceJson(const Sequence& sequence);

// The document reads sequences with ReadSequence (sequence_reader.h).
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
