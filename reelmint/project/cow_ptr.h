#pragma once
// CowPtr<T>: a shared pointer to an immutable-while-shared block, for the
// copy-on-write data of tracks and the blocks they hold.
//
// Copies share the block and count owners with an atomic counter. A block is
// written only through MakeUnique(), which first replaces a block that has
// another owner by a private copy. A reader on any thread may therefore keep
// reading a block through its own CowPtr while the main thread edits its own:
// the editor never writes a block that another CowPtr reaches.
//
// The uniqueness test loads the count with acquire order, pairing with the
// release of the owner that dropped it, so that everything another thread
// read from the block happens before the block is written in place.
//
// A moved-from CowPtr holds no block; everything but assignment and
// destruction needs a block.

#include <atomic>
#include <utility>

namespace rmt::project {

template <typename T>
class CowPtr {
 public:
  CowPtr() : block_(new Block{}) {}
  explicit CowPtr(T value) : block_(new Block{std::move(value)}) {}
  CowPtr(const CowPtr& other) noexcept : block_(other.block_) { Retain(); }
  CowPtr(CowPtr&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  CowPtr& operator=(const CowPtr& other) noexcept {
    CowPtr copy(other);
    Swap(copy);
    return *this;
  }
  CowPtr& operator=(CowPtr&& other) noexcept {
    CowPtr taken(std::move(other));
    Swap(taken);
    return *this;
  }
  ~CowPtr() { Release(); }

  const T& operator*() const { return block_->value; }
  const T* operator->() const { return &block_->value; }
  const T& Get() const { return block_->value; }

  // True when no other CowPtr shares the block.
  bool IsUnique() const { return block_->owners.load(std::memory_order_acquire) == 1; }
  // The block for writing, copied first when it is shared.
  T& MakeUnique() {
    if (!IsUnique()) *this = CowPtr(T(block_->value));
    return block_->value;
  }
  // Replaces the block by a new one holding `value`.
  void Reset(T value) { *this = CowPtr(std::move(value)); }
  bool SharesWith(const CowPtr& other) const { return block_ == other.block_; }
  // Current number of owners; only meaningful on the thread that edits.
  long OwnerCount() const { return block_->owners.load(std::memory_order_acquire); }

  void Swap(CowPtr& other) noexcept { std::swap(block_, other.block_); }

 private:
  struct Block {
    T value{};
    std::atomic<long> owners{1};
  };

  void Retain() noexcept {
    if (block_ != nullptr) block_->owners.fetch_add(1, std::memory_order_relaxed);
  }
  void Release() noexcept {
    if (block_ != nullptr && block_->owners.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
    block_ = nullptr;
  }

  Block* block_;
};

}  // namespace rmt::project
