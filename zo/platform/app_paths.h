#pragma once
// Where a program keeps its per-user files, and the user's movies folder.
//
// Every part of the tree that stores something asks ResolveAppPaths for these
// paths instead of building its own. On this platform the folders follow the
// XDG base directories, named after the application identifier of
// zo::GetAppInfo():
//   settings files (settingsFile, workspacesFile, layoutsFile; other
//     settings-like files belong beside settingsFile) -> $XDG_CONFIG_HOME/<id>
//   dataDirectory and the files under it               -> $XDG_DATA_HOME/<id>
//   cacheDirectory and its subfolders                  -> $XDG_CACHE_HOME/<id>
//   temporaryDirectory                                 -> <private runtime folder>/<id>
// (each base falling back to ~/.config, ~/.local/share and ~/.cache when its
// variable is unset or not absolute). The environment variable
// <ID>_DATA_DIR (identifier upper-cased, e.g. REELMINT_DATA_DIR), when set and
// not empty, moves the whole tree: settings and data files go to that folder
// and the caches to its "Cache" subfolder.
//
// Folders this code creates are created with mode 0700. Nothing is cached:
// every call reads the environment again. Safe on any thread.

#include <filesystem>
#include <optional>

namespace zo::platform {

struct AppPaths {
  std::filesystem::path dataDirectory;
  std::filesystem::path cacheDirectory;
  std::filesystem::path temporaryDirectory;
  // Read-only files shipped with the program: <exe dir>/resources when that
  // folder exists, else <exe dir>/../share/<id> when that exists, else
  // <exe dir>/resources.
  std::filesystem::path resourceDirectory;
  std::filesystem::path libraryFile;
  std::filesystem::path settingsFile;
  std::filesystem::path workspacesFile;
  std::filesystem::path layoutsFile;  // always the same path as workspacesFile
  std::filesystem::path folderAccessFile;
  std::filesystem::path startupLogFile;
  std::filesystem::path autosaveDirectory;
  std::filesystem::path peaksDirectory;
  std::filesystem::path filmstripsDirectory;
  std::filesystem::path proxiesDirectory;
  std::filesystem::path previewsDirectory;
};

// The program's folders and files, with every folder of the record created.
// Nothing when any folder cannot be found or created, when the identifier or
// a file name of the application identity holds a NUL character, or when the
// executable's location cannot be read.
std::optional<AppPaths> ResolveAppPaths();

// The user's movies folder, the default place for exports and recordings:
// XDG_VIDEOS_DIR of the user's user-dirs.dirs, else ~/Videos, created when
// missing. When that fails: $HOME/Videos (not created) when HOME is set and
// not empty, else an empty path.
std::filesystem::path UserVideosDirectory();

}  // namespace zo::platform
