#include "reelmint/project/audio_extract_target.h"

#include "reelmint/project/project.h"

namespace rmt::project {

bool AudioExtractSourceMatches(const MediaItem& a, const MediaItem& b) {
  return a.id != 0 && a.id == b.id && a.path == b.path && a.identityHigh == b.identityHigh &&
         a.identityLow == b.identityLow && a.fileSize == b.fileSize && a.sourceWriteStamp == b.sourceWriteStamp &&
         a.sourceChangeStamp == b.sourceChangeStamp && a.duration == b.duration && a.videoStreams == b.videoStreams &&
         a.audioStreams == b.audioStreams && a.sampleRate == b.sampleRate && a.channelCount == b.channelCount &&
         a.offline == b.offline && a.optimizedPath == b.optimizedPath && a.optimizedState == b.optimizedState;
}

bool AudioExtractTargetMatches(const Project& project, uint64_t sequenceId, const Clip& clip, const MediaItem& media,
                               bool requireUnlocked) {
  const Sequence* sequence = project.FindSequence(sequenceId);
  if (sequence == nullptr) return false;
  const Track* track = sequence->FindTrackOfClip(clip.id);
  const Clip* current = sequence->FindClip(clip.id);
  if (track == nullptr || current == nullptr || current->kind != ClipKind::Audio) return false;
  if (requireUnlocked && track->Fields().locked) return false;
  if (current->sourceId != clip.sourceId || current->sourceIn != clip.sourceIn || current->sourceOut != clip.sourceOut ||
      current->streamIndex != clip.streamIndex || current->linkGroupId != clip.linkGroupId) {
    return false;
  }
  const MediaItem* item = project.FindMedia(media.id);
  return item != nullptr && AudioExtractSourceMatches(*item, media);
}

}  // namespace rmt::project
