#include "reelmint/media/intermediate_cache.h"

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "reelmint/media/intermediate_cache_file.h"
#include "zo/platform/file_identity.h"
#include "zo/platform/lru_byte_cache.h"
#include "zo/platform/path_text.h"

namespace rmt::media {

namespace fs = std::filesystem;
using Buffer = IntermediateCache::Buffer;

namespace {

constexpr uint64_t kReadAheadChunk = 262144;

template <class Number>
void AppendNumber(std::wstring& out, Number value) {
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  for (const char* c = digits; c != result.ptr; ++c) out.push_back(static_cast<wchar_t>(*c));
}

// The file size the file system reports; nothing for a missing file, a
// folder or any other failure.
std::optional<uint64_t> FileSizeOf(const fs::path& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  if (error) return std::nullopt;
  return static_cast<uint64_t>(size);
}

// The identity as WarmFile keys it: a size of 0 beside a non-zero size from
// the file system takes the latter.
zo::platform::FileIdentity WarmIdentity(const fs::path& path, uint64_t fileSize) {
  zo::platform::FileIdentity identity = zo::platform::ReadFileIdentity(path);
  if (identity.size == 0 && fileSize != 0) identity.size = static_cast<int64_t>(fileSize);
  return identity;
}

}  // namespace

struct IntermediateCache::Impl {
  explicit Impl(uint64_t budget) : entries(budget), budget(budget) {}

  // Copies the user's budget into the entries, which evict until they fit.
  void ApplyBudget() { entries.SetBudgetBytes(budget.load()); }

  void MaintenanceMain() {
    std::unique_lock<std::mutex> lock(maintenanceMutex);
    for (;;) {
      maintenanceSignal.wait(lock, [this] { return stopping || budgetChanged; });
      if (stopping) return;
      budgetChanged = false;
      lock.unlock();
      ApplyBudget();
      lock.lock();
    }
  }

  zo::platform::LruByteCache<std::wstring, Buffer> entries;
  mutable std::mutex leaseMutex;
  std::unordered_map<std::wstring, Buffer> leases;
  std::atomic<uint64_t> budget;
  std::mutex maintenanceMutex;
  std::condition_variable maintenanceSignal;
  bool budgetChanged = false;
  bool stopping = false;
  std::thread maintenance;
};

IntermediateCache::IntermediateCache(uint64_t budgetBytes) : impl_(std::make_unique<Impl>(budgetBytes)) {
  impl_->maintenance = std::thread([impl = impl_.get()] { impl->MaintenanceMain(); });
}

IntermediateCache::~IntermediateCache() {
  {
    std::lock_guard<std::mutex> lock(impl_->maintenanceMutex);
    impl_->stopping = true;
  }
  impl_->maintenanceSignal.notify_all();
  if (impl_->maintenance.joinable()) impl_->maintenance.join();
}

std::wstring IntermediateCache::PathKey(const fs::path& path) {
  return zo::platform::WideFromPathBytes(path.lexically_normal().native());
}

std::wstring IntermediateCache::Key(const fs::path& path, const zo::platform::FileIdentity& identity) {
  std::wstring key = PathKey(path);
  key += L'#';
  AppendNumber(key, identity.size);
  key += L'#';
  AppendNumber(key, identity.modifiedNs);
  key += L'#';
  AppendNumber(key, identity.changedNs);
  if (identity.present) {
    key += L'#';
    AppendNumber(key, identity.device);
    key += L'#';
    key += identity.fileId;
  }
  return key;
}

std::wstring IntermediateCache::Key(const fs::path& path) {
  return Key(path, zo::platform::ReadFileIdentity(path));
}

bool IntermediateCache::WarmFile(const fs::path& path, uint64_t maxBytes) {
  const std::optional<uint64_t> size = FileSizeOf(path);
  if (!size || *size == 0) return false;
  impl_->ApplyBudget();
  const zo::platform::FileIdentity identity = WarmIdentity(path, *size);
  const std::wstring key = Key(path, identity);

  if (impl_->entries.Peek(key)) {
    if (std::optional<Buffer> held = impl_->entries.Get(key)) {
      RememberLease(key, *held);
      return true;
    }
  }

  const uint64_t n = maxBytes != 0 && maxBytes < *size ? maxBytes : *size;
  if (n < *size) {
    // Only read ahead into the system's file cache; nothing is kept here.
    if (BudgetBytes() < n) return false;
    return detail::ReadCacheFilePrefix(path, nullptr, n, kReadAheadChunk);
  }

  std::optional<zo::platform::LruByteCache<std::wstring, Buffer>::Reservation> reservation =
      impl_->entries.TryReserve(*size);
  if (!reservation) return false;
  std::shared_ptr<std::vector<uint8_t>> bytes;
  try {
    bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(*size));
  } catch (const std::bad_alloc&) {
    return false;  // the reservation is released on the way out
  }
  if (!detail::ReadCacheFilePrefix(path, bytes->data(), *size, *size)) return false;

