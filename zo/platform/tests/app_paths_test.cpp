#include "zo/platform/app_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "zo/core/app_info.h"
#include "zo/platform/runtime_folder.h"
#include "zo/platform/tests/test_folder.h"
#include "zo/platform/xdg_dirs.h"

namespace zo::platform {
namespace {

using testing::Mode;
using testing::ScopedEnv;
using testing::TestFolder;
using testing::WriteBytes;
namespace fs = std::filesystem;

class ScopedAppInfo {
 public:
  explicit ScopedAppInfo(AppInfo info) : saved_(GetAppInfo()) { SetAppInfo(std::move(info)); }
  ~ScopedAppInfo() { SetAppInfo(saved_); }

 private:
  AppInfo saved_;
};

AppInfo Identity(std::wstring identifier) {
  AppInfo info;
  info.identifier = std::move(identifier);
  return info;
}

fs::path ExecutableFolder() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  return n > 0 ? fs::path(std::string(buffer, static_cast<size_t>(n))).parent_path() : fs::path();
}

// A scratch home with every XDG base folder pointed inside it and the data
// folder override cleared.
class AppPathsTest : public ::testing::Test {
 protected:
  fs::path home() const { return folder_.root() / "home"; }
  fs::path config() const { return folder_.root() / "config"; }
  fs::path data() const { return folder_.root() / "data"; }
  fs::path cache() const { return folder_.root() / "cache"; }

  TestFolder folder_;
  ScopedEnv home_{"HOME", (folder_.root() / "home").c_str()};
  ScopedEnv config_{"XDG_CONFIG_HOME", (folder_.root() / "config").c_str()};
  ScopedEnv data_{"XDG_DATA_HOME", (folder_.root() / "data").c_str()};
  ScopedEnv moved_{"REELMINT_DATA_DIR", nullptr};
  ScopedAppInfo identity_{Identity(L"Reelmint")};
};

TEST_F(AppPathsTest, FollowsTheXdgFolders) {
  const std::optional<AppPaths> paths = ResolveAppPaths();
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->settingsFile, config() / "Reelmint" / "settings.json");
  EXPECT_EQ(paths->workspacesFile, config() / "Reelmint" / "workspaces.json");
  EXPECT_EQ(paths->layoutsFile, paths->workspacesFile);
  EXPECT_EQ(paths->dataDirectory, data() / "Reelmint");
  EXPECT_EQ(paths->libraryFile, data() / "Reelmint" / "library.json");
  EXPECT_EQ(paths->folderAccessFile, data() / "Reelmint" / "folder-access.dat");
  EXPECT_EQ(paths->startupLogFile, data() / "Reelmint" / "startup.log");
  EXPECT_EQ(paths->autosaveDirectory, data() / "Reelmint" / "Autosave");
  EXPECT_EQ(paths->cacheDirectory, cache() / "Reelmint");
  EXPECT_EQ(paths->peaksDirectory, cache() / "Reelmint" / "peaks");
  EXPECT_EQ(paths->filmstripsDirectory, cache() / "Reelmint" / "filmstrips");
  EXPECT_EQ(paths->proxiesDirectory, cache() / "Reelmint" / "proxies");
  EXPECT_EQ(paths->previewsDirectory, cache() / "Reelmint" / "previews");
  EXPECT_EQ(paths->temporaryDirectory, PrivateRuntimeDirectory() / "Reelmint");
  EXPECT_EQ(paths->temporaryDirectory.parent_path().parent_path(), folder_.root() / "runtime");
  EXPECT_EQ(paths->resourceDirectory, ExecutableFolder() / "resources");

  for (const fs::path& made :
       {config() / "Reelmint", paths->dataDirectory, paths->cacheDirectory, paths->temporaryDirectory,
        paths->autosaveDirectory, paths->peaksDirectory, paths->filmstripsDirectory, paths->proxiesDirectory,
        paths->previewsDirectory, data(), config()}) {
    EXPECT_TRUE(fs::is_directory(made)) << made;
    EXPECT_EQ(Mode(made), 0700u) << made;
  }
  EXPECT_FALSE(fs::exists(paths->settingsFile));
}

TEST_F(AppPathsTest, UnsetOrRelativeBaseVariablesFallBackToTheHomeFolder) {
  ScopedEnv relative_config("XDG_CONFIG_HOME", "relative/config");
  ScopedEnv no_data("XDG_DATA_HOME", nullptr);
  ScopedEnv empty_cache("XDG_CACHE_HOME", "");
  const std::optional<AppPaths> paths = ResolveAppPaths();
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->settingsFile, home() / ".config" / "Reelmint" / "settings.json");
  EXPECT_EQ(paths->dataDirectory, home() / ".local" / "share" / "Reelmint");
  EXPECT_EQ(paths->cacheDirectory, home() / ".cache" / "Reelmint");
  EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(AppPathsTest, DataFolderVariableMovesTheWholeTree) {
  const fs::path moved = folder_.root() / "elsewhere" / "tree";
  ScopedEnv variable("REELMINT_DATA_DIR", moved.c_str());
  const std::optional<AppPaths> paths = ResolveAppPaths();
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->dataDirectory, moved);
  EXPECT_EQ(paths->settingsFile, moved / "settings.json");
  EXPECT_EQ(paths->workspacesFile, moved / "workspaces.json");
  EXPECT_EQ(paths->libraryFile, moved / "library.json");
  EXPECT_EQ(paths->cacheDirectory, moved / "Cache");
  EXPECT_EQ(paths->peaksDirectory, moved / "Cache" / "peaks");
  for (const char* sub :
       {"Autosave", "Cache", "Cache/peaks", "Cache/filmstrips", "Cache/proxies", "Cache/previews"})
    EXPECT_TRUE(fs::is_directory(moved / sub)) << sub;
  // The XDG folders are not touched while the tree is moved.
  EXPECT_FALSE(fs::exists(config() / "Reelmint"));
  EXPECT_FALSE(fs::exists(data() / "Reelmint"));
  EXPECT_FALSE(fs::exists(cache() / "Reelmint"));

  // The variable is read on every call; an empty one is ignored.
  ScopedEnv empty("REELMINT_DATA_DIR", "");
  const std::optional<AppPaths> again = ResolveAppPaths();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->dataDirectory, data() / "Reelmint");
}

