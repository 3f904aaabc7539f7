#include "reelmint/media/frame_cache.h"

#include <algorithm>
#include <vector>

#include "reelmint/media/video_surface_device.h"

namespace rmt::media {

namespace {

uint64_t FrameBytes(const VideoFrame& frame) {
  if (frame.pixels) return frame.pixels->size();
  if (frame.width <= 0 || frame.height <= 0) return 0;
  const uint64_t area = static_cast<uint64_t>(frame.width) * static_cast<uint64_t>(frame.height);
  switch (frame.surfaceFormat) {
    case VideoSurfaceFormat::Bgra8:
      return area * 4;
    case VideoSurfaceFormat::Rgba16:
      return area * 8;
    default:
      return area + area / 2;
  }
}

void SubtractBytes(uint64_t& total, uint64_t bytes) { total = bytes > total ? 0 : total - bytes; }

}  // namespace

FrameCache::SourceKey FrameCache::MakeSourceKey(const std::filesystem::path& path,
                                                const DecoderSourceIdentity& identity, int width, int height,
                                                VideoSurfaceFormat format, uint64_t generation) {
  if (width <= 0 || height <= 0) return 0;
  const std::string& bytes = path.native();
  std::vector<uint64_t> values;
  values.reserve(bytes.size() + 11);
  values.push_back(bytes.size());
  for (char c : bytes) values.push_back(static_cast<unsigned char>(c));
  values.push_back(identity.identity);
  values.push_back(identity.identityLow);
  values.push_back(identity.fileSize);
  values.push_back(identity.writeStamp);
  values.push_back(identity.changeStamp);
  values.push_back(identity.softwareDecodeOnly);
  values.push_back(static_cast<uint64_t>(static_cast<int64_t>(width)));
  values.push_back(static_cast<uint64_t>(static_cast<int64_t>(height)));
  values.push_back(static_cast<uint64_t>(static_cast<int64_t>(format)));
  if (generation != 0) values.push_back(generation);
  const uint64_t key = MediaKeyHash(values.data(), values.size());
  return key < 2 ? 1 : key;
}

void FrameCache::SetSurfaceDevice(std::shared_ptr<VideoSurfaceDevice> surfaces) {
  std::lock_guard<std::mutex> lock(mutex_);
  surfaces_ = std::move(surfaces);
}

std::optional<VideoFrame> FrameCache::Get(SourceKey key, int64_t time) {
  if (key == 0) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  auto source = sources_.find(key);
  if (source != sources_.end()) {
    auto it = source->second.upper_bound(time);
    if (it != source->second.begin()) {
      --it;
      if (time < it->second.end) {
        TouchLocked(key, it->first, it->second);
        ++stats_.hits;
        return it->second.frame;
      }
    }
  }
  ++stats_.misses;
  return std::nullopt;
}

bool FrameCache::Put(SourceKey key, const VideoFrame& frame, const zo::ui::GraphicsDevice* device) {
  const int64_t start = frame.timestamp;
  const int64_t end = frame.timestamp + std::max<int64_t>(frame.duration, 1);
  const uint64_t bytes = FrameBytes(frame);
  std::shared_ptr<VideoSurfaceDevice> surfaces;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (key == 0 || budget_ == 0 || bytes == 0) return false;
    if (budget_ < bytes) {
      ++stats_.budgetRefusals;
      return false;
    }
    auto source = sources_.find(key);
    if (source != sources_.end()) {
      auto it = source->second.find(start);
      if (it != source->second.end()) {
        TouchLocked(key, start, it->second);
        ++stats_.duplicateOffers;
        return true;
      }
    }
    surfaces = surfaces_;
  }

  const bool cpuPicture = frame.pixels && frame.nativeSurface == nullptr;
  VideoFrame stored;
  if (cpuPicture) {
    stored = frame;
  } else {
    std::optional<VideoSurfaceTexture> copy;
    if (frame.storage == 1 && frame.surfaceFormat == VideoSurfaceFormat::Bgra8 && frame.nativeSurface != nullptr &&
        device != nullptr && surfaces != nullptr) {
      copy = surfaces->CopyBgra8(frame);
    }
    if (!copy || copy->texture == nullptr) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++stats_.uncopyable;
      return false;
    }
    stored = frame;
    stored.nativeSurface = copy->texture;
    stored.surfaceIndex = 0;
    stored.keepAlive = std::move(copy->owner);
    stored.gpuSurface = GpuVideoSurface{};
  }

  std::lock_guard<std::mutex> lock(mutex_);
  if (budget_ < bytes) {
    ++stats_.budgetRefusals;
    return false;
  }
  std::map<int64_t, Entry>& pictures = sources_[key];
  auto it = pictures.find(start);
  if (it != pictures.end()) {
    TouchLocked(key, start, it->second);
    ++stats_.duplicateOffers;
    return true;
  }
  Entry entry;
  entry.end = end;
  entry.frame = std::move(stored);
  entry.bytes = bytes;
  entry.stamp = nextStamp_++;
  uses_.insert({entry.stamp, key, start});
  pictures.emplace(start, std::move(entry));
  stats_.residentBytes += bytes;
  ++stats_.inserts;
  if (cpuPicture) {
    ++stats_.cpuInserts;
  } else {
    ++stats_.gpuInserts;
  }
  EvictLocked();
  return true;
}

void FrameCache::TouchLocked(SourceKey key, int64_t start, Entry& entry) {
  uses_.erase({entry.stamp, key, start});
  entry.stamp = nextStamp_++;
  uses_.insert({entry.stamp, key, start});
}

void FrameCache::EvictLocked() {
  while (stats_.residentBytes > budget_ && !uses_.empty()) {
    const auto [stamp, key, start] = *uses_.begin();
    uses_.erase(uses_.begin());
    auto source = sources_.find(key);
    if (source != sources_.end()) {
      auto it = source->second.find(start);
      if (it != source->second.end()) {
        SubtractBytes(stats_.residentBytes, it->second.bytes);
        source->second.erase(it);
      }
      if (source->second.empty()) sources_.erase(source);
    }
    ++stats_.evictions;
  }
}

void FrameCache::SetBudgetBytes(uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  budget_ = bytes;
  EvictLocked();
}

uint64_t FrameCache::BudgetBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return budget_;
}

void FrameCache::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  sources_.clear();
  uses_.clear();
  stats_.residentBytes = 0;
}

FrameCache::Stats FrameCache::GetStats() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Stats s = stats_;
  uint64_t entries = 0;
  for (const auto& [key, pictures] : sources_) entries += pictures.size();
  s.entries = entries;
  s.budgetBytes = budget_;
  return s;
}

}  // namespace rmt::media
