#include "zo/platform/durable_file.h"

#include <gtest/gtest.h>

#include <thread>

#include "zo/platform/path_utils.h"
#include "zo/platform/staging_paths.h"
#include "zo/platform/tests/faulty_file_ops.h"
#include "zo/platform/tests/test_folder.h"

namespace zo::platform {
namespace {

using testing::Listing;
using testing::Mode;
using testing::ReadBytes;
using testing::TestFolder;
using testing::WriteBytes;
namespace fs = std::filesystem;
using Result = AtomicFileWriteResult;

std::function<bool(const fs::path&)> Writes(std::string content) {
  return [content](const fs::path& staging) {
    std::ofstream out(staging, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out.flush());
  };
}

class DurableFile : public ::testing::Test {
 protected:
  TestFolder test_;
  fs::path dir_ = test_.work();
};

TEST_F(DurableFile, GuardedWritePublishesAndKeepsPermissionBits) {
  const fs::path doc = dir_ / "doc.json";
  EXPECT_EQ(CreateFileAtomicallyDetailed(doc, Writes("one")), Result::Ok);
  EXPECT_EQ(ReadBytes(doc), "one");
  EXPECT_EQ(Mode(doc) & 0600u, 0600u);

  fs::permissions(doc, fs::perms(0604));
  EXPECT_EQ(CreateFileAtomicallyDetailed(doc, Writes("two")), Result::Ok);
  EXPECT_EQ(ReadBytes(doc), "two");
  EXPECT_EQ(Mode(doc), 0604u);
  EXPECT_EQ(Listing(dir_), std::vector<std::string>{"doc.json"});

  EXPECT_EQ(CreateFileAtomicallyDetailed({}, Writes("x")), Result::InvalidDestination);
  EXPECT_EQ(CreateFileAtomicallyDetailed(doc, nullptr), Result::InvalidDestination);
}

TEST_F(DurableFile, GuardedWriteIntoMissingFolderFailsAndLeavesNothing) {
  const fs::path doc = dir_ / "missing" / "doc.json";
  EXPECT_EQ(CreateFileAtomicallyDetailed(doc, Writes("x")), Result::WriteFailed);
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(DurableFile, UnreadableDestinationIsUnavailableAndTheWriterNeverRuns) {
  fs::create_symlink("loop-b", dir_ / "loop-a");
  fs::create_symlink("loop-a", dir_ / "loop-b");
  bool ran = false;
  EXPECT_EQ(CreateFileAtomicallyDetailed(dir_ / "loop-a", [&](const fs::path&) { return ran = true; }),
            Result::DestinationUnavailable);
  EXPECT_FALSE(ran);
  EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"loop-a", "loop-b"}));
}

TEST_F(DurableFile, DestinationChangedUnderneathIsNotOverwritten) {
  const fs::path doc = dir_ / "doc.json";
  struct Case {
    const char* name;
    bool exists_before;
    std::function<void()> change;
  } cases[] = {
      {"replaced by another program", true,
       [&] {
         WriteBytes(dir_ / "other", "theirs");
         fs::rename(dir_ / "other", doc);
       }},
      {"rewritten in place with the same size", true, [&] { WriteBytes(doc, "THEIRS"); }},
      {"created meanwhile", false, [&] { WriteBytes(doc, "theirs"); }},
      {"deleted meanwhile", true, [&] { fs::remove(doc); }},
  };
  for (const Case& c : cases) {
    fs::remove(doc);
    if (c.exists_before) WriteBytes(doc, "theirs");
    const auto before = ReadBytes(doc);
    const Result result = CreateFileAtomicallyDetailed(doc, [&](const fs::path& staging) {
      Writes("ours")(staging);
      c.change();
      return true;
    });
    EXPECT_EQ(result, Result::DestinationChanged) << c.name;
    EXPECT_NE(ReadBytes(doc), std::optional<std::string>("ours")) << c.name;
    for (const auto& name : Listing(dir_)) EXPECT_EQ(name, "doc.json") << c.name;
  }
}

TEST_F(DurableFile, CommitsInOneProcessNeverShareAStagingFile) {
  const fs::path doc = dir_ / "doc.json";
  WriteBytes(doc, "start");
  // While a guarded write has its staging file open, a commit of the same
  // destination from the same process uses a staging file of its own.
  const Result result = CreateFileAtomicallyDetailed(doc, [&](const fs::path& staging) {
    Writes("guarded")(staging);
    EXPECT_TRUE(CommitTextFile(doc, "committed"));
    EXPECT_EQ(ReadBytes(staging), "guarded");
    return true;
  });
  EXPECT_EQ(result, Result::DestinationChanged);  // the commit got there first
  EXPECT_EQ(ReadBytes(doc), "committed");

  const fs::path unique = UniqueStagingPathFor(doc);
  EXPECT_NE(unique, StagingPathFor(doc));
  EXPECT_NE(unique, UniqueStagingPathFor(doc));
  EXPECT_TRUE(IsStagingPathFor(unique, doc));
}