  // A file that changed while it was read is not what the key names.
  const zo::platform::FileIdentity after = WarmIdentity(path, FileSizeOf(path).value_or(0));
  if (after.size != identity.size || after.modifiedNs != identity.modifiedNs ||
      after.changedNs != identity.changedNs) {
    return false;
  }

  if (std::optional<Buffer> raced = impl_->entries.Peek(key)) {
    RememberLease(key, *raced);
    return true;
  }
  Buffer buffer = std::move(bytes);
  if (!reservation->Commit(key, buffer, zo::platform::Retention::Retained)) return false;
  RememberLease(key, std::move(buffer));
  return true;
}

Buffer IntermediateCache::WarmAndAcquire(const fs::path& path, uint64_t maxBytes) {
  if (!WarmFile(path, maxBytes)) return nullptr;
  return Acquire(path, nullptr);
}

Buffer IntermediateCache::Acquire(const fs::path& path, AssetState* state) {
  const std::wstring key = Key(path);
  if (std::optional<Buffer> held = impl_->entries.Get(key)) {
    if (state != nullptr) *state = AssetState::Cached;
    ForgetLease(key);
    return *held;
  }
  std::lock_guard<std::mutex> lock(impl_->leaseMutex);
  auto it = impl_->leases.find(key);
  if (it == impl_->leases.end()) {
    if (state != nullptr) *state = AssetState::Absent;
    return nullptr;
  }
  if (state != nullptr) *state = AssetState::Leased;
  Buffer buffer = std::move(it->second);
  impl_->leases.erase(it);
  return buffer;
}

bool IntermediateCache::Contains(const fs::path& path) const {
  const std::wstring key = Key(path);
  if (impl_->entries.Peek(key)) return true;
  std::lock_guard<std::mutex> lock(impl_->leaseMutex);
  return impl_->leases.count(key) != 0;
}

void IntermediateCache::Remove(const fs::path& path) {
  const std::wstring key = Key(path);
  impl_->entries.Remove(key);
  ForgetLease(key);
}

void IntermediateCache::Clear() {
  impl_->entries.Clear();
  std::lock_guard<std::mutex> lock(impl_->leaseMutex);
  impl_->leases.clear();
}

void IntermediateCache::SetBudgetBytes(uint64_t budgetBytes) {
  impl_->budget.store(budgetBytes);
  {
    std::lock_guard<std::mutex> lock(impl_->maintenanceMutex);
    impl_->budgetChanged = true;
  }
  impl_->maintenanceSignal.notify_all();
}

uint64_t IntermediateCache::BudgetBytes() const { return impl_->budget.load(); }

IntermediateCache::Stats IntermediateCache::GetStats() const {
  const zo::platform::LruByteCacheStats s = impl_->entries.Stats();
  Stats out;
  out.budgetBytes = BudgetBytes();
  out.residentBytes = s.residentBytes;
  out.entries = s.entries;
  out.hits = s.hits;
  out.misses = s.misses;
  out.evictions = s.evictions;
  return out;
}

void IntermediateCache::RememberLease(const std::wstring& key, Buffer buffer) {
  if (buffer == nullptr) return;
  std::lock_guard<std::mutex> lock(impl_->leaseMutex);
  impl_->leases[key] = std::move(buffer);
}

void IntermediateCache::ForgetLease(const std::wstring& key) {
  std::lock_guard<std::mutex> lock(impl_->leaseMutex);
  impl_->leases.erase(key);
}

}  // namespace rmt::media
