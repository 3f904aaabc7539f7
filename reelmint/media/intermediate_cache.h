#pragma once
// The process-wide RAM cache of whole media files. Short media files (and the
// optimized copies of clips) are read into memory once so that the decoders
// demux them from RAM instead of the disk. Entries are keyed by the file's
// path and identity (size, modification and status-change times, device and
// inode), so a file that changes on disk is never served from a stale copy:
// it simply gets a new key and the old entry ages out.
//
// A warm also leaves a lease: the next Acquire of that key is served from it
// even when the entry was evicted in between. Leases do not count against the
// byte budget and are consumed by Acquire.
//
// Threads: any thread may call anything. The entries, the leases and the
// maintenance flags each have their own mutex and no call holds two at once;
// files are read without a lock under a reservation of the budget, so
// concurrent warms never overrun it. A budget change never blocks: the
// maintenance thread evicts. Buffers are immutable and shared, so a reader
// keeps its buffer after an eviction.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern "C" {
struct AVFormatContext;
}

namespace zo::platform {
struct FileIdentity;
}

namespace rmt::media {

class IntermediateCache {
 public:
  using Buffer = std::shared_ptr<const std::vector<uint8_t>>;

  /// Where an Acquire was served from.
  enum class AssetState : int32_t {
    Absent = 0,
    Cached = 1,  // from the entries
    Leased = 2,  // from a lease
  };

  struct Stats {
    uint64_t budgetBytes = 0;
    uint64_t residentBytes = 0;
    uint64_t entries = 0;
    uint64_t hits = 0;
    uint64_t misses = 0;
    uint64_t evictions = 0;
  };

  /// Starts the maintenance thread.
  explicit IntermediateCache(uint64_t budgetBytes);
  /// Stops and joins the maintenance thread.
  ~IntermediateCache();
  IntermediateCache(const IntermediateCache&) = delete;
  IntermediateCache& operator=(const IntermediateCache&) = delete;

  /// The lexically normal path as wide text.
  static std::wstring PathKey(const std::filesystem::path& path);
  /// The path key, then "#" size, "#" modification and "#" status-change
  /// time in nanoseconds, and for a present file "#" device and "#" inode.
  static std::wstring Key(const std::filesystem::path& path, const zo::platform::FileIdentity& identity);
  /// The key of the file as it is on disk now.
  static std::wstring Key(const std::filesystem::path& path);

  /// Makes the file available: files up to `maxBytes` (0: any size) are
  /// read whole into the entries and leased; of larger files only the first
  /// `maxBytes` are read ahead into the system's file cache, when the budget
  /// is at least that. False for a missing or empty file, no room in the
  /// budget, a read failure or a file that changed while it was read;
  /// nothing is left behind then.
  bool WarmFile(const std::filesystem::path& path, uint64_t maxBytes);
  /// WarmFile, then Acquire; null when warming failed.
  Buffer WarmAndAcquire(const std::filesystem::path& path, uint64_t maxBytes);
  /// The file's bytes when its current key is held (consuming its lease),
  /// else null: the caller then reads the file from disk.
  Buffer Acquire(const std::filesystem::path& path, AssetState* state = nullptr);
  /// The file's current key is in the entries or the leases.
  bool Contains(const std::filesystem::path& path) const;
  void Remove(const std::filesystem::path& path);
  /// Empties the entries and every lease.
  void Clear();

  /// Stores the budget and lets the maintenance thread evict to it; 0
  /// empties the entries.
  void SetBudgetBytes(uint64_t budgetBytes);
  uint64_t BudgetBytes() const;
  Stats GetStats() const;

  /// Stores or replaces the lease of `key`; a null buffer is ignored.
  void RememberLease(const std::wstring& key, Buffer buffer);
  void ForgetLease(const std::wstring& key);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Marks an input so that its source file may be deleted or replaced while it
// is read. Linux keeps an open file readable after unlink or rename, so there
// is nothing to do here.
inline void AllowSourceDeletionWhileReading(AVFormatContext* /*context*/) {}

}  // namespace rmt::media
