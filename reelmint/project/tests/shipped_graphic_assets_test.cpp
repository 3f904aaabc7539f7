#include "reelmint/project/shipped_graphic_assets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "reelmint/project/bundled_graphic_sounds.h"
#include "reelmint/project/tests/shipped_assets_test_data.h"

namespace rmt::project {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFillerText =
    "# English filler words enabled by default.\r\num\r\nuh\r\numm\r\nuhh\r\nerm\r\ner\r\nah\r\nhmm\r\nmmm\r\nmm\r\n"
    "\r\n# Suggestions shown in Um/Silence Removal but disabled by default.\r\n- you know\r\n- I mean\r\n"
    "- like\r\n- sort of\r\n- kind of\r\n- basically\r\n- actually\r\n- literally\r\n- right?\r\n";

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

TEST(ShippedGraphicAssets, CompiledFillerListMatchesByExactPath) {
  const std::vector<std::uint8_t> filler = LoadCompiledShippedAsset("fillers/en-US.txt");
  EXPECT_EQ(std::string(filler.begin(), filler.end()), kFillerText);
  EXPECT_EQ(filler.size(), 259u);
  EXPECT_TRUE(LoadCompiledShippedAsset("fillers/en-us.txt").empty());
  EXPECT_TRUE(LoadCompiledShippedAsset("").empty());
  EXPECT_TRUE(LoadCompiledShippedAsset("graphic-sounds/").empty());
}

TEST(ShippedGraphicAssets, StampListsShippedPathsThenEveryDigest) {
  const std::string stamp = ShippedAssetStampForTest();
  ASSERT_FALSE(stamp.empty());
  EXPECT_EQ(stamp.back(), '\n');
  EXPECT_EQ(stamp.find('\r'), std::string::npos);
  const std::vector<std::string> lines = Lines(stamp);
  ASSERT_EQ(lines.size(), 2u + 78u + 79u);
  EXPECT_EQ(lines[0], "kelo-shipped-v1");
  EXPECT_EQ(lines[1], "78");
  EXPECT_EQ(lines[2], "graphic-fonts/AbrilFatface/AbrilFatface-Regular.ttf");
  EXPECT_EQ(lines[49], "graphic-fonts/Inter/Inter-BoldItalic.ttf");
  const std::vector<GraphicSoundAsset>& sounds = BundledGraphicSounds();
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    EXPECT_EQ(lines[50 + i], "graphic-sounds/" + sounds[i].assetPath.substr(17)) << i;
    EXPECT_EQ(lines[80 + 48 + i], sounds[i].sha256) << i;  // digests follow table order: fonts, sounds, filler
  }
}

// The one test that runs the process's real once-only extraction and lookup.
TEST(ShippedGraphicAssets, ExtractsOnceIntoTheDataFolderAndFindsFiles) {
  const fs::path root = testing::ShippedAssetsTestDataFolder() / "data" / "shipped";
  const fs::path filler = ShippedFillerVocabularyPath();
  EXPECT_EQ(filler, root / "fillers" / "en-US.txt");
  EXPECT_EQ(ReadAll(filler), kFillerText);
  EXPECT_EQ(ReadAll(root / ".stamp"), ShippedAssetStampForTest());

  const fs::path whoosh = root / "graphic-sounds" / "WhooshAir" / "WhooshAir.wav";
  EXPECT_EQ(ShippedGraphicAssetPath("graphic-sounds/WhooshAir/WhooshAir.wav"), whoosh);
  EXPECT_EQ(ShippedGraphicAssetPath("graphic-sounds/WhooshAir/WhooshAir.wav/"), whoosh);
  EXPECT_EQ(ShippedGraphicAssetPath("graphic-fonts/Inter/Inter-Regular.ttf"),
            root / "graphic-fonts" / "Inter" / "Inter-Regular.ttf");
  for (std::string_view refused : {"", "..", "graphic-sounds/../.stamp", "/etc/passwd", "\\x", "graphic-sounds//x"}) {
    EXPECT_EQ(ShippedGraphicAssetPath(refused), fs::path()) << refused;
  }
  // Not shipped: the (missing) resources location.
  const fs::path missing = ShippedGraphicAssetPath("graphic-sounds/Nope/Nope.wav");
  EXPECT_FALSE(missing.empty());
  EXPECT_FALSE(fs::exists(missing));

  // The extraction does not run again in this process, even when a file goes.
  fs::rename(whoosh, whoosh.native() + ".away");
  EnsureShippedGraphicAssets();
  EXPECT_FALSE(fs::exists(whoosh));
  fs::rename(whoosh.native() + ".away", whoosh);
}

TEST(ShippedGraphicAssets, ByteWriterCreatesParentsAndEmptyFiles) {
  const fs::path folder = testing::ShippedAssetsTestDataFolder() / "writer" / "a" / "b";
  ASSERT_TRUE(WriteShippedAssetBytesForTest(folder / "empty.bin", {}));
  EXPECT_TRUE(fs::is_regular_file(folder / "empty.bin"));
  EXPECT_EQ(fs::file_size(folder / "empty.bin"), 0u);
  ASSERT_TRUE(WriteShippedAssetBytesForTest(folder / "empty.bin", {1, 2, 3}));
  EXPECT_EQ(fs::file_size(folder / "empty.bin"), 3u);
  EXPECT_FALSE(WriteShippedAssetBytesForTest(folder, {1}));  // a folder is never replaced
}

}  // namespace
}  // namespace rmt::project
