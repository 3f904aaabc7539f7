#include "reelmint/engine/program_frame_queue.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "reelmint/engine/layer_decoding.h"
#include "reelmint/engine/playback_preparation.h"
#include "reelmint/engine/program_plan_renderer.h"
#include "reelmint/gfx/title_fonts.h"

namespace rmt::engine {

namespace {

uint32_t Saturate32(uint64_t value) {
  return static_cast<uint32_t>(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

ProgramFrameQueue::ProgramFrameQueue(SpeedProbe speedProbe, std::unique_ptr<ProgramPlanRenderer> renderer)
    : speedProbe_(std::move(speedProbe)),
      renderer_(renderer ? std::move(renderer) : MakeDefaultProgramPlanRenderer()) {
  worker_ = std::thread([this] { WorkerMain(); });
}

ProgramFrameQueue::~ProgramFrameQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    pending_.reset();
    retry_.reset();
    cancelRequested_ = true;
    supersededBelow_.store(std::numeric_limits<uint64_t>::max(), std::memory_order_release);
  }
  requestReady_.notify_one();
  completedReady_.notify_all();
  if (worker_.joinable()) worker_.join();
  {
    std::lock_guard lock(prefetchMutex_);
    prefetchStop_.store(true, std::memory_order_release);
    prefetchGeneration_.fetch_add(1, std::memory_order_acq_rel);
    prefetchPending_.reset();
  }
  prefetchWake_.notify_one();
  if (prefetchThread_.joinable()) prefetchThread_.join();
  prefetched_.clear();
  retiring_.clear();
}

void ProgramFrameQueue::Configure(std::shared_ptr<zo::ui::GraphicsDevice> device,
                                  media::IntermediateCache* intermediateCache,
                                  ProgramFrameWorkload workload) {
  std::lock_guard lock(mutex_);
  device_ = std::move(device);
  intermediateCache_ = intermediateCache;
  workload_ = workload;
}

void ProgramFrameQueue::SetPlaybackRunDepth(size_t depth) {
  {
    std::lock_guard lock(mutex_);
    runDepth_ = std::max<uint64_t>(depth, 1);
  }
  requestReady_.notify_one();
}

void ProgramFrameQueue::SetDecoderPool(media::DecoderPool* pool) {
  std::lock_guard lock(mutex_);
  decoderPool_ = pool;
}

void ProgramFrameQueue::SetFrameCache(media::FrameCache* cache) {
  std::lock_guard lock(mutex_);
  frameCache_ = cache;
}

void ProgramFrameQueue::SetFeatureStore(FeatureStore* store) {
  std::lock_guard lock(mutex_);
  featureStore_ = store;
}

void ProgramFrameQueue::SetCutoutQueue(media::CutoutQueue* queue) {
  std::lock_guard lock(mutex_);
  cutoutQueue_ = queue;
}

void ProgramFrameQueue::SetReferenceGraphics(bool on) {
  referenceGraphics_.store(on, std::memory_order_relaxed);
}

void ProgramFrameQueue::SetCutoutViewClips(std::vector<uint64_t> clipIds) {
  std::lock_guard lock(mutex_);
  cutoutViewClips_ = std::move(clipIds);
}

void ProgramFrameQueue::SetPreviewBypassEffect(uint64_t clipId, uint64_t effectId) {
  std::lock_guard lock(mutex_);
  bypassClipId_ = clipId;
  bypassEffectId_ = effectId;
}

void ProgramFrameQueue::SetAllowLargerPlayerSurface(bool allow) {
  std::lock_guard lock(mutex_);
  allowLargerPlayerSurface_ = allow;
}

void ProgramFrameQueue::EnablePrefetch(bool enable) {
  std::lock_guard lock(prefetchMutex_);
  prefetchEnabled_ = enable;
  if (enable && !prefetchThread_.joinable()) prefetchThread_ = std::thread([this] { PrefetchMain(); });
}

uint64_t ProgramFrameQueue::Request(ProgramFramePlan plan, bool alwaysComposite, bool cpuReadback) {
  RequestValue request;
  request.plan = std::move(plan);
  request.outputDivisor = 1;
  request.alwaysComposite = alwaysComposite;
  request.cpuReadback = cpuReadback;
  uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    id = nextId_++;
    preparation_ = PlaybackPreparation{};
    request.id = id;
    pending_ = std::move(request);
    latestRequestId_ = id;
    supersededBelow_.store(id, std::memory_order_release);
  }
  requestReady_.notify_one();
  completedReady_.notify_all();
  return id;
}

uint64_t ProgramFrameQueue::RequestProjectFrame(
    project::Project project, uint64_t sequenceId, long long ticks, uint64_t revision, bool useOriginalMedia,
    std::optional<project::Effect> previewEffect, std::vector<uint64_t> previewClipIds, int32_t outputDivisor,
    bool cpuReadback, bool alwaysComposite, ProgramPlaybackHint hint,
    std::shared_ptr<const media::TimelinePreviewMap> timelinePreviews, bool softwareDecodeOptimized,
    uint64_t excludedClipId, std::optional<project::TitleAnimation> titleAnimation,
    uint64_t titleAnimationClipId, std::optional<project::ColorTransfer> colorTransfer) {
  RequestValue request;
  request.project = std::move(project);
  request.sequenceId = sequenceId;
  request.ticks = ticks;
  request.revision = revision;
  request.useOriginalMedia = useOriginalMedia;
  request.previewEffect = std::move(previewEffect);
  request.previewClipIds = std::move(previewClipIds);
  request.titleAnimation = std::move(titleAnimation);
  request.titleAnimationClipId = titleAnimationClipId;
  request.outputDivisor = outputDivisor;
  request.cpuReadback = cpuReadback;
  request.alwaysComposite = alwaysComposite;
  request.colorTransfer = colorTransfer;
  request.hint = hint;
  request.timelinePreviews = std::move(timelinePreviews);
  request.softwareDecodeOptimized = softwareDecodeOptimized;
  request.excludedClipId = excludedClipId;
  uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    id = nextId_++;
    request.id = id;

    preparation_ = PlaybackPreparation{};
    preparationStepTicks_ = 0;
    if (hint.playing) {
      preparation_.state = PreparationState::Preparing;
      preparation_.requestId = id;
      preparation_.sequenceId = sequenceId;
      preparation_.revision = revision;
      preparation_.startTicks = preparation_.targetTicks = preparation_.readyThroughTicks = ticks;
      preparation_.reverse = preparationReverse_ = hint.rate < 0;
    }

    // Scrubbing is told from long jumps by the distance to the previous
    // plain request in the same sequence.
    if (cpuReadback || hint.playing) {
      lastSequenceId_ = 0;
      lastTicks_ = kNoTime;
    } else {
      if (sequenceId == lastSequenceId_ && lastTicks_ != kNoTime) {
        request.jumpTicks =
            static_cast<long long>(static_cast<uint64_t>(ticks) - static_cast<uint64_t>(lastTicks_));
      }
      lastSequenceId_ = sequenceId;
      lastTicks_ = ticks;
    }

    pending_ = std::move(request);
    latestRequestId_ = id;
    supersededBelow_.store(id, std::memory_order_release);
  }
  requestReady_.notify_one();
  completedReady_.notify_all();
  return id;
}

