#pragma once
// A queue that turns requests for the picture of one sequence at one time
// into composited frames on its own render worker thread.
//
// Invariants:
// - One pending slot: a new request replaces an untaken one (latest wins).
// - Request ids are unique and strictly increasing; 0 is never an id.
// - Work whose id is below the supersession threshold is abandoned wherever
//   it is checked; every admission, CancelOutstanding and the destructor
//   raise the threshold.
// - Finished frames are collected by the owner (TakeCompleted,
//   WaitForCompleted); the worker never calls into the owner.
//
// Every public operation may be called from any thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "reelmint/engine/program_frame_plan.h"
#include "reelmint/media/video_frame.h"
#include "reelmint/project/color_description.h"
#include "reelmint/project/effect.h"
#include "reelmint/project/project.h"
#include "reelmint/project/title_animation.h"

namespace zo::ui {
class GraphicsDevice;
}
namespace rmt::gfx {
class VideoCompositor;
struct TitleFontResolution;
}
namespace rmt::media {
class IntermediateCache;
class DecoderPool;
class FrameCache;
class CutoutQueue;
class TimelinePreviewMap;
}  // namespace rmt::media

namespace rmt::engine {

class FeatureStore;
class ProgramPlanRenderer;
struct LayerDecoderState;

/// Kind of work a queue serves; any value other than the two behaves as
/// `Batch` for the worker's priority and runs no speed probe.
enum class ProgramFrameWorkload : int32_t { Interactive = 0, Batch = 1 };

/// Playback state of a request. The loop is active only when `loop` is set
/// and `loopStart` < `loopEnd`.
struct ProgramPlaybackHint {
  bool playing = false;
  double rate = 1.0;
  bool loop = false;
  long long loopStart = 0;
  long long loopEnd = 0;
};

class ProgramFrameQueue {
 public:
  static constexpr long long kNoTime = INT64_MIN;

  /// One queued request.
  struct RequestValue {
    uint64_t id = 0;
    ProgramFramePlan plan;
    std::optional<project::Project> project;
    uint64_t sequenceId = 0;
    long long ticks = 0;
    uint64_t revision = 0;
    bool useOriginalMedia = false;
    std::optional<project::Effect> previewEffect;
    std::vector<uint64_t> previewClipIds;
    std::optional<project::TitleAnimation> titleAnimation;
    uint64_t titleAnimationClipId = 0;
    int32_t outputDivisor = 1;
    bool cpuReadback = false;
    bool alwaysComposite = false;
    std::optional<project::ColorTransfer> colorTransfer;
    ProgramPlaybackHint hint;
    std::shared_ptr<const media::TimelinePreviewMap> timelinePreviews;
    bool softwareDecodeOptimized = false;
    uint64_t excludedClipId = 0;
    bool timelinePreviewUsed = false;
    bool followUpPass = false;
    long long jumpTicks = 0;
  };

  /// One finished request (or a provisional picture of one, `followUp`).
  struct Completed {
    uint64_t id = 0;
    bool followUp = false;
    uint64_t sequenceId = 0;
    long long ticks = 0;
    uint64_t revision = 0;
    std::optional<media::VideoFrame> frame;
    bool hardwareDecoded = false;
    bool timelinePreviewUsed = false;
    bool presentable = false;
    long long holdStart = 0;
    long long holdEnd = 0;
    std::vector<ProgramFrameIssue> issues;
    uint64_t openUs = 0, decodeUs = 0, convertUs = 0, compositeUs = 0;
    uint64_t planUs = 0, prepareUs = 0, renderUs = 0, retireUs = 0, totalUs = 0;
    std::string error;
  };

  /// Filled by the render step for one request.
  struct StageTimings {
    uint32_t seeks = 0;
    uint32_t decodedFrames = 0;
    uint64_t openUs = 0;
    uint64_t decodeUs = 0;
    uint64_t convertUs = 0;
    uint64_t compositeUs = 0;
    uint32_t decoderOpens = 0;
    uint32_t decoderReuses = 0;
  };

  enum class PreparationState : int32_t { Preparing = 0, Ready = 1, Failed = 2, None = 3 };

