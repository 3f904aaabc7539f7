#pragma once
// The XDG base folders and the user's named folders (user-dirs.dirs).

#include <filesystem>
#include <string_view>

namespace zo::platform::detail {

// The folder named by the environment variable when it holds an absolute
// path, else the home folder joined with `home_relative`; empty when neither
// is known.
std::filesystem::path XdgBaseDirectory(const char* variable, std::string_view home_relative);

// The last valid entry for `key` (e.g. "XDG_VIDEOS_DIR") in the text of a
// user-dirs.dirs file. An entry reads KEY="$HOME/sub", KEY="$HOME" or
// KEY="/absolute", with backslash escaping the next character; entries
// relative to the home folder need a non-empty `home`. Lines holding a NUL
// byte or no closing quote are skipped. Empty when there is no valid entry.
std::filesystem::path ParseUserDirsEntry(std::string_view text, std::string_view key,
                                         const std::filesystem::path& home);

// The user's folder of that key from $XDG_CONFIG_HOME/user-dirs.dirs, else
// the home folder joined with `default_name`; empty when neither is known.
// Nothing is created.
std::filesystem::path UserDirsFolder(std::string_view key, std::string_view default_name);

}  // namespace zo::platform::detail
