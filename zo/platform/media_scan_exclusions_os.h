#pragma once
// The operating-system half of the media-scan exclusions
// (media_scan_exclusions_linux.cpp): the folders this system keeps outside
// the user's media, which the shared name rules do not know.

#include <filesystem>
#include <string_view>

namespace zo::platform::detail {

// True when the folder is one of this system's own: a per-user trash on a
// volume (by `name`, the folder's last element), or, for an absolute path,
// a pseudo-file-system, temporary, cache or trash folder. Only the path and
// the environment are read, never the disk.
bool IsSystemScanExcludedFolder(const std::filesystem::path& folder, std::string_view name);

}  // namespace zo::platform::detail
