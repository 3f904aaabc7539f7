#include <cstdlib>
#include <string>

#include "zo/platform/media_scan_exclusions_os.h"
#include "zo/platform/path_utils.h"

namespace zo::platform::detail {
namespace {

namespace fs = std::filesystem;

// Kernel and runtime file systems and the shared temporary folders. A scan
// that starts above them (at "/", say) must not wander into /proc or /sys.
constexpr std::string_view kSystemFolders[] = {"/proc", "/sys", "/dev", "/run", "/tmp", "/var/tmp"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// ".Trash-<uid>": the trash folder a file manager keeps per user at the top
// of a removable or network volume.
bool IsVolumeTrashName(std::string_view name) {
  constexpr std::string_view kPrefix = ".trash-";
  if (name.size() <= kPrefix.size()) return false;
  for (std::size_t i = 0; i < kPrefix.size(); ++i)
    if (FoldAscii(name[i]) != kPrefix[i]) return false;
  for (std::size_t i = kPrefix.size(); i < name.size(); ++i)
    if (!IsDigit(name[i])) return false;
  return true;
}

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback under the home folder; empty when neither is known.
fs::path XdgFolder(const char* variable, const char* under_home) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return fs::path(value);
  const fs::path home = UserHomeDirectory();
  if (!home.is_absolute()) return {};
  return home / under_home;
}

std::string Normal(const fs::path& path) {
  std::string text = path.lexically_normal().native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

bool IsSystemScanExcludedFolder(const fs::path& folder, std::string_view name) {
  if (IsVolumeTrashName(name)) return true;
  if (!folder.is_absolute()) return false;
  const std::string text = Normal(folder);
  for (std::string_view system : kSystemFolders)
    if (text == system) return true;
  // The cache home holds derived files (thumbnails included); the home trash
  // holds what the user threw away.
  const fs::path cache = XdgFolder("XDG_CACHE_HOME", ".cache");
  if (!cache.empty() && text == Normal(cache)) return true;
  const fs::path data = XdgFolder("XDG_DATA_HOME", ".local/share");
  if (!data.empty() && text == Normal(data / "Trash")) return true;
  return false;
}

}  // namespace zo::platform::detail
