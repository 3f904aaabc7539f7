#pragma once
// The render step of a program frame queue's worker, seen from the worker:
// it turns one frame plan into one composed picture. The worker owns one
// renderer for its whole life and uses it on the worker thread only; the
// renderer keeps the device-bound state (compositors, rasterisers, decoders,
// surface caches) between requests.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reelmint/engine/layer_decoding.h"
#include "reelmint/engine/plan_renderer.h"
#include "reelmint/engine/program_frame_queue.h"

namespace rmt::engine {

/// Measurements the render step takes only while the worker traces,
/// microseconds.
struct RenderTraceTimes {
  uint64_t graphicUs = 0;  // graphic rasterisation
  uint64_t titleUs = 0;    // title rasterisation
  uint64_t maskUs = 0;     // attaching alpha masks to layers
};

/// What the worker lends the render step for one request.
struct WorkerRenderEnvironment {
  const ProgramFrameQueue::RequestValue* request = nullptr;
  ProgramFrameQueue* queue = nullptr;  // counters, provisional publication
  std::shared_ptr<zo::ui::GraphicsDevice> device;
  media::IntermediateCache* intermediateCache = nullptr;
  media::DecoderPool* decoderPool = nullptr;
  media::FrameCache* frameCache = nullptr;
  media::CutoutQueue* cutoutQueue = nullptr;
  ProgramFrameWorkload workload = ProgramFrameWorkload::Interactive;
  bool allowLargerPlayerSurface = false;
  bool referenceGraphics = false;
  bool allowProvisionalComposite = true;
  uint64_t serial = 0;  // the worker's request serial, the last-used stamp of cache entries
  ProgramFrameQueue::StageTimings* timings = nullptr;
  std::function<bool()> isSuperseded;  // the request's cancel test
  // Set only while the worker traces.
  RenderTraceTimes* traceTimes = nullptr;
};

class ProgramPlanRenderer {
 public:
  virtual ~ProgramPlanRenderer() = default;

  /// The device changed (possibly to null): drop every device-bound
  /// decoder, cache and surface except baked clip plates, and configure
  /// the compositors and rasterisers with `device`.
  virtual void ConfigureDevice(const std::shared_ptr<zo::ui::GraphicsDevice>& device) = 0;
  /// Renders `plan`; `alternateDecoders` picks the alternate decoder map
  /// (the worker always passes false).
  virtual RenderedPlan RenderPlan(const ProgramFramePlan& plan, bool alwaysComposite, bool alternateDecoders,
                                  WorkerRenderEnvironment& environment) = 0;
  /// Copies the composed picture of `frame` to `pixels` as BGRA8, 4 ×
  /// width bytes per row; false when it cannot be read back.
  virtual bool ReadBgra8(const std::shared_ptr<zo::ui::GraphicsDevice>& device,
                         const media::VideoFrame& frame, std::vector<uint8_t>& pixels) = 0;
  /// After a request: retire decoders and evict cache entries whose
  /// last-used stamp is not `serial`.
  virtual void RetireUnused(uint64_t serial, ProgramFrameQueue::Counters& counters) = 0;
  /// The compositor that composites frames, measured by the speed probe;
  /// null when this build has none.
  virtual gfx::VideoCompositor* FrameCompositor() = 0;
  /// The primary decoder of each clip, keyed by clip id, into which the
  /// worker hands decoders the prefetch thread primed; null when this
  /// renderer keeps none (the worker then posts no prefetch work).
  virtual LayerDecoderMap* PrimaryDecoders() { return nullptr; }
  /// The first eleven shape counters of the worker's graphic rasteriser,
  /// running totals; zero when this renderer draws no graphics.
  virtual std::array<uint64_t, 11> GraphicShapeCounters() const { return {}; }
};

/// The sentence of the build's own renderer while program frames cannot be
/// rendered here.
inline constexpr const char* kProgramRenderingUnavailable =
    "Rendering program frames is not available in this build.";

/// The renderer a queue uses when none is injected.
std::unique_ptr<ProgramPlanRenderer> MakeDefaultProgramPlanRenderer();

}  // namespace rmt::engine
