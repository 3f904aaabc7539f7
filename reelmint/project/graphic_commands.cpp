#include "reelmint/project/graphic_commands.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "reelmint/project/edit_bases.h"
#include "reelmint/project/edit_helpers.h"
#include "reelmint/project/graphic_lookups.h"
#include "reelmint/project/graphic_sound_cues.h"
#include "reelmint/project/clip_making_edit.h"

namespace rmt::project::commands {

namespace {

using command_detail::EditResult;
using command_detail::ProjectEdit;
using command_detail::SequenceEdit;

bool FiniteCurve(const zo::Curve& curve) {
  if (!std::isfinite(curve.constant)) return false;
  for (const zo::Keyframe& key : curve.keys) {
    if (!std::isfinite(key.value) || !std::isfinite(key.inHandleX) || !std::isfinite(key.inHandleY) ||
        !std::isfinite(key.outHandleX) || !std::isfinite(key.outHandleY)) {
      return false;
    }
  }
  return true;
}

// Tools may hand in any double; a value that cannot be drawn is refused.
bool FiniteValue(const GraphicParameterValue& v) {
  return FiniteCurve(v.number) && FiniteCurve(v.color.red) && FiniteCurve(v.color.green) &&
         FiniteCurve(v.color.blue) && FiniteCurve(v.color.alpha) && FiniteCurve(v.x) && FiniteCurve(v.y);
}

// The video track an overlay over `start`..`end` goes on: the active one, else
// the lowest, of the unlocked video tracks above every track occupied there;
// a new track when there is none.
Track* OverlayRow(Project& project, Sequence& sequence, long long start, long long end) {
  const Sequence::TrackList& tracks = std::as_const(sequence).TracksOfKind(TrackKind::Video);
  int highest = -1;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const auto [first, last] = tracks[i].ClipRange(start, end);
    if (first < last) highest = static_cast<int>(i);
  }
  if (highest < 0 && !tracks.empty()) {
    const Track& bottom = tracks.front();
    for (size_t k = 0; k < bottom.ClipCount(); ++k) {
      if (bottom.ClipAtPosition(k).kind != ClipKind::Title) {
        highest = 0;
        break;
      }
    }
  }
  const uint64_t active = sequence.Fields().activeTracks.video;
  uint64_t chosen = 0;
  for (size_t i = static_cast<size_t>(highest + 1); i < tracks.size(); ++i) {
    if (tracks[i].Fields().locked) continue;
    if (chosen == 0 || tracks[i].Id() == active) chosen = tracks[i].Id();
    if (tracks[i].Id() == active) break;
  }
  if (chosen == 0) return command_detail::AppendTrack(project, sequence, TrackKind::Video);
  return sequence.FindTrack(chosen);
}

struct GraphicTarget {
  Track* track = nullptr;
  Clip* clip = nullptr;
  const GraphicDefinition* definition = nullptr;
  const GraphicParameterDefinition* parameter = nullptr;
};

// The unlocked graphic clip, its definition and its parameter; null members
// from the first one missing.
GraphicTarget FindTarget(Project& project, Sequence& sequence, uint64_t clipId, const std::string& parameterId) {
  GraphicTarget target;
  const Track* track = std::as_const(sequence).FindTrackOfClip(clipId);
  if (track == nullptr || track->Fields().locked) return target;
  const Clip* clip = std::as_const(sequence).FindClip(clipId);
  if (clip == nullptr || clip->kind != ClipKind::Graphic) return target;
  const GraphicDefinition* definition = std::as_const(project).FindGraphicDefinition(clip->graphic.definitionId);
  if (definition == nullptr) return target;
  target.track = sequence.FindTrackOfClip(clipId);
  target.clip = sequence.FindClip(clipId);
  target.definition = definition;
  target.parameter = FindGraphicParameter(*definition, parameterId);
  return target;
}

// Replaces or appends the override; false when the stored value is equal.
bool PutOverride(GraphicInstance& instance, const std::string& parameterId, const GraphicParameterValue& value) {
  for (GraphicParameterOverride& o : instance.overrides) {
    if (o.parameterId != parameterId) continue;
    if (o.value == value) return false;
    o.value = value;
    return true;
  }
  GraphicParameterOverride added;
  added.parameterId = parameterId;
  added.value = value;
  instance.overrides.push_back(std::move(added));
  return true;
}

using GraphicEditFunction = std::function<EditResult(Project&, Sequence&)>;

class GraphicParameterEdit : public SequenceEdit {
 public:
  GraphicParameterEdit(std::wstring label, uint64_t sequenceId, EditFunction edit, uint64_t clipId,
                       std::string parameterId)
      : SequenceEdit(std::move(label), sequenceId, std::move(edit), true), clipId_(clipId),
        parameterId_(std::move(parameterId)) {}

