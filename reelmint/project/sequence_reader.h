#pragma once
// Reading one sequence object of the project document into a sequence of
// the project being read: required keys, defaults and clamps, the upgrade of
// the old separate title tracks, markers, transcript groups and selection.
// Tracks with their clips and transitions, and markers, go through their
// object codecs.
//
// Sizes and rates are clamped from above too, so that a file cannot make
// the renderer allocate gigantic frames or audio buffers.

#include <string>

#include "zo/platform/json.h"

namespace rmt::project {

class Project;
class Sequence;

inline constexpr int32_t kMaxSequenceDimension = 16384;
inline constexpr int32_t kMaxSequenceSampleRate = 384000;

// On success `out` holds the sequence and its id is registered with the
// project's counter; the caller appends it. `hadOldTitleTracks` is set when
// the object carries a "titleTracks" value other than null. `error` may be
// null.
bool ReadSequence(const zo::platform::Json& value, Sequence* out, Project& project, std::string* error,
                  bool* hadOldTitleTracks);

}  // namespace rmt::project
