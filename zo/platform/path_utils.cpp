#include "zo/platform/path_utils.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zo/platform/path_text.h"
#include "zo/platform/path_utils_os.h"
#include "zo/platform/runtime_folder.h"

namespace zo::platform {
namespace {

namespace fs = std::filesystem;

std::atomic<std::uint64_t> g_sibling_counter{0};
std::atomic<std::uint64_t> g_probe_counter{0};

bool IsTypedBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring_view StripBlanks(std::wstring_view text) {
  while (!text.empty() && IsTypedBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTypedBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::int64_t SteadyTicks() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

std::wstring ComputeStagingToken() {
  const std::uint64_t values[3] = {
      static_cast<std::uint64_t>(detail::CurrentProcessId()),
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()),
      static_cast<std::uint64_t>(SteadyTicks()),
  };
  std::uint64_t p = 0x14650fb0739d0383ull;
  for (std::uint64_t v : values) {
    const std::uint64_t s = p ^ (v + 0x9e3779b97f4a7c15ull + (p << 6) + (p >> 2));
    p = s * 0x100000001b3ull;
  }
  const std::uint64_t folded = p ^ (p >> 32);
  const auto low = static_cast<std::uint32_t>(folded);
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring token(8, L'0');
  for (int i = 0; i < 8; ++i) token[7 - i] = kDigits[(low >> (4 * i)) & 0xF];
  return token;
}

// Replaces characters that cannot stand in a single file name.
std::wstring SanitizedNamePart(std::wstring_view text) {
  std::wstring out(text);
  for (auto& c : out) {
    if (static_cast<std::uint32_t>(c) < 0x20) {
      c = L'_';
      continue;
    }
    switch (c) {
      case L'"':
      case L'*':
      case L'/':
      case L':':
      case L'<':
      case L'>':
      case L'?':
      case L'\\':
      case L'|':
        c = L'_';
        break;
      default:
        break;
    }
  }
  return out;
}

}  // namespace

fs::path NormalizePathLexically(const fs::path& path) {
  if (path.empty()) return {};
  if (path.has_root_directory()) return path.lexically_normal();
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec || absolute.empty()) return path.lexically_normal();
  return absolute.lexically_normal();
}

fs::path UserHomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return fs::path(home);
  std::string from_database = detail::PasswordDatabaseHome();
  if (!from_database.empty()) return fs::path(std::move(from_database));
  return {};
}

fs::path ExpandUserPath(const fs::path& path) {
  const std::string& text = path.native();
  const bool tilde_alone = text == "~";
  const bool tilde_slash = text.size() >= 2 && text[0] == '~' && text[1] == '/';
  if (!tilde_alone && !tilde_slash) return path;
  fs::path home = UserHomeDirectory();
  if (home.empty()) return path;
  size_t rest = 1;
  while (rest < text.size() && text[rest] == '/') ++rest;
  if (rest == text.size()) return home;
  return home / text.substr(rest);
}

fs::path ResolveTypedPath(std::wstring_view typed, const fs::path& base) {
  std::wstring_view text = StripBlanks(typed);
  if (text.empty()) return {};
  if (text.size() >= 2 && (text.front() == L'\'' || text.front() == L'"') && text.back() == text.front()) {
    text = StripBlanks(text.substr(1, text.size() - 2));
    if (text.empty()) return {};
  }
  fs::path path = ExpandUserPath(fs::path(PathBytesFromWide(text)));
  if (!path.has_root_directory() && !base.empty()) path = base / path;
  return path.lexically_normal();
}

bool IsNetworkPath(const fs::path&) { return false; }

fs::path PathWithSuffix(const fs::path& path, std::wstring_view suffix) {
  return fs::path(path.native() + PathBytesFromWide(suffix));
}

fs::path PathWithStemSuffix(const fs::path& path, std::wstring_view suffix) {
  if (!path.has_extension()) return PathWithSuffix(path, suffix);
  const std::string name = path.stem().native() + PathBytesFromWide(suffix) + path.extension().native();
  return path.parent_path() / name;
}

const std::wstring& StagingFileToken() {
  static const std::wstring token = ComputeStagingToken();
  return token;
}

fs::path ProcessUniqueTempDirectory(std::wstring_view prefix) {
  std::error_code ec;
  fs::path folder = PrivateRuntimeDirectory();
  if (folder.empty()) {
    // Only when neither the runtime folder nor the cache home can hold a
    // private folder; the caller creates the folder and must fail when it
    // already exists.
    folder = fs::temp_directory_path(ec);
    if (ec || folder.empty()) folder = "/tmp";
  }
  fs::path canonical = fs::weakly_canonical(folder, ec);
  if (!ec && !canonical.empty()) folder = std::move(canonical);

  std::wstring name(prefix);
  for (auto& c : name) {
    if (static_cast<std::uint32_t>(c) < 0x20 || c == L'/' || c == L':' || c == L'\\') c = L'-';
  }
  if (name.empty()) name = L"zo";
  name += L'-';
  name += StagingFileToken();
  return folder / PathBytesFromWide(name);
}

fs::path ProcessUniqueSiblingPath(const fs::path& reference, std::wstring_view stem,
                                  std::wstring_view extension) {
  std::wstring name = SanitizedNamePart(stem);
  while (!name.empty() && (name.back() == L' ' || name.back() == L'.')) name.pop_back();
  if (name.empty()) name = L"media";
  if (name.size() > 160) name.resize(160);
  // The extension is cleaned like the stem so that the result stays one name
  // inside the reference's folder.
  std::wstring ext = SanitizedNamePart(extension);
  if (!ext.empty() && ext.front() != L'.') ext.insert(ext.begin(), L'.');

  const std::uint64_t n = g_sibling_counter.fetch_add(1, std::memory_order_relaxed) + 1;
  name += L'-';
  name += StagingFileToken();
  name += L'-';
  name += std::to_wstring(n);
  name += ext;
  return reference.parent_path() / PathBytesFromWide(name);
}

bool RemoveFile(const fs::path& path) {
  std::error_code ec;
  if (fs::remove(path, ec)) return true;
  if (ec) return false;
  const fs::file_status status = fs::symlink_status(path, ec);
  return status.type() == fs::file_type::not_found;
}

bool DirectoryAcceptsNewFiles(const fs::path& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  const fs::file_status status = fs::status(folder, ec);
  if (ec || !fs::is_directory(status)) return false;
  // The probe is created exclusively, so an existing entry of that name (or
  // a planted link) is never opened; a clash just takes the next name.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::uint64_t c = g_probe_counter.fetch_add(1, std::memory_order_relaxed);
    const std::string name = ".zo-write-probe-" + std::to_string(SteadyTicks()) + "-" + std::to_string(c);
    const fs::path probe = folder / name;
    switch (detail::CreateProbeFile(probe)) {
      case detail::ProbeCreate::Created:
        fs::remove(probe, ec);
        return true;
      case detail::ProbeCreate::Failed:
        return false;
      case detail::ProbeCreate::AlreadyExists:
        break;
    }
  }
  return false;
}

bool FileAcceptsWrites(const fs::path& file) {
  if (file.empty()) return false;
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (ec || !fs::exists(status)) return true;
  if (fs::is_directory(status)) return false;
  return detail::OpenForAppendProbe(file);
}

}  // namespace zo::platform
