#include "reelmint/engine/prefetch_thread.h"

#include <algorithm>
#include <cmath>

#include "reelmint/engine/layer_decoding.h"
#include "reelmint/engine/program_prefetch.h"
#include "reelmint/media/decoder_pool.h"
#include "reelmint/media/graphics_surface_device.h"
#include "reelmint/media/intermediate_cache.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "zo/platform/thread_priority.h"

namespace rmt::engine {

namespace {

using Position = ProgramFrameQueue::PrefetchDecoderPosition;
using DecoderList = ProgramFrameQueue::DecoderList;

constexpr long long kNoTime = ProgramFrameQueue::kNoTime;
constexpr long long kHalfSecond = 127'008'000'000;
constexpr long long kEightSeconds = 2'032'128'000'000;
// Files under the playhead are warmed this much at a time.
constexpr uint64_t kPrefetchWarmBytes = 8'388'608;

const std::filesystem::path& TargetSourcePath(const ProgramPrefetchTarget& target) {
  const project::MediaItem& media = target.media;
  if (media.optimizedState == project::OptimizedMediaState::Ready && !media.optimizedPath.empty())
    return media.optimizedPath;
  return media.path;
}

long long SaturatingAdd(long long a, long long b) {
  long long sum = 0;
  if (__builtin_add_overflow(a, b, &sum))
    return b > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
  return sum;
}

// The estimated memory of a decoder from its held frame.
uint64_t EstimatedBytes(const LayerDecoderState& state) {
  if (!state.held) return media::EstimateDecoderBytes(0, 0, 0);
  const media::VideoFrame& frame = *state.held;
  const int32_t w = frame.displayWidth > 0 ? frame.displayWidth : frame.width;
  const int32_t h = frame.displayHeight > 0 ? frame.displayHeight : frame.height;
  return media::EstimateDecoderBytes(w, h, state.bitDepth);
}

double NonNegativeFinite(double value) { return std::isfinite(value) && value > 0 ? value : 0.0; }

}  // namespace

int PrefetchCoverFor(const ProgramPrefetchTarget& target, const std::vector<Position>& positions,
                     long long now, long long tolerance) {
  const std::filesystem::path& path = TargetSourcePath(target);
  for (size_t i = 0; i < positions.size(); ++i) {
    const Position& p = positions[i];
    if (p.key == target.clipId) return static_cast<int>(i);
    if (p.path != path || p.position == kNoTime || p.until > target.planTime) continue;
    if (std::find(target.planClipIds.begin(), target.planClipIds.end(), p.key) != target.planClipIds.end())
      continue;
    long long v = 0;
    if (p.atTime != kNoTime && p.atTime < p.until) v = p.until - std::max(p.atTime, now);
    v = std::max(v, 0LL);
    const long long from = SaturatingAdd(p.position, v);
    if (target.sourceTime >= from && target.sourceTime <= SaturatingAdd(from, tolerance))
      return static_cast<int>(i);
  }
  return -1;
}

Position AdvancePrefetchPosition(const Position& position, const ProgramPrefetchTarget& target) {
  Position next;
  next.key = target.clipId;
  next.path = position.path;
  next.position = SaturatingAdd(target.sourceTime,
                                target.planTime < target.clipEnd ? target.clipEnd - target.planTime : 0);
  next.until = target.clipEnd;
  next.atTime = kNoTime;
  return next;
}

long long PrefetchHorizonTicks(uint64_t workerOpenUsTotal, uint64_t workerOpens, uint64_t prefetchUsTotal,
                               uint64_t prefetchOpens, double rate) {
  const double a =
      workerOpens == 0 ? 0.0 : NonNegativeFinite(static_cast<double>(workerOpenUsTotal) / workerOpens / 1e6);
  const double b = prefetchOpens == 0
                       ? 0.0
                       : NonNegativeFinite(static_cast<double>(prefetchUsTotal) / prefetchOpens / 1e6);
  const double m = b > a ? b : a;
  const double magnitude = std::fabs(rate);
  const double r = magnitude > 0.01 && std::isfinite(magnitude) ? magnitude : 1.0;
  const double seconds = r * std::max(3.0 * m, 1.5);
  const double ticks = seconds * static_cast<double>(zo::kTicksPerSecond);
  if (!(ticks < static_cast<double>(kEightSeconds))) return kEightSeconds;
  return std::clamp(static_cast<long long>(ticks), kHalfSecond, kEightSeconds);
}

bool PrefetchBudgetExhausted(size_t count, uint64_t used, uint64_t need) {
  if (count >= kMaxPrefetchedDecoders) return true;
  return count > 0 && (used >= kPrefetchMemoryBudget || need > kPrefetchMemoryBudget - used);
}

void ProgramFrameQueue::PostPrefetchWork(PrefetchWork work) {
  {
    std::lock_guard lock(prefetchMutex_);
    if (!prefetchEnabled_ || prefetchStop_.load(std::memory_order_acquire)) return;
    prefetchPending_ = std::move(work);
  }
  prefetchWake_.notify_one();
}

void ProgramFrameQueue::CancelPrefetch(bool park) {
  DecoderList taken;
  {
    std::lock_guard lock(prefetchMutex_);
    if (!prefetchEnabled_) return;
    prefetchGeneration_.fetch_add(1, std::memory_order_acq_rel);
    prefetchPending_.reset();
    taken.swap(prefetched_);
  }
  media::DecoderPool* pool = nullptr;
  std::shared_ptr<zo::ui::GraphicsDevice> device;
  if (park && !taken.empty()) {
    std::lock_guard lock(mutex_);
    pool = decoderPool_;
    device = device_;
  }
  for (std::unique_ptr<LayerDecoderState>& decoder : taken)
    ParkPrefetchDecoder(std::move(decoder), pool, device);
}

void ProgramFrameQueue::ParkPrefetchDecoder(std::unique_ptr<LayerDecoderState> decoder,
                                            media::DecoderPool* pool,
                                            const std::shared_ptr<zo::ui::GraphicsDevice>& device) {
  if (decoder == nullptr || pool == nullptr || device == nullptr || !decoder->decoder.IsOpen()) return;
  auto parked = std::make_unique<media::ParkedDecoder>();
  parked->path = decoder->path;
  parked->identity = decoder->identity;
  parked->position = decoder->position;
  parked->estimatedBytes = EstimatedBytes(*decoder);
  parked->lastFrame = std::move(decoder->held);
  parked->decoder = std::move(decoder->decoder);
  parked->device = device.get();
  pool->Park(std::move(parked));
  counters_.prefetchParks.fetch_add(1, std::memory_order_relaxed);
}

void ProgramFrameQueue::DeferDecoderRetirement(DecoderList& decoders) {
  bool moved = false;
  {
    std::lock_guard lock(prefetchMutex_);
    if (!prefetchEnabled_ || prefetchStop_.load(std::memory_order_acquire)) return;
    for (std::unique_ptr<LayerDecoderState>& decoder : decoders) {
      if (retiring_.size() >= kMaxRetiringDecoders) break;
      if (decoder == nullptr) continue;
      retiring_.push_back(std::move(decoder));
      moved = true;
    }
  }
  std::erase(decoders, nullptr);
  if (moved) prefetchWake_.notify_one();
}

ProgramFrameQueue::DecoderList ProgramFrameQueue::TakePrefetchedDecoders(
    const std::vector<uint64_t>& clipIds) {
  DecoderList taken;
  std::lock_guard lock(prefetchMutex_);
  auto wanted = [&](const std::unique_ptr<LayerDecoderState>& d) {
    return std::find(clipIds.begin(), clipIds.end(), d->key) != clipIds.end();
  };
  for (std::unique_ptr<LayerDecoderState>& decoder : prefetched_) {
    if (wanted(decoder)) taken.push_back(std::move(decoder));
  }
  std::erase(prefetched_, nullptr);
  return taken;
}

size_t ProgramFrameQueue::PrefetchedDecoderCount() const {
  std::lock_guard lock(prefetchMutex_);
  return prefetched_.size();
}

bool ProgramFrameQueue::PrefetchWorkPending() const {
  std::lock_guard lock(prefetchMutex_);
  return prefetchPending_.has_value();
}

void ProgramFrameQueue::PrefetchMain() {
  zo::platform::SetCurrentThreadUtilityPriority();
  constexpr auto relaxed = std::memory_order_relaxed;
  for (;;) {
    // Wait.
    DecoderList retiring;
    std::optional<PrefetchWork> work;
    {
      std::unique_lock lock(prefetchMutex_);
      prefetchWake_.wait(lock, [&] {
        return prefetchStop_.load(std::memory_order_acquire) || prefetchPending_.has_value() ||
               !retiring_.empty();
      });
      if (prefetchStop_.load(std::memory_order_acquire)) return;
      retiring.swap(retiring_);
      work = std::move(prefetchPending_);
      prefetchPending_.reset();
    }
    if (!work) continue;  // the retiring decoders are destroyed here

    // Services.
    std::shared_ptr<zo::ui::GraphicsDevice> device;
    media::IntermediateCache* intermediateCache = nullptr;
    media::DecoderPool* pool = nullptr;
    media::FrameCache* frameCache = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      device = device_;
      intermediateCache = intermediateCache_;
      pool = decoderPool_;
      frameCache = frameCache_;
    }
    // A decoder of a device the queue no longer uses is closed, not parked:
    // the worker drops the old device's decoders the same way.
    auto parkIfCurrent = [&](std::unique_ptr<LayerDecoderState> decoder) {
      bool current = false;
      {
        std::lock_guard lock(mutex_);
        current = device_ == device;
      }
      ParkPrefetchDecoder(std::move(decoder), current ? pool : nullptr, device);
    };
    const project::Sequence* sequence =
        work->project && device ? work->project->FindSequence(work->sequenceId) : nullptr;
    if (sequence == nullptr) continue;

    // Warm the files under the playhead.
    if (intermediateCache != nullptr) {
      for (const project::Track* track : sequence->AllTracks()) {
        const project::Clip* clip = track != nullptr ? track->ClipAt(work->time) : nullptr;
        const project::MediaItem* media = clip != nullptr ? work->project->FindMedia(clip->sourceId) : nullptr;
        if (media == nullptr) continue;
        const std::filesystem::path& path =
            media->optimizedState == project::OptimizedMediaState::Ready && !media->optimizedPath.empty()
                ? media->optimizedPath
                : media->path;
        if (!path.empty()) intermediateCache->WarmFile(path, kPrefetchWarmBytes);
      }
    }

    const uint64_t generation = prefetchGeneration_.load(std::memory_order_acquire);
    const long long horizon = PrefetchHorizonTicks(
        counters_.openUsTotal.load(relaxed), counters_.decoderOpens.load(relaxed),
        counters_.prefetchOpenUsTotal.load(relaxed) + counters_.prefetchDecodeUsTotal.load(relaxed) +
            counters_.prefetchConvertUsTotal.load(relaxed),
        counters_.prefetchOpens.load(relaxed), work->hint.rate);
    const ProgramPlaybackHint& hint = work->hint;
    std::vector<ProgramPrefetchTarget> targets =
        BuildProgramPrefetchTargets(*work->project, *sequence, work->time, horizon, hint.rate, hint.loop,
                                    hint.loopStart, hint.loopEnd, work->useOriginalMedia, work->exportReview);
    sequence = nullptr;
    work->project.reset();

    auto stale = [&] {
      return prefetchStop_.load(std::memory_order_acquire) ||
             prefetchGeneration_.load(std::memory_order_acquire) != generation;
    };
    if (stale() || PrefetchWorkPending()) continue;

    // Drop primed decoders that no target wants any more.
    DecoderList unwanted;
    {
      std::lock_guard lock(prefetchMutex_);
      for (std::unique_ptr<LayerDecoderState>& decoder : prefetched_) {
        const bool wanted = std::any_of(targets.begin(), targets.end(), [&](const ProgramPrefetchTarget& t) {
          return t.clipId == decoder->key;
        });
        if (!wanted) unwanted.push_back(std::move(decoder));
      }
      std::erase(prefetched_, nullptr);
    }
    for (std::unique_ptr<LayerDecoderState>& decoder : unwanted) parkIfCurrent(std::move(decoder));
    unwanted.clear();

    // Prime.
    std::vector<Position> positions = std::move(work->positions);
    {
      std::lock_guard lock(prefetchMutex_);
      for (const std::unique_ptr<LayerDecoderState>& decoder : prefetched_) {
        positions.push_back({decoder->key, decoder->path, decoder->position, decoder->retainUntil, kNoTime});
      }
    }
    std::shared_ptr<media::VideoSurfaceDevice> surfaces;
    for (const ProgramPrefetchTarget& target : targets) {
      if (stale() || PrefetchWorkPending()) break;
      const long long frame = NominalFrameDuration(target.media);
      const long long tolerance = std::max(8 * std::max(frame, 1LL), kHalfSecond);
      const int covering = PrefetchCoverFor(target, positions, work->time, tolerance);
      if (covering >= 0) {
        positions[static_cast<size_t>(covering)] =
            AdvancePrefetchPosition(positions[static_cast<size_t>(covering)], target);
        counters_.prefetchCovered.fetch_add(1, relaxed);
        continue;
      }
      {
        std::lock_guard lock(prefetchMutex_);
        uint64_t used = 0;
        for (const std::unique_ptr<LayerDecoderState>& decoder : prefetched_)
          used += EstimatedBytes(*decoder);
        const uint64_t need =
            media::EstimateDecoderBytes(target.media.width, target.media.height, target.media.videoBitDepth);
        if (PrefetchBudgetExhausted(prefetched_.size(), used, need)) break;
      }

      if (surfaces == nullptr) surfaces = media::MakeGraphicsSurfaceDevice(device);
      auto state = std::make_unique<LayerDecoderState>();
      state->key = target.clipId;
      state->retainUntil = target.clipEnd;
      state->converter.Configure(device, surfaces);
      if (pool != nullptr) {
        if (std::unique_ptr<media::ParkedDecoder> parked =
                pool->Acquire(TargetSourcePath(target), target.sourceTime, tolerance, device.get(),
                              media::DecoderSourceIdentity::FromMedia(target.media))) {
          state->path = std::move(parked->path);
          state->identity = parked->identity;
          state->position = parked->position;
          state->held = std::move(parked->lastFrame);
          state->decoder = std::move(parked->decoder);
          counters_.poolReuses.fetch_add(1, relaxed);
        }
      }

      ProgramVideoLayerPlan layer;
      layer.media = target.media;
      layer.sourceTime = target.sourceTime;
      layer.clip.motion = target.motion;
      layer.clip.timelineStart = 0;
      layer.clip.timelineDuration = SaturatingAdd(target.localTime, 1);
      LayerDecodeTimings timings;
      LayerDecodeRequest request;
      request.device = device;
      request.intermediateCache = intermediateCache;
      request.frameCache = frameCache;
      request.cancel = stale;
      request.timings = &timings;
      const int32_t divisor = std::max(work->outputDivisor, 1);
      request.context.enabled = target.frameWidth > 0 && target.frameHeight > 0;
      request.context.canvasWidth = target.frameWidth;
      request.context.canvasHeight = target.frameHeight;
      request.context.renderWidth = std::max(1, target.frameWidth / divisor);
      request.context.renderHeight = std::max(1, target.frameHeight / divisor);
      request.context.time = target.localTime;
      const std::optional<media::VideoFrame> decoded = DecodeLayer(*state, layer, request);
      counters_.prefetchOpens.fetch_add(timings.decoderOpens, relaxed);
      counters_.prefetchOpenUsTotal.fetch_add(timings.openUs, relaxed);
      counters_.prefetchDecodeUsTotal.fetch_add(timings.decodeUs, relaxed);
      counters_.prefetchConvertUsTotal.fetch_add(timings.convertUs, relaxed);
      if (!decoded || stale()) {
        parkIfCurrent(std::move(state));
        continue;
      }
      Position here{state->key, state->path, state->position, state->retainUntil, kNoTime};
      positions.push_back(AdvancePrefetchPosition(here, target));
      {
        std::lock_guard lock(prefetchMutex_);
        if (prefetchGeneration_.load(std::memory_order_acquire) == generation)
          prefetched_.push_back(std::move(state));
      }
      if (state) parkIfCurrent(std::move(state));
    }
    // End of pass: the retiring decoders and the targets go here.
  }
}

}  // namespace rmt::engine
