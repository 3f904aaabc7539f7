#pragma once
// The file form of a transcript clip's transcript: timed words, forced cue
// breaks and per-cue style overrides. Cues are never stored; readers of the
// transcript segment the words afresh.

#include <string>

#include "reelmint/project/transcript.h"
#include "zo/platform/json.h"

namespace rmt::project {

// The object the clip writer stores under "transcript". Overrides that carry
// no style are left out. Never fails.
zo::platform::Json TranscriptJson(const Transcript& transcript);

// Reads into a fresh transcript: overrides that carry nothing are dropped,
// the rest stable-sorted by source start, and word times made monotonic.
bool ReadTranscript(const zo::platform::Json& value, Transcript* out, std::string* error);

}  // namespace rmt::project