  /// What the queue knows about pre-rolling the latest playing request. A
  /// record in state `None` has every other field 0.
  struct PlaybackPreparation {
    PreparationState state = PreparationState::None;
    uint64_t requestId = 0;
    uint64_t sequenceId = 0;
    uint64_t revision = 0;
    long long startTicks = 0;
    long long targetTicks = 0;
    long long readyThroughTicks = 0;
    bool reverse = false;
  };

  /// A snapshot of the counters; totals only grow. Not atomic as a whole.
  struct Diagnostics {
    uint64_t activeRequestId = 0;
    uint64_t framesDecoded = 0;
    uint64_t supersededRequests = 0;
    uint64_t pendingRequest = 0;
    uint64_t completedRequests = 0;
    uint64_t decoderOpens = 0;
    uint64_t decoderReuses = 0;
    uint64_t openUsTotal = 0, decodeUsTotal = 0, convertUsTotal = 0, compositeUsTotal = 0;
    uint64_t requestUsTotal = 0;
    uint32_t openUsLast = 0, decodeUsLast = 0, convertUsLast = 0, compositeUsLast = 0, requestUsLast = 0;
    uint64_t prefetchOpens = 0;
    uint64_t prefetchAdoptions = 0;
    uint64_t prefetchMisses = 0;
    uint64_t poolReuses = 0;
    uint64_t prefetchParks = 0;
    uint64_t prefetchCovered = 0;
    uint64_t prefetchOpenUsTotal = 0, prefetchDecodeUsTotal = 0, prefetchConvertUsTotal = 0;
    uint64_t titleRasterizes = 0;
    uint64_t titleCacheEntries = 0, titleCacheBytes = 0, titleCacheEvictions = 0;
    uint64_t graphicRasterizes = 0;
    uint64_t graphicCacheEntries = 0, graphicCacheBytes = 0, graphicCacheEvictions = 0;
    uint64_t coarseAnswers = 0, coarseWanted = 0, coarseEligible = 0;
    uint64_t clipPlateHits = 0, clipPlateMisses = 0;
    uint64_t clipPlateEntries = 0, clipPlateBytes = 0, clipPlateEvictions = 0;
  };

  /// The live counters behind Diagnostics. Written with relaxed atomic
  /// operations by the worker, the render step and the prefetch side, so
  /// reading them from any thread is race-free.
  struct Counters {
    std::atomic<uint64_t> framesDecoded{0}, supersededRequests{0}, completedRequests{0};
    std::atomic<uint64_t> decoderOpens{0}, decoderReuses{0};
    std::atomic<uint64_t> openUsTotal{0}, decodeUsTotal{0}, convertUsTotal{0}, compositeUsTotal{0};
    std::atomic<uint64_t> requestUsTotal{0};
    std::atomic<uint32_t> openUsLast{0}, decodeUsLast{0}, convertUsLast{0}, compositeUsLast{0},
        requestUsLast{0};
    std::atomic<uint64_t> prefetchOpens{0}, prefetchAdoptions{0}, prefetchMisses{0}, poolReuses{0};
    std::atomic<uint64_t> prefetchParks{0}, prefetchCovered{0};
    std::atomic<uint64_t> prefetchOpenUsTotal{0}, prefetchDecodeUsTotal{0}, prefetchConvertUsTotal{0};
    std::atomic<uint64_t> titleRasterizes{0}, titleCacheEntries{0}, titleCacheBytes{0},
        titleCacheEvictions{0};
    std::atomic<uint64_t> graphicRasterizes{0}, graphicCacheEntries{0}, graphicCacheBytes{0};
    std::atomic<uint64_t> graphicCacheEvictions{0};
    std::atomic<uint64_t> coarseAnswers{0}, coarseWanted{0}, coarseEligible{0};
    std::atomic<uint64_t> clipPlateHits{0}, clipPlateMisses{0};
    std::atomic<uint64_t> clipPlateEntries{0}, clipPlateBytes{0}, clipPlateEvictions{0};
  };

  /// One decoder with its read position and converter.
  using DecoderState = LayerDecoderState;
  using DecoderList = std::vector<std::unique_ptr<LayerDecoderState>>;

  /// Where a decoder stands and how far it gets by itself.
  struct PrefetchDecoderPosition {
    uint64_t key = 0;              // the clip it serves
    std::filesystem::path path;    // the file it reads
    long long position = kNoTime;  // its read position, source ticks
    long long until = 0;           // timeline end of its clip
    long long atTime = kNoTime;    // timeline time at `position`; none: it does not advance
  };