  bool CoalesceWith(const zo::Command<Project>& next) override {
    const auto* other = dynamic_cast<const GraphicParameterEdit*>(&next);
    if (other == nullptr || other->clipId_ != clipId_ || other->parameterId_ != parameterId_) return false;
    after_ = other->after_;
    playbackChanges_.Merge(other->playbackChanges_);
    applied_ = true;
    return true;
  }

 private:
  uint64_t clipId_ = 0;
  std::string parameterId_;
};

class GraphicSoundParameterEdit : public ProjectEdit {
 public:
  GraphicSoundParameterEdit(std::wstring label, EditFunction edit, uint64_t sequenceId, uint64_t clipId,
                            std::string parameterId)
      : ProjectEdit(std::move(label), std::move(edit), true), sequenceId_(sequenceId), clipId_(clipId),
        parameterId_(std::move(parameterId)) {}

  bool CoalesceWith(const zo::Command<Project>& next) override {
    const auto* other = dynamic_cast<const GraphicSoundParameterEdit*>(&next);
    if (other == nullptr || other->sequenceId_ != sequenceId_ || other->clipId_ != clipId_ ||
        other->parameterId_ != parameterId_) {
      return false;
    }
    after_ = other->after_;
    applied_ = true;
    return true;
  }

 private:
  uint64_t sequenceId_ = 0;
  uint64_t clipId_ = 0;
  std::string parameterId_;
};

// Chooses at its first Apply whether the edit needs the whole project (the
// parameter can change sound cues) or one sequence, and then forwards to
// that choice for the rest of its life.
class DeferredGraphicParameterEdit : public zo::Command<Project> {
 public:
  DeferredGraphicParameterEdit(std::wstring label, uint64_t sequenceId, uint64_t clipId, std::string parameterId,
                               bool coalesces, GraphicEditFunction edit)
      : label_(std::move(label)), sequenceId_(sequenceId), clipId_(clipId), parameterId_(std::move(parameterId)),
        coalesces_(coalesces), edit_(std::move(edit)) {}

  const std::wstring& Label() const override { return label_; }

  bool Apply(Project& project) override {
    if (inner_ == nullptr) inner_ = Build(project);
    return inner_->Apply(project);
  }
  bool Revert(Project& project) override { return inner_ != nullptr && inner_->Revert(project); }
  bool NothingToDo() const override { return inner_ != nullptr && inner_->NothingToDo(); }
  bool AffectsDerivedOutput() const override { return inner_ == nullptr || inner_->AffectsDerivedOutput(); }
  bool CoalesceWith(const zo::Command<Project>& next) override {
    const auto* other = dynamic_cast<const DeferredGraphicParameterEdit*>(&next);
    if (other == nullptr || inner_ == nullptr || other->inner_ == nullptr) return false;
    return inner_->CoalesceWith(*other->inner_);
  }
  uint64_t MemoryCost() const override { return (inner_ == nullptr ? 0 : inner_->MemoryCost()) + 128; }

