#include "reelmint/project/playback_changes.h"

#include <gtest/gtest.h>

namespace rmt::project {
namespace {

PlaybackChangeSet Ranges(std::vector<PlaybackChangeRange> ranges) {
  PlaybackChangeSet set;
  set.ranges = std::move(ranges);
  return set;
}

TEST(PlaybackChangeSetTest, MergeJoinsOverlappingAndTouchingRangesOfOneSequence) {
  struct Case {
    const char* what;
    std::vector<PlaybackChangeRange> mine;
    std::vector<PlaybackChangeRange> other;
    std::vector<PlaybackChangeRange> expected;
  };
  const Case cases[] = {
      {"touching", {{1, 0, 10}}, {{1, 10, 20}}, {{1, 0, 20}}},
      {"overlapping", {{1, 0, 10}}, {{1, 5, 7}}, {{1, 0, 10}}},
      {"disjoint", {{1, 0, 10}}, {{1, 11, 20}}, {{1, 0, 10}, {1, 11, 20}}},
      {"other sequence", {{1, 0, 10}}, {{2, 0, 10}}, {{1, 0, 10}, {2, 0, 10}}},
      // The new range bridges two ranges: both are absorbed, the third stays.
      {"bridge", {{1, 0, 5}, {2, 0, 9}, {1, 10, 15}}, {{1, 5, 10}}, {{2, 0, 9}, {1, 0, 15}}},
  };
  for (const Case& c : cases) {
    PlaybackChangeSet set = Ranges(c.mine);
    set.Merge(Ranges(c.other));
    EXPECT_FALSE(set.everything) << c.what;
    EXPECT_EQ(set.ranges, c.expected) << c.what;
  }
}

TEST(PlaybackChangeSetTest, EverythingAbsorbsAndOverflowBecomesEverything) {
  PlaybackChangeSet everything;
  everything.everything = true;
  PlaybackChangeSet set = Ranges({{1, 0, 10}});
  set.Merge(everything);
  EXPECT_TRUE(set.everything);
  EXPECT_TRUE(set.ranges.empty());
  everything.Merge(Ranges({{1, 0, 10}}));
  EXPECT_TRUE(everything.everything);

  PlaybackChangeSet full;
  for (long long i = 0; i < 64; ++i) full.ranges.push_back({1, i * 10, i * 10 + 1});
  PlaybackChangeSet joinable = full;
  joinable.Merge(Ranges({{1, 0, 5}}));  // joins the first: still 64
  EXPECT_FALSE(joinable.everything);
  EXPECT_EQ(joinable.ranges.size(), 64u);
  full.Merge(Ranges({{2, 0, 5}}));  // a 65th disjoint range
  EXPECT_TRUE(full.everything);
  EXPECT_TRUE(full.ranges.empty());

  PlaybackChangeSet tooMany;
  for (long long i = 0; i < 65; ++i) tooMany.ranges.push_back({3, i * 10, i * 10 + 1});
  PlaybackChangeSet small = Ranges({{1, 0, 1}});
  small.Merge(tooMany);
  EXPECT_TRUE(small.everything);
}

}  // namespace
}  // namespace rmt::project
