#include <sys/file.h>

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "zo/platform/durable_file.h"
#include "zo/platform/durable_file_internal.h"
#include "zo/platform/durable_file_ops.h"
#include "zo/platform/tests/test_folder.h"

namespace zo::platform {
namespace {

using testing::Listing;
using testing::ReadBytes;
using testing::TestFolder;
using testing::WriteBytes;
namespace fs = std::filesystem;
using Result = AtomicFileWriteResult;

bool WriteOurs(const fs::path& staging) {
  std::ofstream out(staging, std::ios::binary | std::ios::trunc);
  out << "ours";
  return static_cast<bool>(out.flush());
}

fs::path LockFileOf(const fs::path& destination) {
  return PublishLockFolder() / detail::PublishLockFileName(detail::DestinationPathKey(destination));
}

// Opens and locks the destination's lock file through a new open file
// description, as another process would.
class ForeignLock {
 public:
  explicit ForeignLock(const fs::path& destination) {
    fd_ = ::open(LockFileOf(destination).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~ForeignLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool locked() const { return locked_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
};

// A forked child that holds the destination's publish lock until released.
class LockingChild {
 public:
  explicit LockingChild(const fs::path& destination) {
    const fs::path lock_file = LockFileOf(destination);
    if (::pipe(ready_) != 0 || ::pipe(release_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT, 0600);
      const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
      (void)!::write(ready_[1], &ok, 1);
      char c;
      (void)!::read(release_[0], &c, 1);
      ::_exit(0);
    }
    char ok = 'n';
    locked_ = pid_ > 0 && ::read(ready_[0], &ok, 1) == 1 && ok == 'y';
  }
  ~LockingChild() { Release(); }
  bool locked() const { return locked_; }
  void Release() {
    if (pid_ <= 0) return;
    (void)!::write(release_[1], "x", 1);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    for (int fd : {ready_[0], ready_[1], release_[0], release_[1]}) ::close(fd);
  }

 private:
  pid_t pid_ = -1;
  int ready_[2] = {-1, -1};
  int release_[2] = {-1, -1};
  bool locked_ = false;
};

class PublishLock : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(doc_, "theirs"); }
  TestFolder test_;
  fs::path dir_ = test_.work();
  fs::path doc_ = dir_ / "doc.json";
};

TEST_F(PublishLock, LockFolderIsPrivateAndInTheRuntimeFolder) {
  EXPECT_EQ(CreateFileAtomicallyDetailed(doc_, WriteOurs), Result::Ok);
  const fs::path folder = PublishLockFolder();
  EXPECT_EQ(folder, test_.root() / "runtime" / "zoworks" / "zoworks-publish-locks");
  EXPECT_EQ(testing::Mode(folder), 0700u);
  const fs::path lock_file = LockFileOf(doc_);
  EXPECT_EQ(lock_file.filename().native().size(), 21u);
  EXPECT_EQ(testing::Mode(lock_file), 0600u);
  EXPECT_EQ(fs::file_size(lock_file), 0u);
}

TEST_F(PublishLock, HeldBySecondOpenFileDescription) {
  ForeignLock foreign(doc_);
  ASSERT_TRUE(foreign.locked());
  bool wrote = false;
  EXPECT_EQ(CreateFileAtomicallyDetailed(doc_, [&](const fs::path& s) { return wrote = WriteOurs(s); }),
            Result::DestinationBusy);
  EXPECT_TRUE(wrote);  // written, then discarded
  EXPECT_EQ(ReadBytes(doc_), "theirs");
  EXPECT_EQ(Listing(dir_), std::vector<std::string>{"doc.json"});
  bool ran = false;
  EXPECT_FALSE(WithExclusivePathLock(doc_, [&] { ran = true; }));
  EXPECT_FALSE(ran);
}

TEST_F(PublishLock, HeldByForkedChild) {
  {
    LockingChild child(doc_);
    ASSERT_TRUE(child.locked());
    EXPECT_EQ(CreateFileAtomicallyDetailed(doc_, WriteOurs), Result::DestinationBusy);
    bool ran = false;
    EXPECT_FALSE(WithExclusivePathLock(doc_, [&] { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(ReadBytes(doc_), "theirs");
    child.Release();
    EXPECT_EQ(CreateFileAtomicallyDetailed(doc_, WriteOurs), Result::Ok);
  }
  EXPECT_EQ(ReadBytes(doc_), "ours");
  EXPECT_EQ(Listing(dir_), std::vector<std::string>{"doc.json"});
}

TEST_F(PublishLock, ChildSeesOurLockWhileACallbackRuns) {
  bool child_locked = true;
  EXPECT_TRUE(WithExclusivePathLock(doc_, [&] {
    LockingChild child(doc_);
    child_locked = child.locked();
  }));
  EXPECT_FALSE(child_locked);
  LockingChild after(doc_);
  EXPECT_TRUE(after.locked());  // released when the callback returned
}

TEST_F(PublishLock, ExceptionFromCallbackReleasesBothLocks) {
  EXPECT_THROW(WithExclusivePathLock(doc_, [] { throw std::runtime_error("callback failed"); }),
               std::runtime_error);
  EXPECT_TRUE(WithExclusivePathLock(doc_, [] {}));
  EXPECT_EQ(CreateFileAtomicallyDetailed(doc_, WriteOurs), Result::Ok);
}

TEST_F(PublishLock, SecondThreadIsBusyAtOnceWithoutRunningItsWriter) {
  std::promise<void> writer_started;
  std::promise<void> may_finish;
  std::thread first([&] {
    EXPECT_EQ(CreateFileAtomicallyDetailed(doc_,
                                           [&](const fs::path& s) {
                                             writer_started.set_value();
                                             may_finish.get_future().wait();
                                             return WriteOurs(s);
                                           }),
              Result::Ok);
  });
  writer_started.get_future().wait();
  bool second_ran = false;
  EXPECT_EQ(CreateFileAtomicallyDetailed(doc_, [&](const fs::path&) { return second_ran = true; }),
            Result::DestinationBusy);
  EXPECT_FALSE(second_ran);
  EXPECT_FALSE(WithExclusivePathLock(doc_, [] {}));
  may_finish.set_value();
  first.join();
  EXPECT_EQ(ReadBytes(doc_), "ours");
}

TEST_F(PublishLock, SpellingsOfOnePathShareTheLocks) {
  fs::create_directories(dir_ / "sub");
  fs::create_directory_symlink(dir_, dir_ / "link");
  const fs::path spellings[] = {dir_ / "link" / "doc.json", dir_ / "." / "sub" / ".." / "doc.json",
                                dir_ / "link" / "sub" / ".." / "doc.json"};
  for (const fs::path& other : spellings) {
    EXPECT_EQ(detail::DestinationPathKey(other), detail::DestinationPathKey(doc_)) << other;
    Result inner = Result::Ok;
    EXPECT_TRUE(WithExclusivePathLock(doc_, [&] { inner = CreateFileAtomicallyDetailed(other, WriteOurs); }));
    EXPECT_EQ(inner, Result::DestinationBusy) << other;
    LockingChild child(other);
    EXPECT_EQ(CreateFileAtomicallyDetailed(doc_, WriteOurs), Result::DestinationBusy) << other;
  }
  EXPECT_NE(detail::DestinationPathKey(dir_ / "caf\xe9"), detail::DestinationPathKey(dir_ / "caf\xe8"));
  // A destination that does not exist yet resolves the same through its folder.
  EXPECT_EQ(detail::DestinationPathKey(dir_ / "link" / "new.json"),
            detail::DestinationPathKey(dir_ / "new.json"));
}

TEST_F(PublishLock, UnsafeLockFolderIsNotUsed) {
  // Someone else's link at the lock folder's name: no lock file is made
  // through it. The guarded write goes on unprotected; the exclusive
  // callback, which needs the lock, refuses.
  const fs::path elsewhere = test_.root() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(test_.root() / "runtime" / "zoworks");
  fs::permissions(test_.root() / "runtime" / "zoworks", fs::perms(0700));
  fs::create_directory_symlink(elsewhere, test_.root() / "runtime" / "zoworks" / "zoworks-publish-locks");
  EXPECT_TRUE(PublishLockFolder().empty());
  EXPECT_FALSE(WithExclusivePathLock(doc_, [] {}));
  EXPECT_EQ(CreateFileAtomicallyDetailed(doc_, WriteOurs), Result::Ok);
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(PublishLock, LinkAtTheLockFileNameIsNotFollowed) {
  const fs::path target = test_.root() / "target";
  ASSERT_FALSE(PublishLockFolder().empty());
  fs::create_symlink(target, LockFileOf(doc_));
  EXPECT_FALSE(WithExclusivePathLock(doc_, [] {}));
  EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace zo::platform