void ProgramFrameQueue::CancelOutstanding() {
  {
    std::lock_guard lock(mutex_);
    pending_.reset();
    retry_.reset();
    cancelRequested_ = true;
    preparation_ = PlaybackPreparation{};
    latestRequestId_ = 0;
    // The id handed to nobody: everything issued so far lies below it.
    supersededBelow_.store(nextId_, std::memory_order_release);
    ++nextId_;
  }
  requestReady_.notify_one();
  completedReady_.notify_all();
}

ProgramFrameQueue::PlaybackPreparation ProgramFrameQueue::GetPlaybackPreparation(uint64_t requestId) const {
  std::lock_guard lock(mutex_);
  if (requestId != 0 && requestId == latestRequestId_ && requestId == preparation_.requestId)
    return preparation_;
  return PlaybackPreparation{};
}

std::vector<ProgramFrameQueue::Completed> ProgramFrameQueue::TakeCompleted(size_t maximum) {
  std::vector<Completed> taken;
  {
    std::lock_guard lock(mutex_);
    if (maximum == 0) return taken;
    if (maximum >= completed_.size()) {
      taken.swap(completed_);
    } else {
      taken.reserve(maximum);
      std::move(completed_.begin(), completed_.begin() + static_cast<std::ptrdiff_t>(maximum),
                std::back_inserter(taken));
      completed_.erase(completed_.begin(), completed_.begin() + static_cast<std::ptrdiff_t>(maximum));
    }
  }
  // A playback run waits for room in the list.
  if (!taken.empty()) requestReady_.notify_one();
  return taken;
}

