#include "reelmint/project/project_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "reelmint/project/project.h"
#include "reelmint/project/project_save_lease.h"
#include "zo/platform/durable_file_ops.h"
#include "zo/platform/tests/faulty_file_ops.h"
#include "zo/platform/tests/test_folder.h"

namespace rmt::project {
namespace {

namespace fs = std::filesystem;
using zo::platform::testing::ReadBytes;
using zo::platform::testing::TestFolder;
using zo::platform::testing::WriteBytes;

constexpr const char* kChanged =
    "The project file changed on disk since it was opened or last saved. Use Save As... to preserve both versions.";

TEST(ProjectFilePath, Extensions) {
  EXPECT_TRUE(IsProjectPath("/a/Cut.REELMINT"));
  EXPECT_TRUE(IsProjectPath("/a/cut.keloproj"));
  EXPECT_FALSE(IsProjectPath("/a/cut"));
  EXPECT_FALSE(IsProjectPath("/a/cut.reelminty"));
  EXPECT_EQ(Fnv1a64(""), 14695981039346656037ull);
  EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cull);
}

TEST(ProjectSave, FirstSaveWritesFileAndBackupAndTakesTheName) {
  TestFolder folder;
  const fs::path file = folder.work() / "My Cut.reelmint";
  Project project;
  project.SetModified(true);
  std::string error, warning = "stale";
  ASSERT_TRUE(SaveProject(project, file, &error, &warning)) << error;
  EXPECT_TRUE(warning.empty());
  EXPECT_EQ(project.Name(), L"My Cut");
  EXPECT_FALSE(project.Modified());
  const auto bytes = ReadBytes(file);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(ReadBytes(file.string() + ".bak"), bytes);
  EXPECT_EQ(project.Fields().fileState, ObserveProjectFile(file));

  // The second save passes the check; the first content becomes the backup.
  project.AddBin(L"Shots", 0);
  ASSERT_TRUE(SaveProject(project, file, &error, &warning)) << error;
  EXPECT_EQ(ReadBytes(file.string() + ".bak"), bytes);
  EXPECT_NE(ReadBytes(file), bytes);

  Project loaded;
  ProjectLoadReport report;
  ASSERT_TRUE(LoadProject(file, &loaded, &report, &error)) << error;
  EXPECT_EQ(loaded.Bins(), project.Bins());
  EXPECT_EQ(loaded.Name(), L"My Cut");
  EXPECT_FALSE(loaded.Modified());
  EXPECT_FALSE(report.usedBackup);
  EXPECT_EQ(report.fileVersion, 15);
  EXPECT_EQ(report.editorStamp.product, "reelmint");
  EXPECT_FALSE(report.savedByNewerEditor);
}

TEST(ProjectSave, RefusesToOverwriteAFileAnotherProgramChanged) {
  TestFolder folder;
  const fs::path file = folder.work() / "cut.reelmint";
  Project project;
  std::string error;
  ASSERT_TRUE(SaveProject(project, file, &error, nullptr));
  WriteBytes(file, "{\"other\":1}");
  project.AddBin(L"Mine", 0);
  EXPECT_FALSE(SaveProject(project, file, &error, nullptr));
  EXPECT_EQ(error, kChanged);
  EXPECT_EQ(ReadBytes(file), "{\"other\":1}");
  EXPECT_TRUE(project.Modified());
  // Save As goes through, and a deleted file is simply written again.
  const fs::path other = folder.work() / "cut copy.reelmint";
  ASSERT_TRUE(SaveProject(project, other, &error, nullptr)) << error;
  fs::remove(other);
  ASSERT_TRUE(SaveProject(project, other, &error, nullptr)) << error;
  EXPECT_TRUE(fs::exists(other));
}

TEST(ProjectSave, RefusesEmptyPathAndBrokenProject) {
  Project project;
  std::string error;
  EXPECT_FALSE(SaveProject(project, "", &error, nullptr));
  EXPECT_EQ(error, "A project path is required.");
  project.EnsureUniqueBins().clear();
  EXPECT_FALSE(SaveProject(project, "/nonexistent/x.reelmint", &error, nullptr));
  EXPECT_EQ(error, "The project violates model invariants.");
}

TEST(ProjectSave, AFolderThatCannotBeWrittenFailsAndChangesNothing) {
  TestFolder folder;
  const fs::path file = folder.work() / "cut.reelmint";
  Project project;
  project.SetModified(true);
  zo::platform::testing::FaultyFileOps faulty;
  faulty.FailAt(zo::platform::testing::Op::CreateExclusive, 1, EACCES, true);
  std::string error;
  {
    zo::platform::ScopedFileOpsOverride scope(faulty);
    EXPECT_FALSE(SaveProject(project, file, &error, nullptr));
  }
  EXPECT_EQ(error, "The project file could not be written.");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(project.Modified());
  EXPECT_TRUE(project.Path().empty());
}

TEST(ProjectSave, ABackupThatCannotBeCopiedIsAWarning) {
  TestFolder folder;
  const fs::path file = folder.work() / "cut.reelmint";
  Project project;
  zo::platform::testing::FaultyFileOps faulty;
  // The commit creates the staging file; the backup copy is the next creation.
  faulty.FailAt(zo::platform::testing::Op::CreateExclusive, 2, ENOSPC, true);
  std::string error, warning;
  {
    zo::platform::ScopedFileOpsOverride scope(faulty);
    ASSERT_TRUE(SaveProject(project, file, &error, &warning)) << error;
  }
  EXPECT_EQ(warning, "Saved, but no recovery backup could be written.");
  EXPECT_TRUE(fs::exists(file));
}

int64_t fakeNow = 0;
int sleeps = 0;

TEST(ProjectSave, ALockHeldByAnotherProcessFailsAfterFiveSeconds) {
  TestFolder folder;
  const fs::path file = folder.work() / "cut.reelmint";
  const std::string name = ProjectSaveLockFileName(NormalizedProjectFilePath(file));
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const auto attempt = zo::platform::SystemFileOps().TryPublishLock(name);
    char c = attempt.outcome == zo::platform::LockOutcome::Acquired ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(done[0], &c, 1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  fakeNow = 1000;
  sleeps = 0;
  Project project;
  std::string error;
  {
    ScopedSaveLeaseClock clock({[] { return fakeNow; }, [](int64_t ms) {
                                  EXPECT_EQ(ms, 25);
                                  fakeNow += ms;
                                  ++sleeps;
                                }});
    EXPECT_FALSE(SaveProject(project, file, &error, nullptr));
  }
  EXPECT_EQ(error, "Another Reelmint instance is saving this project. Try again.");
  EXPECT_EQ(sleeps, 200);
  EXPECT_FALSE(fs::exists(file));
  (void)!write(done[1], &c, 1);
  int status = 0;
  waitpid(child, &status, 0);
  // Once the other process is gone the save goes through; the lock file stays
  // in the private folder.
  ASSERT_TRUE(SaveProject(project, file, &error, nullptr)) << error;
  EXPECT_TRUE(fs::exists(zo::platform::PublishLockFolder() / name));
  EXPECT_TRUE(zo::platform::PublishLockFolder().native().starts_with(folder.root().native()));
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST(ProjectLoad, MediaFollowsAProjectFolderThatMoved) {
  TestFolder folder;
  const fs::path first = folder.work() / "show" / "cut.reelmint";
  fs::create_directories(first.parent_path() / "clips");
  WriteBytes(first.parent_path() / "clips" / "a.mov", "x");
  Project project;
  MediaItem item;
  item.path = first.parent_path() / "clips" / "a.mov";
  item.frameRate = zo::Rational{25, 1};
  item.duration = 100;
  const uint64_t id = project.AddMedia(item, 0).id;
  std::string error;
  ASSERT_TRUE(SaveProject(project, first, &error, nullptr)) << error;

  Project loaded;
  ASSERT_TRUE(LoadProject(first, &loaded, nullptr, &error)) << error;
  ASSERT_NE(loaded.FindMedia(id), nullptr);
  EXPECT_FALSE(loaded.FindMedia(id)->offline);
  EXPECT_EQ(loaded.FindMedia(id)->relativePath, fs::path("clips/a.mov"));

  // The whole folder moves: the item is found through its relative path.
  fs::rename(folder.work() / "show", folder.work() / "moved");
  const fs::path moved = folder.work() / "moved" / "cut.reelmint";
  ASSERT_TRUE(LoadProject(moved, &loaded, nullptr, &error)) << error;
  EXPECT_FALSE(loaded.FindMedia(id)->offline);
  EXPECT_EQ(loaded.FindMedia(id)->path, moved.parent_path() / "clips" / "a.mov");

  // Gone altogether: the project still opens, with the item offline.
  fs::remove(moved.parent_path() / "clips" / "a.mov");
  ASSERT_TRUE(LoadProject(moved, &loaded, nullptr, &error)) << error;
  EXPECT_TRUE(loaded.FindMedia(id)->offline);
  EXPECT_EQ(loaded.FindMedia(id)->offlineReason, MediaOfflineReason::FileMissing);
}

TEST(ProjectLoad, FallsBackToTheBackupOfACorruptPrimary) {
  TestFolder folder;
  const fs::path file = folder.work() / "cut.reelmint";
  Project project;
  project.AddBin(L"Kept", 0);
  std::string error;
  ASSERT_TRUE(SaveProject(project, file, &error, nullptr));
  WriteBytes(file, "{not json");
  Project loaded;
  ProjectLoadReport report;
  ASSERT_TRUE(LoadProject(file, &loaded, &report, &error)) << error;
  EXPECT_TRUE(report.usedBackup);
  EXPECT_EQ(report.loadedPath, fs::path(file.string() + ".bak"));
  EXPECT_FALSE(report.primaryError.empty());
  EXPECT_NE(report.primaryError.find(" at byte "), std::string::npos);
  EXPECT_EQ(loaded.Path(), file);
  EXPECT_TRUE(loaded.Modified());
  EXPECT_EQ(loaded.Bins(), project.Bins());
  // The file state is the damaged primary as it is now, so saving over it works.
  EXPECT_EQ(loaded.Fields().fileState, ObserveProjectFile(file));
  ASSERT_TRUE(SaveProject(loaded, file, &error, nullptr)) << error;
}

TEST(ProjectLoad, BothCopiesMissingOrUnusable) {
  TestFolder folder;
  const fs::path file = folder.work() / "gone.reelmint";
  Project untouched;
  untouched.AddBin(L"Before", 0);
  Project target = untouched;
  ProjectLoadReport report;
  report.fileVersion = 7;
  std::string error;
  EXPECT_FALSE(LoadProject(file, &target, &report, &error));
  EXPECT_EQ(error,
            "Primary project: The project file could not be read. Backup: The project file could not be read.");
  EXPECT_TRUE(target.SharesDataWith(untouched));
  EXPECT_EQ(report.fileVersion, 7);
  EXPECT_FALSE(LoadProject("", &target, nullptr, &error));
  EXPECT_EQ(error, "A project path and destination are required.");
  EXPECT_FALSE(LoadProject(file, nullptr, nullptr, &error));
  EXPECT_EQ(error, "A project path and destination are required.");

  // Oversized files are refused before they are read; deep nesting by the parser.
  WriteBytes(file, "");
  fs::resize_file(file, kMaxProjectFileBytes + 1);
  std::string bytes;
  EXPECT_FALSE(ReadProjectFileBytes(file, &bytes));
  WriteBytes(file, std::string(200, '[') + std::string(200, ']'));
  EXPECT_FALSE(LoadProject(file, &target, nullptr, &error));
  EXPECT_NE(error.find("nesting too deep"), std::string::npos) << error;
}

}  // namespace
}  // namespace rmt::project
