#include "zo/audio/audio_sample_snapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace zo::audio {
namespace {

TEST(AudioSampleSnapshot, KeepsTheLastFramesAndFirstTwoChannels) {
  AudioSampleSnapshot snapshot;
  std::vector<float> block(1000 * 6);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<float>(i);
  ASSERT_TRUE(snapshot.PublishInterleaved(block.data(), 1000, 6));

  auto window = std::make_unique<AudioSampleWindow>();
  ASSERT_TRUE(snapshot.ReadLatest(*window));
  EXPECT_EQ(window->sequence, 1u);
  EXPECT_EQ(window->channels, 2u);
  EXPECT_EQ(window->frames, 512u);
  EXPECT_EQ(window->samples[0], static_cast<float>(488 * 6));
  EXPECT_EQ(window->samples[1], static_cast<float>(488 * 6 + 1));
  EXPECT_EQ(window->samples[1023], static_cast<float>(999 * 6 + 1));

  const float mono[] = {0.25f, 0.5f};
  ASSERT_TRUE(snapshot.PublishInterleaved(mono, 2, 1));
  ASSERT_TRUE(snapshot.ReadLatest(*window));
  EXPECT_EQ(window->sequence, 2u);
  EXPECT_EQ(window->channels, 1u);
  EXPECT_EQ(window->frames, 2u);
  EXPECT_EQ(window->samples[1], 0.5f);
}

TEST(AudioSampleSnapshot, ClearHidesTheWindowUntilTheNextPublish) {
  AudioSampleSnapshot snapshot;
  AudioSampleWindow window;
  EXPECT_FALSE(snapshot.ReadLatest(window));
  const float sample = 1.0f;
  EXPECT_FALSE(snapshot.PublishInterleaved(nullptr, 1, 1));
  EXPECT_FALSE(snapshot.PublishInterleaved(&sample, 0, 1));
  EXPECT_FALSE(snapshot.PublishInterleaved(&sample, 1, 0));
  ASSERT_TRUE(snapshot.PublishInterleaved(&sample, 1, 1));
  snapshot.Clear();
  EXPECT_FALSE(snapshot.ReadLatest(window));
  ASSERT_TRUE(snapshot.PublishInterleaved(&sample, 1, 1));
  ASSERT_TRUE(snapshot.ReadLatest(window));
  EXPECT_EQ(window.sequence, 2u) << "sequence numbers keep counting across Clear";
}

// A producer publishes windows whose every sample equals the window's own
// counter; readers on other threads must never see a window mixing two blocks,
// and sequence numbers they see never go back.
TEST(AudioSampleSnapshot, ReadersNeverSeeATornWindow) {
  AudioSampleSnapshot snapshot;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    std::vector<float> block(512 * 2);
    for (int i = 1; i <= 5000; ++i) {
      std::fill(block.begin(), block.end(), static_cast<float>(i));
      snapshot.PublishInterleaved(block.data(), 512, 2);
    }
    done.store(true);
  });
  auto readerMain = [&](bool* clean) {
    auto window = std::make_unique<AudioSampleWindow>();
    uint64_t lastSequence = 0;
    while (!done.load()) {
      if (!snapshot.ReadLatest(*window)) continue;
      const float first = window->samples[0];
      for (size_t i = 0; i < window->frames * window->channels; ++i) {
        if (window->samples[i] != first) *clean = false;
      }
      if (window->sequence < lastSequence) *clean = false;
      lastSequence = window->sequence;
    }
  };
  bool cleanA = true, cleanB = true;
  std::thread readerA(readerMain, &cleanA);
  std::thread readerB(readerMain, &cleanB);
  producer.join();
  readerA.join();
  readerB.join();
  EXPECT_TRUE(cleanA);
  EXPECT_TRUE(cleanB);
}

}  // namespace
}  // namespace zo::audio
