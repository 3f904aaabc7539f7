#include "reelmint/project/shipped_asset_extraction.h"

#include <fstream>
#include <mutex>
#include <system_error>

#include "zo/platform/app_paths.h"
#include "zo/platform/durable_file.h"

namespace rmt::project::detail {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kStampHeader = "kelo-shipped-v1";
constexpr std::string_view kStampName = ".stamp";

// Held for a whole extraction run; a process-wide lock of its own, apart from
// the once-flag, so that runs over other folders (and tests) serialise too.
std::mutex& ShippedAssetMutex() {
  static std::mutex mutex;
  return mutex;
}

// Follows links; an error counts as "not a regular file".
bool IsRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The folder exists as a real folder (not through a link) or was created so.
bool EnsureRealFolder(const fs::path& folder) {
  std::error_code ec;
  fs::file_status status = fs::symlink_status(folder, ec);
  if (status.type() == fs::file_type::not_found) {
    fs::create_directory(folder, ec);
    if (ec && ec != std::errc::file_exists) return false;
    status = fs::symlink_status(folder, ec);
  }
  return !ec && status.type() == fs::file_type::directory;
}

// Creates `root` (with its ancestors) and every folder between it and
// `folder`, refusing any step below the data directory that is a link or not
// a folder. `folder` must lie inside `root`.
bool EnsureFoldersBelow(const fs::path& root, const fs::path& folder) {
  std::error_code ec;
  if (root.has_parent_path()) {
    fs::create_directories(root.parent_path(), ec);
    if (ec) return false;
  }
  if (!EnsureRealFolder(root)) return false;
  const fs::path inside = folder.lexically_relative(root);
  if (inside.empty()) return false;
  fs::path current = root;
  for (const fs::path& part : inside) {
    if (part == ".") continue;
    if (part == "..") return false;
    current /= part;
    if (!EnsureRealFolder(current)) return false;
  }
  return true;
}

// The extracted copy is a regular file of its own (not a link) with the
// entry's size. A same-size edit is not detected: that would cost reading
// every file on each start.
bool ExtractedCopyIntact(const fs::path& file, std::uint32_t size) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(file, ec);
  if (ec || status.type() != fs::file_type::regular) return false;
  const std::uintmax_t actual = fs::file_size(file, ec);
  return !ec && actual == size;
}

bool StampMatches(const fs::path& stampFile, const std::string& expected) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(stampFile, ec);
  if (ec || status.type() != fs::file_type::regular) return false;
  const std::uintmax_t size = fs::file_size(stampFile, ec);
  if (ec || size != expected.size()) return false;
  std::ifstream in(stampFile, std::ios::binary);
  if (!in) return false;
  std::string content(expected.size(), '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  if (static_cast<std::size_t>(in.gcount()) != content.size()) return false;
  // Grown since the size was read: not the stamp we expect.
  if (in.peek() != std::char_traits<char>::eof()) return false;
  return content == expected;
}

enum class ExtractMode { Always, WhenMissing };

// The per-asset step: skipped when the resources folder has the file, when
// the path is refused, or when the source has no usable entry for it.
void ExtractAsset(const zo::platform::AppPaths& paths, const fs::path& root, const ShippedAssetSource& source,
                  std::string_view relative, ExtractMode mode, bool& allWritten) {
  if (const auto bundled = JoinRelative(paths.resourceDirectory, relative); bundled && IsRegularFile(*bundled)) {
    return;
  }
  const auto destination = JoinRelative(root, relative);
  if (!destination) return;
  const auto bytes = UsableEntryBytes(source, relative);
  if (!bytes) return;
  if (mode == ExtractMode::WhenMissing && ExtractedCopyIntact(*destination, static_cast<std::uint32_t>(bytes->size()))) {
    return;
  }
  if (!WriteFileAtomically(root, *destination, *bytes)) allWritten = false;
}

}  // namespace

ShippedAssetSource CompiledShippedAssets() {
  return {rmt::assets::CompiledAssetTable(), rmt::assets::CompiledAssetBlock()};
}

std::vector<std::string_view> ShippedPaths(const ShippedAssetSource& source) {
  std::vector<std::string_view> paths;
  paths.reserve(source.entries.size());
  for (const rmt::assets::CompiledAssetEntry& entry : source.entries) {
    if (entry.relativePath.starts_with("graphic-fonts/") || entry.relativePath.starts_with("graphic-sounds/")) {
      paths.push_back(entry.relativePath);
    }
  }
  return paths;
}

