#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "reelmint/engine/feature_store.h"
#include "reelmint/project/media_item.h"
#include "zo/audio/feature_track.h"
#include "zo/audio/vad_track.h"

namespace rmt::engine {
namespace {

FeatureKey Key(int n, std::wstring path = L"/media/a.wav") {
  FeatureKey key;
  key.identity1 = static_cast<uint64_t>(n);
  key.path = std::move(path);
  return key;
}

// A mono track of `rows` rows: ByteSize = 84 per row + the object.
std::shared_ptr<const zo::audio::FeatureTrack> Track(size_t rows) {
  auto track = std::make_shared<zo::audio::FeatureTrack>();
  track->sampleRate = 48000;
  track->channelCount = 1;
  track->bands.assign(rows * 64, 0);
  track->rms.assign(rows, 0);
  track->peaks.assign(rows, 0);
  track->onsets.assign(rows, 0);
  track->wave.assign(rows * 16, 0);
  return track;
}

uint64_t Charge(const FeatureKey& key, uint64_t payload, const std::string& failure = {}) {
  return payload + 200 + 4 * (key.path.capacity() + 1) + (failure.capacity() + 1);
}

TEST(FeatureKeyTest, OrderAndIdentity) {
  FeatureKey a = Key(1), b = Key(1);
  EXPECT_EQ(a, b);
  b.identity4 = -1;  // signed fields compare signed
  EXPECT_LT(b, a);
  b = Key(1, L"/media/a.wav2");  // a prefix sorts first
  EXPECT_LT(a, b);
  b = Key(1);
  b.stream = 1;
  EXPECT_LT(a, b);
  EXPECT_LT(Key(1, L"/z"), Key(2, L"/a"));  // identity before path

  rmt::project::MediaItem media;
  media.identityHigh = 11;
  media.identityLow = 12;
  media.fileSize = 13;
  media.sourceWriteStamp = -14;
  media.sourceChangeStamp = 15;
  media.path = std::string("/m/caf\xc3\xa9\xff.wav");
  const FeatureKey key = FeatureKey::From(media, 2);
  EXPECT_EQ(key.identity1, 11u);
  EXPECT_EQ(key.identity2, 12u);
  EXPECT_EQ(key.identity3, 13u);
  EXPECT_EQ(key.identity4, -14);
  EXPECT_EQ(key.identity5, 15);
  EXPECT_EQ(key.stream, 2);
  EXPECT_EQ(key.path, std::wstring(L"/m/caf\u00e9") + wchar_t(0xDCFF) + L".wav");
}

TEST(FeatureStoreTest, PublishFindAndReplace) {
  FeatureStore store(0);
  EXPECT_EQ(store.ByteBudget(), 67108864u);
  EXPECT_EQ(store.Generation(), 1u);

  store.Publish(Key(1), nullptr, nullptr);
  EXPECT_EQ(store.Count(), 0u);
  EXPECT_EQ(store.Bytes(), 0u);
  EXPECT_EQ(store.Generation(), 1u);

  const auto track = Track(10);
  auto vad = std::make_shared<zo::audio::VadTrack>();
  vad->probabilities.assign(33, 0);
  store.Publish(Key(1), track, vad);
  EXPECT_EQ(store.Find(Key(1)), track);
  EXPECT_EQ(store.FindVad(Key(1)), vad);
  EXPECT_EQ(store.Find(Key(2)), nullptr);
  EXPECT_FALSE(store.Failed(Key(1)));
  EXPECT_EQ(track->ByteSize(), 10u * 84 + sizeof(zo::audio::FeatureTrack));
  EXPECT_EQ(store.Bytes(), Charge(Key(1), track->ByteSize() + 33));
  EXPECT_EQ(store.Generation(), 2u);

  // A failure drops the track; a success over a failure clears the reason and
  // the bytes are the new charge alone.
  store.PublishFailure(Key(1), "");
  EXPECT_TRUE(store.Failed(Key(1)));
  EXPECT_EQ(store.FailureReason(Key(1)), "That audio could not be analyzed.");
  EXPECT_EQ(store.Find(Key(1)), nullptr);
  EXPECT_EQ(store.Bytes(), Charge(Key(1), 0, "That audio could not be analyzed."));
  store.PublishFailure(Key(1), "The file is damaged.");
  EXPECT_EQ(store.FailureReason(Key(1)), "The file is damaged.");
  store.Publish(Key(1), track, nullptr);
  EXPECT_FALSE(store.Failed(Key(1)));
  EXPECT_EQ(store.FailureReason(Key(1)), "");
  EXPECT_EQ(store.Bytes(), Charge(Key(1), track->ByteSize()));
  EXPECT_EQ(store.Count(), 1u);
  EXPECT_EQ(store.Generation(), 5u);
}

TEST(FeatureStoreTest, EvictsLeastRecentlyUsedButNeverTheLastEntry) {
  {
    FeatureStore store(1);
    store.Publish(Key(1), Track(1), nullptr);
    EXPECT_EQ(store.Count(), 1u);  // larger than the budget, but alone
    store.Publish(Key(2), Track(1), nullptr);
    EXPECT_EQ(store.Count(), 1u);
    EXPECT_NE(store.Find(Key(2)), nullptr);
    EXPECT_EQ(store.Find(Key(1)), nullptr);
  }
  {
    // Room for three entries; a lookup of the oldest saves it.
    const uint64_t each = Charge(Key(1), Track(1)->ByteSize());
    FeatureStore store(3 * each);
    for (int n = 1; n <= 3; ++n) store.Publish(Key(n), Track(1), nullptr);
    const uint64_t generation = store.Generation();
    EXPECT_FALSE(store.Failed(Key(1)));  // touches key 1
    store.Publish(Key(4), Track(1), nullptr);
    EXPECT_EQ(store.Count(), 3u);
    EXPECT_NE(store.Find(Key(1)), nullptr);
    EXPECT_EQ(store.Find(Key(2)), nullptr);
    EXPECT_EQ(store.Generation(), generation + 1);  // eviction adds nothing
    // A smaller budget evicts at once, oldest first (3, then 4 after 1's lookup).
    store.SetByteBudget(each);
    EXPECT_EQ(store.Count(), 1u);
    EXPECT_NE(store.Find(Key(1)), nullptr);
    store.SetByteBudget(0);
    EXPECT_EQ(store.ByteBudget(), 67108864u);
  }
}

TEST(FeatureStoreTest, WantsFollowEntriesAndOwners) {
  FeatureStore store(0);
  store.Publish(Key(1), Track(1), nullptr);
  store.PublishFailure(Key(2), "no");
  store.NoteWanted(7, Key(1));
  store.NoteWanted(7, Key(2));  // a failure stays failed
  EXPECT_FALSE(store.HasWants());

  store.NoteWanted(7, Key(5));
  store.NoteWanted(8, Key(5));  // the last owner wins
  store.CancelWants(7);
  EXPECT_TRUE(store.HasWants());
  store.NoteWanted(7, Key(4));
  store.NoteWanted(7, Key(3));
  store.Publish(Key(3), Track(1), nullptr);  // publishing removes its want
  const std::vector<FeatureStore::Want> wants = store.TakeWants();
  ASSERT_EQ(wants.size(), 2u);
  EXPECT_EQ(wants[0].key, Key(4));
  EXPECT_EQ(wants[0].owner, 7u);
  EXPECT_EQ(wants[1].key, Key(5));
  EXPECT_EQ(wants[1].owner, 8u);
  EXPECT_FALSE(store.HasWants());

  // Forget of an absent key keeps its want and the generation.
  store.NoteWanted(9, Key(6));
  const uint64_t generation = store.Generation();
  store.Forget(Key(6));
  EXPECT_TRUE(store.HasWants());
  EXPECT_EQ(store.Generation(), generation);
  store.Forget(Key(1));
  EXPECT_EQ(store.Find(Key(1)), nullptr);
  EXPECT_EQ(store.Generation(), generation + 1);
  EXPECT_EQ(store.Count(), 2u);

  store.Clear();
  EXPECT_EQ(store.Count(), 0u);
  EXPECT_EQ(store.Bytes(), 0u);
  EXPECT_FALSE(store.HasWants());
  store.Clear();  // also on an empty store
  EXPECT_EQ(store.Generation(), generation + 3);
}

TEST(FeatureStoreTest, ReadersKeepTracksAcrossEvictionAndThreads) {
  FeatureStore store(1);
  store.Publish(Key(1), Track(2), nullptr);
  const auto held = store.Find(Key(1));
  std::thread writer([&] {
    for (int n = 2; n < 200; ++n) store.Publish(Key(n), Track(1), nullptr);
  });
  std::thread reader([&] {
    for (int n = 0; n < 200; ++n) {
      store.NoteWanted(1, Key(n));
      (void)store.Find(Key(n));
    }
  });
  writer.join();
  reader.join();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->RowCount(), 2u);
  EXPECT_EQ(store.Count(), 1u);
}

}  // namespace
}  // namespace rmt::engine
