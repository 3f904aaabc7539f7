#include "reelmint/project/transition_commands.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "reelmint/project/edit_helpers.h"
#include "reelmint/project/effect_command_targets.h"
#include "reelmint/project/effect_parameter_commands.h"
#include "reelmint/project/saturating_ticks.h"
#include "reelmint/project/smart_transition_catalog.h"
#include "reelmint/project/transition_catalog.h"
#include "reelmint/project/transition_params.h"

namespace rmt::project {

namespace command_detail {

TransitionParameterEdit::TransitionParameterEdit(std::wstring label, uint64_t sequenceId, uint64_t trackId,
                                                 uint64_t transitionId, std::wstring parameter, EditFunction edit)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit), true),
      trackId_(trackId),
      transitionId_(transitionId),
      parameter_(std::move(parameter)) {}

bool TransitionParameterEdit::CoalesceWith(const zo::Command<Project>& next) {
  const auto* other = dynamic_cast<const TransitionParameterEdit*>(&next);
  if (other == nullptr || other->trackId_ != trackId_ || other->transitionId_ != transitionId_ ||
      other->parameter_ != parameter_) {
    return false;
  }
  after_ = other->after_;
  playbackChanges_.Merge(other->playbackChanges_);
  applied_ = true;
  return true;
}

}  // namespace command_detail

namespace commands {
namespace {

using command_detail::EditResult;
using command_detail::SequenceEdit;
using Limit = TransitionFitLimit;
using CommandPtr = std::unique_ptr<zo::Command<Project>>;

constexpr long long kUnlimited = kUnlimitedTransitionTicks;
constexpr long long kOneSecond = zo::kTicksPerSecond;
constexpr TransitionType kEqualPower{55};
constexpr TransitionType kLinearFade{56};
// A side this long or longer counts as unlimited when it is doubled.
constexpr long long kDoublingCeiling = 1LL << 62;

bool IsAudioCrossfade(TransitionType type) { return type == kEqualPower || type == kLinearFade; }

bool IsKnownAlignment(TransitionAlignment alignment) {
  const int32_t value = static_cast<int32_t>(alignment);
  return value >= 0 && value <= 2;
}

// Audio crossfades on audio tracks, every other type elsewhere.
bool MatchesDomain(const Track& track, TransitionType type) {
  return IsAudioCrossfade(type) == (track.Kind() == TrackKind::Audio);
}

long long SnapTime(long long time, const Sequence& sequence) {
  return command_detail::SnapDownToFrame(time, sequence.Fields().frameRate);
}

// The clips that end (outgoing) and start (incoming) at `cut`.
struct CutSides {
  const Clip* outgoing = nullptr;
  const Clip* incoming = nullptr;
};

CutSides SidesAt(const Track& track, long long cut) {
  CutSides sides;
  const size_t next = track.LowerBound(cut);
  if (next < track.ClipCount() && track.ClipAtPosition(next).timelineStart == cut) {
    sides.incoming = &track.ClipAtPosition(next);
  }
  if (next > 0) {
    const Clip& before = track.ClipAtPosition(next - 1);
    if (SaturatingAdd(before.timelineStart, before.timelineDuration) == cut) sides.outgoing = &before;
  }
  return sides;
}

// Source before the clip's In point (head) or after its Out point (tail).
long long TransitionHandle(const Project& project, const Clip& clip, bool head) {
  switch (clip.kind) {
    case ClipKind::Title:
    case ClipKind::Adjustment:
    case ClipKind::Transcript:
    case ClipKind::Graphic:
    case ClipKind::Blank:
    case ClipKind::Backdrop:
    case ClipKind::Particle:
    case ClipKind::Caption:
      return kUnlimited;
    case ClipKind::Video: {
      const MediaItem* item = project.FindMedia(clip.sourceId);
      if (item != nullptr && item->stillImage) return kUnlimited;
      break;
    }
    case ClipKind::Nested: {
      const Sequence* nested = project.FindSequence(clip.sourceId);
      if (nested == nullptr || nested->Duration() <= 0) return 0;
      break;
    }
    default:
      break;
  }
  const long long length = project.KnownSourceDurationFor(clip);
  return head ? clip.HeadHandle(length) : clip.TailHandle(length);
}

// One side's bound and the rule that sets it.
struct Bound {
  long long value = kUnlimited;
  Limit limit = Limit::None;

