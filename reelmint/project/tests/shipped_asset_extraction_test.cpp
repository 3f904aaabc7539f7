#include "reelmint/project/shipped_asset_extraction.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>

#include "zo/platform/app_paths.h"
#include "zo/platform/tests/test_folder.h"

namespace rmt::project::detail {
namespace {

namespace fs = std::filesystem;
using rmt::assets::CompiledAssetEntry;
using zo::platform::testing::ReadBytes;
using zo::platform::testing::TestFolder;
using zo::platform::testing::WriteBytes;

// A small table in the shape of the compiled one: two fonts, two sounds and
// the filler list, back to back in one block.
constexpr std::string_view kBlock = "FONTAfontbbWAVE1wave22# fillers\r\n";
constexpr std::array<CompiledAssetEntry, 5> kEntries = {{
    {"graphic-fonts/A/A-Regular.ttf", 0, 5, "1111111111111111111111111111111111111111111111111111111111111111"},
    {"graphic-fonts/B/B-Regular.ttf", 5, 6, "2222222222222222222222222222222222222222222222222222222222222222"},
    {"graphic-sounds/S/S.wav", 11, 5, "3333333333333333333333333333333333333333333333333333333333333333"},
    {"graphic-sounds/T/T.wav", 16, 6, "4444444444444444444444444444444444444444444444444444444444444444"},
    {"fillers/en-US.txt", 22, 11, "5555555555555555555555555555555555555555555555555555555555555555"},
}};

ShippedAssetSource Source(std::span<const CompiledAssetEntry> entries = kEntries) {
  return {entries, {reinterpret_cast<const unsigned char*>(kBlock.data()), kBlock.size()}};
}

class ShippedAssetExtraction : public ::testing::Test {
 protected:
  ShippedAssetExtraction() {
    paths_.dataDirectory = folder_.work() / "data";
    paths_.resourceDirectory = folder_.work() / "resources";
    fs::create_directories(paths_.dataDirectory);
    fs::create_directories(paths_.resourceDirectory);
  }
  fs::path Root() const { return paths_.dataDirectory / "shipped"; }
  fs::path Extracted(std::string_view relative) const { return Root() / fs::path(std::string(relative)); }
  fs::path Bundled(std::string_view relative) const {
    return paths_.resourceDirectory / fs::path(std::string(relative));
  }
  void PutInBundle(std::string_view relative, const std::string& bytes = "bundle") {
    fs::create_directories(Bundled(relative).parent_path());
    WriteBytes(Bundled(relative), bytes);
  }
  void Run(const ShippedAssetSource& source = Source()) { RunShippedAssetExtraction(paths_, source); }
  std::optional<std::string> Stamp() const { return ReadBytes(Root() / ".stamp"); }