 private:
  bool ChangesSound(const Project& project) const {
    const Sequence* sequence = project.FindSequence(sequenceId_);
    const Clip* clip = sequence == nullptr ? nullptr : sequence->FindClip(clipId_);
    if (clip == nullptr || clip->kind != ClipKind::Graphic) return false;
    const GraphicDefinition* definition = project.FindGraphicDefinition(clip->graphic.definitionId);
    const GraphicParameterDefinition* parameter =
        definition == nullptr ? nullptr : FindGraphicParameter(*definition, parameterId_);
    return parameter != nullptr && GraphicParameterChangesSound(*definition, *parameter);
  }

  std::unique_ptr<zo::Command<Project>> Build(const Project& project) const {
    if (ChangesSound(project)) {
      auto whole = [sequenceId = sequenceId_, edit = edit_](Project& p) {
        Sequence* sequence = p.FindSequence(sequenceId);
        if (sequence == nullptr) return EditResult::Refused;
        const EditResult result = edit(p, *sequence);
        if (result == EditResult::Applied) {
          for (Track* track : sequence->AllTracks()) track->ReanchorTransitions();
          DropBondsWithOneMember(*sequence);
        }
        return result;
      };
      if (coalesces_) {
        return std::make_unique<GraphicSoundParameterEdit>(label_, std::move(whole), sequenceId_, clipId_,
                                                           parameterId_);
      }
      return std::make_unique<ProjectEdit>(label_, std::move(whole), true);
    }
    if (coalesces_) return std::make_unique<GraphicParameterEdit>(label_, sequenceId_, edit_, clipId_, parameterId_);
    return std::make_unique<SequenceEdit>(label_, sequenceId_, edit_, true);
  }

  std::wstring label_;
  uint64_t sequenceId_ = 0;
  uint64_t clipId_ = 0;
  std::string parameterId_;
  bool coalesces_ = false;
  GraphicEditFunction edit_;
  std::unique_ptr<zo::Command<Project>> inner_;
};


EditResult WriteSlot(Project& project, Sequence& sequence, uint64_t clipId, const std::string& parameterId,
                     const MediaFill& fill) {
  GraphicTarget target = FindTarget(project, sequence, clipId, parameterId);
  if (target.parameter == nullptr || target.parameter->type != GraphicParameterType::Media) {
    return EditResult::Refused;
  }
  if (fill.mediaId != 0) {
    const MediaItem* media = std::as_const(project).FindMedia(fill.mediaId);
    if (media == nullptr || media->videoStreams < 1) return EditResult::Refused;
  }
  GraphicParameterValue value = target.parameter->defaultValue;
  value.type = GraphicParameterType::Media;
  value.mediaId = fill.mediaId;
  value.sourceIn = fill.sourceIn;
  value.sourceOut = fill.sourceOut;
  GraphicInstance instance = target.clip->graphic;
  if (!PutOverride(instance, parameterId, value)) return EditResult::NothingToDo;
  if (!ValidateGraphicInstance(*target.definition, instance, nullptr)) return EditResult::Refused;
  target.clip->graphic = std::move(instance);
  return EditResult::Applied;
}

}  // namespace

bool GraphicParameterChangesSound(const GraphicDefinition& definition, const GraphicParameterDefinition& parameter) {
  if (parameter.type == GraphicParameterType::Sound) return true;
  return definition.presetId == "writer-card" &&
         (parameter.id == "line" || parameter.id == "type-duration" || parameter.id == "typewriter");
}

