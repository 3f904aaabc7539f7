#include "zo/platform/staging_paths.h"

#include <atomic>
#include <cstdint>
#include <string>

#include "zo/platform/durable_file_ops.h"
#include "zo/platform/ops_descriptor.h"
#include "zo/platform/path_utils.h"

namespace zo::platform {
namespace {

namespace fs = std::filesystem;

std::atomic<std::uint64_t> g_unique_staging_counter{0};

std::wstring Hex(std::uint64_t value) {
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring out;
  do {
    out.insert(out.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return out;
}

fs::path FolderOf(const fs::path& path) {
  fs::path parent = path.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

fs::path StagingPathFor(const fs::path& destination) {
  if (destination.empty()) return {};
  return PathWithStemSuffix(destination, L".tmp-" + StagingFileToken());
}

fs::path UniqueStagingPathFor(const fs::path& destination) {
  if (destination.empty()) return {};
  const std::uint64_t n = g_unique_staging_counter.fetch_add(1, std::memory_order_relaxed) + 1;
  return PathWithStemSuffix(destination, L".tmp-" + StagingFileToken() + Hex(n));
}

fs::path BackupPathFor(const fs::path& file) { return PathWithSuffix(file, L".bak"); }

bool NativeReplaceFile(const fs::path& source, const fs::path& destination) {
  if (source.empty() || destination.empty()) return false;
  FileOps& ops = ActiveFileOps();
  const FileStatus source_status = ops.Status(source, /*follow_links=*/false);
  if (source_status.kind != FileKind::Regular) return false;
  const FileStatus destination_status = ops.Status(destination, /*follow_links=*/true);
  if (destination_status.error != 0 || destination_status.kind == FileKind::Directory) return false;
  const bool destination_exists = destination_status.kind != FileKind::NotFound;

  const fs::path copy = UniqueStagingPathFor(destination);
  {
    detail::OpsDescriptor in(ops, ops.OpenForRead(source, /*follow_links=*/false));
    if (!in.valid()) return false;
    detail::OpsDescriptor out(ops, ops.CreateExclusive(copy, 0600));
    if (!out.valid()) return false;
    const bool written = ops.CopyData(in.get(), out.get()) == 0 &&
                         ops.SetPermissions(out.get(), source_status.permissions & 0777) == 0 &&
                         ops.SyncFile(out.get()) == 0 && out.Close() == 0;
    if (!written) {
      out.Close();
      RemoveFile(copy);
      return false;
    }
  }
  const int renamed =
      destination_exists ? ops.Rename(copy, destination) : ops.RenameNoReplace(copy, destination);
  if (renamed != 0) {
    RemoveFile(copy);
    return false;
  }
  ops.SyncFolder(FolderOf(destination));
  // The destination holds the new content now; a source that cannot be
  // removed is only a left-over staging file, which the next sweep takes.
  RemoveFile(source);
  return true;
}

}  // namespace zo::platform
