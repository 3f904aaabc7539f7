#pragma once
// FileOps for tests: forwards to the system's calls, counts them, and fails
// a chosen call of a chosen operation (or every call from it on).

#include <array>
#include <cerrno>
#include <functional>

#include "zo/platform/durable_file_ops.h"

namespace zo::platform::testing {

enum class Op {
  CreateExclusive,
  OpenForRead,
  Write,
  Read,
  CopyData,
  SetPermissions,
  SyncFile,
  SyncFolder,
  Close,
  Status,
  Rename,
  RenameNoReplace,
  TryPublishLock,
  kCount,
};

inline const char* OpName(Op op) {
  static const char* kNames[] = {"CreateExclusive", "OpenForRead",     "Write",         "Read",  "CopyData",
                                 "SetPermissions",  "SyncFile",        "SyncFolder",    "Close", "Status",
                                 "Rename",          "RenameNoReplace", "TryPublishLock"};
  return kNames[static_cast<int>(op)];
}

class FaultyFileOps final : public FileOps {
 public:
  // Fails call number `call` (1-based) of `op` with `error`; with `sticky`,
  // every later call of it fails too.
  void FailAt(Op op, int call, int error, bool sticky = false) {
    fail_op_ = op;
    fail_call_ = call;
    error_ = error;
    sticky_ = sticky;
  }
  int calls(Op op) const { return counts_[static_cast<int>(op)]; }
  int faults() const { return faults_; }
  // Runs before every CreateExclusive, with its path (to plant things).
  std::function<void(const std::filesystem::path&)> before_create;
  // What a failed TryPublishLock reports.
  LockOutcome lock_fault = LockOutcome::Busy;
  // A path that every OpenForRead refuses (EACCES), as one without read
  // permission; empty for none.
  std::filesystem::path unreadable;

  int CreateExclusive(const std::filesystem::path& path, unsigned mode) override {
    if (before_create) before_create(path);
    if (Hit(Op::CreateExclusive)) return -error_;
    return real().CreateExclusive(path, mode);
  }
  int OpenForRead(const std::filesystem::path& path, bool follow) override {
    if (Hit(Op::OpenForRead)) return -error_;
    if (!unreadable.empty() && path == unreadable) return -EACCES;
    return real().OpenForRead(path, follow);
  }
  int Write(int fd, const void* data, std::size_t size) override {
    if (Hit(Op::Write)) {
      real().Write(fd, data, size / 2);  // the disk fills up halfway
      return error_;
    }
    return real().Write(fd, data, size);
  }
  long long Read(int fd, void* buffer, std::size_t size) override {
    if (Hit(Op::Read)) return -error_;
    return real().Read(fd, buffer, size);
  }
  int CopyData(int from, int to) override {
    if (Hit(Op::CopyData)) return error_;
    return real().CopyData(from, to);
  }
  int SetPermissions(int fd, unsigned mode) override {
    if (Hit(Op::SetPermissions)) return error_;
    return real().SetPermissions(fd, mode);
  }
  int SyncFile(int fd) override {
    if (Hit(Op::SyncFile)) return error_;
    return real().SyncFile(fd);
  }
  int SyncFolder(const std::filesystem::path& folder) override {
    if (Hit(Op::SyncFolder)) return error_;
    return real().SyncFolder(folder);
  }
  int Close(int fd) override {
    const int result = real().Close(fd);  // the descriptor is released either way
    return Hit(Op::Close) ? error_ : result;
  }
  FileStatus Status(const std::filesystem::path& path, bool follow) override {
    if (Hit(Op::Status)) {
      FileStatus failed;
      failed.error = error_;
      return failed;
    }
    return real().Status(path, follow);
  }
  int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (Hit(Op::Rename)) return error_;
    return real().Rename(from, to);
  }
  int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (Hit(Op::RenameNoReplace)) return error_;
    return real().RenameNoReplace(from, to);
  }
  PublishLockAttempt TryPublishLock(std::string_view name) override {
    if (Hit(Op::TryPublishLock)) return PublishLockAttempt{lock_fault, -1};
    return real().TryPublishLock(name);
  }
  void ReleasePublishLock(int descriptor) override { real().ReleasePublishLock(descriptor); }

 private:
  static FileOps& real() { return SystemFileOps(); }
  bool Hit(Op op) {
    const int n = ++counts_[static_cast<int>(op)];
    if (op != fail_op_ || n < fail_call_ || (!sticky_ && n != fail_call_)) return false;
    ++faults_;
    return true;
  }

  std::array<int, static_cast<int>(Op::kCount)> counts_{};
  Op fail_op_ = Op::kCount;
  int fail_call_ = 0;
  int error_ = EIO;
  bool sticky_ = false;
  int faults_ = 0;
};

}  // namespace zo::platform::testing
