#include "zo/platform/durable_file.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "zo/platform/durable_file_internal.h"
#include "zo/platform/durable_file_ops.h"
#include "zo/platform/file_identity.h"
#include "zo/platform/ops_descriptor.h"
#include "zo/platform/path_text.h"
#include "zo/platform/path_utils.h"
#include "zo/platform/staging_paths.h"

namespace zo::platform {
namespace {

namespace fs = std::filesystem;
using detail::OpsDescriptor;

constexpr std::size_t kCompareBlock = 8192;
// A newly created destination gets the usual mode of a new document (the
// umask applies); when a destination exists the staging file stays private
// until it takes the destination's own bits at publication.
constexpr unsigned kNewFileMode = 0666;
constexpr unsigned kPrivateFileMode = 0600;

fs::path FolderOf(const fs::path& path) {
  fs::path parent = path.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

// The path with links resolved as far as it exists; relative paths are taken
// from the working directory first so that every spelling meets.
fs::path ResolvedPath(const fs::path& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) return NormalizePathLexically(path);
  fs::path resolved = fs::weakly_canonical(absolute, ec);
  if (ec || resolved.empty()) return NormalizePathLexically(path);
  return resolved;
}

bool SameExistingFile(const fs::path& a, const fs::path& b) {
  const FileIdentity ia = ReadFileIdentity(a);
  if (!ia.present) return false;
  const FileIdentity ib = ReadFileIdentity(b);
  return ib.present && ia.device == ib.device && ia.fileId == ib.fileId;
}

// ---- In-process lock -------------------------------------------------------

struct LocalLockRegistry {
  std::mutex mutex;
  std::unordered_set<std::uint64_t> keys;
};

LocalLockRegistry& LocalLocks() {
  static auto* registry = new LocalLockRegistry;  // outlives every thread that may still write
  return *registry;
}

// Held while the key is in the registry. Never waits.
class DestinationLocalWriteLock {
 public:
  explicit DestinationLocalWriteLock(std::uint64_t key) : key_(key) {
    LocalLockRegistry& registry = LocalLocks();
    std::lock_guard lock(registry.mutex);
    acquired_ = registry.keys.insert(key_).second;
  }
  ~DestinationLocalWriteLock() {
    if (!acquired_) return;
    LocalLockRegistry& registry = LocalLocks();
    std::lock_guard lock(registry.mutex);
    registry.keys.erase(key_);
  }
  DestinationLocalWriteLock(const DestinationLocalWriteLock&) = delete;
  DestinationLocalWriteLock& operator=(const DestinationLocalWriteLock&) = delete;
  bool acquired() const { return acquired_; }

 private:
  std::uint64_t key_;
  bool acquired_ = false;
};

// ---- Cross-process publish lock --------------------------------------------

// One non-blocking attempt at the advisory lock on the destination's lock
// file. Without a usable lock file the lock counts as acquired unless it is
// required; a lock held elsewhere is never acquired.
class DestinationPublishLock {
 public:
  DestinationPublishLock(std::uint64_t key, bool required) : ops_(ActiveFileOps()) {
    const PublishLockAttempt attempt = ops_.TryPublishLock(detail::PublishLockFileName(key));
    switch (attempt.outcome) {
      case LockOutcome::Acquired:
        acquired_ = true;
        descriptor_ = attempt.descriptor;
        break;
      case LockOutcome::Busy:
        break;
      case LockOutcome::Failed:
        acquired_ = !required;
        break;
    }
  }
  ~DestinationPublishLock() {
    if (descriptor_ >= 0) ops_.ReleasePublishLock(descriptor_);
  }
  DestinationPublishLock(const DestinationPublishLock&) = delete;
  DestinationPublishLock& operator=(const DestinationPublishLock&) = delete;
  bool acquired() const { return acquired_; }

