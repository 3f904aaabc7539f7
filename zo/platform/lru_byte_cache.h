#pragma once
// LruByteCache: a thread-safe map from keys to values in which every entry
// declares its cost in bytes. The sum of the costs is held under a byte
// budget by evicting the least recently used entries first.
//
// Invariants, held whenever the mutex is free:
// - resident bytes == the sum of all entries' costs; normal count / bytes are
//   the same over the entries of class Normal;
// - every entry is linked into exactly one recency list, the one of its
//   retention class, ordered by its last-use stamp (oldest at the head), so the
//   next victim is found without scanning;
// - stamps come from a clock that only grows, so they are unique.
//
// Retained entries are evicted only when no Normal entry is left. A producer
// may reserve room before it builds a large value (TryReserve) and turn the
// reservation into an entry when the value is ready (Reservation::Commit).
//
// Values are copied out to readers, so Value should be a cheap handle (a
// shared_ptr to immutable data). Every public operation takes the cache's
// mutex for its whole duration; the *Locked operations expect the caller to
// hold Mutex(). Every reservation must be committed or destroyed before its
// cache is.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace zo::platform {

enum class Retention : int {
  Normal = 0,    // evicted in least-recently-used order
  Retained = 1,  // evicted only when no Normal entry is left, then by recency
};

namespace detail {

// Room for `cost` more bytes under `budget` with `reserved` bytes claimed and
// `resident` bytes stored; never overflows.
bool ByteCacheHasRoom(uint64_t budget, uint64_t reserved, uint64_t resident, uint64_t cost);

// The trimming test: room for nothing more, and no more entries than the limit
// (0 for none).
bool ByteCacheFits(uint64_t budget, uint64_t reserved, uint64_t resident, uint64_t entryLimit,
                   uint64_t entries);

}  // namespace detail

// A snapshot of the cache's sizes and counters.
struct LruByteCacheStats {
  uint64_t entries = 0;
  uint64_t budgetBytes = 0;
  uint64_t residentBytes = 0;
  uint64_t reservedBytes = 0;
  uint64_t hits = 0;
  uint64_t misses = 0;
  uint64_t evictions = 0;
  uint64_t normalEntries = 0;
  uint64_t normalBytes = 0;
  uint64_t normalEvictions = 0;
  uint64_t promotions = 0;
};

template <class Key, class Value, class Hash = std::hash<Key>, class KeyEqual = std::equal_to<Key>>
class LruByteCache {
 public:
  struct Entry {
    Value value;
    uint64_t costBytes = 0;
    uint64_t lastUse = 0;  // the use clock at the last insertion, hit, touch or promotion
    Retention retention = Retention::Normal;
  };

  // Claimed room, given back on destruction unless committed. Move-only.
  class Reservation {
   public:
    Reservation() = default;
    Reservation(Reservation&& other) noexcept
        : cache_(std::exchange(other.cache_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}
    Reservation& operator=(Reservation&& other) noexcept {
      if (this != &other) {
        Release();
        cache_ = std::exchange(other.cache_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
      }
      return *this;
    }
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    ~Reservation() { Release(); }

    // Stores the value at the reserved cost. False for an empty (moved-from
    // or committed) reservation, or when the cache cannot store it; the
    // reservation is empty afterwards either way.
    bool Commit(Key key, Value value, Retention retention) {
      if (cache_ == nullptr) return false;
      LruByteCache* cache = std::exchange(cache_, nullptr);
      const uint64_t bytes = std::exchange(bytes_, 0);
      return cache->CommitReserved(std::move(key), std::move(value), bytes, retention);
    }

    bool empty() const { return cache_ == nullptr; }
    uint64_t bytes() const { return bytes_; }

   private:
    friend class LruByteCache;
    Reservation(LruByteCache* cache, uint64_t bytes) : cache_(cache), bytes_(bytes) {}
    void Release() {
      if (cache_ != nullptr) std::exchange(cache_, nullptr)->ReleaseReserved(std::exchange(bytes_, 0));
    }

    LruByteCache* cache_ = nullptr;
    uint64_t bytes_ = 0;
  };

  explicit LruByteCache(uint64_t budgetBytes) : budget_(budgetBytes) { entries_.max_load_factor(1.0f); }
  LruByteCache(const LruByteCache&) = delete;
  LruByteCache& operator=(const LruByteCache&) = delete;

  // A hit stamps the entry and counts a hit; a miss counts a miss.
  std::optional<Value> Get(const Key& key) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
      ++misses_;
      return std::nullopt;
    }
    Stamp(it->second);
    ++hits_;
    return it->second.entry.value;
  }

