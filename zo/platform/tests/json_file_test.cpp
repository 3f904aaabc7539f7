#include "zo/platform/json_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <limits>
#include <string>

#include "zo/platform/durable_file_ops.h"
#include "zo/platform/tests/faulty_file_ops.h"
#include "zo/platform/tests/test_folder.h"

namespace zo::platform {
namespace {

using testing::Listing;
using testing::ReadBytes;
using testing::TestFolder;
using testing::WriteBytes;
using Outcome = Json::LoadOutcome;
namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr size_t kUnlimited = std::numeric_limits<size_t>::max();
constexpr size_t kLimit = 1 << 20;

// Forwards to the system, but refuses to open one path for reading.
class UnopenablePathOps final : public FileOps {
 public:
  explicit UnopenablePathOps(fs::path refused) : refused_(std::move(refused)) {}
  int CreateExclusive(const fs::path& p, unsigned mode) override { return real().CreateExclusive(p, mode); }
  int OpenForRead(const fs::path& p, bool follow) override {
    return p == refused_ ? -EACCES : real().OpenForRead(p, follow);
  }
  int Write(int fd, const void* d, std::size_t n) override { return real().Write(fd, d, n); }
  long long Read(int fd, void* b, std::size_t n) override { return real().Read(fd, b, n); }
  int CopyData(int from, int to) override { return real().CopyData(from, to); }
  int SetPermissions(int fd, unsigned mode) override { return real().SetPermissions(fd, mode); }
  int SyncFile(int fd) override { return real().SyncFile(fd); }
  int SyncFolder(const fs::path& f) override { return real().SyncFolder(f); }
  int Close(int fd) override { return real().Close(fd); }
  FileStatus Status(const fs::path& p, bool follow) override { return real().Status(p, follow); }
  int Rename(const fs::path& a, const fs::path& b) override { return real().Rename(a, b); }
  int RenameNoReplace(const fs::path& a, const fs::path& b) override { return real().RenameNoReplace(a, b); }
  PublishLockAttempt TryPublishLock(std::string_view n) override { return real().TryPublishLock(n); }
  void ReleasePublishLock(int fd) override { real().ReleasePublishLock(fd); }

 private:
  static FileOps& real() { return SystemFileOps(); }
  fs::path refused_;
};

class JsonFileTest : public ::testing::Test {
 protected:
  fs::path file() const { return folder_.work() / "settings.json"; }
  fs::path backup() const { return folder_.work() / "settings.json.bak"; }
  fs::path kept() const { return folder_.work() / "settings.json.unreadable"; }
  fs::path kept_backup() const { return folder_.work() / "settings.json.bak.unreadable"; }

  Json::Load Load(Json* out, std::function<bool(const Json&)> validator = {}) {
    return Json::ReadFileWithBackup(file(), out, std::move(validator), {}, kLimit);
  }

