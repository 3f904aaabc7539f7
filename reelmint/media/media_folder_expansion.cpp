#include "reelmint/media/media_folder_expansion.h"

#include <algorithm>
#include <system_error>

#include "reelmint/media/media_classification.h"

namespace rmt::media {

MediaFolderExpansion ExpandMediaFolders(const std::vector<std::filesystem::path>& paths, std::size_t limit) {
  namespace fs = std::filesystem;
  MediaFolderExpansion out;
  for (const fs::path& input : paths) {
    std::error_code ec;
    if (!fs::is_directory(input, ec)) {
      out.files.push_back(input);
      continue;
    }
    ++out.folderCount;
    const std::size_t first = out.files.size();
    fs::recursive_directory_iterator it(input, fs::directory_options::skip_permission_denied, ec);
    const fs::recursive_directory_iterator end;
    for (; !ec && it != end; it.increment(ec)) {
      if (out.files.size() >= limit) {
        out.limitReached = true;
        break;
      }
      std::error_code typeError;
      if (!it->is_regular_file(typeError) || typeError) continue;
      if (ClassifyMediaFile(it->path()) != MediaFileKind::Unsupported) out.files.push_back(it->path());
    }
    std::sort(out.files.begin() + static_cast<std::ptrdiff_t>(first), out.files.end());
    if (out.files.size() == first && !out.limitReached) out.foldersWithoutMedia.push_back(input);
    if (out.limitReached) break;
  }
  return out;
}

}  // namespace rmt::media
