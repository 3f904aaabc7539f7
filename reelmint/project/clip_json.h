#pragma once
// The file form of a clip: identity and source, the block of its kind,
// timing and speed, links and flags, picture and sound, effects and fades.

#include <cstddef>
#include <string>

#include "reelmint/project/clip.h"
#include "zo/platform/json.h"

namespace rmt::project {

// Never fails.
zo::platform::Json ClipJson(const Clip& clip);

// Reads one clip into a fresh default clip, copied to `out` only on success.
// `idCounter` (may be null) is the project's id counter; it is raised to
// every id read, also when a later step fails.
bool ReadClip(const zo::platform::Json& value, Clip* out, unsigned long long* idCounter, std::string* error);

// Sets one channel's level (channels 0..63, level clamped to 0..1); the
// vector never ends with a full level. True when the levels changed.
bool SetChannelLevel(AudioLevels& levels, size_t channel, double level);

}  // namespace rmt::project
