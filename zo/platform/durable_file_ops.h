#pragma once
// The file-system calls behind durable replacement, as one small interface.
//
// The durable protocol (durable_file.cpp, staging_paths.cpp) reaches the
// operating system only through FileOps, so that tests can put a wrapper in
// front of the real calls and fail any single step (a write, a flush, a
// rename, a copy, a lock) and then judge what is left on disk.
//
// Conventions: functions that return `int` give 0 on success and a positive
// errno value on failure; open functions give a descriptor (>= 0) or a
// negated errno value. Descriptors are plain integers owned by the caller,
// who closes them with Close.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace zo::platform {

enum class FileKind { Unknown, NotFound, Regular, Directory, SymbolicLink, Other };

struct FileStatus {
  int error = 0;  // errno of a failed query other than "not found"
  FileKind kind = FileKind::Unknown;
  unsigned permissions = 0;  // the permission bits (mode & 07777)
  std::int64_t size = 0;
};

enum class LockOutcome {
  Acquired,  // descriptor held, exclusive advisory lock granted
  Busy,      // another open file description holds the lock
  Failed,    // no lock folder, the file could not be opened, or the lock failed otherwise
};

struct PublishLockAttempt {
  LockOutcome outcome = LockOutcome::Failed;
  int descriptor = -1;  // only with Acquired
};

class FileOps {
 public:
  virtual ~FileOps() = default;

  // Creates a new file for writing: fails (EEXIST) when anything is at the
  // path, and never follows a symbolic link. `mode` is filtered by the umask.
  virtual int CreateExclusive(const std::filesystem::path& path, unsigned mode) = 0;
  // Opens for reading without blocking on special files; with follow_links
  // false a symbolic link in the last component fails (ELOOP).
  virtual int OpenForRead(const std::filesystem::path& path, bool follow_links) = 0;
  // Writes all bytes (or fails).
  virtual int Write(int fd, const void* data, std::size_t size) = 0;
  // Reads up to `size` bytes; 0 at the end; a negated errno on failure.
  virtual long long Read(int fd, void* buffer, std::size_t size) = 0;
  // Copies from the current offset of `from` to its end, appending to `to`.
  virtual int CopyData(int from, int to) = 0;
  virtual int SetPermissions(int fd, unsigned mode) = 0;
  // Flushes the file's data and metadata to stable storage.
  virtual int SyncFile(int fd) = 0;
  // Opens the folder read-only, flushes it and closes it.
  virtual int SyncFolder(const std::filesystem::path& folder) = 0;
  virtual int Close(int fd) = 0;
  virtual FileStatus Status(const std::filesystem::path& path, bool follow_links) = 0;
  // Renames, replacing whatever file is at `to`.
  virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Renames only when nothing is at `to` (EEXIST otherwise).
  virtual int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // One non-blocking attempt at the cross-process publish lock file of that
  // name in the private lock folder (created 0600, never through a link).
  virtual PublishLockAttempt TryPublishLock(std::string_view lock_file_name) = 0;
  // Releases the advisory lock and closes the descriptor; the file stays.
  virtual void ReleasePublishLock(int descriptor) = 0;
};

// The operating system's calls.
FileOps& SystemFileOps();

// The calls currently in use: the system's, unless a test replaced them.
FileOps& ActiveFileOps();

// The folder that holds the publish lock files, created when missing; empty
// when it cannot be made private to this user.
std::filesystem::path PublishLockFolder();

// Routes ActiveFileOps() to `ops` for the scope's life. Tests only; one at a
// time, installed and removed while no durable operation runs.
class ScopedFileOpsOverride {
 public:
  explicit ScopedFileOpsOverride(FileOps& ops);
  ~ScopedFileOpsOverride();
  ScopedFileOpsOverride(const ScopedFileOpsOverride&) = delete;
  ScopedFileOpsOverride& operator=(const ScopedFileOpsOverride&) = delete;

 private:
  FileOps* previous_;
};

}  // namespace zo::platform
