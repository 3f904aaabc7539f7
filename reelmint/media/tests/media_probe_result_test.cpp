#include "reelmint/media/media_probe_result.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace rmt::media {
namespace {

namespace fs = std::filesystem;

TEST(SourceIdentity, HashUsesTheRecordedOffsetBasis) {
  EXPECT_EQ(HashFileIdText(L""), 0x14650FB0739D0383ull);
  uint64_t expected = 0x14650FB0739D0383ull;
  for (uint32_t c : {uint32_t{'1'}, uint32_t{'a'}, uint32_t{0x1F600}}) {
    expected = (expected ^ c) * 1099511628211ull;
  }
  EXPECT_EQ(HashFileIdText(std::wstring{L'1', L'a', static_cast<wchar_t>(0x1F600)}), expected);
}

TEST(SourceIdentity, LinksShareItAndCopiesDoNot) {
  std::string pattern = (fs::temp_directory_path() / "rmt-identity-XXXXXX").string();
  const fs::path dir = mkdtemp(pattern.data());
  const fs::path file = dir / "a.wav";
  std::ofstream(file) << "12345";
  fs::create_hard_link(file, dir / "link.wav");
  fs::copy_file(file, dir / "copy.wav");

  const SourceIdentity a = ReadSourceIdentity(file);
  const SourceIdentity link = ReadSourceIdentity(dir / "link.wav");
  const SourceIdentity copy = ReadSourceIdentity(dir / "copy.wav");
  EXPECT_NE(a.identityLow, 0u);
  EXPECT_EQ(a.fileSize, 5u);
  EXPECT_NE(a.sourceWriteStamp, 0);
  EXPECT_EQ(a.identityHigh, link.identityHigh);
  EXPECT_EQ(a.identityLow, link.identityLow);
  EXPECT_EQ(a.identityHigh, copy.identityHigh);
  EXPECT_NE(a.identityLow, copy.identityLow);

  rmt::project::MediaItem item;
  ApplySourceIdentity(a, item);
  EXPECT_EQ(item.identityLow, a.identityLow);
  EXPECT_EQ(item.sourceChangeStamp, a.sourceChangeStamp);

  const SourceIdentity missing = ReadSourceIdentity(dir / "missing.wav");
  EXPECT_EQ(missing.identityHigh, 0u);
  EXPECT_EQ(missing.identityLow, 0u);
  EXPECT_EQ(missing.fileSize, 0u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rmt::media
