#include "reelmint/media/decoder_pool.h"

#include <algorithm>
#include <vector>

#include "reelmint/media/decoder_reuse.h"

namespace rmt::media {

namespace {

constexpr uint64_t kUnknownDecoderBytes = 547430400ULL;

bool SameIdentityForPool(const DecoderSourceIdentity& parked, const DecoderSourceIdentity& wanted) {
  if (parked.softwareDecodeOnly != wanted.softwareDecodeOnly) return false;
  if (!(parked.colorOverride == wanted.colorOverride)) return false;
  const bool anyWords = wanted.identity == 0 && wanted.identityLow == 0 && wanted.fileSize == 0 &&
                        wanted.writeStamp == 0 && wanted.changeStamp == 0;
  if (anyWords) return true;
  return parked.identity == wanted.identity && parked.identityLow == wanted.identityLow &&
         parked.fileSize == wanted.fileSize && parked.writeStamp == wanted.writeStamp &&
         parked.changeStamp == wanted.changeStamp;
}

void SubtractBytes(uint64_t& total, uint64_t bytes) { total = bytes > total ? 0 : total - bytes; }

}  // namespace

uint64_t EstimateDecoderBytes(int32_t width, int32_t height, int32_t bitDepth) {
  if (width <= 0 || height <= 0) return kUnknownDecoderBytes;
  const uint64_t area = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  uint64_t bytes = (area + area / 2) * 22;
  if (bitDepth <= 0 || bitDepth > 8) bytes *= 2;
  return bytes;
}

DecoderPool::~DecoderPool() = default;

void DecoderPool::SetBudgetBytes(uint64_t bytes) {
  std::list<std::unique_ptr<ParkedDecoder>> removed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    budget_ = bytes;
    TrimLocked(removed);
  }
}

uint64_t DecoderPool::BudgetBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return budget_;
}

std::unique_ptr<ParkedDecoder> DecoderPool::Acquire(const std::filesystem::path& path, int64_t time,
                                                    int64_t maxForward, const zo::ui::GraphicsDevice* device,
                                                    const DecoderSourceIdentity& identity) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (parked_.empty()) {
    ++stats_.misses;
    return nullptr;
  }
  std::vector<DecoderReuseCandidate> candidates;
  std::vector<std::list<std::unique_ptr<ParkedDecoder>>::iterator> where;
  candidates.reserve(parked_.size());
  for (auto it = parked_.begin(); it != parked_.end(); ++it) {
    const ParkedDecoder& p = **it;
    DecoderReuseCandidate c;
    c.key = p.parkSerial;
    c.open = p.decoder.IsOpen() && p.device == device;
    c.identityMatches = SameIdentityForPool(p.identity, identity);
    c.path = &p.path;
    c.position = p.position;
    if (p.lastFrame) {
      c.heldStart = p.lastFrame->timestamp;
      c.heldEnd = p.lastFrame->timestamp + std::max<int64_t>(p.lastFrame->duration, 1);
    }
    c.lastUsed = p.parkSerial;
    candidates.push_back(c);
    where.push_back(it);
  }
  const int chosen = ChooseDecoderToReuse(candidates, path, time, maxForward);
  if (chosen < 0) {
    ++stats_.misses;
    return nullptr;
  }
  std::unique_ptr<ParkedDecoder> out = std::move(*where[static_cast<std::size_t>(chosen)]);
  parked_.erase(where[static_cast<std::size_t>(chosen)]);
  SubtractBytes(stats_.residentBytes, out->estimatedBytes);
  ++stats_.hits;
  return out;
}

void DecoderPool::Park(std::unique_ptr<ParkedDecoder> decoder) {
  if (!decoder || !decoder->decoder.IsOpen() || decoder->device == nullptr) return;
  decoder->decoder.ReleaseRecycledPictures();
  std::list<std::unique_ptr<ParkedDecoder>> removed;
  std::lock_guard<std::mutex> lock(mutex_);
  if (budget_ == 0) {
    removed.push_back(std::move(decoder));
  } else {
    if (decoder->estimatedBytes == 0) decoder->estimatedBytes = kUnknownDecoderBytes;
    decoder->parkSerial = nextSerial_++;
    stats_.residentBytes += decoder->estimatedBytes;
    parked_.push_back(std::move(decoder));
    ++stats_.parks;
    TrimLocked(removed);
  }
  // `removed` is declared before the lock, so it is destroyed after unlocking.
}

void DecoderPool::TrimLocked(std::list<std::unique_ptr<ParkedDecoder>>& out) {
  while (stats_.residentBytes > budget_ && !parked_.empty()) {
    auto oldest = parked_.begin();
    for (auto it = parked_.begin(); it != parked_.end(); ++it) {
      if ((*it)->parkSerial < (*oldest)->parkSerial) oldest = it;
    }
    SubtractBytes(stats_.residentBytes, (*oldest)->estimatedBytes);
    out.push_back(std::move(*oldest));
    parked_.erase(oldest);
    ++stats_.evictions;
  }
}

void DecoderPool::Clear() {
  std::list<std::unique_ptr<ParkedDecoder>> removed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    removed.swap(parked_);
    stats_.residentBytes = 0;
  }
}

DecoderPool::Stats DecoderPool::GetStats() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Stats s = stats_;
  s.parked = parked_.size();
  return s;
}

}  // namespace rmt::media
