// The media table's setters: renaming, what probing and a fresh look at the
// file learnt, going offline, and relinking to another file.

#include <utility>

#include "reelmint/project/project.h"
#include "zo/platform/path_text.h"

namespace rmt::project {
namespace {

int32_t ReducedRotation(int32_t degrees) {
  const int32_t r = degrees % 360;
  return r < 0 ? r + 360 : r;
}

bool IdentityKnown(uint64_t high, uint64_t low) { return high != 0 || low != 0; }

bool UsesMaskedSource(const Clip& clip, uint64_t mediaId) {
  return clip.sourceId == mediaId && !clip.masks.empty();
}

void ClearMaskTracking(Clip& clip) {
  for (Mask& mask : clip.masks) {
    for (MaskContour& contour : mask.contours) contour.tracking = MaskTracking{};
  }
}

bool TrackUsesMaskedSource(const Track& track, uint64_t mediaId) {
  for (size_t i = 0; i < track.ClipCount(); ++i) {
    if (UsesMaskedSource(track.ClipAtPosition(i), mediaId)) return true;
  }
  return false;
}

}  // namespace

bool Project::RenameMedia(uint64_t mediaId, std::wstring name) {
  const MediaItem* current = std::as_const(*this).FindMedia(mediaId);
  if (name.empty() || current == nullptr || current->name == name) return false;
  FindMedia(mediaId)->name = std::move(name);
  EnsureUnique().modified = true;
  return true;
}

bool Project::SetMediaGeometry(uint64_t mediaId, zo::Rational pixelAspect, MediaFieldOrder fieldOrder,
                               MediaAlphaMode alphaMode, int32_t rotationDegrees, int32_t width, int32_t height) {
  const MediaItem* current = std::as_const(*this).FindMedia(mediaId);
  if (current == nullptr) return false;
  const zo::Rational aspect = pixelAspect.num > 0 && pixelAspect.den != 0 ? pixelAspect : zo::Rational{1, 1};
  const MediaFieldOrder order = fieldOrder == MediaFieldOrder::Source ? MediaFieldOrder::Progressive : fieldOrder;
  const MediaAlphaMode alpha = alphaMode == MediaAlphaMode::Source ? MediaAlphaMode::Straight : alphaMode;
  const int32_t rotation = ReducedRotation(rotationDegrees);
  const bool writeSize =
      current->videoStreams >= 1 && width >= 1 && height >= 1 && (current->width < 1 || current->height < 1);
  if (!writeSize && current->geometryKnown && zo::SameRatio(current->pixelAspect, aspect) &&
      current->fieldOrder == order && current->alphaMode == alpha && current->rotationDegrees == rotation) {
    return false;
  }
  MediaItem& item = *FindMedia(mediaId);
  item.pixelAspect = aspect;
  item.fieldOrder = order;
  item.alphaMode = alpha;
  item.rotationDegrees = rotation;
  if (writeSize) {
    item.width = width;
    item.height = height;
  }
  item.geometryKnown = true;
  EnsureUnique().modified = true;
  return true;
}

bool Project::SetMediaOffline(uint64_t mediaId, bool offline, MediaOfflineReason reason) {
  const MediaItem* current = std::as_const(*this).FindMedia(mediaId);
  const MediaOfflineReason stored = offline ? reason : MediaOfflineReason::None;
  if (current == nullptr || (current->offline == offline && current->offlineReason == stored)) return false;
  MediaItem& item = *FindMedia(mediaId);
  item.offline = offline;
  item.offlineReason = stored;
  EnsureUnique().modified = true;
  return true;
}

bool Project::SetMediaIdentity(uint64_t mediaId, uint64_t identityHigh, uint64_t identityLow, uint64_t fileSize,
                               int64_t sourceWriteStamp, int64_t sourceChangeStamp, long long duration,
                               int32_t sampleRate, int32_t channelCount) {
  const MediaItem* current = std::as_const(*this).FindMedia(mediaId);
  if (current == nullptr) return false;
  if (current->identityHigh == identityHigh && current->identityLow == identityLow &&
      current->fileSize == fileSize && current->sourceWriteStamp == sourceWriteStamp &&
      current->sourceChangeStamp == sourceChangeStamp && current->duration == duration &&
      current->sampleRate == sampleRate && current->channelCount == channelCount) {
    return false;
  }
  MediaItem& item = *FindMedia(mediaId);
  item.identityHigh = identityHigh;
  item.identityLow = identityLow;
  item.fileSize = fileSize;
  item.sourceWriteStamp = sourceWriteStamp;
  item.sourceChangeStamp = sourceChangeStamp;
  item.duration = duration;
  if (sampleRate > 0) item.sampleRate = sampleRate;
  if (channelCount > 0) item.channelCount = channelCount;
  item.offline = false;
  item.offlineReason = MediaOfflineReason::None;
  EnsureUnique().modified = true;
  return true;
}

bool Project::RelinkMedia(uint64_t mediaId, MediaItem item) {
  const MediaIdIndex& byId = *data_->mediaById;
  const auto found = byId.find(mediaId);
  if (found == byId.end() || found->second >= Media().size()) return false;
  const size_t position = found->second;
  if (item.offline || item.path.empty()) return false;
  const size_t samePath = MediaIndexByPath(item.path);
  if (samePath != kNoMedia && Media()[samePath]->id != mediaId) return false;

  const MediaItem& old = *Media()[position];
  const bool identityChanged = (old.identityHigh != item.identityHigh || old.identityLow != item.identityLow) &&
                               (IdentityKnown(old.identityHigh, old.identityLow) ||
                                IdentityKnown(item.identityHigh, item.identityLow));
  item.id = mediaId;
  item.name = old.name;
  item.labelColor = old.labelColor;
  item.posterFrame = old.posterFrame;
  item.interpretation = old.interpretation;
  item.colorOverride = old.colorOverride;
  item.optimizedPath.clear();
  item.optimizedState = OptimizedMediaState::NotRequested;
  item.optimizedWidth = 0;
  item.optimizedHeight = 0;
  item.optimizedCodec.clear();
  item.optimizedError.clear();
  if (item.fileName.empty()) item.fileName = zo::platform::WideFromPathBytes(item.path.filename().native());
  EnsureUniqueMedia()[position].Reset(std::move(item));
  RebuildMediaIndices();

  if (identityChanged) {
    // Only the sequences, tracks and clips that play the item with masks are
    // copied.
    for (size_t s = 0; s < Sequences().size(); ++s) {
      bool used = false;
      for (const Track* track : Sequences()[s].AllTracks()) used = used || TrackUsesMaskedSource(*track, mediaId);
      if (!used) continue;
      for (Track* track : EnsureUniqueSequences()[s].AllTracks()) {
        if (!TrackUsesMaskedSource(*track, mediaId)) continue;
        for (size_t i = 0; i < track->ClipCount(); ++i) {
          if (UsesMaskedSource(track->ClipAtPosition(i), mediaId)) ClearMaskTracking(track->MutableClipAt(i));
        }
      }
    }
  }
  EnsureUnique().modified = true;
  return true;
}

}  // namespace rmt::project
