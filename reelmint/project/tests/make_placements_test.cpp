// The placements made for one media item: which clips, on which tracks, with
// which ranges, names and settings.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "reelmint/project/clip_placement_commands.h"
#include "reelmint/project/tests/project_fixture.h"

namespace rmt::project::commands {
namespace {

using testing::kSecond;

MediaItem Item(int32_t video, int32_t audio) {
  MediaItem media = testing::MakeMedia("/media/take.mov", 40);
  media.name = L"Take";
  media.videoStreams = video;
  media.audioStreams = audio;
  return media;
}

std::vector<ClipPlacement> Place(const MediaItem& media, int stream = -1, ClipKind kind = ClipKind::Video,
                                 bool all = false, std::optional<VisualizationStyle> style = std::nullopt,
                                 uint64_t videoTrack = 1, uint64_t audioTrack = 2) {
  return MakePlacements(media, kSecond, 3 * kSecond, 10 * kSecond, videoTrack, audioTrack, false, false, style,
                        stream, kind, all);
}

TEST(MakePlacementsTest, DefaultStreamsOfAMovie) {
  MediaItem media = Item(1, 3);
  media.interpretation.audioStreamIndex = 2;
  const std::vector<ClipPlacement> placements = Place(media);
  ASSERT_EQ(placements.size(), 2u);
  const Clip& video = placements[0].clip;
  EXPECT_EQ(placements[0].trackId, 1u);
  EXPECT_EQ(video.kind, ClipKind::Video);
  EXPECT_EQ(video.sourceId, 40u);
  EXPECT_EQ(video.streamIndex, 0);
  EXPECT_EQ(video.sourceIn, kSecond);
  EXPECT_EQ(video.sourceOut, 3 * kSecond);
  EXPECT_EQ(video.timelineStart, 10 * kSecond);
  EXPECT_EQ(video.timelineDuration, 2 * kSecond);
  EXPECT_EQ(video.name, L"Take");
  EXPECT_EQ(video.motion.scaleMode, ScaleMode::AspectFit);
  EXPECT_EQ(video.cycleDuration, 0);
  const Clip& audio = placements[1].clip;
  EXPECT_EQ(placements[1].trackId, 2u);
  EXPECT_EQ(audio.kind, ClipKind::Audio);
  EXPECT_EQ(audio.streamIndex, 2);  // the interpretation's stream
  EXPECT_EQ(audio.name, L"Take");   // no suffix for the default stream
  EXPECT_EQ(audio.motion.scaleMode, ScaleMode::None);
  EXPECT_EQ(placements[1].newTrackIndex, -1);

  media.interpretation.audioStreamIndex = 3;  // out of range: stream 0
  EXPECT_EQ(Place(media)[1].clip.streamIndex, 0);
  // Without an audio track only the video is placed, and the other way round.
  EXPECT_EQ(Place(media, -1, ClipKind::Video, false, std::nullopt, 1, 0).size(), 1u);
  const std::vector<ClipPlacement> soundOnly = Place(media, -1, ClipKind::Video, false, std::nullopt, 0, 2);
  ASSERT_EQ(soundOnly.size(), 1u);
  EXPECT_EQ(soundOnly[0].clip.kind, ClipKind::Audio);
}

TEST(MakePlacementsTest, SingleStreamsAndAllAudioStreams) {
  const MediaItem media = Item(2, 3);
  std::vector<ClipPlacement> video = Place(media, 1, ClipKind::Video);
  ASSERT_EQ(video.size(), 1u);
  EXPECT_EQ(video[0].clip.streamIndex, 1);
  EXPECT_EQ(video[0].clip.name, L"Take - Video 2");
  EXPECT_TRUE(Place(media, 2, ClipKind::Video).empty());  // no such stream

  std::vector<ClipPlacement> audio = Place(media, 1, ClipKind::Audio);
  ASSERT_EQ(audio.size(), 1u);
  EXPECT_EQ(audio[0].clip.kind, ClipKind::Audio);
  EXPECT_EQ(audio[0].clip.name, L"Take - Audio 2");
  EXPECT_EQ(Place(Item(1, 1), 0, ClipKind::Audio)[0].clip.name, L"Take");  // one stream: no suffix

  // A kind that is neither video nor audio selects nothing.
  EXPECT_TRUE(Place(media, 0, ClipKind::Title).empty());
  EXPECT_TRUE(Place(media, 0, ClipKind{-3}).empty());

  const std::vector<ClipPlacement> all =
      MakePlacements(media, 0, kSecond, 0, 0, 7, false, true, std::nullopt, 0, ClipKind::Audio, true);
  ASSERT_EQ(all.size(), 3u);  // no video track given
  for (size_t k = 0; k < all.size(); ++k) {
    EXPECT_EQ(all[k].clip.streamIndex, static_cast<int32_t>(k));
    EXPECT_EQ(all[k].clip.name, L"Take - Audio " + std::to_wstring(k + 1));
    EXPECT_EQ(all[k].trackId, k == 0 ? 7u : 0u);
    EXPECT_TRUE(all[k].newTrack);
    EXPECT_EQ(all[k].newTrackIndex, -1);
  }
  // All streams without any audio track given still places them.
  EXPECT_EQ(MakePlacements(media, 0, kSecond, 0, 0, 0, false, false, std::nullopt, -1, ClipKind::Video, true).size(),
            3u);
}

TEST(MakePlacementsTest, SoundOnlyMediaBecomesAVisualisation) {
  const MediaItem song = Item(0, 1);
  const std::vector<ClipPlacement> placements = Place(song, -1, ClipKind::Video, false, VisualizationStyle{32});
  ASSERT_EQ(placements.size(), 2u);
  const Clip& visual = placements[0].clip;
  EXPECT_EQ(visual.kind, ClipKind::Visualization);
  EXPECT_EQ(visual.streamIndex, 0);
  EXPECT_EQ(visual.sourceOut, 3 * kSecond);
  EXPECT_EQ(visual.motion.scaleMode, ScaleMode::None);
  ASSERT_EQ(visual.effects.size(), 1u);
  const Effect& effect = visual.effects[0];
  EXPECT_EQ(effect.type, EffectType{40});
  EXPECT_EQ(effect.id, 0u);  // fresh ids are given when placed
  EXPECT_EQ(effect.Find(L"Style")->value, (zo::Curve{32, {}}));
  EXPECT_EQ(effect.Find(L"Bands")->value.constant, 40);  // the Edge tuning ran
  EXPECT_EQ(effect.Find(L"Color")->gradient.opacityStops[1].alpha.constant, 35);
  EXPECT_EQ(placements[1].clip.kind, ClipKind::Audio);

  EXPECT_EQ(Place(song).size(), 1u);  // no style: audio only
  EXPECT_EQ(Place(song, 0, ClipKind::Audio, false, VisualizationStyle{3}).size(), 1u);  // a single stream
  EXPECT_EQ(Place(Item(1, 1), -1, ClipKind::Video, false, VisualizationStyle{3})[0].clip.kind, ClipKind::Video);
}

TEST(MakePlacementsTest, DurationsOfStillsAndAnimatedImages) {
  MediaItem still = Item(1, 0);
  still.stillImage = true;
  std::vector<ClipPlacement> placements =
      MakePlacements(still, 0, 10 * kSecond, -5, 1, 2, false, false, std::nullopt, -1, ClipKind::Video, false);
  ASSERT_EQ(placements.size(), 1u);
  EXPECT_EQ(placements[0].clip.timelineStart, 0);  // a negative time starts at 0
  EXPECT_EQ(placements[0].clip.timelineDuration, 5 * kSecond);
  EXPECT_EQ(placements[0].clip.sourceOut, 5 * kSecond);

  struct Case {
    int32_t loops;
    long long duration;
    int32_t playCount;
  };
  const Case cases[] = {{2, 3 * kSecond, 3}, {0, 5 * kSecond, 0}, {5000, 1000 * kSecond, 1000}, {-1, kSecond, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loops);
    MediaItem gif = Item(1, 0);
    gif.animatedImage = true;
    gif.animatedImageLoopCount = c.loops;
    EXPECT_EQ(MediaPlacementDuration(gif, kSecond, 2 * kSecond), c.duration);
    placements = MakePlacements(gif, kSecond, 2 * kSecond, 0, 1, 0, false, false, std::nullopt, -1,
                                ClipKind::Video, false);
    ASSERT_EQ(placements.size(), 1u);
    const Clip& clip = placements[0].clip;
    EXPECT_EQ(clip.timelineDuration, c.duration);
    EXPECT_EQ(clip.sourceOut, kSecond + c.duration);
    EXPECT_EQ(clip.cycleStart, kSecond);
    EXPECT_EQ(clip.cycleDuration, kSecond);
    EXPECT_EQ(clip.playCount, c.playCount);
  }

  EXPECT_TRUE(MakePlacements(Item(1, 1), 5, 5, 0, 1, 2, false, false, std::nullopt, -1, ClipKind::Video, false)
                  .empty());
  EXPECT_TRUE(MakePlacements(Item(0, 0), 0, kSecond, 0, 1, 2, false, false, VisualizationStyle{1}, -1,
                             ClipKind::Video, false)
                  .empty());
}

}  // namespace
}  // namespace rmt::project::commands