  // The value without stamping or counting.
  std::optional<Value> Peek(const Key& key) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second.entry.value;
  }

  // Stamps the entry as just used; counts nothing.
  bool Touch(const Key& key) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    Stamp(it->second);
    return true;
  }

  // Stamps the entry and makes it Retained.
  bool Promote(const Key& key) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    Node& node = it->second;
    if (node.entry.retention == Retention::Normal) {
      Unlink(node);
      node.entry.retention = Retention::Retained;
      --normalEntries_;
      normalBytes_ -= node.entry.costBytes;
      ++promotions_;
      LinkNewest(node);
    }
    Stamp(node);
    return true;
  }

  // Inserts or replaces, then trims to the budget. False when the cost is 0,
  // larger than the budget (an existing entry then stays), or crowded out by
  // reservations.
  bool Put(Key key, Value value, uint64_t costBytes, Retention retention) {
    std::lock_guard lock(mutex_);
    return PutLocked(std::move(key), std::move(value), costBytes, retention);
  }

  bool Remove(const Key& key) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    EraseLocked(it);
    return true;
  }

  // Drops every entry; reservations, the use clock and counters are kept.
  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    lists_[0] = List{};
    lists_[1] = List{};
    resident_ = 0;
    normalEntries_ = 0;
    normalBytes_ = 0;
  }

  // Claims room for `costBytes`, evicting least recently used entries as
  // needed. Nothing when the cost is 0, exceeds the budget or cannot be made
  // room for (entries evicted on the way stay gone).
  std::optional<Reservation> TryReserve(uint64_t costBytes) {
    std::lock_guard lock(mutex_);
    if (costBytes == 0 || costBytes > budget_) return std::nullopt;
    while (!entries_.empty() && !detail::ByteCacheHasRoom(budget_, reserved_, resident_, costBytes)) {
      EvictOneLocked();
    }
    if (!detail::ByteCacheHasRoom(budget_, reserved_, resident_, costBytes)) return std::nullopt;
    reserved_ += costBytes;
    return Reservation(this, costBytes);
  }

  // The cache side of Reservation::Commit: gives `costBytes` of reservations
  // back and stores the value in their place. False, with nothing changed,
  // when fewer bytes are reserved.
  bool CommitReserved(Key key, Value value, uint64_t costBytes, Retention retention) {
    std::lock_guard lock(mutex_);
    if (reserved_ < costBytes) return false;
    reserved_ -= costBytes;
    return PutLocked(std::move(key), std::move(value), costBytes, retention);
  }

  // Sets the budget and evicts until the cache fits; 0 empties the cache and
  // refuses every later Put and TryReserve until a budget is set again.
  void SetBudgetBytes(uint64_t budgetBytes) {
    std::lock_guard lock(mutex_);
    budget_ = budgetBytes;
    TrimLocked();
  }

  LruByteCacheStats Stats() const {
    std::lock_guard lock(mutex_);
    return StatsLocked();
  }

  // ---- For owners that hold Mutex() across several steps -------------------

  std::mutex& Mutex() const { return mutex_; }

  bool PutLocked(Key key, Value value, uint64_t costBytes, Retention retention) {
    if (costBytes == 0 || costBytes > budget_) return false;
    if (auto it = entries_.find(key); it != entries_.end()) {
      // Replacing a value never loses retention.
      if (it->second.entry.retention == Retention::Retained) retention = Retention::Retained;
      EraseLocked(it);
    }
    while (!entries_.empty() && !detail::ByteCacheHasRoom(budget_, reserved_, resident_, costBytes)) {
      EvictOneLocked();
    }
    if (!detail::ByteCacheHasRoom(budget_, reserved_, resident_, costBytes)) return false;
    auto it = entries_.try_emplace(std::move(key), Node{Entry{std::move(value), costBytes, ++clock_, retention}})
                  .first;
    Node& node = it->second;
    node.key = &it->first;
    LinkNewest(node);
    resident_ += costBytes;
    if (retention == Retention::Normal) {
      ++normalEntries_;
      normalBytes_ += costBytes;
    }
    // The new entry is the newest of its class, so it goes last.
    TrimLocked();
    return true;
  }

  // Evicts the least recently used Normal entry, or when there is none the
  // least recently used Retained one. O(1) apart from the hash-map erase.
  void EvictOneLocked() {
    List& list = lists_[normalEntries_ > 0 ? 0 : 1];
    if (list.oldest == nullptr) return;
    Node& victim = *list.oldest;
    if (victim.entry.retention == Retention::Normal) ++normalEvictions_;
    ++evictions_;
    EraseLocked(entries_.find(*victim.key));
  }

  LruByteCacheStats StatsLocked() const {
    LruByteCacheStats s;
    s.entries = entries_.size();
    s.budgetBytes = budget_;
    s.residentBytes = resident_;
    s.reservedBytes = reserved_;
    s.hits = hits_;
    s.misses = misses_;
    s.evictions = evictions_;
    s.normalEntries = normalEntries_;
    s.normalBytes = normalBytes_;
    s.normalEvictions = normalEvictions_;
    s.promotions = promotions_;
    return s;
  }

 private:
  // A map node: the entry and its links in the recency list of its class.
  // unordered_map never moves its nodes, so the links and the key pointer
  // stay valid until the node is erased.
  struct Node {
    Entry entry;
    Node* older = nullptr;
    Node* newer = nullptr;
    const Key* key = nullptr;
  };
  struct List {
    Node* oldest = nullptr;
    Node* newest = nullptr;
  };
  using Map = std::unordered_map<Key, Node, Hash, KeyEqual>;

  List& ListOf(const Node& node) { return lists_[node.entry.retention == Retention::Normal ? 0 : 1]; }

  void LinkNewest(Node& node) {
    List& list = ListOf(node);
    node.older = list.newest;
    node.newer = nullptr;
    if (list.newest != nullptr) {
      list.newest->newer = &node;
    } else {
      list.oldest = &node;
    }
    list.newest = &node;
  }

  void Unlink(Node& node) {
    List& list = ListOf(node);
    (node.older != nullptr ? node.older->newer : list.oldest) = node.newer;
    (node.newer != nullptr ? node.newer->older : list.newest) = node.older;
    node.older = node.newer = nullptr;
  }

  void Stamp(Node& node) {
    node.entry.lastUse = ++clock_;
    if (ListOf(node).newest != &node) {
      Unlink(node);
      LinkNewest(node);
    }
  }

  void EraseLocked(typename Map::iterator it) {
    Node& node = it->second;
    Unlink(node);
    resident_ -= node.entry.costBytes;
    if (node.entry.retention == Retention::Normal) {
      --normalEntries_;
      normalBytes_ -= node.entry.costBytes;
    }
    entries_.erase(it);
  }

  void TrimLocked() {
    while (!entries_.empty() &&
           !detail::ByteCacheFits(budget_, reserved_, resident_, entryLimit_, entries_.size())) {
      EvictOneLocked();
    }
  }

  void ReleaseReserved(uint64_t bytes) {
    std::lock_guard lock(mutex_);
    reserved_ -= bytes < reserved_ ? bytes : reserved_;
  }

  mutable std::mutex mutex_;
  Map entries_;
  uint64_t budget_ = 0;
  uint64_t resident_ = 0;
  uint64_t reserved_ = 0;
  uint64_t entryLimit_ = 0;  // 0: no limit on the number of entries
  uint64_t clock_ = 0;
  uint64_t hits_ = 0;
  uint64_t misses_ = 0;
  uint64_t evictions_ = 0;
  uint64_t normalEntries_ = 0;
  uint64_t normalBytes_ = 0;
  uint64_t normalEvictions_ = 0;
  uint64_t promotions_ = 0;
  List lists_[2];  // by retention class: Normal, Retained
};

}  // namespace zo::platform
