#include "reelmint/engine/path_stores.h"

#include <algorithm>
#include <cmath>

#include "reelmint/project/media_item.h"

namespace rmt::engine {
namespace {

// Nearest integer, halves away from zero.
int64_t RoundKey(double value) { return static_cast<int64_t>(std::llround(value)); }

template <typename Entry, typename Matches>
typename std::vector<Entry>::iterator FindEntry(std::vector<Entry>& entries, const Matches& matches) {
  return std::find_if(entries.begin(), entries.end(), matches);
}

// Moves the hit to the front; the entries ahead of it keep their order.
template <typename Entry>
void MoveToFront(std::vector<Entry>& entries, typename std::vector<Entry>::iterator hit) {
  std::rotate(entries.begin(), hit, hit + 1);
}

template <typename Entry>
void Evict(std::vector<Entry>& entries, uint64_t& bytes, uint64_t budget, std::size_t maxEntries) {
  while (entries.size() > maxEntries || (entries.size() >= 2 && bytes > budget)) {
    bytes -= entries.back().bytes;
    entries.pop_back();
  }
}

}  // namespace

FollowCameraStore& FollowCameraStore::Instance() {
  static FollowCameraStore store;
  return store;
}

FollowAimPath FollowCameraStore::Resolve(uint64_t mediaId, const project::MediaTrackedTarget& target,
                                         double deadzone, double smoothness) {
  const project::TrackedTargetSamples samples = target.samples;
  if (!samples || samples->empty()) return nullptr;
  const void* identity = samples.get();
  const int64_t deadzoneKey = RoundKey(deadzone * 1000.0);
  const int64_t smoothnessKey = RoundKey(smoothness * 100.0);
  auto matches = [&](const Entry& e) {
    return e.mediaId == mediaId && e.targetId == target.id && e.samplesIdentity == identity &&
           e.deadzoneKey == deadzoneKey && e.smoothnessKey == smoothnessKey;
  };
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto hit = FindEntry(entries_, matches);
    if (hit != entries_.end()) {
      FollowAimPath path = hit->path;
      MoveToFront(entries_, hit);
      return path;
    }
  }

  std::vector<media::FollowInputSample> inputs;
  inputs.reserve(samples->size());
  for (const project::TrackedTargetSample& s : *samples) {
    inputs.push_back(media::FollowInputSample{static_cast<double>(s.x), static_cast<double>(s.y),
                                              s.score != 0 && (s.flags & 1) == 0});
  }
  auto aim = std::make_shared<std::vector<media::FollowAimSample>>();
  media::BuildFollowAim(inputs, deadzone, smoothness, *aim);
  const uint64_t charge = aim->size() * sizeof(media::FollowAimSample) +
                          samples->size() * sizeof(project::TrackedTargetSample);

  std::lock_guard<std::mutex> lock(mutex_);
  auto raced = FindEntry(entries_, matches);
  if (raced != entries_.end()) return raced->path;
  Entry entry;
  entry.mediaId = mediaId;
  entry.targetId = target.id;
  entry.samplesIdentity = identity;
  entry.deadzoneKey = deadzoneKey;
  entry.smoothnessKey = smoothnessKey;
  entry.samples = samples;
  entry.path = std::move(aim);
  entry.bytes = charge;
  FollowAimPath path = entry.path;
  entries_.insert(entries_.begin(), std::move(entry));
  bytes_ += charge;
  EvictLocked();
  return path;
}

void FollowCameraStore::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
  bytes_ = 0;
}

std::size_t FollowCameraStore::EntryCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

uint64_t FollowCameraStore::Bytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

uint64_t FollowCameraStore::ByteBudget() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return byteBudget_;
}

void FollowCameraStore::SetByteBudget(uint64_t budget) {
  std::lock_guard<std::mutex> lock(mutex_);
  byteBudget_ = budget;
  EvictLocked();
}

void FollowCameraStore::EvictLocked() { Evict(entries_, bytes_, byteBudget_, kMaxEntries); }

StabilizationPathStore& StabilizationPathStore::Instance() {
  static StabilizationPathStore store;
  return store;
}

StabilizationPath StabilizationPathStore::Resolve(uint64_t mediaId, const project::MediaStabilization& stabilization,
                                                  double smoothness) {
  const project::StabilizationSamples samples = stabilization.samples;
  if (!samples || samples->empty()) return nullptr;
  double s = smoothness;
  if (s < 0.0) s = 0.0;
  if (s > 1.0) s = 1.0;
  // A NaN smoothness keys as 0, the path at rest.
  if (!(s == s)) s = 0.0;
  const int64_t smoothnessKey = RoundKey(s * 100.0);
  const void* identity = samples.get();
  auto matches = [&](const Entry& e) {
    return e.mediaId == mediaId && e.samples.get() == identity && e.smoothnessKey == smoothnessKey;
  };
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto hit = FindEntry(entries_, matches);
    if (hit != entries_.end()) {
      StabilizationPath path = hit->path;
      MoveToFront(entries_, hit);
      return path;
    }
  }

  const std::size_t n = samples->size();
  media::StabilizationAbsolutePath absolute;
  absolute.x.assign(n, 0.0f);
  absolute.y.assign(n, 0.0f);
  if (stabilization.analyzedWidth >= 1 && stabilization.analyzedHeight >= 1) {
    double x = 0.0;
    double y = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const project::StabilizationSample& sample = (*samples)[i];
      if (sample.valid != 0) {
        x += static_cast<double>(sample.dx) / stabilization.analyzedWidth;
        y += static_cast<double>(sample.dy) / stabilization.analyzedHeight;
      }
      absolute.x[i] = static_cast<float>(x);
      absolute.y[i] = static_cast<float>(y);
    }
  }
  auto correction = std::make_shared<media::StabilizationCorrectionPath>();
  media::BuildStabilizationCorrectionPath(absolute, static_cast<double>(smoothnessKey) / 100.0, *correction);
  const uint64_t charge = 4 * (correction->x.size() + correction->y.size()) + n * sizeof(project::StabilizationSample);

  std::lock_guard<std::mutex> lock(mutex_);
  auto raced = FindEntry(entries_, matches);
  if (raced != entries_.end()) return raced->path;
  Entry entry;
  entry.mediaId = mediaId;
  entry.samples = samples;
  entry.smoothnessKey = smoothnessKey;
  entry.path = std::move(correction);
  entry.bytes = charge;
  StabilizationPath path = entry.path;
  entries_.insert(entries_.begin(), std::move(entry));
  bytes_ += charge;
  EvictLocked();
  return path;
}

void StabilizationPathStore::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
  bytes_ = 0;
}

std::size_t StabilizationPathStore::EntryCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

uint64_t StabilizationPathStore::Bytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

uint64_t StabilizationPathStore::ByteBudget() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return byteBudget_;
}

void StabilizationPathStore::SetByteBudget(uint64_t budget) {
  std::lock_guard<std::mutex> lock(mutex_);
  byteBudget_ = budget;
  EvictLocked();
}

void StabilizationPathStore::EvictLocked() { Evict(entries_, bytes_, byteBudget_, kMaxEntries); }

void DropDerivedMotionPaths() {
  FollowCameraStore::Instance().Clear();
  StabilizationPathStore::Instance().Clear();
}

}  // namespace rmt::engine
