#pragma once
// FeatureStore: the in-memory store of finished audio analyses, one feature
// track (and optionally one voice-activity track) per audio stream of a source
// file, under a byte budget with least-recently-used eviction. It also keeps
// failed analyses with their reason, and collects the keys that consumers want
// but the store does not hold, for a background worker to build.
//
// Every operation holds the store's one mutex for its whole duration (lookups
// too: they reorder the recency list); no callback runs under it. Tracks are
// handed out as shared pointers to constant tracks, so a reader keeps using a
// track that is evicted, replaced or cleared meanwhile.

#include <compare>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zo::audio {
class FeatureTrack;
struct VadTrack;
}  // namespace zo::audio

namespace rmt::project {
struct MediaItem;
}

namespace rmt::engine {

// The identity of one analysed audio stream: the source file's five recorded
// identity numbers, the stream index and the file's path. Ordered field by
// field in this order.
struct FeatureKey {
  uint64_t identity1 = 0;
  uint64_t identity2 = 0;
  uint64_t identity3 = 0;
  int64_t identity4 = 0;
  int64_t identity5 = 0;
  int32_t stream = 0;
  std::wstring path;

  // The media item's identity numbers (identityHigh, identityLow, fileSize,
  // sourceWriteStamp, sourceChangeStamp) and its path as wide text.
  static FeatureKey From(const rmt::project::MediaItem& media, int32_t stream);

  auto operator<=>(const FeatureKey&) const = default;
  bool operator==(const FeatureKey&) const = default;
};

class FeatureStore {
 public:
  // The budget of both stores the programs make, and what a budget of 0 means.
  static constexpr uint64_t kDefaultByteBudget = 67108864;
  // What a failure without a reason of its own says.
  static constexpr const char* kDefaultFailure = "That audio could not be analyzed.";

  struct Want {
    uint64_t owner = 0;
    FeatureKey key;
  };

  explicit FeatureStore(uint64_t byteBudget);
  FeatureStore(const FeatureStore&) = delete;
  FeatureStore& operator=(const FeatureStore&) = delete;

  // Lookups touch a present entry (also a failure entry, whose track is null).
  std::shared_ptr<const zo::audio::FeatureTrack> Find(const FeatureKey& key) const;
  std::shared_ptr<const zo::audio::VadTrack> FindVad(const FeatureKey& key) const;
  bool Failed(const FeatureKey& key) const;
  std::string FailureReason(const FeatureKey& key) const;

  // Stores a success; nothing at all for a null track.
  void Publish(FeatureKey key, std::shared_ptr<const zo::audio::FeatureTrack> track,
               std::shared_ptr<const zo::audio::VadTrack> vad);
  // Stores a failure; an empty reason becomes kDefaultFailure.
  void PublishFailure(FeatureKey key, std::string reason);

  // Asks for a key the store does not hold (a present key is only touched);
  // the last owner to ask wins.
  void NoteWanted(uint64_t owner, FeatureKey key);
  void CancelWants(uint64_t owner);
  // Every want in key order; none remain afterwards.
  std::vector<Want> TakeWants();
  bool HasWants() const;

  void Forget(const FeatureKey& key);
  void Clear();

  uint64_t Bytes() const;
  uint64_t Count() const;
  // Grows with every stored entry, Forget of a present key and Clear.
  uint64_t Generation() const;
  // 0 means kDefaultByteBudget; evicts down to the new budget.
  void SetByteBudget(uint64_t byteBudget);
  uint64_t ByteBudget() const;

 private:
  struct Entry {
    std::shared_ptr<const zo::audio::FeatureTrack> track;
    std::shared_ptr<const zo::audio::VadTrack> vad;
    std::string failure;
    uint64_t bytes = 0;
    std::list<FeatureKey>::iterator position;
  };
  using Entries = std::map<FeatureKey, Entry>;

  // Looks the key up and touches the entry; null when absent.
  const Entry* FindTouchedLocked(const FeatureKey& key) const;
  void PublishLocked(FeatureKey key, Entry entry, uint64_t payload);
  void TouchLocked(const Entry& entry) const;
  void EvictLocked();

  mutable std::mutex mutex_;
  Entries entries_;
  mutable std::list<FeatureKey> recency_;  // least recently used first
  std::map<FeatureKey, uint64_t> wants_;
  uint64_t bytes_ = 0;
  uint64_t byteBudget_ = kDefaultByteBudget;
  uint64_t generation_ = 1;
};

}  // namespace rmt::engine