std::optional<ProgramFrameQueue::Completed> ProgramFrameQueue::WaitForCompleted(
    uint64_t requestId, const std::atomic<bool>& cancel) {
  std::unique_lock lock(mutex_);
  for (;;) {
    // A waiter wants the final picture: provisional pictures of its id that
    // precede it are consumed on the way, so they neither stand in for the
    // final one nor pile up in a list nobody else takes from.
    auto final = std::find_if(completed_.begin(), completed_.end(),
                              [&](const Completed& c) { return c.id == requestId && !c.followUp; });
    if (final != completed_.end()) {
      std::optional<Completed> result(std::move(*final));
      completed_.erase(final);
      std::erase_if(completed_, [&](const Completed& c) { return c.id == requestId && c.followUp; });
      lock.unlock();
      requestReady_.notify_one();  // as with TakeCompleted, a playback run may wait for room
      return result;
    }
    if (requestId == 0) return std::nullopt;
    if (requestId != latestRequestId_ || stopping_ || cancel.load(std::memory_order_acquire))
      return std::nullopt;
    completedReady_.wait_for(lock, std::chrono::milliseconds(10));
  }
}

ProgramFrameQueue::Diagnostics ProgramFrameQueue::GetDiagnostics() const {
  constexpr auto r = std::memory_order_relaxed;
  const Counters& c = counters_;
  Diagnostics d;
  d.activeRequestId = activeRequestId_.load(std::memory_order_acquire);
  d.framesDecoded = c.framesDecoded.load(r);
  d.supersededRequests = c.supersededRequests.load(r);
  d.completedRequests = c.completedRequests.load(r);
  d.decoderOpens = c.decoderOpens.load(r);
  d.decoderReuses = c.decoderReuses.load(r);
  d.openUsTotal = c.openUsTotal.load(r);
  d.decodeUsTotal = c.decodeUsTotal.load(r);
  d.convertUsTotal = c.convertUsTotal.load(r);
  d.compositeUsTotal = c.compositeUsTotal.load(r);
  d.requestUsTotal = c.requestUsTotal.load(r);
  d.openUsLast = c.openUsLast.load(r);
  d.decodeUsLast = c.decodeUsLast.load(r);
  d.convertUsLast = c.convertUsLast.load(r);
  d.compositeUsLast = c.compositeUsLast.load(r);
  d.requestUsLast = c.requestUsLast.load(r);
  d.prefetchOpens = c.prefetchOpens.load(r);
  d.prefetchAdoptions = c.prefetchAdoptions.load(r);
  d.prefetchMisses = c.prefetchMisses.load(r);
  d.poolReuses = c.poolReuses.load(r);
  d.prefetchParks = c.prefetchParks.load(r);
  d.prefetchCovered = c.prefetchCovered.load(r);
  d.prefetchOpenUsTotal = c.prefetchOpenUsTotal.load(r);
  d.prefetchDecodeUsTotal = c.prefetchDecodeUsTotal.load(r);
  d.prefetchConvertUsTotal = c.prefetchConvertUsTotal.load(r);
  d.titleRasterizes = c.titleRasterizes.load(r);
  d.titleCacheEntries = c.titleCacheEntries.load(r);
  d.titleCacheBytes = c.titleCacheBytes.load(r);
  d.titleCacheEvictions = c.titleCacheEvictions.load(r);
  d.graphicRasterizes = c.graphicRasterizes.load(r);
  d.graphicCacheEntries = c.graphicCacheEntries.load(r);
  d.graphicCacheBytes = c.graphicCacheBytes.load(r);
  d.graphicCacheEvictions = c.graphicCacheEvictions.load(r);
  d.coarseAnswers = c.coarseAnswers.load(r);
  d.coarseWanted = c.coarseWanted.load(r);
  d.coarseEligible = c.coarseEligible.load(r);
  d.clipPlateHits = c.clipPlateHits.load(r);
  d.clipPlateMisses = c.clipPlateMisses.load(r);
  d.clipPlateEntries = c.clipPlateEntries.load(r);
  d.clipPlateBytes = c.clipPlateBytes.load(r);
  d.clipPlateEvictions = c.clipPlateEvictions.load(r);
  std::lock_guard lock(mutex_);
  d.pendingRequest = pending_.has_value() ? 1 : 0;
  return d;
}

