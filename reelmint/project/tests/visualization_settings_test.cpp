#include <gtest/gtest.h>

#include "reelmint/project/visualization_settings.h"

namespace rmt::project {
namespace {

TEST(VisualizationSettingsTest, PerChannelAndHistoryQuestions) {
  struct Case {
    int32_t style, channels;
    bool symmetric, perChannel;
    int32_t history;
  };
  for (const Case& c : {Case{0, 1, false, true, 0}, Case{1, 1, false, true, 0}, Case{3, 1, false, true, 0},
                        Case{2, 1, false, false, 0}, Case{0, 0, false, false, 0}, Case{32, 1, true, true, 0},
                        Case{32, 1, false, false, 0}, Case{32, 0, true, false, 0}, Case{5, 1, false, false, 32},
                        Case{6, 0, false, false, 32}, Case{7, 0, false, false, 0}}) {
    VisualizationSettings s;
    s.style = VisualizationStyle{c.style};
    s.channels = c.channels;
    s.symmetric = c.symmetric;
    EXPECT_EQ(s.NeedsPerChannel(), c.perChannel) << c.style << " " << c.channels;
    EXPECT_EQ(s.HistoryRows(), c.history) << c.style;
  }
}

}  // namespace
}  // namespace rmt::project
