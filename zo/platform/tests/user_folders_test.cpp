#include "zo/platform/user_folders.h"

#include <gtest/gtest.h>

#include "zo/platform/app_sandbox.h"
#include "zo/platform/tests/test_folder.h"

namespace zo::platform {
namespace {

using testing::ScopedEnv;
using testing::TestFolder;
using testing::WriteBytes;
namespace fs = std::filesystem;

TEST(UserFolders, DesktopAndDocumentsFromUserDirsElseTheHomeFolder) {
  TestFolder folder;
  const fs::path home = folder.root() / "home";
  const fs::path config = folder.root() / "config";
  ScopedEnv home_variable("HOME", home.c_str());
  ScopedEnv config_variable("XDG_CONFIG_HOME", config.c_str());

  EXPECT_EQ(UserDesktopDirectory(), home / "Desktop");
  EXPECT_EQ(UserDocumentsDirectory(), home / "Documents");
  EXPECT_FALSE(fs::exists(home / "Desktop"));

  fs::create_directories(config);
  WriteBytes(config / "user-dirs.dirs",
             "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
  EXPECT_EQ(UserDesktopDirectory(), home / "Schreibtisch");
  EXPECT_EQ(UserDocumentsDirectory(), fs::path("/srv/docs"));
  EXPECT_FALSE(fs::exists(home / "Schreibtisch"));
}

TEST(UserFolders, NoSandboxOnThisPlatform) {
  ScopedEnv container("APP_SANDBOX_CONTAINER_ID", "container");
  EXPECT_FALSE(AppSandboxActive());
}

}  // namespace
}  // namespace zo::platform
