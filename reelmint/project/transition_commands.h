#pragma once
// Transitions on the timeline: the planners that say whether and how a
// transition fits at a cut, the texts of their refusals, and the undoable
// edits that add, delete, re-time, re-align, re-type, freeze, re-parameterise
// and move a transition.
//
// The planners change nothing (the crossfade planner of clip moves lives
// with them, in clip_move_commands.h). The factories never refuse; every check runs
// when the command is applied, and a refusal leaves the sequence (or, for an
// add with a sound, the project) as it was and hands out no id. Times and
// durations from callers are snapped down to the start of a frame of the
// sequence's rate. Adding a video transition also adds "Equal Power"
// crossfades on the audio tracks whose clips are linked to the two clips at
// that cut, or nothing at all. Main thread only.

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "reelmint/project/edit_bases.h"
#include "reelmint/project/transition.h"
#include "zo/core/command.h"

namespace rmt::project {

namespace command_detail {

// A transition edit that merges with the next one of the same track,
// transition and parameter name, so that a drag becomes one undo step.
class TransitionParameterEdit : public SequenceEdit {
 public:
  TransitionParameterEdit(std::wstring label, uint64_t sequenceId, uint64_t trackId, uint64_t transitionId,
                          std::wstring parameter, EditFunction edit);

  bool CoalesceWith(const zo::Command<Project>& next) override;

 private:
  uint64_t trackId_ = 0;
  uint64_t transitionId_ = 0;
  std::wstring parameter_;
};

}  // namespace command_detail

namespace commands {

// A duration no rule bounds.
inline constexpr long long kUnlimitedTransitionTicks = LLONG_MIN;

// The rule that refuses a transition or bounds its duration.
enum class TransitionFitLimit : int32_t {
  None = 0,
  InvalidDuration = 1,
  LockedTrack = 2,
  WrongTrackDomain = 3,
  NoEditPoint = 4,
  OccupiedEditPoint = 5,
  OutgoingClipTooShort = 6,
  IncomingClipTooShort = 7,
  OutgoingHandleExhausted = 8,
  IncomingHandleExhausted = 9,
};

struct TransitionFit {
  bool fits = false;
  // Longest duration the clips' media covers.
  long long maxDuration = 0;
  TransitionFitLimit limit = TransitionFitLimit::None;
  // Longest duration the clips' timeline lengths allow.
  long long clipMaxDuration = 0;
  // Fits, but frames are held across the part the media does not cover.
  bool holdsFrames = false;

  bool operator==(const TransitionFit&) const = default;
};

// Whether a transition of `type`, `duration` and `alignment` fits at the cut
// `cut` of `track`, ignoring the transition `ignoredTransitionId` (0: none).
TransitionFit EvaluateTransitionFit(const Project& project, const Sequence& sequence, const Track& track, long long cut,
                                    TransitionType type, long long duration, TransitionAlignment alignment,
                                    uint64_t ignoredTransitionId);
// The preflight of AddTransition on the track `trackId` (0: the targeted
// tracks), linked crossfades included.
TransitionFit EvaluateAddTransitionFit(const Project& project, const Sequence& sequence, uint64_t trackId,
                                       long long time, TransitionType type, long long duration,
                                       TransitionAlignment alignment);

// The sentence of a limit (empty for None), and its machine code.
std::wstring TransitionFitMessage(TransitionFitLimit limit);
const char* TransitionFitCode(TransitionFitLimit limit);

// "Add " + the transition's name. A duration below 1 means one second. A
// non-empty sound id names a built-in sound for the transition to play.
std::unique_ptr<zo::Command<Project>> AddTransition(uint64_t sequenceId, uint64_t trackId, long long time,
                                                    TransitionType type, long long duration,
                                                    TransitionAlignment alignment, std::string packageId,
                                                    std::string soundId, std::optional<bool> freeze,
                                                    std::optional<double> freezePhase);
std::unique_ptr<zo::Command<Project>> RemoveTransition(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId);
std::unique_ptr<zo::Command<Project>> SetTransitionDuration(uint64_t sequenceId, uint64_t trackId,
                                                            uint64_t transitionId, long long duration);
std::unique_ptr<zo::Command<Project>> SetTransitionAlignment(uint64_t sequenceId, uint64_t trackId,
                                                             uint64_t transitionId, TransitionAlignment alignment);
std::unique_ptr<zo::Command<Project>> SetTransitionType(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId,
                                                        TransitionType type, std::string packageId);
std::unique_ptr<zo::Command<Project>> SetTransitionFreeze(uint64_t sequenceId, uint64_t trackId,
                                                          uint64_t transitionId, bool freeze,
                                                          std::optional<double> phase);
std::unique_ptr<zo::Command<Project>> SetTransitionFreezePhase(uint64_t sequenceId, uint64_t trackId,
                                                               uint64_t transitionId, double phase);
std::unique_ptr<zo::Command<Project>> SetTransitionParameter(uint64_t sequenceId, uint64_t trackId,
                                                             uint64_t transitionId, std::wstring parameter,
                                                             double value);
std::unique_ptr<zo::Command<Project>> ResetTransitionParameters(uint64_t sequenceId, uint64_t trackId,
                                                                uint64_t transitionId);
// Moves the transition to the cut at `time` on `targetTrackId` (0: its own
// track), shortened to what that cut allows.
std::unique_ptr<zo::Command<Project>> MoveTransitionToCut(uint64_t sequenceId, uint64_t trackId,
                                                          uint64_t transitionId, uint64_t targetTrackId,
                                                          long long time);

}  // namespace commands

}  // namespace rmt::project
