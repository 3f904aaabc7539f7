#pragma once
// Expands dropped or imported folders into the media files they hold.

#include <cstddef>
#include <filesystem>
#include <vector>

namespace rmt::media {

struct MediaFolderExpansion {
  std::vector<std::filesystem::path> files;  // in import order
  int folderCount = 0;                       // how many inputs were folders
  std::vector<std::filesystem::path> foldersWithoutMedia;
  bool limitReached = false;
};

// Folders are walked recursively (links to folders not followed) and
// contribute their media files, sorted per folder; every other input is kept
// as it is. Stops once `limit` files are held and a further entry is met.
MediaFolderExpansion ExpandMediaFolders(const std::vector<std::filesystem::path>& paths, std::size_t limit);

}  // namespace rmt::media
