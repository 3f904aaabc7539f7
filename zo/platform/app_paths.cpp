#include "zo/platform/app_paths.h"

#include <string>

#include "zo/core/app_info.h"
#include "zo/core/text.h"
#include "zo/platform/app_paths_os.h"
#include "zo/platform/path_text.h"
#include "zo/platform/runtime_folder.h"
#include "zo/platform/xdg_dirs.h"

namespace zo::platform {
namespace {

namespace fs = std::filesystem;

// A name from the application identity as path bytes; nothing when it holds
// a NUL, which the system would take for the end of the path.
std::optional<std::string> NameBytes(const std::wstring& name) {
  std::string bytes = PathBytesFromWide(name);
  if (bytes.find('\0') != std::string::npos) return std::nullopt;
  return bytes;
}

std::string OverrideVariableName(const std::wstring& identifier) {
  std::string name = ToUtf8(identifier);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name + "_DATA_DIR";
}

fs::path ResourceFolderBeside(const fs::path& executable, const std::string& folder_name) {
  const fs::path folder = executable.parent_path();
  fs::path bundled = folder / "resources";
  if (detail::IsFolder(bundled)) return bundled;
  fs::path installed = (folder.parent_path() / "share" / folder_name).lexically_normal();
  if (detail::IsFolder(installed)) return installed;
  return bundled;
}

}  // namespace

std::optional<AppPaths> ResolveAppPaths() {
  const AppInfo& info = GetAppInfo();
  const std::optional<std::string> folder_name = NameBytes(info.identifier);
  const std::optional<std::string> library_name = NameBytes(info.libraryFileName);
  const std::optional<std::string> settings_name = NameBytes(info.settingsFileName);
  const std::optional<std::string> workspaces_name = NameBytes(info.workspacesFileName);
  if (!folder_name || folder_name->empty() || !library_name || !settings_name || !workspaces_name) {
    return std::nullopt;
  }

  AppPaths paths;
  fs::path config_directory;
  const std::optional<std::string> moved =
      detail::EnvironmentValue(OverrideVariableName(info.identifier).c_str());
  if (moved && !moved->empty()) {
    paths.dataDirectory = fs::path(*moved);
    paths.cacheDirectory = paths.dataDirectory / "Cache";
    config_directory = paths.dataDirectory;
  } else {
    const fs::path config_home = detail::XdgBaseDirectory("XDG_CONFIG_HOME", ".config");
    const fs::path data_home = detail::XdgBaseDirectory("XDG_DATA_HOME", ".local/share");
    const fs::path cache_home = detail::XdgBaseDirectory("XDG_CACHE_HOME", ".cache");
    if (config_home.empty() || data_home.empty() || cache_home.empty()) return std::nullopt;
    config_directory = config_home / *folder_name;
    paths.dataDirectory = data_home / *folder_name;
    paths.cacheDirectory = cache_home / *folder_name;
    if (!detail::CreatePrivateFolders(config_directory) ||
        !detail::CreatePrivateFolders(paths.dataDirectory) ||
        !detail::CreatePrivateFolders(paths.cacheDirectory)) {
      return std::nullopt;
    }
  }

  const fs::path runtime = PrivateRuntimeDirectory();
  if (runtime.empty()) return std::nullopt;
  paths.temporaryDirectory = runtime / *folder_name;
  if (!EnsurePrivateFolder(paths.temporaryDirectory)) return std::nullopt;

  const fs::path executable = detail::ExecutablePath();
  if (executable.empty()) return std::nullopt;
  paths.resourceDirectory = ResourceFolderBeside(executable, *folder_name);

  paths.libraryFile = paths.dataDirectory / *library_name;
  paths.settingsFile = config_directory / *settings_name;
  paths.workspacesFile = config_directory / *workspaces_name;
  paths.layoutsFile = paths.workspacesFile;
  paths.folderAccessFile = paths.dataDirectory / "folder-access.dat";
  paths.startupLogFile = paths.dataDirectory / "startup.log";
  paths.autosaveDirectory = paths.dataDirectory / "Autosave";
  paths.peaksDirectory = paths.cacheDirectory / "peaks";
  paths.filmstripsDirectory = paths.cacheDirectory / "filmstrips";
  paths.proxiesDirectory = paths.cacheDirectory / "proxies";
  paths.previewsDirectory = paths.cacheDirectory / "previews";

  for (const fs::path* folder : {&config_directory, &paths.dataDirectory, &paths.cacheDirectory,
                                 &paths.autosaveDirectory, &paths.peaksDirectory, &paths.filmstripsDirectory,
                                 &paths.proxiesDirectory, &paths.previewsDirectory}) {
    if (!detail::CreatePrivateFolders(*folder)) return std::nullopt;
  }
  return paths;
}

fs::path UserVideosDirectory() {
  const fs::path videos = detail::UserDirsFolder("XDG_VIDEOS_DIR", "Videos");
  if (!videos.empty() && detail::CreateUserFolders(videos)) return videos;
  const std::optional<std::string> home = detail::EnvironmentValue("HOME");
  if (home && !home->empty()) return fs::path(*home) / "Videos";
  return {};
}

}  // namespace zo::platform