  TestFolder folder_{/*in_memory=*/true};  // every write is flushed: keep it off the disk
  zo::platform::AppPaths paths_;
};

TEST(ShippedAssetJoin, RefusesUnsafeRelativePathsAndAppendsSegments) {
  const fs::path base = "/base";
  struct Case {
    std::string_view relative;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"..", std::nullopt},
      {"graphic-fonts/../etc", std::nullopt},
      {"graphic-fonts/a..b.ttf", std::nullopt},  // ".." inside one name is refused too
      {"/etc/passwd", std::nullopt},
      {"\\share", std::nullopt},
      {"graphic-fonts//a.ttf", std::nullopt},
      {"graphic-fonts/Inter/Inter-Regular.ttf", fs::path("/base/graphic-fonts/Inter/Inter-Regular.ttf")},
      {"graphic-sounds/", fs::path("/base/graphic-sounds")},
      {"graphic-sounds", fs::path("/base/graphic-sounds")},
      {"./a", fs::path("/base/./a")},
      {"a\\b", fs::path("/base/a\\b")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinRelative(base, c.relative), c.expected) << c.relative;
  }
}

TEST(ShippedAssetSourceTable, UsableEntriesLieInsideTheBlock) {
  const std::array<CompiledAssetEntry, 4> entries = {{
      {"ok", 0, 4, ""},
      {"empty", 0, 0, ""},
      {"past-end", 30, 4, ""},
      {"beyond", 40, 1, ""},
  }};
  const ShippedAssetSource source = Source(entries);
  ASSERT_TRUE(UsableEntryBytes(source, "ok"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(UsableEntryBytes(source, "ok")->data()), 4), "FONT");
  EXPECT_FALSE(UsableEntryBytes(source, "OK"));
  EXPECT_FALSE(UsableEntryBytes(source, "empty"));
  EXPECT_FALSE(UsableEntryBytes(source, "past-end"));
  EXPECT_FALSE(UsableEntryBytes(source, "beyond"));
  EXPECT_FALSE(UsableEntryBytes(source, "missing"));
}

TEST(ShippedAssetStamp, ListsShippedPathsAndEveryDigest) {
  const std::string stamp = StampText(Source());
  EXPECT_EQ(stamp,
            "kelo-shipped-v1\n4\n"
            "graphic-fonts/A/A-Regular.ttf\ngraphic-fonts/B/B-Regular.ttf\n"
            "graphic-sounds/S/S.wav\ngraphic-sounds/T/T.wav\n" +
                std::string(64, '1') + "\n" + std::string(64, '2') + "\n" + std::string(64, '3') + "\n" +
                std::string(64, '4') + "\n" + std::string(64, '5') + "\n");
}

TEST_F(ShippedAssetExtraction, FirstRunWritesEveryAssetAndTheStamp) {
  Run();
  EXPECT_EQ(ReadBytes(Extracted("graphic-fonts/A/A-Regular.ttf")), "FONTA");
  EXPECT_EQ(ReadBytes(Extracted("graphic-fonts/B/B-Regular.ttf")), "fontbb");
  EXPECT_EQ(ReadBytes(Extracted("graphic-sounds/S/S.wav")), "WAVE1");
  EXPECT_EQ(ReadBytes(Extracted("graphic-sounds/T/T.wav")), "wave22");
  EXPECT_EQ(ReadBytes(Extracted("fillers/en-US.txt")), "# fillers\r\n");
  EXPECT_EQ(Stamp(), StampText(Source()));
  EXPECT_EQ(LocateShippedAsset(paths_, "graphic-sounds/S/S.wav"), Extracted("graphic-sounds/S/S.wav"));
}

TEST_F(ShippedAssetExtraction, CompleteBundleWritesNothing) {
  for (const CompiledAssetEntry& entry : kEntries) {
    if (entry.relativePath != kFillerAssetPath) PutInBundle(entry.relativePath);
  }
  Run();
  EXPECT_FALSE(fs::exists(Root()));
  EXPECT_EQ(LocateShippedAsset(paths_, "graphic-fonts/A/A-Regular.ttf"), Bundled("graphic-fonts/A/A-Regular.ttf"));
  // The filler list is not part of the bundle check: not in the bundle, not
  // extracted, so its (missing) bundle location is the answer.
  EXPECT_EQ(LocateShippedAsset(paths_, kFillerAssetPath), Bundled(kFillerAssetPath));
}

TEST_F(ShippedAssetExtraction, PartialBundleExtractsOnlyWhatItLacks) {
  PutInBundle("graphic-fonts/A/A-Regular.ttf");
  fs::create_directories(Bundled("graphic-sounds/S/S.wav"));  // a folder does not count
  Run();
  EXPECT_FALSE(fs::exists(Extracted("graphic-fonts/A/A-Regular.ttf")));
  EXPECT_EQ(ReadBytes(Extracted("graphic-sounds/S/S.wav")), "WAVE1");
  EXPECT_EQ(Stamp(), StampText(Source()));
  EXPECT_EQ(LocateShippedAsset(paths_, "graphic-fonts/A/A-Regular.ttf"), Bundled("graphic-fonts/A/A-Regular.ttf"));
  EXPECT_EQ(LocateShippedAsset(paths_, "graphic-sounds/S/S.wav"), Extracted("graphic-sounds/S/S.wav"));
  EXPECT_EQ(LocateShippedAsset(paths_, "graphic-sounds/S/S.wav/"), Extracted("graphic-sounds/S/S.wav"));
  EXPECT_EQ(LocateShippedAsset(paths_, "graphic-fonts/Z.ttf"), Bundled("graphic-fonts/Z.ttf"));
  EXPECT_EQ(LocateShippedAsset(paths_, "../shipped/fillers/en-US.txt"), fs::path());
}

TEST_F(ShippedAssetExtraction, MatchingStampRestoresOnlyMissingOrResizedFiles) {
  Run();
  fs::remove(Extracted("graphic-sounds/S/S.wav"));
  WriteBytes(Extracted("graphic-sounds/T/T.wav"), "tiny");      // other size: damaged
  WriteBytes(Extracted("graphic-fonts/A/A-Regular.ttf"), "EDITD");  // same size: left alone
  Run();
  EXPECT_EQ(ReadBytes(Extracted("graphic-sounds/S/S.wav")), "WAVE1");
  EXPECT_EQ(ReadBytes(Extracted("graphic-sounds/T/T.wav")), "wave22");
  EXPECT_EQ(ReadBytes(Extracted("graphic-fonts/A/A-Regular.ttf")), "EDITD");
}

TEST_F(ShippedAssetExtraction, StampThatDiffersInAnyByteExtractsEverythingAgain) {
  Run();
  WriteBytes(Extracted("graphic-fonts/A/A-Regular.ttf"), "EDITD");
  WriteBytes(Root() / ".stamp", StampText(Source()) + "\n");
  Run();
  EXPECT_EQ(ReadBytes(Extracted("graphic-fonts/A/A-Regular.ttf")), "FONTA");
  EXPECT_EQ(Stamp(), StampText(Source()));
}

TEST_F(ShippedAssetExtraction, ChangedFontDigestChangesTheStamp) {
  Run();
  std::array<CompiledAssetEntry, 5> updated = kEntries;
  updated[1] = {"graphic-fonts/B/B-Regular.ttf", 0, 6, "6666666666666666666666666666666666666666666666666666666666666666"};
  ASSERT_NE(StampText(Source(updated)), StampText(Source()));
  Run(Source(updated));
  EXPECT_EQ(ReadBytes(Extracted("graphic-fonts/B/B-Regular.ttf")), "FONTAf");
  EXPECT_EQ(Stamp(), StampText(Source(updated)));
}

TEST_F(ShippedAssetExtraction, FailedWriteKeepsTheOthersAndWithholdsTheStamp) {
  fs::create_directories(Extracted("graphic-sounds/S/S.wav") / "in-the-way");
  Run();
  EXPECT_TRUE(fs::is_directory(Extracted("graphic-sounds/S/S.wav")));
  EXPECT_EQ(ReadBytes(Extracted("graphic-sounds/T/T.wav")), "wave22");
  EXPECT_EQ(ReadBytes(Extracted("fillers/en-US.txt")), "# fillers\r\n");
  EXPECT_FALSE(fs::exists(Root() / ".stamp"));

  fs::remove_all(Extracted("graphic-sounds/S/S.wav"));
  Run();
  EXPECT_EQ(ReadBytes(Extracted("graphic-sounds/S/S.wav")), "WAVE1");
  EXPECT_EQ(Stamp(), StampText(Source()));
}

TEST_F(ShippedAssetExtraction, UnusableEntriesAreSkippedWithoutWithholdingTheStamp) {
  const std::array<CompiledAssetEntry, 4> entries = {{
      {"graphic-fonts/A/A-Regular.ttf", 0, 5, "a"},
      {"graphic-sounds/Z/Z.wav", 0, 0, "z"},            // empty
      {"graphic-sounds/X/X.wav", 30, 9, "x"},           // runs past the block
      {"graphic-sounds/../../escape.wav", 0, 5, "e"},   // refused path
  }};
  Run(Source(entries));
  EXPECT_EQ(ReadBytes(Extracted("graphic-fonts/A/A-Regular.ttf")), "FONTA");
  EXPECT_FALSE(fs::exists(Root() / "graphic-sounds" / "Z"));
  EXPECT_FALSE(fs::exists(Root() / "graphic-sounds" / "X"));
  EXPECT_FALSE(fs::exists(paths_.dataDirectory / "escape.wav"));
  EXPECT_EQ(Stamp(), StampText(Source(entries)));
}

TEST_F(ShippedAssetExtraction, NeverWritesThroughLinks) {
  const fs::path outside = folder_.work() / "outside";
  fs::create_directories(outside);
  WriteBytes(outside / "target.ttf", "precious");
  fs::create_directories(Extracted("graphic-fonts/A"));
  fs::create_symlink(outside / "target.ttf", Extracted("graphic-fonts/A/A-Regular.ttf"));
  fs::create_directories(Root());
  fs::create_directory_symlink(outside, Root() / "graphic-sounds");

  Run();
  EXPECT_EQ(ReadBytes(outside / "target.ttf"), "precious");
  EXPECT_FALSE(fs::is_symlink(Extracted("graphic-fonts/A/A-Regular.ttf")));
  EXPECT_EQ(ReadBytes(Extracted("graphic-fonts/A/A-Regular.ttf")), "FONTA");
  EXPECT_EQ(zo::platform::testing::Listing(outside), std::vector<std::string>{"target.ttf"});
  EXPECT_FALSE(fs::exists(Root() / ".stamp"));  // the sounds could not be written
}

TEST_F(ShippedAssetExtraction, LinkedStampIsNotTrusted) {
  Run();
  const fs::path copy = folder_.work() / "stamp-copy";
  fs::copy_file(Root() / ".stamp", copy);
  fs::remove(Root() / ".stamp");
  fs::create_symlink(copy, Root() / ".stamp");
  WriteBytes(Extracted("graphic-fonts/A/A-Regular.ttf"), "EDITD");
  Run();
  EXPECT_EQ(ReadBytes(Extracted("graphic-fonts/A/A-Regular.ttf")), "FONTA");
  EXPECT_FALSE(fs::is_symlink(Root() / ".stamp"));
}

TEST_F(ShippedAssetExtraction, ConcurrentRunsLeaveOneCompleteTree) {
  std::thread other([&] { Run(); });
  Run();
  other.join();
  EXPECT_EQ(ReadBytes(Extracted("graphic-sounds/T/T.wav")), "wave22");
  EXPECT_EQ(Stamp(), StampText(Source()));
  EXPECT_EQ(zo::platform::testing::Listing(Extracted("graphic-sounds/T")), std::vector<std::string>{"T.wav"});
}

TEST_F(ShippedAssetExtraction, AtomicWriterReplacesWholeFilesAndWritesEmptyOnes) {
  const fs::path file = folder_.work() / "new" / "deep" / "file.bin";
  const unsigned char bytes[] = {'a', 'b', 'c'};
  ASSERT_TRUE(WriteFileAtomically(file.parent_path(), file, bytes));
  EXPECT_EQ(ReadBytes(file), "abc");
  ASSERT_TRUE(WriteFileAtomically(file.parent_path(), file, {}));
  EXPECT_EQ(ReadBytes(file), "");
  EXPECT_EQ(zo::platform::testing::Listing(file.parent_path()), std::vector<std::string>{"file.bin"});
  fs::create_directories(folder_.work() / "dir");
  EXPECT_FALSE(WriteFileAtomically(folder_.work(), folder_.work() / "dir", bytes));
}

}  // namespace
}  // namespace rmt::project::detail