TEST_F(DurableFile, ConcurrentTextCommitsPublishWholeFiles) {
  const fs::path doc = dir_ / "doc.json";
  std::vector<std::string> contents;
  for (char c = 'a'; c < 'a' + 6; ++c) contents.push_back(std::string(64 * 1024 + (c - 'a'), c));
  std::atomic<int> succeeded{0};
  std::vector<std::thread> threads;
  for (const auto& content : contents) {
    threads.emplace_back([&, content] {
      for (int i = 0; i < 4; ++i) succeeded += CommitTextFile(doc, content) ? 1 : 0;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_GT(succeeded.load(), 0);
  const auto final_content = ReadBytes(doc);
  ASSERT_TRUE(final_content);
  EXPECT_NE(std::find(contents.begin(), contents.end(), *final_content), contents.end());
  for (const auto& name : Listing(dir_)) EXPECT_TRUE(name == "doc.json" || name == "doc.json.bak") << name;
}

TEST_F(DurableFile, PlantedLinksAreNeverFollowed) {
  const fs::path doc = dir_ / "doc.json";
  const fs::path victim = dir_ / "victim";
  WriteBytes(victim, "precious");
  WriteBytes(doc, "old");

  // Links planted at the staging and backup names before the commit.
  fs::create_symlink(victim, StagingPathFor(doc));
  fs::create_symlink(victim, BackupPathFor(doc));
  EXPECT_TRUE(CommitTextFile(doc, "new"));
  EXPECT_EQ(ReadBytes(doc), "new");
  EXPECT_EQ(ReadBytes(BackupPathFor(doc)), "old");
  EXPECT_FALSE(fs::is_symlink(BackupPathFor(doc)));
  EXPECT_EQ(ReadBytes(victim), "precious");

  // A link planted in the instant between clearing a name and creating it.
  testing::FaultyFileOps planter;
  planter.before_create = [&](const fs::path& path) {
    std::error_code ec;
    fs::create_symlink(victim, path, ec);
  };
  {
    ScopedFileOpsOverride use(planter);
    EXPECT_FALSE(CommitTextFile(doc, "newer"));
    EXPECT_EQ(CreateFileAtomicallyDetailed(doc, Writes("newer")), Result::WriteFailed);
    EXPECT_FALSE(RestoreFile(victim, doc));
  }
  EXPECT_EQ(ReadBytes(doc), "new");
  EXPECT_EQ(ReadBytes(victim), "precious");

  // A writer that swaps its staging file for a link gets nothing published.
  EXPECT_EQ(CreateFileAtomicallyDetailed(doc,
                                         [&](const fs::path& staging) {
                                           fs::remove(staging);
                                           fs::create_symlink(victim, staging);
                                           return true;
                                         }),
            Result::ReplaceFailed);
  EXPECT_EQ(ReadBytes(doc), "new");
  EXPECT_FALSE(fs::is_symlink(doc));
  EXPECT_EQ(RemoveStagingFilesFor(doc), 0u);  // the writer's link was removed with the staging name
}

TEST_F(DurableFile, CommitFileEqualContentLeavesEverythingAlone) {
  const fs::path doc = dir_ / "doc.json";
  const fs::path staging = dir_ / "doc.tmp-1.json";
  WriteBytes(doc, "same");
  const auto mtime = fs::last_write_time(doc);
  WriteBytes(staging, "same");
  EXPECT_TRUE(CommitFile(staging, doc, BackupPathFor(doc)));
  EXPECT_EQ(fs::last_write_time(doc), mtime);
  EXPECT_EQ(Listing(dir_), std::vector<std::string>{"doc.json"});

  // Staging and destination naming one file: the content survives.
  fs::create_hard_link(doc, dir_ / "alias.json");
  EXPECT_TRUE(CommitFile(dir_ / "alias.json", doc, BackupPathFor(doc)));
  EXPECT_TRUE(CommitFile(doc, doc, BackupPathFor(doc)));
  EXPECT_EQ(ReadBytes(doc), "same");
}

TEST_F(DurableFile, CommitFileToNewDestinationMakesNoBackup) {
  const fs::path doc = dir_ / "new.json";
  WriteBytes(dir_ / "stage", "content");
  EXPECT_TRUE(CommitFile(dir_ / "stage", doc, BackupPathFor(doc)));
  EXPECT_EQ(Listing(dir_), std::vector<std::string>{"new.json"});
  EXPECT_TRUE(CommitTextFile(dir_ / "empty.txt", ""));
  EXPECT_EQ(ReadBytes(dir_ / "empty.txt"), "");
}

TEST_F(DurableFile, RestoreFilePutsACopyInPlace) {
  const fs::path doc = dir_ / "doc.json";
  WriteBytes(doc, "broken");
  fs::permissions(doc, fs::perms(0600));
  WriteBytes(dir_ / "doc.json.bak", "good");
  EXPECT_TRUE(RestoreFile(dir_ / "doc.json.bak", doc));
  EXPECT_EQ(ReadBytes(doc), "good");
  EXPECT_EQ(ReadBytes(dir_ / "doc.json.bak"), "good");
  EXPECT_EQ(Mode(doc), 0600u);
  EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"doc.json", "doc.json.bak"}));
  EXPECT_FALSE(RestoreFile(dir_ / "missing", doc));
  EXPECT_EQ(ReadBytes(doc), "good");
}

