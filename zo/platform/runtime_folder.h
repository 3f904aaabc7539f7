#pragma once
// The per-user private folder for locks, sockets and temporary files.
//
// It is <XDG_RUNTIME_DIR>/<suite folder>, or, when that variable is unset,
// not absolute or unusable, <cache home>/<suite folder>-runtime, where the
// cache home is XDG_CACHE_HOME (when absolute) or ~/.cache. The folder is
// created with mode 0700 and accepted only when lstat shows a real folder
// (not a symbolic link) owned by the effective user with no group or other
// permissions. Safe on any thread; nothing is cached, so a changed
// environment is seen by the next call.

#include <filesystem>
#include <string_view>

namespace zo::platform {

// The name every program of the suite uses for its shared per-user folders.
// All programs must agree on it: the publish locks that keep two programs
// from replacing one file at once live under it.
std::string_view SuiteFolderName();

// The private runtime folder, created when missing; empty when no folder
// could be created or the one found is not private to this user.
std::filesystem::path PrivateRuntimeDirectory();

// Creates `folder` (mode 0700) unless it exists, then checks with lstat that
// it is a folder owned by the effective user with no group or other access.
bool EnsurePrivateFolder(const std::filesystem::path& folder);

}  // namespace zo::platform
