#pragma once
// The operating-system half of the path services (path_utils_linux.cpp).

#include <cstdint>
#include <filesystem>
#include <string>

namespace zo::platform::detail {

// The home folder from the password database entry of the real user; empty
// when there is none.
std::string PasswordDatabaseHome();

// This process's id, widened with its sign.
std::int64_t CurrentProcessId();

enum class ProbeCreate { Created, AlreadyExists, Failed };

// Creates a new empty file exclusively (never through a symbolic link) and
// closes it again.
ProbeCreate CreateProbeFile(const std::filesystem::path& path);

// Opens an existing file for appending (which neither truncates nor changes
// it) and closes it; true when the open succeeded.
bool OpenForAppendProbe(const std::filesystem::path& path);

}  // namespace zo::platform::detail