std::vector<gfx::TitleFontResolution> ProgramFrameQueue::TakeTitleFontSubstitutions() {
  std::lock_guard lock(titleFontMutex_);
  return std::exchange(titleFontSubstitutions_, {});
}

void ProgramFrameQueue::PublishTitleFontSubstitution(gfx::TitleFontResolution resolution) {
  constexpr size_t kMaxWaiting = 64;
  std::lock_guard lock(titleFontMutex_);
  if (titleFontSubstitutions_.size() < kMaxWaiting) titleFontSubstitutions_.push_back(std::move(resolution));
}

void ProgramFrameQueue::PublishStageTimings(const StageTimings& t, uint64_t totalUs) {
  constexpr auto r = std::memory_order_relaxed;
  Counters& c = counters_;
  c.completedRequests.fetch_add(1, r);
  c.decoderOpens.fetch_add(t.decoderOpens, r);
  c.decoderReuses.fetch_add(t.decoderReuses, r);
  c.openUsTotal.fetch_add(t.openUs, r);
  c.decodeUsTotal.fetch_add(t.decodeUs, r);
  c.convertUsTotal.fetch_add(t.convertUs, r);
  c.compositeUsTotal.fetch_add(t.compositeUs, r);
  c.requestUsTotal.fetch_add(totalUs, r);
  c.openUsLast.store(Saturate32(t.openUs), r);
  c.decodeUsLast.store(Saturate32(t.decodeUs), r);
  c.convertUsLast.store(Saturate32(t.convertUs), r);
  c.compositeUsLast.store(Saturate32(t.compositeUs), r);
  c.requestUsLast.store(Saturate32(totalUs), r);
}

bool ProgramFrameQueue::IsSuperseded(uint64_t requestId) const {
  return requestId < supersededBelow_.load(std::memory_order_acquire);
}

void ProgramFrameQueue::PublishProvisional(Completed completed) {
  completed.followUp = true;
  {
    std::lock_guard lock(mutex_);
    if (IsSuperseded(completed.id)) return;
    completed_.push_back(std::move(completed));
  }
  completedReady_.notify_all();
}

void ProgramFrameQueue::UpdatePreparationOnPublishLocked(const Completed& completed) {
  if (completed.id != preparation_.requestId || preparation_.state != PreparationState::Preparing ||
      completed.followUp) {
    return;
  }
  if (!completed.error.empty()) {
    preparation_.state = PreparationState::Failed;
    return;
  }
  const long long step = preparationStepTicks_;
  if (step <= 0) return;
  constexpr long long kMax = std::numeric_limits<long long>::max();
  constexpr long long kMin = std::numeric_limits<long long>::min();
  const bool hold = completed.holdStart < completed.holdEnd;
  if (!preparationReverse_) {
    const long long stepped = completed.ticks > kMax - step ? kMax : completed.ticks + step;
    const long long reach = std::max(hold ? completed.holdEnd : completed.ticks, stepped);
    preparation_.readyThroughTicks = std::max(preparation_.readyThroughTicks, reach);
    if (reach >= preparation_.targetTicks) preparation_.state = PreparationState::Ready;
  } else {
    const long long stepped = completed.ticks < kMin + step ? kMin : completed.ticks - step;
    const long long reach = std::min(hold ? completed.holdStart : completed.ticks, stepped);
    preparation_.readyThroughTicks = std::min(preparation_.readyThroughTicks, reach);
    if (reach <= preparation_.targetTicks) preparation_.state = PreparationState::Ready;
  }
}

}  // namespace rmt::engine