  /// What the worker asks the prefetch thread to prepare.
  struct PrefetchWork {
    std::optional<project::Project> project;
    uint64_t sequenceId = 0;
    long long time = 0;  // the playhead
    bool useOriginalMedia = false;
    bool exportReview = false;
    ProgramPlaybackHint hint;
    int32_t outputDivisor = 1;
    std::vector<PrefetchDecoderPosition> positions;  // the worker's open primary decoders
  };

  /// Replaces the built-in compositor speed measurement; may be empty.
  using SpeedProbe = std::function<std::optional<double>(gfx::VideoCompositor&,
                                                         const std::shared_ptr<zo::ui::GraphicsDevice>&)>;

  /// Starts the worker thread. `renderer` is the render step the worker
  /// owns from now on (it is used and destroyed on the worker thread); null
  /// uses the build's own renderer.
  explicit ProgramFrameQueue(SpeedProbe speedProbe = {},
                             std::unique_ptr<ProgramPlanRenderer> renderer = nullptr);
  /// Abandons the current work at its next supersession check, stops and
  /// joins the worker, then destroys the rest.
  ~ProgramFrameQueue();
  ProgramFrameQueue(const ProgramFrameQueue&) = delete;
  ProgramFrameQueue& operator=(const ProgramFrameQueue&) = delete;

  /// Replaces the device (null: none), the intermediate cache and the
  /// workload; applied by the worker with its next request.
  void Configure(std::shared_ptr<zo::ui::GraphicsDevice> device, media::IntermediateCache* intermediateCache,
                 ProgramFrameWorkload workload);
  /// How many finished frames a playback run may keep ahead; at least 1.
  void SetPlaybackRunDepth(size_t depth);
  void SetDecoderPool(media::DecoderPool* pool);
  void SetFrameCache(media::FrameCache* cache);
  void SetFeatureStore(FeatureStore* store);
  void SetCutoutQueue(media::CutoutQueue* queue);
  void SetReferenceGraphics(bool on);
  /// Clips whose layers show their keyers' view output.
  void SetCutoutViewClips(std::vector<uint64_t> clipIds);
  /// Leaves effect `effectId` (0: none) out of clip `clipId`'s stack.
  void SetPreviewBypassEffect(uint64_t clipId, uint64_t effectId);
  void SetAllowLargerPlayerSurface(bool allow);
  /// Switches prefetching; the first switch on starts the prefetch thread,
  /// which then lives as long as the queue.
  void EnablePrefetch(bool enable);

  /// Posts a finished plan; returns the request id its Completed carries.
  uint64_t Request(ProgramFramePlan plan, bool alwaysComposite, bool cpuReadback);
  /// Posts a request for `sequenceId` of `project` at `ticks`; returns the id.
  uint64_t RequestProjectFrame(project::Project project, uint64_t sequenceId, long long ticks,
                               uint64_t revision, bool useOriginalMedia,
                               std::optional<project::Effect> previewEffect,
                               std::vector<uint64_t> previewClipIds, int32_t outputDivisor, bool cpuReadback,
                               bool alwaysComposite, ProgramPlaybackHint hint,
                               std::shared_ptr<const media::TimelinePreviewMap> timelinePreviews,
                               bool softwareDecodeOptimized, uint64_t excludedClipId,
                               std::optional<project::TitleAnimation> titleAnimation,
                               uint64_t titleAnimationClipId,
                               std::optional<project::ColorTransfer> colorTransfer);
  /// Drops all waiting work; frames already completed stay.
  void CancelOutstanding();

  /// The preparation of `requestId` when it is the latest playing request;
  /// otherwise a record in state `None`.
  PlaybackPreparation GetPlaybackPreparation(uint64_t requestId) const;
  /// Moves out up to `maximum` of the oldest completed frames.
  std::vector<Completed> TakeCompleted(size_t maximum);
  /// Blocks until the final frame of `requestId` is completed, or until it
  /// can no longer come (a newer request, a cancel, shutdown, or `cancel`
  /// reading true). Provisional pictures of that id are never returned.
  std::optional<Completed> WaitForCompleted(uint64_t requestId, const std::atomic<bool>& cancel);

  Diagnostics GetDiagnostics() const;
  /// Moves out the title font substitutions the worker reported.
  std::vector<gfx::TitleFontResolution> TakeTitleFontSubstitutions();

