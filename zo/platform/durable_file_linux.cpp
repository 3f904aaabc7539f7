// The Linux file-system calls behind durable replacement. F_FULLFSYNC becomes
// fsync of the file (and of its folder, done by the caller), renamex_np with
// RENAME_EXCL becomes renameat2 with RENAME_NOREPLACE, and the publish-lock
// folder lives in the user's private runtime folder.

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "zo/platform/durable_file_ops.h"
#include "zo/platform/runtime_folder.h"

namespace zo::platform {
namespace {

constexpr const char* kPublishLockFolderName = "zoworks-publish-locks";

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? -errno : fd;
}

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISLNK(mode)) return FileKind::SymbolicLink;
  return FileKind::Other;
}

bool IsPrivateFolder(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

int CopyByReadWrite(int from, int to) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    size_t done = 0;
    while (done < static_cast<size_t>(n)) {
      const ssize_t w = ::write(to, buffer.data() + done, static_cast<size_t>(n) - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += static_cast<size_t>(w);
    }
  }
}

class LinuxFileOps final : public FileOps {
 public:
  int CreateExclusive(const std::filesystem::path& path, unsigned mode) override {
    return OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                        static_cast<mode_t>(mode));
  }

  int OpenForRead(const std::filesystem::path& path, bool follow_links) override {
    return OpenRetrying(path.c_str(),
                        O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (follow_links ? 0 : O_NOFOLLOW));
  }

  int Write(int fd, const void* data, std::size_t size) override {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t n = ::write(fd, bytes, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      bytes += n;
      size -= static_cast<std::size_t>(n);
    }
    return 0;
  }

  long long Read(int fd, void* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd, buffer, size);
      if (n >= 0) return n;
      if (errno != EINTR) return -static_cast<long long>(errno);
    }
  }

  int CopyData(int from, int to) override {
    for (;;) {
      const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
      if (n > 0) continue;
      if (n == 0) return 0;
      if (errno == EINTR) continue;
      if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF) {
        return CopyByReadWrite(from, to);  // offsets moved by what was copied so far
      }
      return errno;
    }
  }

  int SetPermissions(int fd, unsigned mode) override {
    return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
  }

  int SyncFile(int fd) override {
    while (::fsync(fd) != 0) {
      if (errno != EINTR) return errno;
    }
    return 0;
  }

  int SyncFolder(const std::filesystem::path& folder) override {
    const int fd = OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -fd;
    const int result = SyncFile(fd);
    ::close(fd);
    return result;
  }

  int Close(int fd) override {
    // Linux releases the descriptor even when close reports an error, so it
    // is never retried.
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
  }

  FileStatus Status(const std::filesystem::path& path, bool follow_links) override {
    FileStatus status;
    struct stat st;
    const int rc = follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (rc != 0) {
      if (errno == ENOENT || errno == ENOTDIR) {
        status.kind = FileKind::NotFound;
      } else {
        status.error = errno;
      }
      return status;
    }
    status.kind = KindOf(st.st_mode);
    status.permissions = static_cast<unsigned>(st.st_mode & 07777);
    status.size = static_cast<std::int64_t>(st.st_size);
    return status;
  }

  int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS) return error;
    // A file system without RENAME_NOREPLACE: a hard link is just as
    // exclusive (it fails when the name exists), then the old name goes.
    if (::link(from.c_str(), to.c_str()) != 0) return errno == EEXIST ? EEXIST : error;
    if (::unlink(from.c_str()) != 0) {
      const int unlink_error = errno;
      ::unlink(to.c_str());
      return unlink_error;
    }
    return 0;
  }

  PublishLockAttempt TryPublishLock(std::string_view lock_file_name) override {
    PublishLockAttempt attempt;
    if (lock_file_name.empty() || lock_file_name.find('/') != std::string_view::npos ||
        lock_file_name[0] == '.') {
      return attempt;
    }
    const std::filesystem::path folder = PublishLockFolder();
    if (folder.empty()) return attempt;
    const int folder_fd = OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder_fd < 0) return attempt;
    struct stat st;
    if (::fstat(folder_fd, &st) != 0 || !IsPrivateFolder(st)) {
      ::close(folder_fd);
      return attempt;
    }
    const std::string name(lock_file_name);
    int fd;
    do {
      fd = ::openat(folder_fd, name.c_str(),
                    O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    ::close(folder_fd);
    if (fd < 0) return attempt;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      ::close(fd);
      return attempt;
    }
    int rc;
    do {
      rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
      attempt.outcome = LockOutcome::Acquired;
      attempt.descriptor = fd;
      return attempt;
    }
    attempt.outcome = errno == EWOULDBLOCK ? LockOutcome::Busy : LockOutcome::Failed;
    ::close(fd);
    return attempt;
  }

  void ReleasePublishLock(int descriptor) override {
    if (descriptor < 0) return;
    ::flock(descriptor, LOCK_UN);
    ::close(descriptor);
  }
};

std::atomic<FileOps*> g_override{nullptr};

}  // namespace

FileOps& SystemFileOps() {
  static LinuxFileOps ops;
  return ops;
}

FileOps& ActiveFileOps() {
  FileOps* ops = g_override.load(std::memory_order_acquire);
  return ops != nullptr ? *ops : SystemFileOps();
}

std::filesystem::path PublishLockFolder() {
  const std::filesystem::path runtime = PrivateRuntimeDirectory();
  if (runtime.empty()) return {};
  std::filesystem::path folder = runtime / kPublishLockFolderName;
  if (!EnsurePrivateFolder(folder)) return {};
  return folder;
}

ScopedFileOpsOverride::ScopedFileOpsOverride(FileOps& ops)
    : previous_(g_override.exchange(&ops, std::memory_order_acq_rel)) {}

ScopedFileOpsOverride::~ScopedFileOpsOverride() { g_override.store(previous_, std::memory_order_release); }

}  // namespace zo::platform
