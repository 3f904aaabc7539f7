#include "zo/platform/json_file.h"

#include <cstdint>

#include "zo/platform/durable_file.h"
#include "zo/platform/durable_file_ops.h"
#include "zo/platform/ops_descriptor.h"
#include "zo/platform/path_utils.h"
#include "zo/platform/staging_paths.h"

namespace zo::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kReadChunk = 8192;

// The system stops reading a path at a NUL, so such a path would name some
// other file.
bool HoldsNul(const fs::path& path) { return path.native().find('\0') != std::string::npos; }

bool Exists(const fs::path& path) {
  const FileStatus status = ActiveFileOps().Status(path, /*follow_links=*/true);
  return status.error == 0 && status.kind != FileKind::NotFound && status.kind != FileKind::Unknown;
}

// Copies a file that could not be used to <name>.unreadable unless a copy is
// already there. True when the evidence is safe: a copy was made now, or an
// earlier one is kept.
bool PreserveUnreadable(const fs::path& file) {
  const fs::path copy = PathWithSuffix(file, L".unreadable");
  const FileStatus status = ActiveFileOps().Status(copy, /*follow_links=*/false);
  if (status.error != 0) return false;
  if (status.kind != FileKind::NotFound) return status.kind == FileKind::Regular;
  return CopyFileDurable(file, copy);
}

}  // namespace

bool Json::ReadFile(const fs::path& path, Json* out, std::string* error, std::function<bool()> cancel,
                    size_t maxBytes) {
  auto fail = [error](const char* reason) {
    if (error != nullptr) *error = reason;
    return false;
  };
  if (out == nullptr) return false;
  if (cancel && cancel()) return fail("canceled");
  if (path.empty() || HoldsNul(path)) return fail("file not found");

  FileOps& ops = ActiveFileOps();
  const FileStatus status = ops.Status(path, /*follow_links=*/true);
  if (status.error != 0 || status.kind == FileKind::NotFound || status.kind == FileKind::Unknown) {
    return fail("file not found");
  }
  detail::OpsDescriptor fd(ops, ops.OpenForRead(path, /*follow_links=*/true));
  if (!fd.valid()) return fail("cannot open file");

  std::string bytes;
  // Only a regular file's size is known; devices and pipes are read until
  // their end or the limit, whichever comes first.
  if (status.kind == FileKind::Regular) {
    if (static_cast<std::uint64_t>(status.size) > maxBytes) return fail("file exceeds the read size limit");
    bytes.reserve(static_cast<size_t>(status.size));
  }
  char chunk[kReadChunk];
  for (;;) {
    const long long n = ops.Read(fd.get(), chunk, sizeof chunk);
    if (n < 0) return fail("cannot read complete file");
    if (n == 0) break;
    if (static_cast<size_t>(n) > maxBytes - bytes.size()) return fail("file exceeds the read size limit");
    bytes.append(chunk, static_cast<size_t>(n));
    if (cancel && cancel()) return fail("canceled");
  }
  fd.Close();

  Json value;
  std::string parse_error;
  if (!Parse(bytes, &value, &parse_error, cancel, {}, /*rejectDuplicateKeys=*/false)) {
    if (error != nullptr) *error = std::move(parse_error);
    return false;
  }
  *out = std::move(value);
  if (error != nullptr) error->clear();
  return true;
}

Json::Load Json::ReadFileWithBackup(const fs::path& path, Json* out,
                                    std::function<bool(const Json&)> validator, std::function<bool()> cancel,
                                    size_t maxBytes) {
  Load result;
  if (out == nullptr) return result;
  if (cancel && cancel()) {
    result.outcome = LoadOutcome::kCanceled;
    return result;
  }
  if (HoldsNul(path)) return result;

  const fs::path backup = BackupPathFor(path);
  const bool file_exists = Exists(path);
  const bool backup_exists = Exists(backup);
  if (!file_exists && !backup_exists) return result;

  auto stopped = [&cancel](const std::string& reason) {
    return reason.starts_with("canceled") || (cancel && cancel());
  };
  // Reads one candidate into `value`; false with `reason` set when it cannot
  // be used.
  auto usable = [&](const fs::path& candidate, Json* value, std::string* reason) {
    if (!ReadFile(candidate, value, reason, cancel, maxBytes)) return false;
    if (!validator || validator(*value)) {
      reason->clear();
      return true;
    }
    if (reason->empty()) *reason = "not usable by this version";
    return false;
  };

  if (file_exists) {
    Json value;
    if (usable(path, &value, &result.fileError)) {
      *out = std::move(value);
      result.outcome = LoadOutcome::kFromFile;
      return result;
    }
    if (stopped(result.fileError)) {
      result.outcome = LoadOutcome::kCanceled;
      return result;
    }
    if (!backup_exists) {
      PreserveUnreadable(path);
      result.outcome = LoadOutcome::kUnreadable;
      return result;
    }
  }

  Json value;
  if (usable(backup, &value, &result.backupError)) {
    *out = std::move(value);
    // The file's content is replaced only once a copy of it is safe; when no
    // copy can be made the file stays as it is for the user to rescue.
    if (!file_exists || PreserveUnreadable(path)) RestoreFile(backup, path);
    result.outcome = LoadOutcome::kFromBackup;
    return result;
  }
  if (stopped(result.backupError)) {
    result.outcome = LoadOutcome::kCanceled;
    return result;
  }
  if (file_exists) PreserveUnreadable(path);
  PreserveUnreadable(backup);
  result.outcome = LoadOutcome::kUnreadable;
  return result;
}

bool Json::WriteFile(const fs::path& path, const Json& value, int indent) {
  if (path.empty() || HoldsNul(path)) return false;
  return CommitTextFile(path, value.Write(indent));
}

}  // namespace zo::platform
