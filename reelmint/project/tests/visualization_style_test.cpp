#include "reelmint/project/visualization_style.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "reelmint/project/edit_helpers.h"
#include "reelmint/project/effect_factory.h"
#include "reelmint/project/tests/project_fixture.h"

namespace rmt::project {
namespace {

using testing::kSecond;
using testing::MakeClip;

TEST(VisualizationStyleTest, TextsAndSlugs) {
  EXPECT_STREQ(VisualizationStyleName(VisualizationStyle{0}), L"Bars");
  EXPECT_STREQ(VisualizationStyleName(VisualizationStyle{70}), L"Lunar Ink");
  EXPECT_STREQ(VisualizationStyleName(VisualizationStyle{71}), L"Bars");
  EXPECT_STREQ(VisualizationStyleName(VisualizationStyle{-1}), L"Bars");
  EXPECT_STREQ(VisualizationStyleSlug(VisualizationStyle{70}), "lunar_ink");
  EXPECT_STREQ(VisualizationStyleSlug(VisualizationStyle{48}), "electric_filaments");
  EXPECT_STREQ(VisualizationStyleDescription(VisualizationStyle{16}),
               "Grid Horizon backdrop with music-driven color, intensity and motion.");
  EXPECT_STREQ(VisualizationStyleDescription(VisualizationStyle{32}),
               "A soft spectrum along one edge of the frame, anchored to a corner and fading along the edge.");
  EXPECT_STREQ(VisualizationStyleDescription(VisualizationStyle{1000}), VisualizationStyleDescription({}));

  // Every slug is the lower-cased name with underscores, and reads back.
  for (int32_t s = 0; s <= kLastVisualizationStyle; ++s) {
    std::string expected;
    for (const wchar_t* c = VisualizationStyleName(VisualizationStyle{s}); *c != 0; ++c) {
      expected += *c == L' ' ? '_' : static_cast<char>(*c >= L'A' && *c <= L'Z' ? *c - L'A' + L'a' : *c);
    }
    EXPECT_EQ(VisualizationStyleSlug(VisualizationStyle{s}), expected);
    VisualizationStyle read{-1};
    EXPECT_TRUE(ReadVisualizationStyleSlug(expected, &read));
    EXPECT_EQ(read, VisualizationStyle{s});
    EXPECT_NE(std::string_view(VisualizationStyleDescription(VisualizationStyle{s})), "");
  }
}

TEST(VisualizationStyleTest, ReadingASlugIsExact) {
  struct Case {
    std::string_view text;
    bool ok;
    int32_t style;
  };
  const Case cases[] = {
      {"grid_horizon", true, 16}, {"bars", true, 0},          {"Bars", false, 0},
      {"grid horizon", false, 0}, {"", false, 0},             {" bars", false, 0},
      {"lunar_ink", true, 70},    {std::string_view("lunar_ink\0", 10), false, 0},  {"bar", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    VisualizationStyle out{99};
    EXPECT_EQ(ReadVisualizationStyleSlug(c.text, &out), c.ok);
    EXPECT_EQ(out, VisualizationStyle{c.ok ? c.style : 99});
  }
  EXPECT_FALSE(ReadVisualizationStyleSlug(std::string_view("lunar_ink\0", 10), nullptr));
  EXPECT_FALSE(ReadVisualizationStyleSlug("bars", nullptr));
}

Clip WithVisualizer(Clip clip, bool enabled) {
  Effect effect = MakeEffect(EffectType{40}, 0);
  effect.enabled = enabled;
  clip.effects.push_back(effect);
  return clip;
}

TEST(VisualizationStyleTest, ClipsThatDrawAudio) {
  EXPECT_TRUE(ClipDrawsAudio(MakeClip(1, ClipKind::Visualization, 5, 0, kSecond)));
  Clip disabled = MakeClip(2, ClipKind::Visualization, 5, 0, kSecond);
  disabled.enabled = false;
  EXPECT_TRUE(ClipDrawsAudio(disabled));
  EXPECT_FALSE(ClipDrawsAudio(MakeClip(3, ClipKind::Video, 5, 0, kSecond)));
  EXPECT_FALSE(ClipDrawsAudio(WithVisualizer(MakeClip(4, ClipKind::Video, 5, 0, kSecond), false)));
  EXPECT_TRUE(ClipDrawsAudio(WithVisualizer(MakeClip(5, ClipKind::Video, 5, 0, kSecond), true)));
  Clip other = MakeClip(6, ClipKind::Video, 5, 0, kSecond);
  other.effects.push_back(MakeEffect(EffectType{1}, 0));
  EXPECT_FALSE(ClipDrawsAudio(other));
}

TEST(VisualizationStyleTest, AudioSourcesOfASequence) {
  Project project;
  Sequence& sequence = project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
  command_detail::AppendTrack(project, sequence, TrackKind::Video);
  Track& v1 = sequence.TracksOfKind(TrackKind::Video)[0];
  Track& v2 = sequence.TracksOfKind(TrackKind::Video)[1];
  Track& a1 = sequence.TracksOfKind(TrackKind::Audio)[0];
  EXPECT_TRUE(VisualizationAudioSources(sequence).empty());

  Clip first = MakeClip(11, ClipKind::Visualization, 7, 0, kSecond);
  first.streamIndex = 1;
  ASSERT_TRUE(v1.Insert(first));
  Clip same = MakeClip(12, ClipKind::Visualization, 7, 0, kSecond);  // same media and stream
  same.streamIndex = 1;
  ASSERT_TRUE(v2.Insert(same));
  Clip otherStream = WithVisualizer(MakeClip(13, ClipKind::Video, 7, 2 * kSecond, kSecond), true);
  otherStream.streamIndex = 0;
  ASSERT_TRUE(v2.Insert(otherStream));
  Clip off = MakeClip(14, ClipKind::Visualization, 8, 4 * kSecond, kSecond);
  off.enabled = false;
  ASSERT_TRUE(v1.Insert(off));
  ASSERT_TRUE(v1.Insert(MakeClip(15, ClipKind::Visualization, 0, 6 * kSecond, kSecond)));  // no source
  ASSERT_TRUE(v1.Insert(WithVisualizer(MakeClip(16, ClipKind::Video, 9, 8 * kSecond, kSecond), false)));
  ASSERT_TRUE(a1.Insert(WithVisualizer(MakeClip(17, ClipKind::Audio, 10, 0, kSecond), true)));

  const std::vector<std::pair<uint64_t, int32_t>> expected = {{7, 1}, {7, 0}};
  EXPECT_EQ(VisualizationAudioSources(sequence), expected);
}

}  // namespace
}  // namespace rmt::project