TEST_F(DurableFile, ReplaceAndMovePrimitives) {
  WriteBytes(dir_ / "src", "payload");
  fs::create_directories(dir_ / "folder");
  EXPECT_FALSE(ReplaceFileDurable(dir_ / "src", dir_ / "folder"));
  EXPECT_EQ(ReadBytes(dir_ / "src"), "payload");

  WriteBytes(dir_ / "dst", "existing");
  std::error_code error = std::make_error_code(std::errc::io_error);
  EXPECT_FALSE(MoveFileNoReplace(dir_ / "src", dir_ / "dst", &error));
  EXPECT_EQ(error.value(), EEXIST);
  EXPECT_EQ(ReadBytes(dir_ / "src"), "payload");
  EXPECT_EQ(ReadBytes(dir_ / "dst"), "existing");
  EXPECT_TRUE(MoveFileNoReplace(dir_ / "src", dir_ / "moved", &error));
  EXPECT_FALSE(error);
  EXPECT_FALSE(fs::exists(dir_ / "src"));

  EXPECT_TRUE(ReplaceFileDurable(dir_ / "moved", dir_ / "dst"));
  EXPECT_EQ(ReadBytes(dir_ / "dst"), "payload");
  EXPECT_TRUE(FlushFile(dir_ / "dst"));
  EXPECT_FALSE(FlushFile(dir_ / "missing"));
  EXPECT_TRUE(FlushDirectoryChanges(dir_));
  EXPECT_FALSE(FlushDirectoryChanges(dir_ / "dst"));
}

TEST_F(DurableFile, NativeReplaceCopiesAcrossWhenRenameCannot) {
  WriteBytes(dir_ / "src", "payload");
  WriteBytes(dir_ / "dst", "old");
  testing::FaultyFileOps cross_device;
  cross_device.FailAt(testing::Op::Rename, 1, EXDEV);
  {
    ScopedFileOpsOverride use(cross_device);
    EXPECT_TRUE(ReplaceFileDurable(dir_ / "src", dir_ / "dst"));
  }
  EXPECT_EQ(ReadBytes(dir_ / "dst"), "payload");
  EXPECT_EQ(Listing(dir_), std::vector<std::string>{"dst"});

  WriteBytes(dir_ / "src", "moved");
  EXPECT_TRUE(NativeReplaceFile(dir_ / "src", dir_ / "fresh"));
  EXPECT_EQ(ReadBytes(dir_ / "fresh"), "moved");
  EXPECT_FALSE(NativeReplaceFile(dir_ / "missing", dir_ / "fresh"));
  EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"dst", "fresh"}));
}

TEST_F(DurableFile, CopyFileDurableMakesFoldersAndNeverWritesThroughALink) {
  WriteBytes(dir_ / "src", "data");
  fs::permissions(dir_ / "src", fs::perms(0640));
  EXPECT_TRUE(CopyFileDurable(dir_ / "src", dir_ / "a" / "b" / "copy"));
  EXPECT_EQ(ReadBytes(dir_ / "a" / "b" / "copy"), "data");
  EXPECT_EQ(Mode(dir_ / "a" / "b" / "copy"), 0640u);

  WriteBytes(dir_ / "victim", "precious");
  fs::create_symlink(dir_ / "victim", dir_ / "link");
  EXPECT_TRUE(CopyFileDurable(dir_ / "src", dir_ / "link"));
  EXPECT_FALSE(fs::is_symlink(dir_ / "link"));
  EXPECT_EQ(ReadBytes(dir_ / "victim"), "precious");
  EXPECT_FALSE(CopyFileDurable(dir_ / "src", dir_ / "src"));
  EXPECT_EQ(ReadBytes(dir_ / "src"), "data");
  EXPECT_FALSE(CopyFileDurable(dir_ / "missing", dir_ / "copy2"));
}

