#pragma once
// Commands that take material off the timeline: RemoveClips deletes chosen
// clips, RemoveRange deletes a time range from chosen or targeted tracks and
// DeleteGap closes one empty gap. Lift leaves the hole, extract closes it by
// rippling the named tracks and every sync-locked track (never a locked one).
//
// Each command has an Issue twin that answers, without changing anything,
// the sentence that explains why the command would be refused (empty when it
// would apply or have nothing to do). Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reelmint/project/project.h"
#include "zo/core/command.h"

namespace rmt::project {

// Any value other than Extract behaves as Lift.
enum class DeleteMode : int32_t { Lift = 0, Extract = 1 };

namespace commands {

// "Clear" / "Ripple Delete" unless `label` is given. No command for no ids.
std::unique_ptr<zo::Command<Project>> RemoveClips(uint64_t sequenceId, std::vector<uint64_t> clipIds,
                                                  DeleteMode mode, std::wstring label = {});
std::wstring RemoveClipsIssue(const Project& project, uint64_t sequenceId, const std::vector<uint64_t>& clipIds,
                              DeleteMode mode);

// "Lift" / "Extract" unless `label` is given. Empty `trackIds`: the targeted
// tracks.
std::unique_ptr<zo::Command<Project>> RemoveRange(uint64_t sequenceId, long long start, long long end,
                                                  DeleteMode mode, std::vector<uint64_t> trackIds,
                                                  std::wstring label = {});
std::wstring RemoveRangeIssue(const Project& project, uint64_t sequenceId, long long start, long long end,
                              DeleteMode mode, const std::vector<uint64_t>& trackIds);

// "Delete Gap": `start` and `end` must name the gap exactly.
std::unique_ptr<zo::Command<Project>> DeleteGap(uint64_t sequenceId, uint64_t trackId, long long start,
                                                long long end);
std::wstring DeleteGapIssue(const Project& project, uint64_t sequenceId, uint64_t trackId, long long start,
                            long long end);

}  // namespace commands

}  // namespace rmt::project
