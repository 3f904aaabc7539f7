#pragma once
// The user's Desktop and Documents folders, used as default folders
// (screenshots, fallbacks for missing folders). Taken from the user's
// user-dirs.dirs (XDG_DESKTOP_DIR, XDG_DOCUMENTS_DIR), else ~/Desktop and
// ~/Documents. Nothing is created, so the folder may not exist. Safe on any
// thread.

#include <filesystem>

namespace zo::platform {

// Empty when the home folder is unknown and no entry names the folder.
std::filesystem::path UserDesktopDirectory();
std::filesystem::path UserDocumentsDirectory();

}  // namespace zo::platform