std::unique_ptr<zo::Command<Project>> AddGraphic(uint64_t sequenceId, uint64_t trackId, long long time,
                                                 GraphicDefinition definition, EditMode mode,
                                                 std::shared_ptr<uint64_t> newClipId, bool newTrack,
                                                 long long duration, std::wstring label, int32_t newTrackIndex) {
  if (sequenceId == 0 || definition.presetId.empty()) return nullptr;
  if (label.empty()) label = newTrack ? L"Add Track and Graphic" : L"Add Graphic";
  auto made = std::make_shared<uint64_t>(0);
  auto edit = [=, definition = std::move(definition)](Project& project) mutable {
    Sequence* sequence = project.FindSequence(sequenceId);
    if (sequence == nullptr) return EditResult::Refused;
    const zo::Rational rate = sequence->Fields().frameRate;
    uint64_t targetId = 0;
    const bool automatic = !newTrack && trackId == 0;
    if (newTrack) {
      Track* added = command_detail::InsertTrack(project, *sequence, TrackKind::Video, newTrackIndex);
      if (added == nullptr) return EditResult::Refused;
      targetId = added->Id();
    } else if (trackId != 0) {
      const Track* track = std::as_const(*sequence).FindTrack(trackId);
      if (track == nullptr || track->Kind() != TrackKind::Video || track->Fields().locked) return EditResult::Refused;
      targetId = trackId;
    }
    if (definition.id == 0) definition.id = project.NextId();
    if (!ValidateGraphicDefinition(definition, nullptr)) return EditResult::Refused;
    const GraphicDefinition& stored = project.AddGraphicDefinition(definition);

    Clip clip;
    clip.kind = ClipKind::Graphic;
    clip.graphic.definitionId = stored.id;
    clip.name = stored.name;
    clip.sourceIn = 0;
    clip.sourceOut = stored.defaultDuration;
    clip.timelineDuration = stored.defaultDuration;
    clip.timelineStart = command_detail::SnapDownToFrame(time < 0 ? 0 : time, rate);
    if (automatic && clip.SyncDurationToSource(rate) <= 0) return EditResult::Refused;
    if (duration > 0) {
      const long long snapped = command_detail::SnapDownToFrame(duration, rate);
      if (!command_detail::UsableFrameRate(rate) || snapped <= 0) return EditResult::Refused;
      clip.timelineDuration = snapped;
      clip.sourceOut = snapped;
    }
    long long end = 0;
    if (clip.timelineDuration <= 0 || !command_detail::CheckedAdd(clip.timelineStart, clip.timelineDuration, &end)) {
      return EditResult::Refused;
    }
    if (automatic) {
      Track* row = OverlayRow(project, *sequence, clip.timelineStart, end);
      if (row == nullptr) return EditResult::Refused;
      targetId = row->Id();
    }
    clip.id = project.NextId();
    if (automatic) {
      const Sequence::Data& fields = sequence->Fields();
      clip.motion.CenterIn(fields.width, fields.height);
      Track* track = sequence->FindTrack(targetId);
      if (track == nullptr || !track->Insert(clip)) return EditResult::Refused;
    } else {
      std::vector<ClipPlacement> placements(1);
      placements[0].trackId = targetId;
      placements[0].clip = clip;
      if (!ApplyPlacements(project, *sequence, placements, mode, false, false)) return EditResult::Refused;
      clip.id = placements[0].clip.id;
    }
    *made = clip.id;
    if (const Clip* placed = std::as_const(*sequence).FindClip(clip.id)) {
      const Clip graphic = *placed;
      const GraphicCueLayout layout = CaptureGraphicCueLayout(project, *sequence, graphic);
      PlaceGraphicSoundCues(project, *sequence, graphic, layout);
    }
    return EditResult::Applied;
  };
  return std::make_unique<command_detail::ClipMakingEdit>(std::move(label), made, std::move(newClipId), std::move(edit));
}

