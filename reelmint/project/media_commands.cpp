#include "reelmint/project/media_commands.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "reelmint/project/audio_extract_target.h"
#include "reelmint/project/prepared_project_edit.h"
#include "reelmint/project/project_item_commands.h"
#include "reelmint/project/project_item_commands_edit.h"

namespace rmt::project {

namespace {

// Visits every clip of the item in every sequence, making a clip unique only
// when `change` wants to write it: `change` answers whether the clip needs
// writing and, given a clip to write, writes it. Answers the number written.
template <typename Wants, typename Write>
size_t EditClipsOf(Project& project, uint64_t mediaId, Wants wants, Write write, bool reanchor) {
  size_t changed = 0;
  const Project::SequenceList& sequences = std::as_const(project).Sequences();
  for (size_t s = 0; s < sequences.size(); ++s) {
    const Sequence& view = sequences[s];
    for (size_t t = 0; t < view.AllTracks().size(); ++t) {
      const Track& trackView = *view.AllTracks()[t];
      std::vector<size_t> positions;
      for (size_t k = 0; k < trackView.ClipCount(); ++k) {
        const Clip& clip = trackView.ClipAtPosition(k);
        if (clip.sourceId == mediaId && wants(clip)) positions.push_back(k);
      }
      if (positions.empty()) continue;
      Sequence& sequence = project.EnsureUniqueSequences()[s];
      const zo::Rational fps = sequence.Fields().frameRate;
      Track& track = *sequence.AllTracks()[t];
      for (size_t k : positions) write(track.MutableClipAt(k), fps);
      if (reanchor) track.ReanchorTransitions();
      changed += positions.size();
    }
  }
  return changed;
}

}  // namespace

std::wstring RelinkAreaCommandLabel(size_t count) {
  if (count <= 1) return L"Link Media";
  return L"Link " + std::to_wstring(count) + L" Media Files";
}

size_t RefreshAnimatedImageClips(Project& project, uint64_t mediaId) {
  const MediaItem* item = std::as_const(project).FindMedia(mediaId);
  if (item == nullptr) return 0;
  const bool cycles = item->animatedImage && item->duration > 0;
  const long long duration = cycles ? item->duration : 0;
  auto wanted = [&](const Clip& clip) {
    Clip want = clip;
    want.cycleStart = 0;
    want.cycleDuration = duration;
    if (!cycles) {
      want.playCount = 0;
      want.pingPong = false;
    }
    return want;
  };
  return EditClipsOf(
      project, mediaId,
      [&](const Clip& clip) {
        if (clip.kind != ClipKind::Video) return false;
        const Clip want = wanted(clip);
        return want.cycleStart != clip.cycleStart || want.cycleDuration != clip.cycleDuration ||
               want.playCount != clip.playCount || want.pingPong != clip.pingPong;
      },
      [&](Clip& clip, const zo::Rational&) { clip = wanted(clip); }, false);
}

size_t ShortenClipsToMedia(Project& project, uint64_t mediaId) {
  const MediaItem* item = std::as_const(project).FindMedia(mediaId);
  if (item == nullptr || item->stillImage || item->animatedImage || item->duration <= 0) return 0;
  const long long duration = item->duration;
  return EditClipsOf(
      project, mediaId, [&](const Clip& clip) { return clip.sourceOut > duration; },
      [&](Clip& clip, const zo::Rational& fps) {
        clip.sourceOut = clip.sourceIn < duration ? duration : clip.sourceIn + 1;
        clip.SyncDurationToSource(fps);
      },
      true);
}

namespace commands {

namespace {

using command_detail::EditResult;
using command_detail::Refuse;
using command_detail::ReasonedProjectEditFunction;
using Ids = std::vector<uint64_t>;

constexpr const wchar_t* kNoMedia = L"The media item no longer exists.";

std::unique_ptr<zo::Command<Project>> Make(std::wstring label, ReasonedProjectEditFunction edit, bool derived) {
  return command_detail::MakeReasonedProjectEdit(std::move(label), std::move(edit), derived);
}

bool UsableReplacement(const MediaItem& item) { return !item.offline && !item.path.empty(); }

ReasonedProjectEditFunction AddFunction(std::vector<MediaItem> items, uint64_t binId) {
  return [=](Project& project, std::wstring& reason) {
    if (binId != 0 && std::as_const(project).FindBin(binId) == nullptr) {
      return Refuse(reason, L"The folder no longer exists.");
    }
    bool added = false;
    for (const MediaItem& item : items) {
      if (project.FindMediaByPath(item.path) != nullptr) continue;
      project.AddMedia(item, binId);
      added = true;
    }
    return added ? EditResult::Applied : Refuse(reason, L"The files are already in the project.");
  };
}

ReasonedProjectEditFunction RenameFunction(uint64_t mediaId, std::wstring name) {
  return [=](Project& project, std::wstring& reason) {
    const MediaItem* item = std::as_const(project).FindMedia(mediaId);
    if (item == nullptr) return Refuse(reason, kNoMedia);
    if (name.empty()) return Refuse(reason, L"A media item needs a name.");
    if (item->name == name) return EditResult::NothingToDo;
    return project.RenameMedia(mediaId, name) ? EditResult::Applied : EditResult::NothingToDo;
  };
}

ReasonedProjectEditFunction InterpretFunction(Ids ids, MediaInterpretation interpretation, ColorInfo color) {
  return [=](Project& project, std::wstring& reason) {
    const int32_t stream = interpretation.audioStreamIndex;
    for (uint64_t id : ids) {
      const MediaItem* item = std::as_const(project).FindMedia(id);
      if (item != nullptr && stream >= 0 && stream >= item->audioStreams) {
        return Refuse(reason, L"The media has no audio stream of that number.");
      }
    }
    bool changed = false;
    for (uint64_t id : ids) {
      const MediaItem* item = std::as_const(project).FindMedia(id);
      if (item == nullptr) continue;
      if (!(item->interpretation == interpretation) || !(item->colorOverride == color)) {
        MediaItem* editable = project.FindMedia(id);
        editable->interpretation = interpretation;
        editable->colorOverride = color;
        changed = true;
      }
      if (stream >= 0) {
        const size_t clips = EditClipsOf(
            project, id,
            [&](const Clip& clip) { return clip.kind == ClipKind::Audio && clip.streamIndex != stream; },
            [&](Clip& clip, const zo::Rational&) { clip.streamIndex = stream; }, false);
        changed = changed || clips > 0;
      }
    }
    if (!changed) return EditResult::NothingToDo;
    project.SetModified(true);
    return EditResult::Applied;
  };
}

// One relink as RelinkMedia and RelinkMediaArea make it.
EditResult RelinkOne(Project& project, uint64_t mediaId, const MediaItem& replacement, std::wstring& reason) {
  if (std::as_const(project).FindMedia(mediaId) == nullptr) return Refuse(reason, kNoMedia);
  if (!UsableReplacement(replacement)) return Refuse(reason, L"The new file is not available.");
  const MediaItem* other = project.FindMediaByPath(replacement.path);
  if (other != nullptr && other->id != mediaId) {
    return Refuse(reason, L"Another media item already uses that file.");
  }
  if (!project.RelinkMedia(mediaId, replacement)) return Refuse(reason, L"The media cannot be linked to that file.");
  RefreshAnimatedImageClips(project, mediaId);
  ShortenClipsToMedia(project, mediaId);
  return EditResult::Applied;
}

ReasonedProjectEditFunction RelinkFunction(uint64_t mediaId, MediaItem replacement) {
  return [=](Project& project, std::wstring& reason) { return RelinkOne(project, mediaId, replacement, reason); };
}

ReasonedProjectEditFunction PosterFunction(uint64_t mediaId, long long ticks) {
  return [=](Project& project, std::wstring& reason) {
    const MediaItem* item = std::as_const(project).FindMedia(mediaId);
    if (item == nullptr) return Refuse(reason, kNoMedia);
    if (item->videoStreams <= 0) return Refuse(reason, L"The media has no picture.");
    long long wanted = kNoPosterFrame;
    if (ticks != kNoPosterFrame) {
      if (item->duration <= 0) return Refuse(reason, L"The media has no length.");
      wanted = std::clamp(ticks, 0LL, item->duration - 1);
    }
    if (wanted == item->posterFrame) return EditResult::NothingToDo;
    return project.SetMediaPosterFrame(mediaId, wanted) ? EditResult::Applied : EditResult::NothingToDo;
  };
}

ReasonedProjectEditFunction LabelFunction(Ids ids, int32_t color) {
  return [=](Project& project, std::wstring& reason) {
    if (color < 0 || color > 9) return Refuse(reason, L"The label color is unknown.");
    std::unordered_set<uint64_t> seen;
    bool differs = false;
    for (uint64_t id : ids) {
      if (!seen.insert(id).second) return Refuse(reason, L"A media item is named more than once.");
      const MediaItem* item = std::as_const(project).FindMedia(id);
      if (item == nullptr) return Refuse(reason, kNoMedia);
      differs = differs || item->labelColor != color;
    }
    if (!differs) return EditResult::NothingToDo;
    return project.SetMediaLabelColor(ids, color) ? EditResult::Applied : EditResult::NothingToDo;
  };
}

// Whether the record holds together: ids set, an origin that names this clip
// and item with the recorded range and stream, and a new range that is the
// origin range moved back by the extract's start.
bool ConsistentExtract(const AudioExtractApply& a) {
  const AudioEditOrigin& origin = a.extracted.audioEdit;
  return a.sequenceId != 0 && a.clipId != 0 && a.clip.sourceId != 0 && a.clipId == a.clip.id &&
         a.media.id == a.clip.sourceId && !a.extracted.path.empty() && origin.extracted &&
         origin.originClipId == a.clipId && origin.originMediaId == a.clip.sourceId &&
         origin.originSourceIn == a.clip.sourceIn && origin.originSourceOut == a.clip.sourceOut &&
         origin.originStreamIndex == a.clip.streamIndex && origin.extractStart >= 0 &&
         origin.extractStart <= origin.originSourceIn && a.newSourceIn == origin.originSourceIn - origin.extractStart &&
         a.newSourceOut == origin.originSourceOut - origin.extractStart && a.newSourceIn < a.newSourceOut;
}

ReasonedProjectEditFunction AudioExtractFunction(AudioExtractApply apply) {
  return [apply = std::move(apply)](Project& project, std::wstring& reason) {
    if (!AudioExtractTargetMatches(project, apply.sequenceId, apply.clip, apply.media, true)) {
      return Refuse(reason, L"The clip or its media changed while the audio was extracted.");
    }
    if (std::as_const(project).FindMediaByPath(apply.extracted.path) != nullptr) {
      return Refuse(reason, L"The extracted audio is already in the project.");
    }
    const uint64_t id = project.AddMedia(apply.extracted, 0).id;
    Clip* clip = project.FindSequence(apply.sequenceId)->FindClip(apply.clipId);
    clip->sourceId = id;
    clip->streamIndex = 0;
    clip->sourceIn = apply.newSourceIn;
    clip->sourceOut = apply.newSourceOut;
    return EditResult::Applied;
  };
}

}  // namespace

std::unique_ptr<zo::Command<Project>> ApplyAudioExtract(AudioExtractApply apply) {
  if (!ConsistentExtract(apply)) return nullptr;
  std::wstring label = apply.audioLabel ? L"Edit Audio" : L"Edit";
  return Make(std::move(label), AudioExtractFunction(std::move(apply)), true);
}

std::wstring ApplyAudioExtractIssue(const Project& project, const AudioExtractApply& apply) {
  if (!ConsistentExtract(apply)) return L"The extracted audio does not match its clip.";
  return command_detail::ProjectEditIssue(project, AudioExtractFunction(apply));
}

std::unique_ptr<zo::Command<Project>> AddMedia(std::vector<MediaItem> items, uint64_t binId) {
  if (items.empty()) return nullptr;
  const bool fonts =
      std::any_of(items.begin(), items.end(), [](const MediaItem& item) { return !item.fontFamilies.empty(); });
  return Make(L"Import Media", AddFunction(std::move(items), binId), fonts);
}

std::wstring AddMediaIssue(const Project& project, const std::vector<MediaItem>& items, uint64_t binId) {
  return command_detail::ProjectEditIssue(project, AddFunction(items, binId));
}

std::unique_ptr<zo::Command<Project>> RemoveMedia(std::vector<uint64_t> mediaIds) {
  return RemoveProjectItems(std::move(mediaIds), {}, {});
}

std::unique_ptr<zo::Command<Project>> RenameMedia(uint64_t mediaId, const std::wstring& name) {
  std::wstring clean = CleanProjectItemName(name);
  if (clean.empty()) return nullptr;
  return Make(L"Rename Media", RenameFunction(mediaId, std::move(clean)), true);
}

std::wstring RenameMediaIssue(const Project& project, uint64_t mediaId, const std::wstring& name) {
  return command_detail::ProjectEditIssue(project, RenameFunction(mediaId, CleanProjectItemName(name)));
}

std::unique_ptr<zo::Command<Project>> InterpretFootage(std::vector<uint64_t> mediaIds,
                                                       MediaInterpretation interpretation, ColorInfo color) {
  std::erase(mediaIds, uint64_t{0});
  if (mediaIds.empty()) return nullptr;
  return Make(L"Interpret Footage", InterpretFunction(std::move(mediaIds), interpretation, color), true);
}

std::wstring InterpretFootageIssue(const Project& project, const std::vector<uint64_t>& mediaIds,
                                   const MediaInterpretation& interpretation, const ColorInfo& color) {
  return command_detail::ProjectEditIssue(project, InterpretFunction(mediaIds, interpretation, color));
}

std::unique_ptr<zo::Command<Project>> RelinkMedia(uint64_t mediaId, MediaItem replacement) {
  if (mediaId == 0 || !UsableReplacement(replacement)) return nullptr;
  return Make(L"Link Media", RelinkFunction(mediaId, std::move(replacement)), true);
}

std::wstring RelinkMediaIssue(const Project& project, uint64_t mediaId, const MediaItem& replacement) {
  return command_detail::ProjectEditIssue(project, RelinkFunction(mediaId, replacement));
}

std::unique_ptr<zo::Command<Project>> RelinkMediaArea(std::vector<MediaRelinkEntry> entries, std::wstring label) {
  std::erase_if(entries, [](const MediaRelinkEntry& e) { return e.mediaId == 0 || !UsableReplacement(e.replacement); });
  if (entries.empty()) return nullptr;
  if (label.empty()) label = RelinkAreaCommandLabel(entries.size());
  ReasonedProjectEditFunction edit = [entries = std::move(entries)](Project& project, std::wstring& reason) {
    bool any = false;
    for (const MediaRelinkEntry& entry : entries) {
      std::wstring ignored;
      any = RelinkOne(project, entry.mediaId, entry.replacement, ignored) == EditResult::Applied || any;
    }
    return any ? EditResult::Applied : Refuse(reason, L"None of the media could be linked.");
  };
  return Make(std::move(label), std::move(edit), true);
}

std::unique_ptr<zo::Command<Project>> SetMediaPosterFrame(uint64_t mediaId, long long ticks) {
  return Make(ticks == kNoPosterFrame ? L"Clear Poster Frame" : L"Set Poster Frame", PosterFunction(mediaId, ticks),
              false);
}

std::wstring SetMediaPosterFrameIssue(const Project& project, uint64_t mediaId, long long ticks) {
  return command_detail::ProjectEditIssue(project, PosterFunction(mediaId, ticks));
}

std::unique_ptr<zo::Command<Project>> SetMediaLabelColor(std::vector<uint64_t> mediaIds, int32_t color) {
  if (mediaIds.empty() || color < 0 || color > 9) return nullptr;
  return Make(L"Set Media Label Color", LabelFunction(std::move(mediaIds), color), false);
}

std::wstring SetMediaLabelColorIssue(const Project& project, const std::vector<uint64_t>& mediaIds, int32_t color) {
  return command_detail::ProjectEditIssue(project, LabelFunction(mediaIds, color));
}

std::unique_ptr<zo::Command<Project>> CommitPreparedProject(std::wstring label, Project prepared) {
  if (label.empty() || !prepared.CheckInvariants()) return nullptr;
  return std::make_unique<command_detail::PreparedProjectEdit>(std::move(label), std::move(prepared));
}

}  // namespace commands

}  // namespace rmt::project
