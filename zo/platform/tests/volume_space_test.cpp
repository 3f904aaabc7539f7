#include "zo/platform/volume_space.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "zo/platform/tests/test_folder.h"
#include "zo/platform/volume_space_os.h"

namespace zo::platform {
namespace {

namespace fs = std::filesystem;

// Answers from a scripted set of folders and records what was asked.
class ScriptedFacts final : public detail::VolumeFacts {
 public:
  std::set<fs::path> folders;
  std::optional<std::uint64_t> available = 500;
  std::optional<std::uint64_t> total = 1000;
  std::vector<fs::path> probed;
  std::vector<fs::path> queried;

  bool IsExistingFolder(const fs::path& path) override {
    probed.push_back(path);
    return folders.count(path) != 0;
  }
  std::optional<std::uint64_t> AvailableBytes(const fs::path& folder) override {
    queried.push_back(folder);
    return available;
  }
  std::optional<std::uint64_t> TotalBytes(const fs::path&) override { return total; }
};

TEST(AvailableSpace, WalksUpToTheNearestExistingFolder) {
  ScriptedFacts facts;
  facts.folders = {"/", "/vol"};
  const VolumeSpace space = detail::AvailableSpaceWith("/vol/new/deeper/../file.mov", facts);
  EXPECT_TRUE(space.ok);
  EXPECT_EQ(space.available, 500u);
  EXPECT_EQ(space.total, 1000u);
  EXPECT_EQ(facts.probed, (std::vector<fs::path>{"/vol/new/file.mov", "/vol/new", "/vol"}));
  EXPECT_EQ(facts.queried, (std::vector<fs::path>{"/vol"}));
}

TEST(AvailableSpace, PartialAndMissingAnswers) {
  ScriptedFacts no_total;
  no_total.folders = {"/"};
  no_total.total.reset();
  const VolumeSpace only_available = detail::AvailableSpaceWith("/x", no_total);
  EXPECT_TRUE(only_available.ok);
  EXPECT_EQ(only_available.available, 500u);
  EXPECT_EQ(only_available.total, 0u);

  ScriptedFacts no_available;
  no_available.folders = {"/"};
  no_available.available.reset();
  const VolumeSpace unreadable = detail::AvailableSpaceWith("/x", no_available);
  EXPECT_FALSE(unreadable.ok);
  EXPECT_EQ(unreadable.total, 0u);

  ScriptedFacts nothing;  // not even the root folder is found
  EXPECT_FALSE(detail::AvailableSpaceWith("/a/b", nothing).ok);
  EXPECT_EQ(nothing.probed.back(), fs::path("/"));

  ScriptedFacts any;
  any.folders = {"/"};
  using namespace std::string_literals;
  EXPECT_FALSE(detail::AvailableSpaceWith({}, any).ok);
  EXPECT_FALSE(detail::AvailableSpaceWith(fs::path("/a\0/b"s), any).ok);
  EXPECT_TRUE(any.probed.empty());
}

TEST(AvailableSpace, ReadsTheRealVolume) {
  testing::TestFolder folder;
  const VolumeSpace here = AvailableSpace(folder.work());
  ASSERT_TRUE(here.ok);
  EXPECT_GT(here.total, 0u);
  EXPECT_LE(here.available, here.total);
  const VolumeSpace missing = AvailableSpace(folder.work() / "not" / "yet" / "there.json");
  ASSERT_TRUE(missing.ok);
  EXPECT_EQ(missing.total, here.total);
}

}  // namespace
}  // namespace zo::platform
