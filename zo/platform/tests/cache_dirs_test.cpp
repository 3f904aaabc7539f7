#include "zo/platform/cache_dirs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>

#include "zo/platform/tests/test_folder.h"

namespace zo::platform {
namespace {

using testing::Listing;
using testing::ScopedEnv;
using testing::TestFolder;
using testing::WriteBytes;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class CacheFolder : public ::testing::Test {
 protected:
  // A cache file of `size` bytes whose modification time is `age` seconds in
  // the past (older files have larger ages).
  fs::path Add(const std::string& name, std::size_t size, int age = 0) {
    const fs::path path = dir_ / name;
    WriteBytes(path, std::string(size, 'x'));
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(age));
    return path;
  }

  TestFolder test_;
  fs::path dir_ = test_.work();
};

TEST_F(CacheFolder, MeasureOfNothingIsZero) {
  const auto zero = std::make_pair(std::uint64_t{0}, std::uint64_t{0});
  EXPECT_EQ(MeasureCacheDirectory({}, L"", {}, {}), zero);
  EXPECT_EQ(MeasureCacheDirectory(dir_ / "missing", L"", {}, {}), zero);
  const fs::path file = Add("plain.kstrip", 10);
  EXPECT_EQ(MeasureCacheDirectory(file, L".kstrip", {}, {}), zero);
  EXPECT_EQ(MeasureCacheDirectory(dir_, L".kstrip", {}, [] { return true; }), zero);
}

TEST_F(CacheFolder, MeasureCountsOnlyDirectFilesOfTheExtension) {
  Add("a.kstrip", 10);
  Add("b.kstrip", 20);
  Add("c.KSTRIP", 40);  // the extension is compared case-sensitively
  Add("d.kpk", 80);
  fs::create_directories(dir_ / "sub.kstrip");  // a folder named like a cache file
  WriteBytes(dir_ / "sub.kstrip" / "inner.kstrip", std::string(160, 'x'));
  fs::create_symlink(dir_ / "b.kstrip", dir_ / "link.kstrip");  // links are followed

  EXPECT_EQ(MeasureCacheDirectory(dir_, L".kstrip", {}, {}), std::make_pair(std::uint64_t{50}, std::uint64_t{3}));
  EXPECT_EQ(MeasureCacheDirectory(dir_, L"", {}, {}), std::make_pair(std::uint64_t{170}, std::uint64_t{5}));

  std::set<std::string> asked;
  const auto only_a = [&](const fs::path& path) {
    asked.insert(path.filename().native());
    return path.filename() == "a.kstrip";
  };
  EXPECT_EQ(MeasureCacheDirectory(dir_, L".kstrip", only_a, {}), std::make_pair(std::uint64_t{10}, std::uint64_t{1}));
  EXPECT_EQ(asked, (std::set<std::string>{"a.kstrip", "b.kstrip", "link.kstrip"}));
}

TEST_F(CacheFolder, SweepRemovesOldestUntilUnderLimit) {
  Add("old.kpk", 30, 300);
  Add("mid.kpk", 30, 200);
  Add("new.kpk", 40, 100);
  Add("other.json", 1000, 400);  // not part of this cache

  EXPECT_EQ(SweepCacheDirectory(dir_, 0, L".kpk", {}, {}), 100u);
  EXPECT_EQ(SweepCacheDirectory(dir_, 100, L".kpk", {}, {}), 100u);
  EXPECT_EQ(Listing(dir_).size(), 4u);

  EXPECT_EQ(SweepCacheDirectory(dir_, 50, L".kpk", {}, {}), 40u);
  EXPECT_EQ(Listing(dir_), (Names{"new.kpk", "other.json"}));
}

TEST_F(CacheFolder, SweepPassesOverProtectedFiles) {
  const fs::path oldest = Add("old.kpk", 30, 300);
  Add("mid.kpk", 30, 200);
  Add("new.kpk", 40, 100);
  std::vector<std::string> asked;
  const auto protect_oldest = [&](const fs::path& path) {
    asked.push_back(path.filename().native());
    return path == oldest;
  };
  EXPECT_EQ(SweepCacheDirectory(dir_, 50, L".kpk", {}, protect_oldest), 30u);
  EXPECT_EQ(asked, (Names{"old.kpk", "mid.kpk", "new.kpk"}));
  EXPECT_EQ(Listing(dir_), (Names{"old.kpk"}));

  // Nothing but protected files left: the total stays above the limit.
  EXPECT_EQ(SweepCacheDirectory(dir_, 10, L".kpk", {}, protect_oldest), 30u);
  EXPECT_EQ(Listing(dir_), (Names{"old.kpk"}));
}

TEST_F(CacheFolder, SweepLeavesUnselectedFiles) {
  Add("keep.kpk", 500, 500);
  Add("a.kpk", 30, 100);
  const auto not_keep = [](const fs::path& path) { return path.filename() != "keep.kpk"; };
  EXPECT_EQ(SweepCacheDirectory(dir_, 10, L".kpk", not_keep, {}), 0u);
  EXPECT_EQ(Listing(dir_), (Names{"keep.kpk"}));
}

TEST_F(CacheFolder, ClearRemovesMatchingFilesOnly) {
  Add("a.vad", 10);
  Add("b.vad", 20);
  Add("c.json", 40);
  fs::create_directories(dir_ / "sub");
  WriteBytes(dir_ / "sub" / "d.vad", "12345");
  EXPECT_EQ(ClearCacheDirectory(dir_, L".vad", {}, {}), 30u);
  EXPECT_EQ(Listing(dir_), (Names{"c.json", "sub"}));
  EXPECT_EQ(Listing(dir_ / "sub"), (Names{"d.vad"}));
}

TEST_F(CacheFolder, ClearStopsWhenCancelled) {
  const std::map<fs::path, std::uint64_t> sizes = {
      {Add("a.vad", 1), 1}, {Add("b.vad", 2), 2}, {Add("c.vad", 4), 4}};
  // Cancels as soon as anything has been removed.
  const auto cancel = [&] {
    for (const auto& [file, size] : sizes)
      if (!fs::exists(file)) return true;
    return false;
  };
  const std::uint64_t removed = ClearCacheDirectory(dir_, L".vad", {}, cancel);
  ASSERT_EQ(Listing(dir_).size(), 2u);
  for (const auto& [file, size] : sizes)
    if (!fs::exists(file)) {
      EXPECT_EQ(removed, size);
    }
}

TEST(MediaScanExclusions, FolderNames) {
  ScopedEnv home("HOME", "/home/u");
  ScopedEnv cache("XDG_CACHE_HOME", nullptr);
  ScopedEnv data("XDG_DATA_HOME", nullptr);
  const struct {
    const char* folder;
    bool excluded;
  } cases[] = {
      {"/Volumes/NAS/@eaDir", true},
      {"/Users/u/Pictures/Photos Library.photoslibrary", true},
      {"/Volumes/Card/.TRASHES", true},
      {"/Applications/Tool.APP", true},
      {"$RECYCLE.BIN", true},
      {"/share/.@__thumb", true},
      {"/home/u/Pictures/lost+found2", false},
      {"/home/u/.app", false},  // a dot file: no extension
      {"..", false},
      {".", false},
      {"", false},
      {"/", false},
      {"/home/u/Pictures/trips", false},
      // This system's folders.
      {"/media/u/USB/.Trash-1000", true},
      {"/media/u/USB/.trash-0", true},
      {"/media/u/USB/.Trash-", false},
      {"/media/u/USB/.Trash-10x", false},
      {"/proc", true},
      {"/sys", true},
      {"/dev", true},
      {"/run", true},
      {"/tmp", true},
      {"/var/tmp", true},
      {"/home/u/proc", false},
      {"proc", false},
      {"/home/u/.cache", true},
      {"/home/u/.cache/../.cache", true},
      {"/home/u/.local/share/Trash", true},
      {"/home/u/Trash", false},
      {"/home/u/Pictures/.cache", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsMediaScanExcludedDirectory(c.folder), c.excluded) << c.folder;
}

TEST(MediaScanExclusions, XdgFoldersFollowTheEnvironment) {
  ScopedEnv home("HOME", "/home/u");
  ScopedEnv cache("XDG_CACHE_HOME", "/srv/cache/u");
  ScopedEnv data("XDG_DATA_HOME", "/srv/data/u");
  EXPECT_TRUE(IsMediaScanExcludedDirectory("/srv/cache/u"));
  EXPECT_TRUE(IsMediaScanExcludedDirectory("/srv/data/u/Trash"));
  EXPECT_FALSE(IsMediaScanExcludedDirectory("/home/u/.cache"));
  EXPECT_FALSE(IsMediaScanExcludedDirectory("/home/u/.local/share/Trash"));
}

TEST(MediaScanExclusions, PathsUnderARoot) {
  ScopedEnv home("HOME", "/home/u");
  const fs::path root = "/Users/u/Pictures";
  EXPECT_TRUE(MediaScanExcludesPath(root, "/Users/u/Pictures/Lib.photoslibrary/masters/a.jpg"));
  EXPECT_FALSE(MediaScanExcludesPath(root, "/Users/u/Pictures/trips/a.jpg"));
  EXPECT_FALSE(MediaScanExcludesPath(root, "/Users/u/Pictures/a.jpg"));
  EXPECT_TRUE(MediaScanExcludesPath(root, "/Users/u/Pictures/x/@eaDir/y/a.jpg"));
  EXPECT_TRUE(MediaScanExcludesPath(root, "/Users/u/Pictures/x/../.Trashes/a.jpg"));

  // The root is never tested, however it is spelled.
  const fs::path library = "/Users/u/Lib.photoslibrary";
  EXPECT_FALSE(MediaScanExcludesPath(library, "/Users/u/Lib.photoslibrary/a.jpg"));
  EXPECT_FALSE(MediaScanExcludesPath("/USERS/U/lib.PHOTOSLIBRARY", "/Users/u/Lib.photoslibrary/a.jpg"));
  EXPECT_FALSE(MediaScanExcludesPath("/Users/u/Lib.photoslibrary/", "/Users/u/Lib.photoslibrary/a.jpg"));
  EXPECT_FALSE(MediaScanExcludesPath("/Users/u/./Lib.photoslibrary", "/Users/u/Lib.photoslibrary/a.jpg"));

  // Outside the root every ancestor counts.
  EXPECT_TRUE(MediaScanExcludesPath(root, "/Volumes/NAS/@eaDir/a/b.jpg"));
  EXPECT_FALSE(MediaScanExcludesPath(root, "/Volumes/NAS/photos/b.jpg"));
  // A scan of the whole file system stays out of the kernel's folders.
  EXPECT_TRUE(MediaScanExcludesPath("/", "/proc/1/root/a.jpg"));
  EXPECT_FALSE(MediaScanExcludesPath("/", "/srv/photos/a.jpg"));
}

}  // namespace
}  // namespace zo::platform