 private:
  FileOps& ops_;
  bool acquired_ = false;
  int descriptor_ = -1;
};

// ---- Staging names claimed by running commits --------------------------------

struct ClaimRegistry {
  std::mutex mutex;
  std::unordered_set<std::string> paths;
};

ClaimRegistry& Claims() {
  static auto* registry = new ClaimRegistry;
  return *registry;
}

std::atomic<std::uint64_t> g_recovery_counter{0};

// Reserves a staging (or recovery) name for one commit of this process. The
// preferred name is the destination's usual one, so a file left by an earlier
// run of this process is cleared by the next write; a name that a commit still
// running in this process holds is passed over for a unique variant, so two
// commits never write into one file.
class StagingClaim {
 public:
  template <class NextCandidate>
  StagingClaim(fs::path preferred, NextCandidate next) {
    if (preferred.empty()) return;
    fs::path candidate = std::move(preferred);
    for (;;) {
      std::string key = ResolvedPath(candidate).native();
      {
        ClaimRegistry& registry = Claims();
        std::lock_guard lock(registry.mutex);
        if (registry.paths.insert(key).second) {
          path_ = std::move(candidate);
          key_ = std::move(key);
          return;
        }
      }
      candidate = next();
    }
  }
  ~StagingClaim() {
    if (key_.empty()) return;
    ClaimRegistry& registry = Claims();
    std::lock_guard lock(registry.mutex);
    registry.paths.erase(key_);
  }
  StagingClaim(const StagingClaim&) = delete;
  StagingClaim& operator=(const StagingClaim&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  std::string key_;
};

// ---- Revisions ---------------------------------------------------------------

struct DestinationRevision {
  bool valid = false;
  bool exists = false;
  FileIdentity identity;
};

DestinationRevision ReadDestinationRevision(const fs::path& destination) {
  DestinationRevision revision;
  const FileStatus status = ActiveFileOps().Status(destination, /*follow_links=*/true);
  if (status.error != 0 || status.kind == FileKind::Unknown) return revision;
  if (status.kind == FileKind::NotFound) {
    revision.valid = true;
    return revision;
  }
  revision.exists = true;
  revision.identity = ReadFileIdentity(destination);
  revision.valid = revision.identity.present;
  return revision;
}

bool SameDestinationRevision(const DestinationRevision& a, const DestinationRevision& b) {
  if (!a.valid || !b.valid || a.exists != b.exists) return false;
  if (!a.exists) return true;
  return a.identity.device == b.identity.device && a.identity.size == b.identity.size &&
         a.identity.fileId == b.identity.fileId && a.identity.modifiedNs == b.identity.modifiedNs &&
         a.identity.changedNs == b.identity.changedNs;
}

// The folder's lexically normal form without a trailing separator, so that
// "dir/." and "dir" name one folder.
fs::path NormalFolder(const fs::path& folder) {
  fs::path normal = NormalizePathLexically(folder);
  if (!normal.empty() && !normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

bool IsLowerHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

namespace detail {

std::uint64_t DestinationPathKey(const fs::path& destination) {
  // Undecodable bytes travel as U+DC00 + byte, so distinct names never share
  // a key; for UTF-8 names this is the plain decoding.
  const std::wstring wide = WideFromPathBytes(ResolvedPath(destination).native());
  std::uint64_t h = 0x14650fb0739d0383ull;
  for (wchar_t c : wide) {
    const auto extended = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(c)));
    h = (h ^ extended) * 0x100000001b3ull;
  }
  return h;
}

std::string PublishLockFileName(std::uint64_t key) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string name(16, '0');
  for (int i = 0; i < 16; ++i) name[15 - i] = kDigits[(key >> (4 * i)) & 0xF];
  return name + ".lock";
}

}  // namespace detail

bool FlushFile(const fs::path& file) {
  FileOps& ops = ActiveFileOps();
  OpsDescriptor fd(ops, ops.OpenForRead(file, /*follow_links=*/true));
  if (!fd.valid()) return false;
  return ops.SyncFile(fd.get()) == 0;
}

bool FlushDirectoryChanges(const fs::path& folder) {
  FileOps& ops = ActiveFileOps();
  const FileStatus status = ops.Status(folder, /*follow_links=*/true);
  if (status.error != 0 || status.kind != FileKind::Directory) return false;
  return ops.SyncFolder(folder) == 0;
}

bool CopyFileDurable(const fs::path& source, const fs::path& destination) {
  if (source.empty() || destination.empty()) return false;
  FileOps& ops = ActiveFileOps();
  std::error_code ec;
  if (destination.has_parent_path()) fs::create_directories(destination.parent_path(), ec);

  const FileStatus source_status = ops.Status(source, /*follow_links=*/true);
  if (source_status.kind != FileKind::Regular) return false;
  const FileStatus existing = ops.Status(destination, /*follow_links=*/false);
  if (existing.error != 0 || existing.kind == FileKind::Directory) return false;
  // Copying a file onto itself is refused.
  if (existing.kind != FileKind::NotFound && SameExistingFile(source, destination)) return false;
  // The source is opened before anything at the destination goes, so a
  // source that cannot be read costs no existing copy (such as a backup).
  OpsDescriptor in(ops, ops.OpenForRead(source, /*follow_links=*/true));
  if (!in.valid()) return false;
  // The old entry is unlinked (a link, not its target) and a new file is made
  // in its place.
  if (existing.kind != FileKind::NotFound && !RemoveFile(destination)) return false;
  OpsDescriptor out(ops, ops.CreateExclusive(destination, kPrivateFileMode));
  if (!out.valid()) return false;
  if (ops.CopyData(in.get(), out.get()) != 0) return false;
  if (ops.SetPermissions(out.get(), source_status.permissions & 0777) != 0) return false;
  if (ops.SyncFile(out.get()) != 0) return false;
  if (out.Close() != 0) return false;
  return ops.SyncFolder(FolderOf(destination)) == 0;
}

bool MoveFileNoReplace(const fs::path& source, const fs::path& destination, std::error_code* error) {
  if (error != nullptr) error->clear();
  const int result = ActiveFileOps().RenameNoReplace(source, destination);
  if (result == 0) return true;
  if (error != nullptr) *error = std::error_code(result, std::system_category());
  return false;
}

bool ReplaceFileDurable(const fs::path& source, const fs::path& destination) {
  if (source.empty() || destination.empty()) return false;
  FileOps& ops = ActiveFileOps();
  // Only a regular file is published; a link planted at the staging name
  // would otherwise be renamed into the user's place.
  const FileStatus source_status = ops.Status(source, /*follow_links=*/false);
  if (source_status.kind != FileKind::Regular) return false;
  const FileStatus destination_status = ops.Status(destination, /*follow_links=*/true);
  if (destination_status.error == 0 && destination_status.kind == FileKind::Directory) return false;
  {
    OpsDescriptor fd(ops, ops.OpenForRead(source, /*follow_links=*/false));
    if (!fd.valid()) return false;
    // The published file takes the destination's permission bits. When they
    // cannot be read it keeps only its owner's, so that a private file never
    // becomes readable by others through a rewrite.
    unsigned wanted = source_status.permissions & 0777;
    if (destination_status.kind == FileKind::Regular) {
      wanted = destination_status.permissions & 0777;
    } else if (destination_status.error != 0) {
      wanted &= 0700;
    }
    if ((source_status.permissions & 0777) != wanted && ops.SetPermissions(fd.get(), wanted) != 0)
      return false;
    if (ops.SyncFile(fd.get()) != 0) return false;
  }
  if (ops.Rename(source, destination) != 0 && !NativeReplaceFile(source, destination)) return false;
  ops.SyncFolder(FolderOf(destination));  // the rename is done; a failed folder flush cannot undo it
  return true;
}

bool FilesEqual(const fs::path& a, const fs::path& b) {
  FileOps& ops = ActiveFileOps();
  const FileStatus sa = ops.Status(a, /*follow_links=*/true);
  const FileStatus sb = ops.Status(b, /*follow_links=*/true);
  if (sa.error != 0 || sb.error != 0 || sa.kind != FileKind::Regular || sb.kind != FileKind::Regular)
    return false;
  if (sa.size != sb.size) return false;
  OpsDescriptor fa(ops, ops.OpenForRead(a, /*follow_links=*/true));
  OpsDescriptor fb(ops, ops.OpenForRead(b, /*follow_links=*/true));
  if (!fa.valid() || !fb.valid()) return false;
  std::vector<char> block_a(kCompareBlock);
  std::vector<char> block_b(kCompareBlock);
  for (;;) {
    const long long na = ops.Read(fa.get(), block_a.data(), kCompareBlock);
    const long long nb = ops.Read(fb.get(), block_b.data(), kCompareBlock);
    // A read error proves nothing about the content: not equal.
    if (na < 0 || nb < 0 || na != nb) return false;
    if (na == 0) return true;
    if (std::memcmp(block_a.data(), block_b.data(), static_cast<std::size_t>(na)) != 0) return false;
  }
}

bool IsStagingPathFor(const fs::path& candidate, const fs::path& destination) {
  if (candidate.empty() || destination.empty()) return false;
  if (NormalFolder(candidate.parent_path()) != NormalFolder(destination.parent_path())) return false;
  // Compared as bytes: distinct undecodable names must never look alike.
  const std::string name = candidate.filename().native();
  const std::string prefix = destination.stem().native() + ".tmp-";
  const std::string extension = destination.extension().native();
  if (name.size() <= prefix.size() + extension.size()) return false;
  const std::string_view view(name);
  if (!view.starts_with(prefix) || !view.ends_with(extension)) return false;
  for (char c : view.substr(prefix.size(), name.size() - prefix.size() - extension.size())) {
    if (!IsLowerHexDigit(c)) return false;
  }
  return true;
}

unsigned RemoveStagingFilesFor(const fs::path& destination) {
  if (destination.empty() || !destination.has_parent_path()) return 0;
  unsigned removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(destination.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code status_error;
    const fs::file_status status = it->status(status_error);
    if (status_error || !fs::is_regular_file(status)) continue;
    if (!IsStagingPathFor(it->path(), destination)) continue;
    if (RemoveFile(it->path())) ++removed;
  }
  return removed;
}

bool WithExclusivePathLock(const fs::path& path, const std::function<void()>& callback) {
  if (path.empty() || !callback) return false;
  const std::uint64_t key = detail::DestinationPathKey(path);
  DestinationLocalWriteLock local(key);
  if (!local.acquired()) return false;
  DestinationPublishLock publish(key, /*required=*/true);
  if (!publish.acquired()) return false;
  callback();
  return true;
}

AtomicFileWriteResult CreateFileAtomicallyDetailed(const fs::path& destination,
                                                   const std::function<bool(const fs::path&)>& writer) {
  using Result = AtomicFileWriteResult;
  if (destination.empty() || !writer) return Result::InvalidDestination;
  const std::uint64_t key = detail::DestinationPathKey(destination);
  DestinationLocalWriteLock local(key);
  if (!local.acquired()) return Result::DestinationBusy;

  const DestinationRevision before = ReadDestinationRevision(destination);
  if (!before.valid) return Result::DestinationUnavailable;

  const fs::path preferred = StagingPathFor(destination);
  if (preferred.empty() || preferred == destination) return Result::InvalidDestination;
  StagingClaim claim(preferred, [&] { return UniqueStagingPathFor(destination); });
  const fs::path& staging = claim.path();
  RemoveFile(staging);

  // The staging file is made here, exclusively and never through a link, so
  // the writer opens a file of ours. A missing folder is left for the writer
  // to deal with (it may create it, or fail).
  FileOps& ops = ActiveFileOps();
  const int created = ops.CreateExclusive(staging, before.exists ? kPrivateFileMode : kNewFileMode);
  if (created >= 0) {
    ops.Close(created);
  } else if (-created != ENOENT) {
    return Result::WriteFailed;
  }

  bool written = false;
  try {
    written = writer(staging);
  } catch (...) {
    written = false;
  }
  if (!written) {
    RemoveFile(staging);
    return Result::WriteFailed;
  }

  DestinationPublishLock publish(key, /*required=*/false);
  if (!publish.acquired()) {
    RemoveFile(staging);
    return Result::DestinationBusy;
  }
  if (!SameDestinationRevision(before, ReadDestinationRevision(destination))) {
    RemoveFile(staging);
    return Result::DestinationChanged;
  }
  if (!ReplaceFileDurable(staging, destination)) {
    RemoveFile(staging);
    return Result::ReplaceFailed;
  }
  return Result::Ok;
}

bool CreateFileAtomically(const fs::path& destination, const std::function<bool(const fs::path&)>& writer) {
  return CreateFileAtomicallyDetailed(destination, writer) == AtomicFileWriteResult::Ok;
}

bool CopyFileAtomically(const fs::path& source, const fs::path& destination) {
  return CreateFileAtomically(destination,
                              [&](const fs::path& staging) { return CopyFileDurable(source, staging); });
}

bool CommitFile(const fs::path& staging, const fs::path& destination, const fs::path& backup) {
  if (staging.empty() || destination.empty()) return false;
  // Both names for one file: the content is already in place, and removing
  // the "staging" name would remove the destination.
  if (NormalizePathLexically(staging) == NormalizePathLexically(destination) ||
      SameExistingFile(staging, destination)) {
    return FlushFile(destination);
  }
  if (!FlushFile(staging)) {
    RemoveFile(staging);
    return false;
  }
  if (FilesEqual(staging, destination)) {
    RemoveFile(staging);
    return true;
  }
  const FileStatus status = ActiveFileOps().Status(destination, /*follow_links=*/true);
  const bool destination_exists =
      status.error == 0 && status.kind != FileKind::NotFound && status.kind != FileKind::Unknown;
  if (destination_exists && !CopyFileDurable(destination, backup)) {
    RemoveFile(staging);
    return false;
  }
  if (!ReplaceFileDurable(staging, destination)) {
    RemoveFile(staging);
    return false;
  }
  return true;
}

bool CommitTextFile(const fs::path& destination, const std::string& bytes) {
  if (destination.empty()) return false;
  StagingClaim claim(StagingPathFor(destination), [&] { return UniqueStagingPathFor(destination); });
  const fs::path& staging = claim.path();
  RemoveFile(staging);

  FileOps& ops = ActiveFileOps();
  const FileStatus existing = ops.Status(destination, /*follow_links=*/true);
  const unsigned mode = existing.kind == FileKind::NotFound ? kNewFileMode : kPrivateFileMode;
  OpsDescriptor fd(ops, ops.CreateExclusive(staging, mode));
  if (!fd.valid()) return false;
  const bool written =
      (bytes.empty() || ops.Write(fd.get(), bytes.data(), bytes.size()) == 0) && fd.Close() == 0;
  if (!written) {
    fd.Close();
    RemoveFile(staging);
    return false;
  }
  return CommitFile(staging, destination, BackupPathFor(destination));
}

bool RestoreFile(const fs::path& source, const fs::path& destination) {
  if (source.empty() || destination.empty()) return false;
  const std::wstring& token = StagingFileToken();
  StagingClaim claim(PathWithSuffix(destination, L".recovery-" + token + L".tmp"), [&] {
    const std::uint64_t n = g_recovery_counter.fetch_add(1, std::memory_order_relaxed) + 1;
    return PathWithSuffix(destination, L".recovery-" + token + L"-" + std::to_wstring(n) + L".tmp");
  });
  const fs::path& recovery = claim.path();
  RemoveFile(recovery);
  if (!CopyFileDurable(source, recovery)) {
    RemoveFile(recovery);
    return false;
  }
  if (!ReplaceFileDurable(recovery, destination)) {
    RemoveFile(recovery);
    return false;
  }
  return true;
}

}  // namespace zo::platform
