#include "reelmint/project/media_locate.h"

#include <gtest/gtest.h>

#include "reelmint/project/media_item.h"
#include "zo/platform/tests/test_folder.h"

namespace rmt::project {
namespace {

namespace fs = std::filesystem;
using zo::platform::testing::TestFolder;
using zo::platform::testing::WriteBytes;

struct Layout {
  TestFolder folder;
  fs::path projectFolder = folder.work() / "show";
  fs::path project = projectFolder / "cut.reelmint";
  Layout() { fs::create_directories(projectFolder); }
  fs::path Put(const fs::path& relative) {
    const fs::path file = folder.work() / relative;
    fs::create_directories(file.parent_path());
    WriteBytes(file, "x");
    return file;
  }
};

TEST(MediaLocate, CandidatesInOrder) {
  Layout layout;
  MediaItem item;
  item.path = layout.Put("show/clips/a.mov");
  item.relativePath = "other/a.mov";
  EXPECT_EQ(LocateProjectMedia(item, layout.project), item.path);

  // Moved with its project: found through the relative path.
  item.path = "/gone/disk/show/clips/b.mov";
  item.relativePath = "clips/b.mov";
  const fs::path b = layout.Put("show/clips/b.mov");
  EXPECT_EQ(LocateProjectMedia(item, layout.project), b);

  // Only the last component of the old path: the footage folder beside it.
  item.path = "/gone/c.mov";
  item.relativePath.clear();
  const fs::path c = layout.Put("show/footage/c.mov");
  EXPECT_EQ(LocateProjectMedia(item, layout.project), c);

  // One level up, in an audio folder.
  item.path = "/gone/d.wav";
  const fs::path d = layout.Put("audio/d.wav");
  EXPECT_EQ(LocateProjectMedia(item, layout.project), d);

  // A folder with the item's name is not a file.
  item.path = "/gone/e.mov";
  fs::create_directories(layout.projectFolder / "media" / "e.mov");
  EXPECT_TRUE(LocateProjectMedia(item, layout.project).empty());

  // An untitled project finds only the item's own path.
  item.path = "/gone/c.mov";
  EXPECT_TRUE(LocateProjectMedia(item, "").empty());
  EXPECT_TRUE(LocateProjectMedia(MediaItem{}, layout.project).empty());
}

TEST(MediaLocate, DoesNotFollowPathsOutOfTheProjectFolder) {
  Layout layout;
  layout.Put("secret/key.pem");
  MediaItem item;
  item.relativePath = "../secret/key.pem";
  EXPECT_TRUE(LocateProjectMedia(item, layout.project).empty());
  item.relativePath = layout.folder.work() / "secret/key.pem";  // absolute
  EXPECT_TRUE(LocateProjectMedia(item, layout.project).empty());
  item.relativePath.clear();
  item.fileName = L"../secret/key.pem";
  EXPECT_TRUE(LocateProjectMedia(item, layout.project).empty());
  item.fileName = L"..";
  EXPECT_TRUE(LocateProjectMedia(item, layout.project).empty());
  // A relative path that stays inside is followed.
  const fs::path inside = layout.Put("show/media/x/../f.mov");
  item.fileName.clear();
  item.relativePath = "media/x/../f.mov";
  EXPECT_EQ(LocateProjectMedia(item, layout.project), inside.lexically_normal());
}

}  // namespace
}  // namespace rmt::project
