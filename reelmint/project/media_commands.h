#pragma once
// Undoable edits of the project's media items and of the clips that use
// them: importing, deleting, renaming, interpreting and relinking media, the
// poster frame and the label colour. Each is a ProjectEdit, except the commit
// of a project prepared off the main thread, a PreparedProjectEdit.
//
// A factory given unusable arguments answers no command. A refusal leaves
// the project unchanged; an edit that would change nothing reports nothing to
// do. Each command but the import has an Issue twin that answers, without
// changing anything, the sentence explaining why it would be refused (empty
// when it would apply or have nothing to do). Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reelmint/project/project.h"
#include "zo/core/command.h"

namespace rmt::project {

// "Link Media" for 0 or 1 entries, else "Link <n> Media Files".
std::wstring RelinkAreaCommandLabel(size_t count);

// After a relink: the video clips of an animated image restart their cycle
// with the item's duration (other items' clips lose any cycle). Answers the
// number of clips changed.
size_t RefreshAnimatedImageClips(Project& project, uint64_t mediaId);
// After a relink to a shorter file: clips reading beyond the item's end end
// there (keeping at least one tick of source) and the transitions of their
// tracks are re-anchored. Stills and animated images are left alone. Answers
// the number of clips changed.
size_t ShortenClipsToMedia(Project& project, uint64_t mediaId);

namespace commands {

struct MediaRelinkEntry {
  uint64_t mediaId = 0;
  MediaItem replacement;
};

// "Import Media" into `binId` (0: the root); files already in the project
// are skipped. No command for an empty list.
std::unique_ptr<zo::Command<Project>> AddMedia(std::vector<MediaItem> items, uint64_t binId);
std::wstring AddMediaIssue(const Project& project, const std::vector<MediaItem>& items, uint64_t binId);

// Deleting media items: RemoveProjectItems with media ids only.
std::unique_ptr<zo::Command<Project>> RemoveMedia(std::vector<uint64_t> mediaIds);

// "Rename Media". No command for a name of only white space.
std::unique_ptr<zo::Command<Project>> RenameMedia(uint64_t mediaId, const std::wstring& name);
std::wstring RenameMediaIssue(const Project& project, uint64_t mediaId, const std::wstring& name);

// "Interpret Footage": the interpretation and colour override of the items;
// a chosen audio stream (0 or more) is set on the items' audio clips. Ids of
// 0 are dropped; no command when none remains.
std::unique_ptr<zo::Command<Project>> InterpretFootage(std::vector<uint64_t> mediaIds,
                                                       MediaInterpretation interpretation, ColorInfo color);
std::wstring InterpretFootageIssue(const Project& project, const std::vector<uint64_t>& mediaIds,
                                   const MediaInterpretation& interpretation, const ColorInfo& color);

// "Link Media": the item reads another file. No command for id 0, an
// offline replacement or one without a path.
std::unique_ptr<zo::Command<Project>> RelinkMedia(uint64_t mediaId, MediaItem replacement);
std::wstring RelinkMediaIssue(const Project& project, uint64_t mediaId, const MediaItem& replacement);

// What an audio extract job hands back for its clip: the clip and its media
// item as they were when the extract began, and the new item of the
// extracted file with its audio-edit origin.
struct AudioExtractApply {
  uint64_t sequenceId = 0;
  uint64_t clipId = 0;
  Clip clip;
  MediaItem media;
  MediaItem extracted;
  long long newSourceIn = 0;
  long long newSourceOut = 0;
  bool audioLabel = false;  // "Edit Audio" rather than "Edit"
};

// Points the clip at the extracted file: adds the new item to the root bin
// and gives the clip its source range in the new file. No command when the
// record does not hold together; refused when the clip, its track or its
// media changed since the extract began, or the file is already in the
// project.
std::unique_ptr<zo::Command<Project>> ApplyAudioExtract(AudioExtractApply apply);
std::wstring ApplyAudioExtractIssue(const Project& project, const AudioExtractApply& apply);

// Many relinks as one step, labelled `label` or RelinkAreaCommandLabel.
// Unusable entries are dropped first; no command when none remains.
std::unique_ptr<zo::Command<Project>> RelinkMediaArea(std::vector<MediaRelinkEntry> entries, std::wstring label);

// "Set Poster Frame" / "Clear Poster Frame" (kNoPosterFrame clears).
std::unique_ptr<zo::Command<Project>> SetMediaPosterFrame(uint64_t mediaId, long long ticks);
std::wstring SetMediaPosterFrameIssue(const Project& project, uint64_t mediaId, long long ticks);

// "Set Media Label Color". No command for a colour outside 0..9 or no ids.
std::unique_ptr<zo::Command<Project>> SetMediaLabelColor(std::vector<uint64_t> mediaIds, int32_t color);
std::wstring SetMediaLabelColorIssue(const Project& project, const std::vector<uint64_t>& mediaIds, int32_t color);

// One undo step that swaps in a whole project prepared on a worker's copy
// (an imported project, a capture session) and swaps the replaced one back
// on undo. Null for an empty label or a prepared project that breaks the
// project's invariants.
std::unique_ptr<zo::Command<Project>> CommitPreparedProject(std::wstring label, Project prepared);

}  // namespace commands

}  // namespace rmt::project
