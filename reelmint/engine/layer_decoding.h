#pragma once
// Layer decoding: the picture of one media layer of a frame plan at its
// source time, converted for the compositor. A LayerDecoderState keeps one
// decoder open between requests, so consecutive frames and nearby scrub
// positions decode onward from where the decoder stopped instead of seeking
// again; the last converted frame answers repeats, the shared frame cache is
// read before anything is decoded, and long seeks may be answered with the
// nearest earlier frame first (a provisional answer).
//
// Thread affinity: a state is used by one thread at a time (the render
// worker or the prefetch thread). The shared services it calls are
// thread-safe on their own.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "reelmint/media/gpu_video_converter.h"
#include "reelmint/media/video_decoder.h"
#include "reelmint/media/video_frame.h"

namespace zo::ui {
class GraphicsDevice;
}
namespace rmt::project {
struct MediaItem;
}
namespace rmt::media {
class DecoderPool;
class FrameCache;
class IntermediateCache;
class VideoSurfaceDevice;
}  // namespace rmt::media

namespace rmt::engine {

struct ProgramVideoLayerPlan;

inline constexpr long long kNoDecodePosition = std::numeric_limits<long long>::min();

/// The size decoded frames are converted to; with `enabled` false frames
/// keep their own size.
struct LayerConversionContext {
  bool enabled = false;
  int32_t canvasWidth = 0;
  int32_t canvasHeight = 0;
  int32_t renderWidth = 0;
  int32_t renderHeight = 0;
  long long time = 0;  // the plan time
};

/// `lookup`: read the frame cache and store converted frames in it;
/// `intermediates`: also store some frames decoded on the way to the target;
/// `deepIntermediates`: the longer run of those, for reverse playback.
struct FrameCacheUse {
  bool lookup = false;
  bool intermediates = false;
  bool deepIntermediates = false;
};

/// Exact: answer only the frame covering the target. Publish: hand the
/// nearest earlier frame to the callback while walking on. Answer: return
/// the nearest earlier frame as soon as one is decoded.
enum class SeekWalkPolicy : int32_t { Exact = 0, Publish = 1, Answer = 2 };

/// The counters a decode adds to; the queue folds them into its request's
/// stage timings.
struct LayerDecodeTimings {
  uint32_t seeks = 0;
  uint32_t decodedFrames = 0;
  uint64_t openUs = 0;
  uint64_t decodeUs = 0;
  uint64_t convertUs = 0;
  uint32_t decoderOpens = 0;
  uint32_t decoderReuses = 0;
};

/// One decoder and what it remembers about its source. Invariants between
/// calls: `position` is the decoder's real read position (none after a seek
/// until the next frame), and `held` is empty or a converted frame made for
/// `cutoutStamp`.
struct LayerDecoderState {
  struct ExposureSample {
    long long start = 0;
    long long end = 0;
    void* texture = nullptr;
    std::shared_ptr<void> surface;
  };

  uint64_t key = 0;  // the clip the decoder serves
  std::filesystem::path path;
  media::DecoderSourceIdentity identity;
  long long position = kNoDecodePosition;  // end of the last frame decoded
  long long retainUntil = 0;
  int32_t bitDepth = 0;
  int32_t lastWidth = 0;
  int32_t lastHeight = 0;
  uint64_t lastUsed = 0;
  std::optional<media::VideoFrame> held;
  uint64_t cutoutStamp = 0;
  bool heldIsSvg = false;
  std::filesystem::path svgPath;
  media::DecoderSourceIdentity svgIdentity;
  int32_t svgWidth = 0;
  int32_t svgHeight = 0;
  uint64_t svgCutoutStamp = 0;
  media::VideoDecoder decoder;
  media::GpuVideoConverter converter;
  bool originalFallback = false;
  std::vector<ExposureSample> exposureSamples;
  uint64_t exposureKey = 0;
};

using LayerDecoderMap = std::unordered_map<uint64_t, std::unique_ptr<LayerDecoderState>>;

/// Everything a decode reads besides the state and the layer. Pointers may
/// be null unless said otherwise.
struct LayerDecodeRequest {
  std::shared_ptr<zo::ui::GraphicsDevice> device;
  media::IntermediateCache* intermediateCache = nullptr;
  media::FrameCache* frameCache = nullptr;
  bool finalQuality = false;
  std::function<bool()> cancel;  // true when the work has become pointless
  LayerDecodeTimings* timings = nullptr;
  LayerConversionContext context;
  FrameCacheUse cacheUse;
  SeekWalkPolicy policy = SeekWalkPolicy::Exact;
  std::function<void(const media::VideoFrame&)> provisionalCallback;
  bool* provisionalOut = nullptr;
  bool forwardPlayback = false;
  std::atomic<uint64_t>* framesDecoded = nullptr;  // the queue's counter
  std::function<int64_t()> monotonicNs;            // the clock; steady clock when empty
};

/// One frame of the media's interpreted rate, else its stream rate, else
/// 1/30 s, in ticks.
long long NominalFrameDuration(const project::MediaItem& media);
/// The optimized file when it is ready, else the media's own file.
const std::filesystem::path& LayerSourcePath(const ProgramVideoLayerPlan& layer);
/// Eight frames, at least half a second.
long long LayerReuseTolerance(const project::MediaItem& media);

/// The converted frame covering the layer's source time (or, when the policy
/// allows and `*provisionalOut` says so, the nearest earlier one), falling
/// back once from optimized media to the original file.
std::optional<media::VideoFrame> DecodeLayer(LayerDecoderState& state, const ProgramVideoLayerPlan& layer,
                                             const LayerDecodeRequest& request);
/// One attempt with the layer as given.
std::optional<media::VideoFrame> DecodeConfiguredLayer(LayerDecoderState& state, const ProgramVideoLayerPlan& layer,
                                                       const LayerDecodeRequest& request);

/// A decoder for a clip that has none: an idle open decoder of the same file
/// taken out of `map` (counted in `decoderReuses`), else a parked one from
/// `pool`, else a new one; its converter is configured. `inUse` holds the
/// clip ids of the request's plan. The caller sets key, lastUsed and
/// retainUntil.
std::unique_ptr<LayerDecoderState> AcquireLayerDecoder(LayerDecoderMap& map, const ProgramVideoLayerPlan& layer,
                                                       const std::vector<uint64_t>& inUse, media::DecoderPool* pool,
                                                       const std::shared_ptr<zo::ui::GraphicsDevice>& device,
                                                       const std::shared_ptr<media::VideoSurfaceDevice>& surfaces,
                                                       LayerDecodeTimings* timings);

/// Parks the state's open decoder (with its position and held frame) in
/// `pool`; the state is left closed.
void ParkLayerDecoder(LayerDecoderState& state, media::DecoderPool& pool, const zo::ui::GraphicsDevice* device);

}  // namespace rmt::engine