std::unique_ptr<zo::Command<Project>> SetGraphicParameter(uint64_t sequenceId, uint64_t clipId,
                                                          std::string parameterId, GraphicParameterValue value) {
  if (sequenceId == 0 || clipId == 0 || parameterId.empty()) return nullptr;
  auto edit = [clipId, parameterId, value = std::move(value)](Project& project, Sequence& sequence) {
    if (!FiniteValue(value)) return EditResult::Refused;
    GraphicTarget target = FindTarget(project, sequence, clipId, parameterId);
    if (target.parameter == nullptr || target.parameter->type != value.type) return EditResult::Refused;
    GraphicInstance instance = target.clip->graphic;
    if (!PutOverride(instance, parameterId, value)) return EditResult::NothingToDo;
    if (!ValidateGraphicInstance(*target.definition, instance, nullptr)) return EditResult::Refused;
    const bool sound = GraphicParameterChangesSound(*target.definition, *target.parameter);
    GraphicCueLayout layout;
    if (sound) {
      if (HasLockedGraphicCueClips(sequence, clipId)) return EditResult::Refused;
      layout = CaptureGraphicCueLayout(project, sequence, *target.clip);
    }
    target.clip->graphic = std::move(instance);
    if (sound) {
      const Clip graphic = *target.clip;
      PlaceGraphicSoundCues(project, sequence, graphic, layout);
    }
    return EditResult::Applied;
  };
  return std::make_unique<DeferredGraphicParameterEdit>(L"Edit Graphic", sequenceId, clipId, parameterId, true,
                                                        std::move(edit));
}

std::unique_ptr<zo::Command<Project>> ResetGraphicParameter(uint64_t sequenceId, uint64_t clipId,
                                                            std::string parameterId) {
  if (sequenceId == 0 || clipId == 0 || parameterId.empty()) return nullptr;
  auto edit = [clipId, parameterId](Project& project, Sequence& sequence) {
    GraphicTarget target = FindTarget(project, sequence, clipId, parameterId);
    if (target.parameter == nullptr) return EditResult::Refused;
    std::vector<GraphicParameterOverride>& overrides = target.clip->graphic.overrides;
    const auto found = std::find_if(overrides.begin(), overrides.end(),
                                    [&](const GraphicParameterOverride& o) { return o.parameterId == parameterId; });
    if (found == overrides.end()) return EditResult::NothingToDo;
    const bool sound = GraphicParameterChangesSound(*target.definition, *target.parameter);
    GraphicCueLayout layout;
    if (sound) {
      if (HasLockedGraphicCueClips(sequence, clipId)) return EditResult::Refused;
      layout = CaptureGraphicCueLayout(project, sequence, *target.clip);
    }
    overrides.erase(found);
    if (sound) {
      const Clip graphic = *target.clip;
      PlaceGraphicSoundCues(project, sequence, graphic, layout);
    }
    return EditResult::Applied;
  };
  return std::make_unique<DeferredGraphicParameterEdit>(L"Reset Graphic Parameter", sequenceId, clipId, parameterId,
                                                        false, std::move(edit));
}

std::unique_ptr<zo::Command<Project>> FillSlot(uint64_t sequenceId, uint64_t clipId, std::string parameterId,
                                               MediaFill fill) {
  if (sequenceId == 0 || clipId == 0 || parameterId.empty() || fill.mediaId == 0) return nullptr;
  auto edit = [clipId, parameterId, fill](Project& project, Sequence& sequence) {
    return WriteSlot(project, sequence, clipId, parameterId, fill);
  };
  return std::make_unique<SequenceEdit>(L"Fill Slot", sequenceId, std::move(edit), true);
}

std::unique_ptr<zo::Command<Project>> ClearSlot(uint64_t sequenceId, uint64_t clipId, std::string parameterId) {
  if (sequenceId == 0 || clipId == 0 || parameterId.empty()) return nullptr;
  auto edit = [clipId, parameterId](Project& project, Sequence& sequence) {
    return WriteSlot(project, sequence, clipId, parameterId, MediaFill{});
  };
  return std::make_unique<SequenceEdit>(L"Clear Slot", sequenceId, std::move(edit), true);
}

}  // namespace rmt::project::commands
