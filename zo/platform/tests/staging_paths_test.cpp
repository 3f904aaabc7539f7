#include "zo/platform/staging_paths.h"

#include <gtest/gtest.h>

#include "zo/platform/file_identity.h"
#include "zo/platform/path_text.h"
#include "zo/platform/path_utils.h"
#include "zo/platform/runtime_folder.h"
#include "zo/platform/tests/test_folder.h"

namespace zo::platform {
namespace {

using testing::ScopedEnv;
using testing::TestFolder;
using testing::WriteBytes;
namespace fs = std::filesystem;

TEST(StagingPaths, NamesBesideTheDestination) {
  const std::string token = PathBytesFromWide(StagingFileToken());
  EXPECT_TRUE(StagingPathFor({}).empty());
  EXPECT_EQ(StagingPathFor("/a/cut.json"), fs::path("/a/cut.tmp-" + token + ".json"));
  EXPECT_EQ(StagingPathFor("/a/README"), fs::path("/a/README.tmp-" + token));
  EXPECT_EQ(StagingPathFor("/a/b.tar.gz"), fs::path("/a/b.tar.tmp-" + token + ".gz"));
  EXPECT_EQ(StagingPathFor("/a/cut.json"), StagingPathFor("/a/cut.json"));
  EXPECT_EQ(BackupPathFor("x"), fs::path("x.bak"));
  EXPECT_EQ(BackupPathFor("/a/cut.json"), fs::path("/a/cut.json.bak"));
  const fs::path unique = UniqueStagingPathFor("/a/cut.json");
  EXPECT_TRUE(unique.filename().native().starts_with("cut.tmp-" + token)) << unique;
  EXPECT_EQ(unique.extension(), fs::path(".json"));
}

TEST(FileIdentity, MissingAndPresentFiles) {
  TestFolder folder;
  const FileIdentity missing = ReadFileIdentity(folder.work() / "missing");
  EXPECT_FALSE(missing.present);
  EXPECT_EQ(missing.device, 0);
  EXPECT_EQ(missing.size, 0);
  EXPECT_TRUE(missing.fileId.empty());
  EXPECT_EQ(missing.modifiedNs, 0);
  EXPECT_EQ(missing.changedNs, 0);

  const fs::path file = folder.work() / "empty";
  WriteBytes(file, "");
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  const FileIdentity empty = ReadFileIdentity(file);
  EXPECT_TRUE(empty.present);
  EXPECT_EQ(empty.size, 0);
  EXPECT_EQ(empty.device, static_cast<std::int64_t>(st.st_dev));
  EXPECT_EQ(std::stoull(PathBytesFromWide(empty.fileId), nullptr, 16),
            static_cast<unsigned long long>(st.st_ino));
  EXPECT_EQ(empty.modifiedNs, st.st_mtim.tv_sec * 1000000000ll + st.st_mtim.tv_nsec);
  EXPECT_EQ(empty.changedNs, st.st_ctim.tv_sec * 1000000000ll + st.st_ctim.tv_nsec);

  WriteBytes(file, "12345");
  EXPECT_EQ(ReadFileIdentity(file).size, 5);
}

TEST(FileIdentity, HexWithoutLeadingZerosAndNegativeSizeIsEmpty) {
  EXPECT_EQ(MakeFileIdentity(1, 0, 0, 0, 0, 0, 0).fileId, L"0");
  EXPECT_EQ(MakeFileIdentity(1, 0xabc, 0, 0, 0, 0, 0).fileId, L"abc");
  EXPECT_EQ(MakeFileIdentity(1, ~0ull, 0, 0, 0, 0, 0).fileId, L"ffffffffffffffff");
  EXPECT_EQ(MakeFileIdentity(1, 2, 3, 4, 5, 6, 7).modifiedNs, 4000000005);
  EXPECT_FALSE(MakeFileIdentity(1, 2, -1, 0, 0, 0, 0).present);
}

TEST(PrivateRuntimeFolder, RuntimeDirThenCacheHomeAndOnlyIfPrivate) {
  TestFolder folder;
  const fs::path runtime = folder.root() / "runtime";
  EXPECT_EQ(PrivateRuntimeDirectory(), runtime / "zoworks");
  EXPECT_EQ(testing::Mode(runtime / "zoworks"), 0700u);

  {
    ScopedEnv unset("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(PrivateRuntimeDirectory(), folder.root() / "cache" / "zoworks-runtime");
  }
  {
    ScopedEnv relative("XDG_RUNTIME_DIR", "relative/dir");
    EXPECT_EQ(PrivateRuntimeDirectory(), folder.root() / "cache" / "zoworks-runtime");
  }
  // An existing folder that others can enter, or a link, is not ours to use.
  fs::remove_all(runtime / "zoworks");
  fs::create_directory(runtime / "zoworks");
  fs::permissions(runtime / "zoworks", fs::perms(0755));
  EXPECT_EQ(PrivateRuntimeDirectory(), folder.root() / "cache" / "zoworks-runtime");
  fs::remove(runtime / "zoworks");
  fs::create_directory(folder.root() / "planted");
  fs::permissions(folder.root() / "planted", fs::perms(0700));
  fs::create_directory_symlink(folder.root() / "planted", runtime / "zoworks");
  EXPECT_FALSE(EnsurePrivateFolder(runtime / "zoworks"));
  EXPECT_EQ(PrivateRuntimeDirectory(), folder.root() / "cache" / "zoworks-runtime");

  if (::geteuid() == 0) {  // a folder owned by someone else
    fs::create_directory(folder.root() / "foreign");
    fs::permissions(folder.root() / "foreign", fs::perms(0700));
    ASSERT_EQ(::chown((folder.root() / "foreign").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(EnsurePrivateFolder(folder.root() / "foreign"));
  }
  ScopedEnv no_cache("XDG_CACHE_HOME", nullptr);
  ScopedEnv home("HOME", (folder.root() / "home").c_str());
  EXPECT_EQ(PrivateRuntimeDirectory(), folder.root() / "home" / ".cache" / "zoworks-runtime");
}

}  // namespace
}  // namespace zo::platform