TEST_F(DurableFile, FilesEqual) {
  const std::string block(8192, 'x');
  WriteBytes(dir_ / "a", block + "1");
  WriteBytes(dir_ / "b", block + "2");
  WriteBytes(dir_ / "c", block + "1");
  WriteBytes(dir_ / "e1", "");
  WriteBytes(dir_ / "e2", "");
  EXPECT_TRUE(FilesEqual(dir_ / "a", dir_ / "a"));
  EXPECT_TRUE(FilesEqual(dir_ / "e1", dir_ / "e2"));
  EXPECT_TRUE(FilesEqual(dir_ / "a", dir_ / "c"));
  EXPECT_FALSE(FilesEqual(dir_ / "a", dir_ / "b"));
  EXPECT_FALSE(FilesEqual(dir_ / "a", dir_ / "missing"));
  EXPECT_FALSE(FilesEqual(dir_, dir_));

  // A read that fails proves nothing: never "equal".
  for (int call : {1, 2, 3}) {
    testing::FaultyFileOps unreadable;
    unreadable.FailAt(testing::Op::Read, call, EIO);
    ScopedFileOpsOverride use(unreadable);
    EXPECT_FALSE(FilesEqual(dir_ / "a", dir_ / "c")) << call;
  }
}

TEST_F(DurableFile, RecognisesAndSweepsStagingFiles) {
  const fs::path clip = dir_ / "clip.mov";
  struct Case {
    fs::path candidate;
    bool expected;
  } cases[] = {
      {dir_ / "clip.tmp-1a2b3c4d.mov", true}, {dir_ / "clip.tmp-0.mov", true},
      {dir_ / "clip.tmp-.mov", false},        {dir_ / "clip.tmp-1A2B.mov", false},
      {dir_ / "clip.tmp-1a2b.wav", false},    {dir_ / "other" / "clip.tmp-1a2b.mov", false},
      {dir_ / "./clip.tmp-12.mov", true},     {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsStagingPathFor(c.candidate, clip), c.expected) << c.candidate;
  EXPECT_TRUE(IsStagingPathFor(StagingPathFor(dir_ / "README"), dir_ / "README"));
  EXPECT_TRUE(IsStagingPathFor(StagingPathFor(dir_ / "a.tar.gz"), dir_ / "a.tar.gz"));

  for (const char* name :
       {"clip.tmp-0a1b.mov", "clip.tmp-0A1B.mov", "clip.mov.bak", "other-clip.tmp-0a1b.mov"}) {
    WriteBytes(dir_ / name, "x");
  }
  EXPECT_EQ(RemoveStagingFilesFor(clip), 1u);
  EXPECT_EQ(Listing(dir_),
            (std::vector<std::string>{"clip.mov.bak", "clip.tmp-0A1B.mov", "other-clip.tmp-0a1b.mov"}));
  EXPECT_EQ(RemoveStagingFilesFor("clip.mov"), 0u);
  EXPECT_EQ(RemoveStagingFilesFor({}), 0u);
}

TEST_F(DurableFile, NamesThatAreNotUtf8KeepTheirBytes) {
  const fs::path doc = dir_ / "caf\xe9.mov";
  EXPECT_TRUE(CommitTextFile(doc, "v1"));
  EXPECT_TRUE(CommitTextFile(doc, "v2"));
  EXPECT_EQ(ReadBytes(doc), "v2");
  EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"caf\xe9.mov", "caf\xe9.mov.bak"}));
  EXPECT_EQ(CreateFileAtomicallyDetailed(doc, Writes("v3")), Result::Ok);
  EXPECT_EQ(ReadBytes(doc), "v3");

  // Another undecodable name is not this file's staging file.
  WriteBytes(dir_ / "caf\xe8.tmp-1.mov", "someone else's");
  EXPECT_FALSE(IsStagingPathFor(dir_ / "caf\xe8.tmp-1.mov", doc));
  EXPECT_EQ(RemoveStagingFilesFor(doc), 0u);
  EXPECT_TRUE(fs::exists(dir_ / "caf\xe8.tmp-1.mov"));
}

}  // namespace
}  // namespace zo::platform