  bool Unlimited() const { return value == kUnlimited; }
};

Bound Of(long long value, Limit limit) { return {value == kUnlimited ? kUnlimited : std::max(value, 0LL), limit}; }

// The smaller bound; `tieWinner` names which one wins an equal value.
Bound Smaller(const Bound& a, const Bound& b, bool tieToB) {
  if (a.Unlimited()) return b;
  if (b.Unlimited()) return a;
  if (a.value == b.value) return tieToB ? b : a;
  return a.value < b.value ? a : b;
}

Bound Doubled(const Bound& before, const Bound& after) {
  const Bound smaller = Smaller(before, after, false);
  if (smaller.Unlimited() || smaller.value >= kDoublingCeiling) return {kUnlimited, smaller.limit};
  return {2 * smaller.value, smaller.limit};
}

TransitionFit Refusal(Limit limit) {
  TransitionFit fit;
  fit.limit = limit;
  return fit;
}

bool HasTransitionAt(const Track& track, long long cut, uint64_t ignoredId) {
  const auto& list = track.Transitions();
  return std::any_of(list.begin(), list.end(),
                     [cut, ignoredId](const Transition& t) { return t.cutPoint == cut && t.id != ignoredId; });
}

// Audio tracks holding a clip of the same link group that ends (for an
// outgoing video clip) or starts (incoming) exactly at the cut.
void AppendLinkedAudioTracks(const Sequence& sequence, const Track& videoTrack, long long cut,
                             std::vector<uint64_t>* tracks) {
  const CutSides sides = SidesAt(videoTrack, cut);
  for (const auto& [clip, outgoing] : {std::pair{sides.outgoing, true}, std::pair{sides.incoming, false}}) {
    if (clip == nullptr || clip->linkGroupId == 0) continue;
    for (const Track& audio : sequence.TracksOfKind(TrackKind::Audio)) {
      const CutSides audioSides = SidesAt(audio, cut);
      const Clip* partner = outgoing ? audioSides.outgoing : audioSides.incoming;
      if (partner == nullptr || partner->linkGroupId != clip->linkGroupId) continue;
      if (std::find(tracks->begin(), tracks->end(), audio.Id()) == tracks->end()) tracks->push_back(audio.Id());
    }
  }
}

bool Selected(const Track& track, uint64_t trackId) {
  return trackId == 0 ? track.Fields().targeted : track.Id() == trackId;
}

// The span of a transition at `cut` stays inside the 64-bit tick range.
bool SpanInRange(long long cut, long long duration, TransitionAlignment alignment) {
  long long start = 0, end = 0;
  return !__builtin_sub_overflow(cut, TransitionPartBeforeCut(duration, alignment), &start) &&
         !__builtin_add_overflow(cut, TransitionPartAfterCut(duration, alignment), &end);
}

std::wstring NameFor(TransitionType type, const std::string& packageId) {
  if (type == kSmartTransitionType && !packageId.empty()) {
    if (const TransitionPackage* package = FindSmartTransition(packageId)) return package->name;
  }
  return TransitionName(type);
}

// The track and transition an edit works on; both null when the track is
// missing or locked or the transition is missing. Nothing is copied.
struct Target {
  const Track* track = nullptr;
  const Transition* transition = nullptr;
};

Target Find(const Sequence& sequence, uint64_t trackId, uint64_t transitionId) {
  const Track* track = sequence.FindTrack(trackId);
  if (track == nullptr || track->Fields().locked) return {};
  const Transition* transition = track->FindTransition(transitionId);
  if (transition == nullptr) return {};
  return {track, transition};
}

Transition& Editable(Sequence& sequence, uint64_t trackId, uint64_t transitionId) {
  return *sequence.FindTrack(trackId)->FindTransition(transitionId);
}

CommandPtr Make(std::wstring label, uint64_t sequenceId, SequenceEdit::EditFunction edit) {
  return std::make_unique<SequenceEdit>(std::move(label), sequenceId,
                                        command_detail::KeepingIdsUnlessApplied(std::move(edit)), true);
}

bool PhaseAllowed(double phase) { return std::isfinite(phase) && phase >= 0.0 && phase <= 1.0; }

// The media item that plays the built-in sound `soundId`, or 0. The table of
// built-in sounds does not ship with this library yet: no id is known, so a
// transition that asks for a sound is refused rather than added silent.
uint64_t BundledSoundMedia(Project& project, const std::string& soundId) {
  (void)project;
  (void)soundId;
  return 0;
}

EditResult AddTransitionEdit(Project& project, Sequence& sequence, uint64_t trackId, long long time,
                             TransitionType type, long long duration, TransitionAlignment alignment,
                             const std::string& packageId, const std::string& soundId, std::optional<bool> freeze,
                             std::optional<double> freezePhase) {
  if (freezePhase && !PhaseAllowed(*freezePhase)) return EditResult::Refused;
  if (!EvaluateAddTransitionFit(project, sequence, trackId, time, type, duration, alignment).fits) {
    return EditResult::Refused;
  }
  const long long cut = SnapTime(time, sequence);
  if (duration < 1) duration = kOneSecond;
  if (!SpanInRange(cut, duration, alignment)) return EditResult::Refused;

  std::vector<uint64_t> linkedAudio;
  bool added = false;
  std::vector<uint64_t> candidates;
  for (const Track* track : std::as_const(sequence).AllTracks()) {
    if (!track->Fields().locked && Selected(*track, trackId) && MatchesDomain(*track, type)) {
      candidates.push_back(track->Id());
    }
  }
  for (uint64_t id : candidates) {
    if (!EvaluateTransitionFit(project, sequence, *std::as_const(sequence).FindTrack(id), cut, type, duration,
                               alignment, 0)
             .fits) {
      continue;
    }
    const uint64_t transitionId = project.NextId();
    Track& track = *sequence.FindTrack(id);
    const bool placed = type == kSmartTransitionType && !packageId.empty()
                            ? track.AddSmartTransition(cut, packageId, duration, alignment, transitionId)
                            : track.AddTransition(cut, type, duration, alignment, transitionId);
    if (!placed) continue;
    added = true;
    if (IsAudioCrossfade(type)) continue;
    Transition& transition = *track.FindTransition(transitionId);
    if (!soundId.empty()) {
      const uint64_t mediaId = BundledSoundMedia(project, soundId);
      if (mediaId == 0) return EditResult::Refused;
      transition.soundId = soundId;
      transition.soundMediaId = mediaId;
    }
    if (freezePhase) {
      transition.freezePhase = *freezePhase;
      transition.freeze = freeze.value_or(true);
    } else if (freeze) {
      transition.freeze = *freeze;
    }
    AppendLinkedAudioTracks(sequence, track, cut, &linkedAudio);
  }
  if (!added) return EditResult::Refused;
  for (uint64_t id : linkedAudio) {
    const Track* audio = std::as_const(sequence).FindTrack(id);
    if (audio == nullptr || HasTransitionAt(*audio, cut, 0)) continue;
    if (!EvaluateTransitionFit(project, sequence, *audio, cut, kEqualPower, duration, alignment, 0).fits) {
      return EditResult::Refused;
    }
    if (!sequence.FindTrack(id)->AddTransition(cut, kEqualPower, duration, alignment, project.NextId())) {
      return EditResult::Refused;
    }
  }
  return EditResult::Applied;
}

}  // namespace

std::wstring TransitionFitMessage(TransitionFitLimit limit) {
  switch (limit) {
    case Limit::None:
      return {};
    case Limit::InvalidDuration:
      return L"Transition duration must be greater than zero";
    case Limit::LockedTrack:
      return L"The track is locked";
    case Limit::WrongTrackDomain:
      return L"This transition belongs on a different track type";
    case Limit::NoEditPoint:
      return L"There is no edit point here";
    case Limit::OccupiedEditPoint:
      return L"This edit point already has a transition";
    case Limit::OutgoingClipTooShort:
      return L"The outgoing clip is too short before the edit point";
    case Limit::IncomingClipTooShort:
      return L"The incoming clip is too short after the edit point";
    case Limit::OutgoingHandleExhausted:
      return L"The outgoing clip has no more source after its Out point";
    case Limit::IncomingHandleExhausted:
      return L"The incoming clip has no more source before its In point";
  }
  return L"The transition does not fit at this edit point";
}

const char* TransitionFitCode(TransitionFitLimit limit) {
  switch (limit) {
    case Limit::InvalidDuration:
      return "invalid_transition_duration";
    case Limit::LockedTrack:
      return "locked_track";
    case Limit::WrongTrackDomain:
      return "wrong_track_domain";
    case Limit::NoEditPoint:
      return "no_edit_point";
    case Limit::OccupiedEditPoint:
      return "occupied_edit_point";
    case Limit::OutgoingClipTooShort:
      return "outgoing_clip_too_short";
    case Limit::IncomingClipTooShort:
      return "incoming_clip_too_short";
    case Limit::OutgoingHandleExhausted:
      return "outgoing_handle_exhausted";
    case Limit::IncomingHandleExhausted:
      return "incoming_handle_exhausted";
    default:
      return "transition_fit_rejected";
  }
}

TransitionFit EvaluateTransitionFit(const Project& project, const Sequence& sequence, const Track& track, long long cut,
                                    TransitionType type, long long duration, TransitionAlignment alignment,
                                    uint64_t ignoredTransitionId) {
  (void)sequence;
  if (duration < 1) return Refusal(Limit::InvalidDuration);
  if (track.Fields().locked) return Refusal(Limit::LockedTrack);
  // A number that is no type or alignment fits nowhere.
  if (!IsTransitionType(type) || !IsKnownAlignment(alignment)) return Refusal(Limit::None);
  if (IsAudioCrossfade(type) ? track.Kind() != TrackKind::Audio : track.Kind() == TrackKind::Audio) {
    return Refusal(Limit::WrongTrackDomain);
  }
  const CutSides sides = SidesAt(track, cut);
  if (sides.outgoing == nullptr && sides.incoming == nullptr) return Refusal(Limit::NoEditPoint);
  if (HasTransitionAt(track, cut, ignoredTransitionId)) return Refusal(Limit::OccupiedEditPoint);

  Bound before, after, beforeLength, afterLength;
  if (sides.outgoing != nullptr) {
    beforeLength = Of(sides.outgoing->timelineDuration, Limit::OutgoingClipTooShort);
    before = beforeLength;
    after = Of(TransitionHandle(project, *sides.outgoing, false), Limit::OutgoingHandleExhausted);
  }
  if (sides.incoming != nullptr) {
    afterLength = Of(sides.incoming->timelineDuration, Limit::IncomingClipTooShort);
    before = Smaller(before, Of(TransitionHandle(project, *sides.incoming, true), Limit::IncomingHandleExhausted),
                     true);
    after = Smaller(afterLength, after, true);
  }

  Bound media, lengths;
  switch (alignment) {
    case TransitionAlignment::StartAtCut:
      media = after;
      lengths = afterLength;
      break;
    case TransitionAlignment::EndAtCut:
      media = before;
      lengths = beforeLength;
      break;
    default:
      media = Doubled(before, after);
      lengths = Doubled(beforeLength, afterLength);
      break;
  }
  TransitionFit fit;
  fit.maxDuration = media.value;
  fit.clipMaxDuration = lengths.value;
  fit.fits = lengths.Unlimited() || lengths.value >= duration;
  fit.holdsFrames = fit.fits && !media.Unlimited() && media.value < duration;
  fit.limit = fit.fits ? (media.Unlimited() ? Limit::None : media.limit) : lengths.limit;
  return fit;
}

TransitionFit EvaluateAddTransitionFit(const Project& project, const Sequence& sequence, uint64_t trackId,
                                       long long time, TransitionType type, long long duration,
                                       TransitionAlignment alignment) {
  const long long cut = SnapTime(time, sequence);
  if (duration < 1) duration = kOneSecond;
  const std::vector<const Track*> tracks = sequence.AllTracks();
  if (tracks.empty()) return Refusal(Limit::NoEditPoint);

  std::optional<TransitionFit> failure;
  bool success = false;
  bool holdsFrames = false;
  std::vector<uint64_t> linkedAudio;
  const bool crossfade = IsAudioCrossfade(type);
  for (const Track* track : tracks) {
    if (!Selected(*track, trackId)) continue;
    const bool audioTrack = track->Kind() == TrackKind::Audio;
    if (crossfade != audioTrack) {
      if (!failure) failure = Refusal(Limit::WrongTrackDomain);
      continue;
    }
    const TransitionFit fit = EvaluateTransitionFit(project, sequence, *track, cut, type, duration, alignment, 0);
    if (!fit.fits) {
      if (!failure) failure = fit;
      continue;
    }
    success = true;
    holdsFrames = holdsFrames || fit.holdsFrames;
    if (!crossfade) AppendLinkedAudioTracks(sequence, *track, cut, &linkedAudio);
  }
  // Every considered track records a failure or a success: no failure
  // means no track was considered.
  if (!success) return failure ? *failure : Refusal(Limit::NoEditPoint);
  for (uint64_t id : linkedAudio) {
    const Track* audio = sequence.FindTrack(id);
    if (audio == nullptr || HasTransitionAt(*audio, cut, 0)) continue;
    const TransitionFit fit = EvaluateTransitionFit(project, sequence, *audio, cut, kEqualPower, duration, alignment, 0);
    if (!fit.fits) return fit;
    holdsFrames = holdsFrames || fit.holdsFrames;
  }
  TransitionFit fit;
  fit.fits = true;
  fit.maxDuration = kUnlimited;
  fit.clipMaxDuration = kUnlimited;
  fit.holdsFrames = holdsFrames;
  return fit;
}

CommandPtr AddTransition(uint64_t sequenceId, uint64_t trackId, long long time, TransitionType type,
                         long long duration, TransitionAlignment alignment, std::string packageId,
                         std::string soundId, std::optional<bool> freeze, std::optional<double> freezePhase) {
  std::wstring label = L"Add " + NameFor(type, packageId);
  if (soundId.empty()) {
    return Make(std::move(label), sequenceId,
                [=](Project& project, Sequence& sequence) {
                  return AddTransitionEdit(project, sequence, trackId, time, type, duration, alignment, packageId,
                                           soundId, freeze, freezePhase);
                });
  }
  // A built-in sound may add a media item: the edit spans the project. It
  // works on a copy so that a refusal leaves the project, its id counter
  // included, exactly as it was.
  return std::make_unique<command_detail::ProjectEdit>(
      std::move(label),
      [=](Project& project) {
        Project scratch = project;
        Sequence* sequence = scratch.FindSequence(sequenceId);
        if (sequence == nullptr) return EditResult::Refused;
        const EditResult result = AddTransitionEdit(scratch, *sequence, trackId, time, type, duration, alignment,
                                                    packageId, soundId, freeze, freezePhase);
        if (result != EditResult::Applied) return result;
        sequence = scratch.FindSequence(sequenceId);
        for (Track* track : sequence->AllTracks()) track->ReanchorTransitions();
        DropBondsWithOneMember(*sequence);
        project = std::move(scratch);
        return result;
      },
      true);
}

CommandPtr RemoveTransition(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId) {
  return Make(L"Delete Transition", sequenceId, [=](Project&, Sequence& sequence) {
    const Track* track = std::as_const(sequence).FindTrack(trackId);
    if (track == nullptr || track->Fields().locked || track->FindTransition(transitionId) == nullptr) {
      return EditResult::Refused;
    }
    return sequence.FindTrack(trackId)->RemoveTransition(transitionId) ? EditResult::Applied : EditResult::Refused;
  });
}

CommandPtr SetTransitionDuration(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId, long long duration) {
  return Make(L"Set Transition Duration", sequenceId, [=](Project& project, Sequence& sequence) {
    const Target target = Find(sequence, trackId, transitionId);
    if (target.transition == nullptr || duration <= 0) return EditResult::Refused;
    const zo::Rational& rate = sequence.Fields().frameRate;
    const long long snapped = SnapTime(duration, sequence);
    if (!command_detail::UsableFrameRate(rate) || snapped <= 0) return EditResult::Refused;
    const Transition& t = *target.transition;
    if (snapped == t.duration) return EditResult::NothingToDo;
    if (!SpanInRange(t.cutPoint, snapped, t.alignment) ||
        !EvaluateTransitionFit(project, sequence, *target.track, t.cutPoint, t.type, snapped, t.alignment, t.id).fits) {
      return EditResult::Refused;
    }
    Editable(sequence, trackId, transitionId).duration = snapped;
    return EditResult::Applied;
  });
}

CommandPtr SetTransitionAlignment(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId,
                                  TransitionAlignment alignment) {
  return Make(L"Set Transition Alignment", sequenceId, [=](Project& project, Sequence& sequence) {
    const Target target = Find(sequence, trackId, transitionId);
    if (target.transition == nullptr || !IsKnownAlignment(alignment)) return EditResult::Refused;
    const Transition& t = *target.transition;
    if (t.alignment == alignment) return EditResult::NothingToDo;
    if (!SpanInRange(t.cutPoint, t.duration, alignment) ||
        !EvaluateTransitionFit(project, sequence, *target.track, t.cutPoint, t.type, t.duration, alignment, t.id).fits) {
      return EditResult::Refused;
    }
    Editable(sequence, trackId, transitionId).alignment = alignment;
    return EditResult::Applied;
  });
}

CommandPtr SetTransitionType(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId, TransitionType type,
                             std::string packageId) {
  std::wstring label = L"Set Transition Type: " + NameFor(type, packageId);
  return Make(std::move(label), sequenceId, [=](Project&, Sequence& sequence) {
    const Target target = Find(sequence, trackId, transitionId);
    if (target.transition == nullptr || !IsTransitionType(type) || !MatchesDomain(*target.track, type)) {
      return EditResult::Refused;
    }
    const Transition& t = *target.transition;
    if (t.type == type && (type != kSmartTransitionType || t.package == packageId)) return EditResult::NothingToDo;
    if (type != kSmartTransitionType) {
      Transition& edited = Editable(sequence, trackId, transitionId);
      edited.type = type;
      edited.package.clear();
      edited.packageVersion = 0;
      edited.packageSeed = 0;
      ConformTransitionParams(&edited);
      return EditResult::Applied;
    }
    const TransitionPackage* package = FindSmartTransition(packageId);
    if (package == nullptr) return EditResult::Refused;
    Transition& edited = Editable(sequence, trackId, transitionId);
    edited.type = type;
    edited.package = package->id;
    edited.packageVersion = static_cast<int32_t>(package->version);
    edited.packageSeed = MakeSmartTransitionSeed(package->id, edited.id, edited.cutPoint);
    ConformTransitionParams(&edited);
    return EditResult::Applied;
  });
}

CommandPtr SetTransitionFreeze(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId, bool freeze,
                               std::optional<double> phase) {
  return Make(freeze ? L"Freeze Transition" : L"Unfreeze Transition", sequenceId, [=](Project&, Sequence& sequence) {
    const Target target = Find(sequence, trackId, transitionId);
    if (target.transition == nullptr || IsAudioCrossfade(target.transition->type)) return EditResult::Refused;
    if (phase && !PhaseAllowed(*phase)) return EditResult::Refused;
    const double newPhase = phase.value_or(target.transition->freezePhase);
    if (target.transition->freeze == freeze && target.transition->freezePhase == newPhase) {
      return EditResult::NothingToDo;
    }
    Transition& edited = Editable(sequence, trackId, transitionId);
    edited.freeze = freeze;
    edited.freezePhase = newPhase;
    return EditResult::Applied;
  });
}

CommandPtr SetTransitionFreezePhase(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId, double phase) {
  return std::make_unique<command_detail::TransitionParameterEdit>(
      L"Set Frozen Phase", sequenceId, trackId, transitionId, L"Frozen Phase", [=](Project&, Sequence& sequence) {
        const Target target = Find(sequence, trackId, transitionId);
        if (target.transition == nullptr || IsAudioCrossfade(target.transition->type) || !PhaseAllowed(phase)) {
          return EditResult::Refused;
        }
        if (target.transition->freezePhase == phase) return EditResult::NothingToDo;
        Editable(sequence, trackId, transitionId).freezePhase = phase;
        return EditResult::Applied;
      });
}

CommandPtr SetTransitionParameter(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId, std::wstring parameter,
                                  double value) {
  std::wstring label = command_detail::ParameterEditLabel(parameter);
  return std::make_unique<command_detail::TransitionParameterEdit>(
      std::move(label), sequenceId, trackId, transitionId, parameter, [=](Project&, Sequence& sequence) {
        const Target target = Find(sequence, trackId, transitionId);
        const EffectParam* param = target.transition != nullptr ? target.transition->Find(parameter) : nullptr;
        if (param == nullptr || !std::isfinite(value)) return EditResult::Refused;
        zo::Curve next = param->value;
        next.constant = std::max(param->minimum, std::min(value, param->maximum));
        if (next == param->value) return EditResult::NothingToDo;
        Editable(sequence, trackId, transitionId).Find(parameter)->value = std::move(next);
        return EditResult::Applied;
      });
}

CommandPtr ResetTransitionParameters(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId) {
  return Make(L"Reset Transition", sequenceId, [=](Project&, Sequence& sequence) {
    const Target target = Find(sequence, trackId, transitionId);
    if (target.transition == nullptr) return EditResult::Refused;
    std::vector<EffectParam> defaults = TransitionParams(target.transition->type, target.transition->package);
    if (target.transition->params == defaults) return EditResult::NothingToDo;
    Editable(sequence, trackId, transitionId).params = std::move(defaults);
    return EditResult::Applied;
  });
}

CommandPtr MoveTransitionToCut(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId, uint64_t targetTrackId,
                               long long time) {
  return Make(L"Move Transition", sequenceId, [=](Project& project, Sequence& sequence) {
    const Target source = Find(sequence, trackId, transitionId);
    if (source.transition == nullptr) return EditResult::Refused;
    const uint64_t destinationId = targetTrackId != 0 ? targetTrackId : trackId;
    const Track* destination = std::as_const(sequence).FindTrack(destinationId);
    if (destination == nullptr || destination->Fields().locked || destination->Kind() != source.track->Kind()) {
      return EditResult::Refused;
    }
    const long long cut = SnapTime(time, sequence);
    if (cut < 0) return EditResult::Refused;
    const bool sameTrack = destinationId == trackId;
    if (sameTrack && cut == source.transition->cutPoint) return EditResult::NothingToDo;

    const Transition kept = *source.transition;
    const uint64_t ignored = sameTrack ? kept.id : 0;
    const TransitionFit first =
        EvaluateTransitionFit(project, sequence, *destination, cut, kept.type, kept.duration, kept.alignment, ignored);
    const long long duration =
        first.maxDuration > 0 && first.maxDuration < kept.duration ? first.maxDuration : kept.duration;
    if (!SpanInRange(cut, duration, kept.alignment) ||
        !EvaluateTransitionFit(project, sequence, *destination, cut, kept.type, duration, kept.alignment, ignored)
             .fits) {
      return EditResult::Refused;
    }
    if (!sequence.FindTrack(trackId)->RemoveTransition(kept.id)) return EditResult::Refused;
    Track& target = *sequence.FindTrack(destinationId);
    if (target.AddTransition(cut, kept.type, duration, kept.alignment, kept.id)) {
      target.FindTransition(kept.id)->CopyAuthoredLookFrom(kept);
      return EditResult::Applied;
    }
    Track& back = *sequence.FindTrack(trackId);
    if (back.AddTransition(kept.cutPoint, kept.type, kept.duration, kept.alignment, kept.id)) {
      back.FindTransition(kept.id)->CopyAuthoredLookFrom(kept);
    }
    return EditResult::Refused;
  });
}

}  // namespace commands
}  // namespace rmt::project