TEST_F(AppPathsTest, VariableNameIsTheUpperCasedIdentifier) {
  ScopedAppInfo defaults{AppInfo()};
  const fs::path moved = folder_.root() / "zo-tree";
  ScopedEnv variable("ZOWORKS_DATA_DIR", moved.c_str());
  const std::optional<AppPaths> paths = ResolveAppPaths();
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->dataDirectory, moved);
}

TEST_F(AppPathsTest, FolderBlockedByAFileGivesNothing) {
  const fs::path moved = folder_.root() / "tree";
  const struct {
    const char* what;
    bool use_variable;
    fs::path blocked;
  } cases[] = {
      {"config folder", false, config() / "Reelmint"}, {"data folder", false, data() / "Reelmint"},
      {"cache folder", false, cache() / "Reelmint"},   {"cache subfolder", true, moved / "Cache" / "proxies"},
      {"autosave", true, moved / "Autosave"},
  };
  for (const auto& c : cases) {
    std::error_code ec;
    fs::remove_all(moved, ec);
    fs::create_directories(c.blocked.parent_path());
    WriteBytes(c.blocked, "x");
    ScopedEnv variable("REELMINT_DATA_DIR", c.use_variable ? moved.c_str() : nullptr);
    EXPECT_FALSE(ResolveAppPaths()) << c.what;
    fs::remove(c.blocked);
  }
}

TEST_F(AppPathsTest, NulInsideAnIdentityNameGivesNothing) {
  for (int field = 0; field < 4; ++field) {
    AppInfo info = Identity(L"Reelmint");
    std::wstring* names[] = {&info.identifier, &info.settingsFileName, &info.workspacesFileName,
                             &info.libraryFileName};
    names[field]->insert(2, 1, L'\0');
    ScopedAppInfo broken{info};
    EXPECT_FALSE(ResolveAppPaths()) << field;
  }
  EXPECT_FALSE(fs::exists(config() / "Re"));
  EXPECT_FALSE(fs::exists(data() / "Re"));
}

TEST(UserDirsEntry, ParsesTheFileFormat) {
  const fs::path home = "/home/u";
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"XDG_VIDEOS_DIR=\"$HOME/Filme\"\n", "/home/u/Filme"},
      {"  XDG_VIDEOS_DIR = \"/srv/clips\"", "/srv/clips"},
      {"XDG_VIDEOS_DIR=\"$HOME\"\n", "/home/u"},
      {"XDG_VIDEOS_DIR=\"$HOME/My \\\"Clips\\\"\"\n", "/home/u/My \"Clips\""},
      {"# XDG_VIDEOS_DIR=\"/commented\"\n", ""},
      {"XDG_VIDEOS_DIR=\"relative/clips\"\n", ""},
      {"XDG_VIDEOS_DIR=\"/unterminated\n", ""},
      {"XDG_VIDEOS_DIRX=\"/other\"\n", ""},
      {"XDG_MUSIC_DIR=\"/music\"\n", ""},
      {"XDG_VIDEOS_DIR=\"/first\"\nXDG_VIDEOS_DIR=\"/second\"\n", "/second"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detail::ParseUserDirsEntry(c.text, "XDG_VIDEOS_DIR", home), fs::path(c.expected)) << c.text;
  }
  using namespace std::string_literals;
  EXPECT_EQ(detail::ParseUserDirsEntry("XDG_VIDEOS_DIR=\"/ok\"\nXDG_VIDEOS_DIR=\"/bad\0/x\"\n"s,
                                       "XDG_VIDEOS_DIR", home),
            fs::path("/ok"));
  EXPECT_EQ(detail::ParseUserDirsEntry("XDG_VIDEOS_DIR=\"$HOME/x\"", "XDG_VIDEOS_DIR", {}), fs::path());
}

TEST_F(AppPathsTest, VideosFolderComesFromUserDirsOrTheHomeFolder) {
  fs::create_directories(config());
  const fs::path user_dirs = config() / "user-dirs.dirs";

  // No user-dirs file: ~/Videos, created.
  EXPECT_EQ(UserVideosDirectory(), home() / "Videos");
  EXPECT_TRUE(fs::is_directory(home() / "Videos"));

  WriteBytes(user_dirs, "XDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
  EXPECT_EQ(UserVideosDirectory(), home() / "Filme");
  EXPECT_TRUE(fs::is_directory(home() / "Filme"));

  // A folder that cannot be made falls back to $HOME/Videos, not created.
  WriteBytes(folder_.root() / "plain", "x");
  WriteBytes(user_dirs, "XDG_VIDEOS_DIR=\"" + (folder_.root() / "plain" / "v").native() + "\"\n");
  fs::remove(home() / "Videos");
  EXPECT_EQ(UserVideosDirectory(), home() / "Videos");
  EXPECT_FALSE(fs::exists(home() / "Videos"));

  ScopedEnv no_home("HOME", nullptr);
  EXPECT_TRUE(UserVideosDirectory().empty());
}

}  // namespace
}  // namespace zo::platform
