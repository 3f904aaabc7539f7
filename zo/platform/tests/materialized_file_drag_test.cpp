#include "zo/platform/materialized_file_drag.h"

#include <gtest/gtest.h>

#include "zo/platform/tests/test_folder.h"

namespace zo::platform {
namespace {

using testing::TestFolder;
using testing::WriteBytes;
namespace fs = std::filesystem;

class DraggedFiles : public ::testing::Test {
 protected:
  MaterializedFileDrag Make(const std::vector<std::string>& names, bool owns) {
    MaterializedFileDrag drag;
    for (const std::string& name : names) {
      WriteBytes(dir_ / name, name);
      drag.files.push_back(dir_ / name);
    }
    drag.ownsFiles = owns;
    return drag;
  }
  bool Exists(const std::string& name) const { return fs::exists(dir_ / name); }

  TestFolder test_;
  fs::path dir_ = test_.work();
};

TEST_F(DraggedFiles, OwningRecordRemovesItsFilesWhenItEnds) {
  { MaterializedFileDrag drag = Make({"a.wav", "b.wav"}, true); }
  EXPECT_FALSE(Exists("a.wav"));
  EXPECT_FALSE(Exists("b.wav"));

  {
    MaterializedFileDrag drag = Make({"c.wav", "d.wav"}, true);
    fs::remove(dir_ / "c.wav");  // one already gone does not stop the rest
  }
  EXPECT_FALSE(Exists("d.wav"));

  { MaterializedFileDrag drag = Make({"e.wav"}, false); }
  EXPECT_TRUE(Exists("e.wav"));
}

TEST_F(DraggedFiles, MoveAssignmentRemovesTheTargetsFilesFirst) {
  MaterializedFileDrag target = Make({"old.wav"}, true);
  {
    MaterializedFileDrag source = Make({"new.wav"}, true);
    target = std::move(source);
    EXPECT_FALSE(Exists("old.wav"));
    EXPECT_TRUE(source.files.empty());
    EXPECT_FALSE(source.ownsFiles);
  }
  EXPECT_TRUE(Exists("new.wav"));  // the moved-from record removed nothing
  EXPECT_EQ(target.files, std::vector<fs::path>{dir_ / "new.wav"});
  EXPECT_TRUE(target.ownsFiles);

  // A target that does not own its files leaves them alone.
  MaterializedFileDrag borrowed = Make({"kept.wav"}, false);
  borrowed = std::move(target);
  EXPECT_TRUE(Exists("kept.wav"));
  EXPECT_TRUE(borrowed.ownsFiles);

  MaterializedFileDrag& same = borrowed;
  borrowed = std::move(same);
  EXPECT_TRUE(Exists("new.wav"));
  EXPECT_EQ(borrowed.files.size(), 1u);
  EXPECT_TRUE(borrowed.ownsFiles);
}

TEST_F(DraggedFiles, MoveConstructionHandsOverOwnership) {
  MaterializedFileDrag source = Make({"a.png"}, true);
  {
    MaterializedFileDrag moved(std::move(source));
    EXPECT_TRUE(source.files.empty());
    EXPECT_FALSE(source.ownsFiles);
    EXPECT_TRUE(Exists("a.png"));
  }
  EXPECT_FALSE(Exists("a.png"));
}

}  // namespace
}  // namespace zo::platform