  TestFolder folder_{/*in_memory=*/true};
};

TEST_F(JsonFileTest, MissingFileIsRestoredFromItsBackup) {
  WriteBytes(backup(), R"({"a":1})");
  Json value;
  const Json::Load load = Load(&value);
  EXPECT_EQ(load.outcome, Outcome::kFromBackup);
  EXPECT_EQ(load.fileError, "");
  EXPECT_EQ(load.backupError, "");
  EXPECT_EQ(value["a"].AsInt(0), 1);
  EXPECT_EQ(ReadBytes(file()), R"({"a":1})");
  EXPECT_FALSE(fs::exists(kept()));
}

TEST_F(JsonFileTest, DamagedFileIsKeptAsideAndReplacedByItsBackup) {
  WriteBytes(file(), "{");
  WriteBytes(backup(), R"({"a":2})");
  Json value;
  const Json::Load load = Load(&value);
  EXPECT_EQ(load.outcome, Outcome::kFromBackup);
  EXPECT_EQ(load.fileError, "expected a quoted key at byte 1");
  EXPECT_EQ(value["a"].AsInt(0), 2);
  EXPECT_EQ(ReadBytes(kept()), "{");
  EXPECT_EQ(ReadBytes(file()), R"({"a":2})");
  EXPECT_EQ(ReadBytes(backup()), R"({"a":2})");
  EXPECT_EQ(Listing(folder_.work()),
            (std::vector<std::string>{"settings.json", "settings.json.bak", "settings.json.unreadable"}));
}

TEST_F(JsonFileTest, DamagedFileWithoutBackupKeepsTheFirstBadVersion) {
  WriteBytes(file(), "[1,");
  Json value = "untouched";
  Json::Load load = Load(&value);
  EXPECT_EQ(load.outcome, Outcome::kUnreadable);
  EXPECT_EQ(load.fileError, "unexpected end of input at byte 3");
  EXPECT_EQ(value, Json("untouched"));
  EXPECT_EQ(ReadBytes(kept()), "[1,");

  WriteBytes(file(), "");
  load = Load(&value);
  EXPECT_EQ(load.outcome, Outcome::kUnreadable);
  EXPECT_EQ(load.fileError, "unexpected end of input at byte 0");
  EXPECT_EQ(ReadBytes(kept()), "[1,");
  EXPECT_EQ(ReadBytes(file()), "");
}

TEST_F(JsonFileTest, NeitherCopyUsable) {
  const struct {
    const char* what;
    std::string file_text;
    std::string backup_text;
    bool reject;
    const char* file_error;
    const char* backup_error;
  } cases[] = {
      {"both damaged", "{", "nul", false, "expected a quoted key at byte 1", "expected null at byte 0"},
      {"both rejected", R"({"v":9})", R"({"v":8})", true, "not usable by this version",
       "not usable by this version"},
      {"oversize file, damaged backup", std::string(kLimit + 1, ' '), "", false,
       "file exceeds the read size limit", "unexpected end of input at byte 0"},
  };
  for (const auto& c : cases) {
    for (const fs::path& p : {file(), backup(), kept(), kept_backup()}) fs::remove(p);
    WriteBytes(file(), c.file_text);
    WriteBytes(backup(), c.backup_text);
    Json value;
    const Json::Load load =
        Load(&value, c.reject ? [](const Json&) { return false; } : std::function<bool(const Json&)>());
    EXPECT_EQ(load.outcome, Outcome::kUnreadable) << c.what;
    EXPECT_EQ(load.fileError, c.file_error) << c.what;
    EXPECT_EQ(load.backupError, c.backup_error) << c.what;
    EXPECT_TRUE(value.IsNull()) << c.what;
    EXPECT_EQ(ReadBytes(kept()), c.file_text) << c.what;
    EXPECT_EQ(ReadBytes(kept_backup()), c.backup_text) << c.what;
    EXPECT_EQ(ReadBytes(file()), c.file_text) << c.what;
    EXPECT_EQ(ReadBytes(backup()), c.backup_text) << c.what;
  }
}

TEST_F(JsonFileTest, NewerFileIsReplacedByAnAcceptedBackup) {
  WriteBytes(file(), R"({"version":3})");
  WriteBytes(backup(), R"({"version":2})");
  Json value;
  const Json::Load load = Load(&value, [](const Json& v) { return v["version"].AsInt(0) <= 2; });
  EXPECT_EQ(load.outcome, Outcome::kFromBackup);
  EXPECT_EQ(load.fileError, "not usable by this version");
  EXPECT_EQ(value["version"].AsInt(0), 2);
  EXPECT_EQ(ReadBytes(kept()), R"({"version":3})");
  EXPECT_EQ(ReadBytes(file()), R"({"version":2})");
}

TEST_F(JsonFileTest, NothingThereOrNoTarget) {
  Json value = 5;
  EXPECT_EQ(Load(&value).outcome, Outcome::kNothing);
  EXPECT_EQ(value, Json(5));
  WriteBytes(file(), "{}");
  EXPECT_EQ(Load(nullptr).outcome, Outcome::kNothing);
  EXPECT_EQ(Load(&value).outcome, Outcome::kFromFile);
  EXPECT_TRUE(value.IsObject());
  EXPECT_EQ(Listing(folder_.work()), std::vector<std::string>{"settings.json"});
}

TEST_F(JsonFileTest, SizeLimitIsExact) {
  const std::string text = "[" + std::string(20000, ' ') + "]";
  WriteBytes(file(), text);
  Json value;
  std::string error = "stale";
  EXPECT_TRUE(Json::ReadFile(file(), &value, &error, {}, text.size()));
  EXPECT_TRUE(value.IsArray());
  EXPECT_EQ(error, "");
  EXPECT_FALSE(Json::ReadFile(file(), &value, &error, {}, text.size() - 1));
  EXPECT_EQ(error, "file exceeds the read size limit");
}

TEST_F(JsonFileTest, LimitStopsFilesOfUnknownSize) {
  // A device reports no size; without the limit this read would never end.
  Json value;
  std::string error;
  EXPECT_FALSE(Json::ReadFile("/dev/zero", &value, &error, {}, 64 * 1024));
  EXPECT_EQ(error, "file exceeds the read size limit");
  EXPECT_TRUE(value.IsNull());
}

TEST_F(JsonFileTest, CancelStopsBeforeOrDuringTheRead) {
  WriteBytes(file(), "[" + std::string(30000, ' ') + "]");
  WriteBytes(backup(), "[]");
  testing::FaultyFileOps ops;
  ScopedFileOpsOverride scope(ops);
  Json value;
  const Json::Load at_once = Json::ReadFileWithBackup(
      file(), &value, {}, [] { return true; }, kLimit);
  EXPECT_EQ(at_once.outcome, Outcome::kCanceled);
  EXPECT_EQ(ops.calls(testing::Op::OpenForRead), 0);

  int asked = 0;
  const Json::Load midway = Json::ReadFileWithBackup(
      file(), &value, {}, [&] { return ++asked == 3; }, kLimit);
  EXPECT_EQ(midway.outcome, Outcome::kCanceled);
  EXPECT_EQ(midway.fileError, "canceled");
  EXPECT_EQ(ops.calls(testing::Op::OpenForRead), 1);  // the backup was not read
  EXPECT_TRUE(value.IsNull());
  EXPECT_FALSE(fs::exists(kept()));
}

TEST_F(JsonFileTest, ReadErrorsAreReported) {
  WriteBytes(file(), "[1]");
  Json value;
  std::string error;
  EXPECT_FALSE(Json::ReadFile(folder_.work() / "missing.json", &value, &error, {}, kLimit));
  EXPECT_EQ(error, "file not found");
  {
    testing::FaultyFileOps ops;
    ops.FailAt(testing::Op::OpenForRead, 1, EACCES);
    ScopedFileOpsOverride scope(ops);
    EXPECT_FALSE(Json::ReadFile(file(), &value, &error, {}, kLimit));
    EXPECT_EQ(error, "cannot open file");
  }
  {
    testing::FaultyFileOps ops;
    ops.FailAt(testing::Op::Read, 1, EIO);
    ScopedFileOpsOverride scope(ops);
    EXPECT_FALSE(Json::ReadFile(file(), &value, &error, {}, kLimit));
    EXPECT_EQ(error, "cannot read complete file");
    EXPECT_EQ(ops.calls(testing::Op::Close), 1);
  }
  EXPECT_TRUE(value.IsNull());
}

TEST_F(JsonFileTest, FileThatCannotBeCopiedAsideIsNotOverwritten) {
  WriteBytes(file(), R"({"mine":true})");
  WriteBytes(backup(), R"({"mine":false})");
  UnopenablePathOps ops(file());
  ScopedFileOpsOverride scope(ops);
  Json value;
  const Json::Load load = Load(&value);
  EXPECT_EQ(load.outcome, Outcome::kFromBackup);
  EXPECT_EQ(load.fileError, "cannot open file");
  EXPECT_FALSE(value["mine"].AsBool(true));
  EXPECT_EQ(ReadBytes(file()), R"({"mine":true})");
  EXPECT_FALSE(fs::exists(kept()));
}

TEST_F(JsonFileTest, FailedRestoreStillLoadsTheBackup) {
  WriteBytes(file(), "garbage");
  WriteBytes(backup(), "[7]");
  testing::FaultyFileOps ops;
  ops.FailAt(testing::Op::Rename, 1, EIO, /*sticky=*/true);
  ScopedFileOpsOverride scope(ops);
  Json value;
  EXPECT_EQ(Load(&value).outcome, Outcome::kFromBackup);
  EXPECT_EQ(value[size_t{0}].AsInt(0), 7);
  EXPECT_EQ(ReadBytes(kept()), "garbage");
  EXPECT_EQ(ReadBytes(file()), "garbage");
  EXPECT_EQ(Listing(folder_.work()),
            (std::vector<std::string>{"settings.json", "settings.json.bak", "settings.json.unreadable"}));
}

TEST_F(JsonFileTest, WriteKeepsThePreviousFileAsTheBackup) {
  Json first = Json::MakeObject();
  first.Set("n", 1);
  ASSERT_TRUE(Json::WriteFile(file(), first, 2));
  EXPECT_EQ(ReadBytes(file()), "{\n  \"n\": 1\n}\n");
  Json second = Json::MakeObject();
  second.Set("n", 2);
  ASSERT_TRUE(Json::WriteFile(file(), second, 0));
  EXPECT_EQ(ReadBytes(file()), R"({"n":2})");
  EXPECT_EQ(ReadBytes(backup()), "{\n  \"n\": 1\n}\n");

  WriteBytes(file(), R"({"n":)");  // torn by something outside the program
  Json value;
  EXPECT_EQ(Load(&value).outcome, Outcome::kFromBackup);
  EXPECT_EQ(value, first);
}

TEST_F(JsonFileTest, PathsHoldingNulAreRefused) {
  WriteBytes(file(), "[1]");
  WriteBytes(backup(), "[2]");
  const fs::path cut = fs::path(file().native() + "\0.other"s);
  Json value;
  std::string error;
  EXPECT_FALSE(Json::ReadFile(cut, &value, &error, {}, kUnlimited));
  EXPECT_EQ(error, "file not found");
  EXPECT_EQ(Json::ReadFileWithBackup(cut, &value, {}, {}, kLimit).outcome, Outcome::kNothing);
  EXPECT_FALSE(Json::WriteFile(cut, Json(3), 0));
  EXPECT_EQ(ReadBytes(file()), "[1]");
  EXPECT_TRUE(value.IsNull());
}

}  // namespace
}  // namespace zo::platform
