// The media-scan exclusion rules declared in cache_dirs.h.

#include <string>
#include <string_view>

#include "zo/platform/cache_dirs.h"
#include "zo/platform/media_scan_exclusions_os.h"
#include "zo/platform/path_utils.h"

namespace zo::platform {
namespace {

namespace fs = std::filesystem;

// Bundles of other photo and video libraries, and applications.
constexpr std::string_view kExcludedBundleExtensions[] = {
    ".photoslibrary", ".photolibrary", ".aplibrary", ".migratedaplibrary", ".lrdata",
    ".lrlibrary",     ".fcpbundle",    ".imovielibrary", ".theater",       ".app",
};

// Trash, index and version folders of the common systems, the metadata
// folders of network storage devices, and the catalogue's own redundancy
// folder.
constexpr std::string_view kExcludedFolderNames[] = {
    "$RECYCLE.BIN",     "RECYCLER",   "System Volume Information",
    ".Trash",           ".Trashes",   ".TemporaryItems",
    ".Spotlight-V100",  ".DocumentRevisions-V100",
    ".fseventsd",       ".MobileBackups",
    "lost+found",       "@eaDir",     "#recycle",
    "@Recycle",         ".@__thumb",  ".thumbnails",
    ".pictavo-redundancy",
};
static_assert(std::size(kExcludedFolderNames) == 17);

// Names are bytes; only ASCII letters are folded, whatever the locale.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The lexically normal form without a trailing separator, so that "/a/b/"
// and "/a/b" name the same folder.
fs::path WithoutTrailingSeparator(fs::path path) {
  if (!path.empty() && !path.has_filename() && path.has_relative_path()) path = path.parent_path();
  return path;
}

}  // namespace

bool IsMediaScanExcludedDirectory(const fs::path& folder) {
  const fs::path file_name = folder.filename();
  const fs::path& name_path = file_name.empty() ? folder : file_name;
  const std::string& name = name_path.native();
  if (name.empty() || name == "." || name == "..") return false;

  const std::string extension = name_path.extension().native();
  if (!extension.empty()) {
    for (std::string_view excluded : kExcludedBundleExtensions)
      if (EqualsAsciiNoCase(extension, excluded)) return true;
  }
  for (std::string_view excluded : kExcludedFolderNames)
    if (EqualsAsciiNoCase(name, excluded)) return true;
  return detail::IsSystemScanExcludedFolder(folder, name);
}

bool MediaScanExcludesPath(const fs::path& root, const fs::path& file) {
  const fs::path normal_root = WithoutTrailingSeparator(NormalizePathLexically(root));
  fs::path current = WithoutTrailingSeparator(NormalizePathLexically(file.parent_path()));
  while (!current.empty()) {
    if (EqualsAsciiNoCase(current.native(), normal_root.native())) return false;
    if (IsMediaScanExcludedDirectory(current)) return true;
    fs::path parent = current.parent_path();
    if (parent == current) return false;
    current = std::move(parent);
  }
  return false;
}

}  // namespace zo::platform
