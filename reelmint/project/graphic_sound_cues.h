#pragma once
// Built-in sounds on the timeline: the media item that plays a built-in
// sound, the audio clip that lands a sound's hit on a time, and the sound
// cues of graphic clips.
//
// A graphic clip's cue clips are audio clips carrying the graphic clip's id
// in `graphicHostId` and their cue id in `graphicCueId`. They are never edited
// in place: PlaceGraphicSoundCues removes them all and lays down new ones with
// new ids, keeping only what a GraphicCueLayout captured before the change
// (time shift against the plan, link, track). While any cue clip of a graphic
// lies on a locked track, placement leaves every cue clip as it is.
//
// Main thread only, inside an edit function: the sequence is one of the
// project's own, reached through its editing form.

#include <cstdint>
#include <string>
#include <vector>

#include "reelmint/project/graphic_sound_asset.h"
#include "reelmint/project/project.h"

namespace rmt::project {

// Sample frames of `sound` as ticks; 0 when its sample rate is below 1.
long long BundledSoundTicks(const GraphicSoundAsset& sound, long long frames);

// The media item that plays `sound`: an item already at its resolved file
// (which then carries the sound's id), else a new one. 0 when the sound's
// file is not available or the item at that file has no audio stream.
uint64_t EnsureBundledSoundMedia(Project& project, const GraphicSoundAsset& sound);

// Makes `clip` the audio clip that plays `sound` with its hit at `hitTime`;
// a start before 0 is cut off at the head. False (clip unchanged) for a null
// clip, a sound without length, an unavailable file, nothing left after the
// cut, or an end beyond the tick range.
bool FillBundledSoundClip(Project& project, const GraphicSoundAsset& sound, long long hitTime, Clip* clip);

namespace commands {

// How a graphic clip's cue clips lay before a change.
struct GraphicCueLayout {
  bool hasCues = false;
  bool linked = true;          // its first cue clip shared the graphic's link group
  bool onLockedTrack = false;  // a cue clip lay on a locked track
  uint64_t cueTrackId = 0;     // track of the first cue clip
  long long timeShift = 0;     // how far the cues were moved from their plan

  bool operator==(const GraphicCueLayout&) const = default;
};

// One sound of a plan: which sound, for which cue, how loud, and where its
// hit falls on the timeline.
struct PlannedCue {
  GraphicSoundAsset asset;
  std::string cueId;
  double gainDb = 0;
  long long hitTime = 0;
};

// Where the cues of `graphic` fall on the timeline, in the order computed.
std::vector<PlannedCue> PlanGraphicSoundCues(const Project& project, const Sequence& sequence,
                                             const Clip& graphic);

GraphicCueLayout CaptureGraphicCueLayout(const Project& project, const Sequence& sequence, const Clip& graphic);

// Replaces the cue clips of `graphic` (found again by its id) with the ones
// its plan asks for now, keeping `layout`. Does nothing while a cue clip of
// the graphic lies on a locked track.
void PlaceGraphicSoundCues(Project& project, Sequence& sequence, const Clip& graphic,
                           const GraphicCueLayout& layout);
// Captures the layout first.
void PlaceGraphicSoundCues(Project& project, Sequence& sequence, const Clip& graphic);

// True when a locked audio track holds a cue clip of the graphic clip.
bool HasLockedGraphicCueClips(const Sequence& sequence, uint64_t graphicClipId);

}  // namespace commands

}  // namespace rmt::project
