#include "reelmint/engine/feature_store.h"

#include <utility>

#include "reelmint/project/media_item.h"
#include "zo/audio/feature_track.h"
#include "zo/audio/vad_track.h"
#include "zo/platform/path_text.h"

namespace rmt::engine {

namespace {

uint64_t BudgetOrDefault(uint64_t budget) { return budget == 0 ? FeatureStore::kDefaultByteBudget : budget; }

}  // namespace

FeatureKey FeatureKey::From(const rmt::project::MediaItem& media, int32_t stream) {
  FeatureKey key;
  key.identity1 = media.identityHigh;
  key.identity2 = media.identityLow;
  key.identity3 = media.fileSize;
  key.identity4 = media.sourceWriteStamp;
  key.identity5 = media.sourceChangeStamp;
  key.stream = stream;
  key.path = zo::platform::WideFromPathBytes(media.path.native());
  return key;
}

FeatureStore::FeatureStore(uint64_t byteBudget) : byteBudget_(BudgetOrDefault(byteBudget)) {}

void FeatureStore::TouchLocked(const Entry& entry) const {
  recency_.splice(recency_.end(), recency_, entry.position);
}

const FeatureStore::Entry* FeatureStore::FindTouchedLocked(const FeatureKey& key) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  TouchLocked(it->second);
  return &it->second;
}

std::shared_ptr<const zo::audio::FeatureTrack> FeatureStore::Find(const FeatureKey& key) const {
  std::lock_guard lock(mutex_);
  const Entry* entry = FindTouchedLocked(key);
  return entry != nullptr ? entry->track : nullptr;
}

std::shared_ptr<const zo::audio::VadTrack> FeatureStore::FindVad(const FeatureKey& key) const {
  std::lock_guard lock(mutex_);
  const Entry* entry = FindTouchedLocked(key);
  return entry != nullptr ? entry->vad : nullptr;
}

bool FeatureStore::Failed(const FeatureKey& key) const {
  std::lock_guard lock(mutex_);
  const Entry* entry = FindTouchedLocked(key);
  return entry != nullptr && !entry->failure.empty();
}

std::string FeatureStore::FailureReason(const FeatureKey& key) const {
  std::lock_guard lock(mutex_);
  const Entry* entry = FindTouchedLocked(key);
  return entry != nullptr ? entry->failure : std::string();
}

void FeatureStore::Publish(FeatureKey key, std::shared_ptr<const zo::audio::FeatureTrack> track,
                           std::shared_ptr<const zo::audio::VadTrack> vad) {
  if (track == nullptr) return;
  uint64_t payload = track->ByteSize();
  if (vad != nullptr) payload += vad->probabilities.size();
  Entry entry;
  entry.track = std::move(track);
  entry.vad = std::move(vad);
  std::lock_guard lock(mutex_);
  PublishLocked(std::move(key), std::move(entry), payload);
}

void FeatureStore::PublishFailure(FeatureKey key, std::string reason) {
  Entry entry;
  entry.failure = reason.empty() ? std::string(kDefaultFailure) : std::move(reason);
  std::lock_guard lock(mutex_);
  PublishLocked(std::move(key), std::move(entry), 0);
}

void FeatureStore::PublishLocked(FeatureKey key, Entry entry, uint64_t payload) {
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    bytes_ -= it->second.bytes;
  } else {
    recency_.push_back(key);
    it = entries_.emplace(key, Entry{}).first;
    it->second.position = std::prev(recency_.end());
  }
  Entry& stored = it->second;
  stored.track = std::move(entry.track);
  stored.vad = std::move(entry.vad);
  // Swapped, not assigned: the old text's storage goes with the old entry.
  stored.failure.swap(entry.failure);
  // Texts are charged by the storage they hold, so that many small entries
  // stay bounded too.
  stored.bytes = payload + 200 + 4 * (it->first.path.capacity() + 1) + (stored.failure.capacity() + 1);
  bytes_ += stored.bytes;
  TouchLocked(stored);
  wants_.erase(it->first);
  ++generation_;
  EvictLocked();
}

void FeatureStore::EvictLocked() {
  while (bytes_ > byteBudget_ && entries_.size() >= 2) {
    const auto it = entries_.find(recency_.front());
    recency_.pop_front();
    bytes_ -= it->second.bytes;
    entries_.erase(it);
  }
}

void FeatureStore::NoteWanted(uint64_t owner, FeatureKey key) {
  std::lock_guard lock(mutex_);
  if (FindTouchedLocked(key) != nullptr) return;
  wants_.insert_or_assign(std::move(key), owner);
}

void FeatureStore::CancelWants(uint64_t owner) {
  std::lock_guard lock(mutex_);
  std::erase_if(wants_, [owner](const auto& want) { return want.second == owner; });
}

std::vector<FeatureStore::Want> FeatureStore::TakeWants() {
  std::lock_guard lock(mutex_);
  std::vector<Want> wants;
  wants.reserve(wants_.size());
  for (auto& [key, owner] : wants_) wants.push_back(Want{owner, key});
  wants_.clear();
  return wants;
}

bool FeatureStore::HasWants() const {
  std::lock_guard lock(mutex_);
  return !wants_.empty();
}

void FeatureStore::Forget(const FeatureKey& key) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  if (it == entries_.end()) return;
  recency_.erase(it->second.position);
  bytes_ -= it->second.bytes;
  entries_.erase(it);
  wants_.erase(key);
  ++generation_;
}

void FeatureStore::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  recency_.clear();
  wants_.clear();
  bytes_ = 0;
  ++generation_;
}

uint64_t FeatureStore::Bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

uint64_t FeatureStore::Count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

uint64_t FeatureStore::Generation() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

void FeatureStore::SetByteBudget(uint64_t byteBudget) {
  std::lock_guard lock(mutex_);
  byteBudget_ = BudgetOrDefault(byteBudget);
  EvictLocked();
}

uint64_t FeatureStore::ByteBudget() const {
  std::lock_guard lock(mutex_);
  return byteBudget_;
}

}  // namespace rmt::engine