std::optional<fs::path> JoinRelative(const fs::path& base, std::string_view relative) {
  if (relative.empty()) return std::nullopt;
  if (relative.find("..") != std::string_view::npos) return std::nullopt;
  if (relative.front() == '/' || relative.front() == '\\') return std::nullopt;
  if (relative.find("//") != std::string_view::npos) return std::nullopt;
  fs::path joined = base;
  std::size_t start = 0;
  while (start < relative.size()) {
    const std::size_t slash = relative.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? relative.size() : slash;
    joined /= fs::path(std::string(relative.substr(start, end - start)));
    start = end + 1;
  }
  return joined;
}

fs::path ExtractedRoot(const zo::platform::AppPaths& paths) { return paths.dataDirectory / "shipped"; }

std::optional<std::span<const unsigned char>> UsableEntryBytes(const ShippedAssetSource& source,
                                                               std::string_view relativePath) {
  for (const rmt::assets::CompiledAssetEntry& entry : source.entries) {
    if (entry.relativePath != relativePath) continue;
    if (entry.size == 0 || entry.offset > source.block.size() || entry.size > source.block.size() - entry.offset) {
      return std::nullopt;
    }
    return source.block.subspan(entry.offset, entry.size);
  }
  return std::nullopt;
}

bool WriteFileAtomically(const fs::path& root, const fs::path& destination, std::span<const unsigned char> bytes) {
  if (destination.empty() || !destination.has_parent_path()) return false;
  if (!EnsureFoldersBelow(root, destination.parent_path())) return false;
  std::error_code ec;
  // A link where the file belongs is replaced, never written through.
  if (fs::is_symlink(fs::symlink_status(destination, ec)) && !fs::remove(destination, ec)) return false;
  return zo::platform::CreateFileAtomically(destination, [&](const fs::path& staging) {
    std::ofstream out(staging, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    if (!bytes.empty()) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    return !out.fail() && !out.bad();
  });
}

std::string StampText(const ShippedAssetSource& source) {
  const std::vector<std::string_view> shipped = ShippedPaths(source);
  std::string text;
  text.append(kStampHeader).push_back('\n');
  text.append(std::to_string(shipped.size())).push_back('\n');
  for (std::string_view path : shipped) text.append(path).push_back('\n');
  for (const rmt::assets::CompiledAssetEntry& entry : source.entries) text.append(entry.sha256).push_back('\n');
  return text;
}

void RunShippedAssetExtraction(const zo::platform::AppPaths& paths, const ShippedAssetSource& source) {
  std::lock_guard<std::mutex> lock(ShippedAssetMutex());
  const std::vector<std::string_view> shipped = ShippedPaths(source);
  bool bundleComplete = true;
  for (std::string_view relative : shipped) {
    const auto bundled = JoinRelative(paths.resourceDirectory, relative);
    if (!bundled || !IsRegularFile(*bundled)) {
      bundleComplete = false;
      break;
    }
  }
  if (bundleComplete) return;

  const fs::path root = ExtractedRoot(paths);
  const std::string stamp = StampText(source);
  const bool stampMatches = StampMatches(root / kStampName, stamp);
  const ExtractMode mode = stampMatches ? ExtractMode::WhenMissing : ExtractMode::Always;
  bool allWritten = true;
  for (std::string_view relative : shipped) ExtractAsset(paths, root, source, relative, mode, allWritten);
  ExtractAsset(paths, root, source, kFillerAssetPath, mode, allWritten);
  if (stampMatches || !allWritten) return;
  const auto* begin = reinterpret_cast<const unsigned char*>(stamp.data());
  WriteFileAtomically(root, root / kStampName, std::span<const unsigned char>(begin, stamp.size()));
}

fs::path LocateShippedAsset(const zo::platform::AppPaths& paths, std::string_view relativePath) {
  const auto bundled = JoinRelative(paths.resourceDirectory, relativePath);
  if (!bundled) return {};
  if (IsRegularFile(*bundled)) return *bundled;
  if (const auto extracted = JoinRelative(ExtractedRoot(paths), relativePath); extracted && IsRegularFile(*extracted)) {
    return *extracted;
  }
  return *bundled;
}

}  // namespace rmt::project::detail