  // --- Worker side ---

  /// Keeps a title font substitution for the owner; dropped while 64 wait.
  void PublishTitleFontSubstitution(gfx::TitleFontResolution resolution);

  /// Adds one request's stage timings and total to the counters.
  void PublishStageTimings(const StageTimings& timings, uint64_t totalUs);
  /// True when `requestId` is below the supersession threshold.
  bool IsSuperseded(uint64_t requestId) const;
  /// Appends a provisional picture (`followUp` set) unless its id is
  /// superseded by now, and wakes the waiters.
  void PublishProvisional(Completed completed);
  Counters& counters() { return counters_; }

  /// Replaces the pending prefetch work; dropped while prefetch is off.
  void PostPrefetchWork(PrefetchWork work);
  /// Abandons the prefetch work and every primed decoder; with `park` the
  /// open ones go to the decoder pool first.
  void CancelPrefetch(bool park);
  /// Moves decoders into the prefetch thread's retiring list (at most 8
  /// wait there); the ones not taken stay in `decoders`.
  void DeferDecoderRetirement(DecoderList& decoders);
  /// Takes every primed decoder whose clip is among `clipIds`.
  DecoderList TakePrefetchedDecoders(const std::vector<uint64_t>& clipIds);
  /// The number of primed decoders waiting for adoption.
  size_t PrefetchedDecoderCount() const;
  /// True while posted prefetch work waits for the prefetch thread.
  bool PrefetchWorkPending() const;

 private:
  void PrefetchMain();
  void ParkPrefetchDecoder(std::unique_ptr<LayerDecoderState> decoder, media::DecoderPool* pool,
                           const std::shared_ptr<zo::ui::GraphicsDevice>& device);
  // The worker thread's body; returns when the queue stops.
  void WorkerMain();
  uint64_t Admit(RequestValue request);
  void UpdatePreparationOnPublishLocked(const Completed& completed);

  mutable std::mutex mutex_;
  std::mutex titleFontMutex_;  // guards titleFontSubstitutions_ only
  std::vector<gfx::TitleFontResolution> titleFontSubstitutions_;
  PlaybackPreparation preparation_;
  long long preparationStepTicks_ = 0;
  bool preparationReverse_ = false;
  std::condition_variable requestReady_;
  std::condition_variable completedReady_;
  std::optional<RequestValue> pending_;
  std::optional<RequestValue> retry_;
  std::vector<Completed> completed_;
  std::shared_ptr<zo::ui::GraphicsDevice> device_;
  media::IntermediateCache* intermediateCache_ = nullptr;
  media::DecoderPool* decoderPool_ = nullptr;
  media::FrameCache* frameCache_ = nullptr;
  FeatureStore* featureStore_ = nullptr;
  std::atomic<bool> referenceGraphics_{false};
  media::CutoutQueue* cutoutQueue_ = nullptr;
  std::vector<uint64_t> cutoutViewClips_;
  uint64_t lastSequenceId_ = 0;
  long long lastTicks_ = kNoTime;
  uint64_t bypassClipId_ = 0;
  uint64_t bypassEffectId_ = 0;
  ProgramFrameWorkload workload_ = ProgramFrameWorkload::Interactive;
  bool allowLargerPlayerSurface_ = false;
  uint64_t runDepth_ = 1;
  SpeedProbe speedProbe_;
  uint64_t nextId_ = 1;
  uint64_t latestRequestId_ = 0;
  std::atomic<uint64_t> supersededBelow_{0};
  std::atomic<uint64_t> activeRequestId_{0};
  Counters counters_;
  bool stopping_ = false;
  bool cancelRequested_ = false;
  std::unique_ptr<ProgramPlanRenderer> renderer_;  // handed to the worker at its start
  std::thread worker_;

  // The prefetch side; never held together with `mutex_`.
  mutable std::mutex prefetchMutex_;
  std::condition_variable prefetchWake_;
  std::optional<PrefetchWork> prefetchPending_;
  DecoderList prefetched_;
  DecoderList retiring_;
  bool prefetchEnabled_ = false;
  std::atomic<uint64_t> prefetchGeneration_{0};
  std::atomic<bool> prefetchStop_{false};
  std::thread prefetchThread_;

  friend class ProgramFrameQueueWorker;
};

}  // namespace rmt::engine
