#pragma once
// The operating-system half of the application paths and user folders
// (app_paths_linux.cpp).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace zo::platform::detail {

// The variable's value; nothing when it is unset.
std::optional<std::string> EnvironmentValue(const char* name);

// Creates the folder and every missing parent with mode 0700 (existing
// folders are left as they are, also when reached through a link). True when
// the path is a folder afterwards.
bool CreatePrivateFolders(const std::filesystem::path& folder);

// Like CreatePrivateFolders, with the ordinary mode (0777 less the umask),
// for folders that belong to the user rather than to the program.
bool CreateUserFolders(const std::filesystem::path& folder);

// True when the path names a folder (links followed).
bool IsFolder(const std::filesystem::path& path);

// The running executable's path (/proc/self/exe); empty when unreadable.
std::filesystem::path ExecutablePath();

// The whole content of a regular file of at most max_bytes; nothing when the
// file is missing, unreadable, not a regular file or larger.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace zo::platform::detail
