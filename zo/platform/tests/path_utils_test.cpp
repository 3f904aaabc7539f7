#include "zo/platform/path_utils.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

#include "zo/platform/path_text.h"
#include "zo/platform/runtime_folder.h"
#include "zo/platform/tests/test_folder.h"

namespace zo::platform {
namespace {

using testing::ReadBytes;
using testing::ScopedEnv;
using testing::TestFolder;
using testing::WriteBytes;
namespace fs = std::filesystem;

TEST(NormalizePathLexically, FoldsDotsAndUsesWorkingDirectory) {
  EXPECT_TRUE(NormalizePathLexically({}).empty());
  EXPECT_EQ(NormalizePathLexically("/a/./b/../c"), fs::path("/a/c"));
  TestFolder folder;
  const fs::path old_cwd = fs::current_path();
  fs::current_path(folder.work());
  EXPECT_EQ(NormalizePathLexically("x/../y"), fs::canonical(folder.work()) / "y");
  fs::current_path(old_cwd);
}

TEST(UserHome, HomeVariableThenPasswordDatabase) {
  {
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(UserHomeDirectory(), fs::path("/home/someone"));
    EXPECT_EQ(ExpandUserPath("~"), fs::path("/home/someone"));
    EXPECT_EQ(ExpandUserPath("~/"), fs::path("/home/someone"));
    EXPECT_EQ(ExpandUserPath("~//Movies"), fs::path("/home/someone/Movies"));
    EXPECT_EQ(ExpandUserPath("~bob/x"), fs::path("~bob/x"));
    EXPECT_EQ(ExpandUserPath("a/~"), fs::path("a/~"));
  }
  ScopedEnv empty_home("HOME", "");
  // Whatever the password database says, an empty HOME never yields "".
  const fs::path home = UserHomeDirectory();
  if (home.empty()) {
    EXPECT_EQ(ExpandUserPath("~/x"), fs::path("~/x"));
  } else {
    EXPECT_EQ(ExpandUserPath("~/x"), home / "x");
  }
}

TEST(ResolveTypedPath, Table) {
  ScopedEnv home("HOME", "/home/u");
  struct Case {
    std::wstring typed;
    fs::path base;
    fs::path expected;
  } cases[] = {
      {L"  '~/Movies/a.mov' ", "/anything", "/home/u/Movies/a.mov"},
      {L"\"\"", "/base", ""},
      {L" \t\r\n", "/base", ""},
      {L"clips/../b.mov", "/Volumes/X", "/Volumes/X/b.mov"},
      {L"'mixed\"", "/b", "/b/'mixed\""},
      {L"sub/c.mov", "", "sub/c.mov"},
      {L"/abs/./d", "/b", "/abs/d"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveTypedPath(c.typed, c.base), c.expected) << PathBytesFromWide(c.typed);
  }
}

TEST(PathSuffixes, Table) {
  EXPECT_EQ(PathWithSuffix("a/b.json", L".bak"), fs::path("a/b.json.bak"));
  EXPECT_EQ(PathWithStemSuffix("dir/a.tar.gz", L".tmp-1f2e3d4c"), fs::path("dir/a.tar.tmp-1f2e3d4c.gz"));
  EXPECT_EQ(PathWithStemSuffix("dir/clip.mov", L"-2"), fs::path("dir/clip-2.mov"));
  EXPECT_EQ(PathWithStemSuffix("dir/Makefile", L"-1"), fs::path("dir/Makefile-1"));
  EXPECT_EQ(PathWithStemSuffix("dir/.profile", L"-1"), fs::path("dir/.profile-1"));
  // Bytes that are not UTF-8 are kept as they are.
  EXPECT_EQ(PathWithStemSuffix("dir/caf\xe9.mov", L"-1").native(), "dir/caf\xe9-1.mov");
}

TEST(StagingFileToken, EightLowercaseHexDigitsFixedForTheProcess) {
  const std::wstring& token = StagingFileToken();
  ASSERT_EQ(token.size(), 8u);
  for (wchar_t c : token) EXPECT_TRUE((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'));
  EXPECT_EQ(&token, &StagingFileToken());
  EXPECT_EQ(token, StagingFileToken());
}

TEST(ProcessUniqueTempDirectory, LivesInThePrivateRuntimeFolder) {
  TestFolder folder;
  const std::string token = PathBytesFromWide(StagingFileToken());
  const fs::path runtime = fs::canonical(folder.root() / "runtime") / "zoworks";
  EXPECT_EQ(ProcessUniqueTempDirectory(L""), runtime / ("zo-" + token));
  EXPECT_EQ(ProcessUniqueTempDirectory(L"A/B:C\tD").filename().native(), "A-B-C-D-" + token);
  EXPECT_EQ(testing::Mode(runtime), 0700u);
}

TEST(ProcessUniqueSiblingPath, NamesAndCounter) {
  const std::string token = PathBytesFromWide(StagingFileToken());
  const fs::path first = ProcessUniqueSiblingPath("/f/ref.mov", L"clip", L"wav");
  const fs::path second = ProcessUniqueSiblingPath("/f/ref.mov", L"clip", L".wav");
  ASSERT_EQ(first.parent_path(), fs::path("/f"));
  const std::string prefix = "clip-" + token + "-";
  const std::string a = first.filename().native();
  const std::string b = second.filename().native();
  ASSERT_TRUE(a.starts_with(prefix) && a.ends_with(".wav")) << a;
  ASSERT_TRUE(b.starts_with(prefix) && b.ends_with(".wav")) << b;
  const auto number = [&](const std::string& name) {
    return std::stoull(name.substr(prefix.size(), name.size() - prefix.size() - 4));
  };
  EXPECT_EQ(number(b), number(a) + 1);

  EXPECT_TRUE(ProcessUniqueSiblingPath("/f/r", L"a:b?. .", L"").filename().native().starts_with("a_b_-"));
  EXPECT_TRUE(ProcessUniqueSiblingPath("/f/r", L"", L"").filename().native().starts_with("media-"));
  EXPECT_TRUE(ProcessUniqueSiblingPath("/f/r", L"...", L"").filename().native().starts_with("media-"));
  const std::string cut = ProcessUniqueSiblingPath("/f/r", std::wstring(200, L'x'), L"").filename().native();
  EXPECT_EQ(cut.find('-'), 160u);
  // An extension cannot lead out of the reference's folder.
  EXPECT_EQ(ProcessUniqueSiblingPath("/f/r", L"s", L"/../x").parent_path(), fs::path("/f"));
}

TEST(ProcessUniqueSiblingPath, ConcurrentCallsNeverShareANumber) {
  std::set<fs::path> names;
  std::mutex mutex;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        fs::path p = ProcessUniqueSiblingPath("/f/r", L"s", L"x");
        std::lock_guard lock(mutex);
        names.insert(p);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(names.size(), 800u);
}

TEST(RemoveFile, MissingIsGoneButFullFolderIsNot) {
  TestFolder folder;
  EXPECT_TRUE(RemoveFile(folder.work() / "missing"));
  fs::create_directories(folder.work() / "full");
  WriteBytes(folder.work() / "full" / "f", "x");
  EXPECT_FALSE(RemoveFile(folder.work() / "full"));
  WriteBytes(folder.work() / "file", "x");
  EXPECT_TRUE(RemoveFile(folder.work() / "file"));
  EXPECT_FALSE(fs::exists(folder.work() / "file"));
}

TEST(DirectoryAcceptsNewFiles, ProbesAndLeavesNothing) {
  TestFolder folder;
  WriteBytes(folder.work() / "file", "x");
  EXPECT_FALSE(DirectoryAcceptsNewFiles(folder.work() / "file"));
  EXPECT_FALSE(DirectoryAcceptsNewFiles(folder.work() / "missing"));
  EXPECT_FALSE(DirectoryAcceptsNewFiles({}));
  EXPECT_TRUE(DirectoryAcceptsNewFiles(folder.work()));
  EXPECT_EQ(testing::Listing(folder.work()), std::vector<std::string>{"file"});

  // Without write permission for anyone: binds for the owner when the test
  // runs unprivileged, and for "nobody" when it runs as root.
  fs::create_directories(folder.work() / "locked");
  fs::permissions(folder.work() / "locked", fs::perms(0555));
  fs::permissions(folder.root(), fs::perms(0755));
  fs::permissions(folder.work(), fs::perms(0755));
  const fs::path locked = folder.work() / "locked";
  EXPECT_EQ(testing::RunWithoutPrivileges([&] { return DirectoryAcceptsNewFiles(locked); }), false);
}

TEST(FileAcceptsWrites, ProbeKeepsTheFileAndHonoursPermissions) {
  TestFolder folder;
  EXPECT_FALSE(FileAcceptsWrites({}));
  EXPECT_TRUE(FileAcceptsWrites(folder.work() / "missing"));
  EXPECT_FALSE(fs::exists(folder.work() / "missing"));
  EXPECT_FALSE(FileAcceptsWrites(folder.work()));

  const fs::path file = folder.work() / "doc.txt";
  WriteBytes(file, "content");
  const auto before = fs::last_write_time(file);
  EXPECT_TRUE(FileAcceptsWrites(file));
  EXPECT_EQ(ReadBytes(file), "content");
  EXPECT_EQ(fs::last_write_time(file), before);

  fs::permissions(folder.root(), fs::perms(0755));
  fs::permissions(folder.work(), fs::perms(0755));
  fs::permissions(file, fs::perms(0444));
  EXPECT_EQ(testing::RunWithoutPrivileges([&] { return FileAcceptsWrites(file); }), false);
  fs::permissions(file, fs::perms(0666));
  EXPECT_EQ(testing::RunWithoutPrivileges([&] { return FileAcceptsWrites(file); }), true);
}

TEST(IsNetworkPath, AlwaysFalse) { EXPECT_FALSE(IsNetworkPath("/mnt/server/share")); }

}  // namespace
}  // namespace zo::platform
