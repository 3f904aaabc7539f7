// The project's media table: the list of items with its id and path indices,
// lookups, and the operations that add and change items.

#include <utility>

#include "reelmint/project/project.h"
#include "zo/platform/path_text.h"

namespace rmt::project {
namespace {

std::wstring WideFileName(const std::filesystem::path& path) {
  return zo::platform::WideFromPathBytes(path.filename().native());
}

}  // namespace

std::wstring Project::MediaPathKey(const std::filesystem::path& path) {
  return zo::platform::WideFromPathBytes(path.lexically_normal().native());
}

void Project::RebuildMediaIndices() {
  const MediaList& media = Media();
  MediaIdIndex byId;
  MediaPathIndex byPath;
  byId.reserve(media.size());
  byPath.reserve(media.size());
  for (size_t i = 0; i < media.size(); ++i) {
    byId[media[i]->id] = i;
    byPath[MediaPathKey(media[i]->path)] = i;
  }
  Data& data = EnsureUnique();
  data.mediaById.Reset(std::move(byId));
  data.mediaByPath.Reset(std::move(byPath));
}

size_t Project::MediaIndexByPath(const std::filesystem::path& path) const {
  const std::wstring key = MediaPathKey(path);
  const MediaList& media = Media();
  const MediaPathIndex& index = *data_->mediaByPath;
  if (const auto found = index.find(key);
      found != index.end() && found->second < media.size() && MediaPathKey(media[found->second]->path) == key) {
    return found->second;
  }
  for (size_t i = 0; i < media.size(); ++i) {
    if (MediaPathKey(media[i]->path) == key) return i;
  }
  return kNoMedia;
}

const MediaItem* Project::FindMedia(uint64_t mediaId) const {
  const MediaIdIndex& index = *data_->mediaById;
  const auto found = index.find(mediaId);
  if (found == index.end() || found->second >= Media().size()) return nullptr;
  return &*Media()[found->second];
}

MediaItem* Project::FindMedia(uint64_t mediaId) {
  const MediaIdIndex& index = *data_->mediaById;
  const auto found = index.find(mediaId);
  if (found == index.end() || found->second >= Media().size()) return nullptr;
  return &MutableMediaAt(found->second);
}

const MediaItem* Project::FindMediaByPath(const std::filesystem::path& path) const {
  const size_t position = MediaIndexByPath(path);
  return position == kNoMedia ? nullptr : &*Media()[position];
}

MediaItem* Project::FindMediaByPath(const std::filesystem::path& path) {
  const size_t position = MediaIndexByPath(path);
  return position == kNoMedia ? nullptr : &MutableMediaAt(position);
}

MediaItem& Project::AddMedia(MediaItem item, uint64_t binId) {
  EnsureUniqueMedia();
  EnsureUniqueMediaIndices();
  EnsureUniqueBins();
  item.id = AdoptId(item.id);
  if (item.fileName.empty() && !item.path.empty()) item.fileName = WideFileName(item.path);
  if (item.name.empty()) item.name = !item.fileName.empty() ? item.fileName : WideFileName(item.path);
  const uint64_t id = item.id;
  std::wstring key = MediaPathKey(item.path);
  MediaList& media = EnsureUniqueMedia();
  const size_t position = media.size();
  media.push_back(CowPtr<MediaItem>(std::move(item)));
  FileInBin(BinItemKind::Media, id, binId);
  Data& data = EnsureUnique();
  data.mediaById.MakeUnique()[id] = position;
  data.mediaByPath.MakeUnique()[std::move(key)] = position;
  data.modified = true;
  return data.media.MakeUnique()[position].MakeUnique();
}

void Project::AppendMediaForProjectIO(MediaItem item) {
  EnsureUniqueMediaIndices();
  const uint64_t id = item.id;
  std::wstring key = MediaPathKey(item.path);
  MediaList& media = EnsureUniqueMedia();
  const size_t position = media.size();
  media.push_back(CowPtr<MediaItem>(std::move(item)));
  Data& data = EnsureUnique();
  data.mediaById.MakeUnique()[id] = position;
  data.mediaByPath.MakeUnique()[std::move(key)] = position;
}

}  // namespace rmt::project
