#include "zo/platform/xdg_dirs.h"

#include <optional>
#include <string>

#include "zo/platform/app_paths_os.h"
#include "zo/platform/path_utils.h"

namespace zo::platform::detail {
namespace {

namespace fs = std::filesystem;

// user-dirs.dirs is a few hundred bytes; anything much larger is not one.
constexpr std::size_t kUserDirsFileLimit = 64 * 1024;

fs::path AbsoluteHome() {
  fs::path home = UserHomeDirectory();
  return home.is_absolute() ? home : fs::path();
}

void SkipBlanks(std::string_view line, std::size_t& at) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
}

std::optional<fs::path> ParseLine(std::string_view line, std::string_view key, const fs::path& home) {
  // A NUL would cut the path short wherever it is handed to the system.
  if (line.find('\0') != std::string_view::npos) return std::nullopt;
  std::size_t at = 0;
  SkipBlanks(line, at);
  if (line.substr(at, key.size()) != key) return std::nullopt;
  at += key.size();
  SkipBlanks(line, at);
  if (at >= line.size() || line[at] != '=') return std::nullopt;
  ++at;
  SkipBlanks(line, at);
  if (at >= line.size() || line[at] != '"') return std::nullopt;
  ++at;
  const std::string_view rest = line.substr(at);
  bool relative = false;
  if (rest.starts_with("$HOME/")) {
    relative = true;
    at += 6;
  } else if (rest.starts_with("$HOME\"")) {
    relative = true;
    at += 5;
  } else if (!rest.starts_with("/")) {
    return std::nullopt;
  }
  std::string value;
  bool closed = false;
  for (; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '"') {
      closed = true;
      break;
    }
    if (c == '\\' && at + 1 < line.size()) ++at;
    value.push_back(line[at]);
  }
  if (!closed) return std::nullopt;
  if (!relative) return fs::path(value);
  if (home.empty()) return std::nullopt;
  return value.empty() ? home : home / value;
}

}  // namespace

fs::path XdgBaseDirectory(const char* variable, std::string_view home_relative) {
  const std::optional<std::string> value = EnvironmentValue(variable);
  if (value && !value->empty() && (*value)[0] == '/') return fs::path(*value);
  const fs::path home = AbsoluteHome();
  if (home.empty()) return {};
  return home / home_relative;
}

fs::path ParseUserDirsEntry(std::string_view text, std::string_view key, const fs::path& home) {
  fs::path found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (std::optional<fs::path> entry = ParseLine(line, key, home)) found = std::move(*entry);
  }
  return found;
}

fs::path UserDirsFolder(std::string_view key, std::string_view default_name) {
  const fs::path home = AbsoluteHome();
  const fs::path config = XdgBaseDirectory("XDG_CONFIG_HOME", ".config");
  if (!config.empty()) {
    if (std::optional<std::string> text = ReadSmallFile(config / "user-dirs.dirs", kUserDirsFileLimit)) {
      fs::path entry = ParseUserDirsEntry(*text, key, home);
      if (!entry.empty()) return entry;
    }
  }
  if (home.empty()) return {};
  return home / default_name;
}

}  // namespace zo::platform::detail
