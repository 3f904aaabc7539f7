#pragma once
// The file form of a sequence's tracks: the track object with its clips and
// the transition object of each cut that carries a transition.

#include <string>
#include <vector>

#include "reelmint/project/track.h"
#include "zo/platform/json.h"

namespace rmt::project {

// The kind token a stored track declares and that its array requires.
enum class StoredTrackKind : int32_t {
  Video = 0,       // "video" in "videoTracks"
  Audio = 1,       // "audio" in "audioTracks"
  Title = 2,       // "title" in the legacy "titleTracks"; read as a video track
  Transcript = 3,  // "transcript" in "transcriptTracks"
};

zo::platform::Json TrackJson(const Track& track);
zo::platform::Json TrackListJson(const std::vector<Track>& tracks);
zo::platform::Json TransitionJson(const Transition& transition);

// Reads `sequence[key]`, which must be an array of tracks of the required
// kind. Tracks read are appended to `out`; on failure the ones read so far
// stay and the caller drops the sequence. `idCounter` may be null.
bool ReadTrackList(const zo::platform::Json& sequence, const char* key, StoredTrackKind kind, std::vector<Track>* out,
                   unsigned long long* idCounter, std::string* error);
bool ReadTransition(const zo::platform::Json& value, Transition* out, unsigned long long* idCounter,
                    std::string* error);

}  // namespace rmt::project
