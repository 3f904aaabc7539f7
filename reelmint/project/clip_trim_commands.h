#pragma once
// Trims: moving a clip's head or tail edge, with or without rippling what
// follows. A ripple trim moves the named tracks and every sync-locked track
// (never a locked one) by the change; a sync-locked track that cannot follow
// refuses the trim with a sentence rather than drifting. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reelmint/project/edit_bases.h"
#include "reelmint/project/project.h"
#include "zo/core/command.h"

namespace rmt::project {

// Any value other than Head acts as Tail.
enum class TrimEdge : int32_t { Head = 0, Tail = 1 };

namespace commands {

struct ClipTrim {
  uint64_t clipId = 0;
  TrimEdge edge = TrimEdge::Tail;
  long long time = 0;  // where the edge is to go
};

// The clip after moving `edge` to `time`, or nothing when its source cannot
// cover that (or the media is too short).
std::optional<Clip> ClipAfterTrim(const Project& project, const Clip& clip, TrimEdge edge, long long time,
                                  const zo::Rational& frameRate);

command_detail::EditResult ApplyClipTrims(Project& project, Sequence& sequence, const std::vector<ClipTrim>& trims,
                                          bool ripple, std::wstring* reason = nullptr);

// "Ripple Trim" / "Trim".
std::unique_ptr<zo::Command<Project>> TrimClip(uint64_t sequenceId, uint64_t clipId, TrimEdge edge, long long time,
                                               bool ripple);
std::unique_ptr<zo::Command<Project>> TrimClips(uint64_t sequenceId, std::vector<ClipTrim> trims, bool ripple);
std::wstring TrimClipsIssue(const Project& project, uint64_t sequenceId, const std::vector<ClipTrim>& trims,
                            bool ripple);

// "Slip": moves the source range under the clips by `delta` source ticks
// (SlipClips) or by the source that `delta` timeline ticks show
// (SlipClipsInTimeline), narrowed to the handles all clips have. No command
// for no ids or a zero delta.
std::unique_ptr<zo::Command<Project>> SlipClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, long long delta);
std::unique_ptr<zo::Command<Project>> SlipClipsInTimeline(uint64_t sequenceId, std::vector<uint64_t> clipIds,
                                                          long long delta);
std::wstring SlipClipsIssue(const Project& project, uint64_t sequenceId, const std::vector<uint64_t>& clipIds,
                            long long delta, bool timelineDelta);

// "Slide": moves the clips by `delta` while the touching neighbours give or
// take the difference. No command for no ids or a zero delta.
std::unique_ptr<zo::Command<Project>> SlideClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, long long delta);
std::wstring SlideClipsIssue(const Project& project, uint64_t sequenceId, const std::vector<uint64_t>& clipIds,
                             long long delta);

}  // namespace commands

}  // namespace rmt::project
