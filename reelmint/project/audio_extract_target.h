#pragma once
// Whether an audio extract made for a clip still fits the project when the
// extract job finishes: nothing it depended on may have changed while it ran.

#include <cstdint>

namespace rmt::project {

class Project;
struct Clip;
struct MediaItem;

// Same extract source: `a` has a non-zero id equal to `b`'s, and the file
// (path, identity, size, stamps), its duration, stream counts, rate,
// channels, offline state and optimized file are unchanged.
bool AudioExtractSourceMatches(const MediaItem& a, const MediaItem& b);

// The sequence still holds the clip with `clip`'s id as an audio clip (on an
// unlocked track when `requireUnlocked`), with the same source item, source
// range, stream and link group, and the project's item of `media`'s id is
// still the same extract source.
bool AudioExtractTargetMatches(const Project& project, uint64_t sequenceId, const Clip& clip, const MediaItem& media,
                               bool requireUnlocked);

}  // namespace rmt::project
