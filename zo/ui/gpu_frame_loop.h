#pragma once
// The frame loop of the GPU render path: BeginFrame decides whether a frame may
// be recorded at all (frame tokens and present pacing) and hands out a display
// list; EndFrame seals it, builds instances, uploads the glyph atlas, copies the
// frame's data into a ring of device buffers, encodes the batches onto the
// target (paint layers through offscreen artwork, frame stills captured or
// restored, an optional backdrop underneath), presents, commits and records
// its costs.
//
// The loop sits under the render path's set-up: the path hands it the shared
// device state (GpuFrameResources), its target (a layer or an offscreen
// texture), the batcher and atlas behind GpuFrameContent and the image table
// behind GpuFrameImages.
//
// At most three frames are on the GPU: a frame token is taken in BeginFrame,
// held across recording and returned by the command buffer's completion
// handler; a frame that fails in EndFrame keeps its token for the next one.
//
// Thread affinity: everything runs on the renderer's thread, except the
// completion handlers, which touch only the token semaphore and the atomic
// read-complete counter.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "zo/core/color.h"
#include "zo/ui/frame_scheduler.h"
#include "zo/ui/gpu_frame_costs.h"

namespace zo::platform {
class SoftGpuBuffer;
class SoftGpuCommandBuffer;
class SoftGpuCommandQueue;
class SoftGpuDevice;
class SoftGpuLayer;
class SoftGpuRenderCommandEncoder;
class SoftGpuRenderPipelineState;
class SoftGpuSamplerState;
class SoftGpuTexture;
}  // namespace zo::platform

namespace zo::ui::render {

class DisplayList;

/// What the loop uses of the process-wide device state.
struct GpuFrameResources {
  std::shared_ptr<platform::SoftGpuDevice> device;
  std::shared_ptr<platform::SoftGpuCommandQueue> queue;
  std::shared_ptr<platform::SoftGpuRenderPipelineState> uiPipeline;      ///< BGRA8 unorm target
  std::shared_ptr<platform::SoftGpuRenderPipelineState> uiHalfPipeline;  ///< RGBA16 float artwork; may be null
  std::shared_ptr<platform::SoftGpuRenderPipelineState> layerPipeline;   ///< may be null
  std::shared_ptr<platform::SoftGpuSamplerState> sampler;
  std::shared_ptr<platform::SoftGpuTexture> transparent;          ///< 1 x 1, bound where nothing shows
  std::shared_ptr<platform::SoftGpuBuffer> identityColorMatrix;  ///< 80 bytes

  bool Usable() const { return queue && uiPipeline && sampler && transparent && identityColorMatrix; }
};

/// One draw of the batcher's build: instances [first, first + count).
struct GpuFrameBatch {
  uint32_t first = 0;
  uint32_t count = 0;
  int32_t image = -1;  ///< image slot, -1 for none
  uint32_t layer = 0;  ///< paint layer index + 1; 0 outside layers
};

/// The batcher and the glyph atlas as the loop uses them.
class GpuFrameContent {
 public:
  virtual ~GpuFrameContent() = default;
  /// Starts an atlas frame (the atlas may wipe itself here).
  virtual void BeginAtlasFrame() = 0;
  virtual void Build(const DisplayList& list, float scale, bool afterStillOnly) = 0;
  virtual std::span<const GpuFrameBatch> Batches() const = 0;
  virtual std::span<const uint8_t> InstanceBytes() const = 0;
  virtual std::span<const uint8_t> TransformBytes() const = 0;   ///< 32 bytes per transform
  virtual std::span<const uint8_t> ColorMatrixBytes() const = 0;  ///< 80 bytes per matrix
  virtual uint32_t SkippedCount() const = 0;
  virtual uint64_t StillBatchIndex() const = 0;
  // Atlas: 2048 x 2048 R8, rows 2048 bytes apart.
  virtual uint64_t AtlasGeneration() const = 0;
  virtual uint32_t AtlasDirtyRowBegin() const = 0;
  virtual uint32_t AtlasDirtyRowEnd() const = 0;
  virtual const uint8_t* AtlasPixels() const = 0;
  virtual void MarkAtlasUploaded() = 0;
  virtual void ClearAtlas() = 0;
};

/// The path's image table as the loop uses it.
class GpuFrameImages {
 public:
  virtual ~GpuFrameImages() = default;
  /// Frees slots whose retirement came due at `framesCommitted`.
  virtual void RetireDue(uint64_t framesCommitted) = 0;
  /// The texture of a live slot (and whether it holds premultiplied pixels);
  /// null for a free, released or unknown slot.
  virtual std::shared_ptr<platform::SoftGpuTexture> SlotTexture(int32_t slot, bool* premultiplied) const = 0;
  /// Textures adopted during this frame whose producers must be waited for;
  /// the list is emptied.
  virtual std::vector<std::shared_ptr<platform::SoftGpuTexture>> TakeReadList() = 0;
};

class GpuFrameLoop {
 public:
  static constexpr uint32_t kFrameTokens = 3;
  static constexpr uint32_t kAtlasSize = 2048;

  using Clock = std::function<uint64_t()>;  ///< steady nanoseconds

  /// `images` may be null; `clock` null reads the steady clock.
  GpuFrameLoop(GpuFrameResources resources, GpuFrameContent& content, GpuFrameImages* images, Clock clock = {});
  /// Returns a held frame token.
  ~GpuFrameLoop();
  GpuFrameLoop(const GpuFrameLoop&) = delete;
  GpuFrameLoop& operator=(const GpuFrameLoop&) = delete;

  /// The target, as the render path's set-up has it: a layer (presents are
  /// paced by `minimumPresentIntervalNanos`) or an offscreen texture.
  void SetTarget(std::weak_ptr<platform::SoftGpuLayer> layer, std::shared_ptr<platform::SoftGpuTexture> offscreen,
                 uint64_t minimumPresentIntervalNanos);
  /// The R8 atlas texture (2048 x 2048, shader read), or null for none. A new
  /// texture is uploaded whole.
  void SetAtlasTexture(std::shared_ptr<platform::SoftGpuTexture> texture);

  DisplayList* BeginFrame();
  bool EndFrame(DisplayList* list, const Color& clear, float scale);

  void SetBackdropTexture(void* texture);
  void CaptureStill();
  void RestoreStill();
  void ReleaseStill();
  void RequestCapture();
  bool TakeCapture(std::vector<uint8_t>& pixels, uint32_t& width, uint32_t& height);
  void InvalidateGlyphCache();

  // Counters.
  uint64_t PresentedFrames() const { return presented_; }
  uint64_t DisplayNotReadyFrames() const { return displayNotReady_; }
  uint64_t SubmitRefusedFrames() const { return submitRefused_; }
  uint64_t CaptureFailedFrames() const { return captureFailed_; }
  uint64_t StillCaptures() const { return stillCaptures_; }
  uint64_t StillRestores() const { return stillRestores_; }
  uint64_t AtlasUploads() const { return atlasUploads_; }
  uint32_t DeferredCommands() const { return lastDeferred_; }
  uint64_t TotalDeferredCommands() const { return totalDeferred_; }
  uint64_t UnsupportedCommands() const { return totalUnsupported_; }
  uint64_t FramesCommitted() const { return framesCommitted_; }
  uint64_t ReadCompleteValue() const;
  uint64_t DroppedFrames() const { return scheduler_.FramesDropped(); }
  bool HoldsFrameToken() const { return tokenHeld_; }
  /// Render passes encoded by the last committed frame.
  uint32_t LastFramePasses() const { return lastPasses_; }

  CostSummary SubmitCost() const { return submitCost_.Summary(); }
  CostSummary BatchCost() const { return batchCost_.Summary(); }
  CostSummary UploadCost() const { return uploadCost_.Summary(); }
  CostSummary PresentCost() const { return presentCost_.Summary(); }
  void ResetCosts();

  const std::shared_ptr<platform::SoftGpuCommandBuffer>& LastCommandBuffer() const { return lastCommandBuffer_; }

 private:
  struct Shared;  // what completion handlers may touch
  struct FrameBuffers {
    std::shared_ptr<platform::SoftGpuBuffer> instances;
    std::shared_ptr<platform::SoftGpuBuffer> transforms;
    std::shared_ptr<platform::SoftGpuBuffer> colorMatrices;
  };
  struct Encoding;

  bool HasTarget() const;
  uint64_t Now() const;
  void UploadAtlas();
  bool Ensure(std::shared_ptr<platform::SoftGpuBuffer>& buffer, size_t bytes);
  bool EnsureTexture(std::shared_ptr<platform::SoftGpuTexture>& texture, uint32_t width, uint32_t height,
                     uint32_t format, uint32_t usage);
  void EncodeBatches(Encoding& encoding, const std::shared_ptr<platform::SoftGpuTexture>& target, bool clear,
                     size_t begin, size_t end);
  void EncodePass(Encoding& encoding, const std::shared_ptr<platform::SoftGpuTexture>& texture, bool clear,
                  bool artwork, size_t begin, size_t end);

  GpuFrameResources resources_;
  GpuFrameContent& content_;
  GpuFrameImages* images_;
  Clock clock_;
  std::shared_ptr<Shared> shared_;
  FrameScheduler scheduler_{3};

  std::weak_ptr<platform::SoftGpuLayer> layer_;
  std::shared_ptr<platform::SoftGpuTexture> offscreen_;
  uint64_t minimumPresentInterval_ = 0;
  std::shared_ptr<platform::SoftGpuTexture> atlasTexture_;
  int64_t uploadedAtlasGeneration_ = -1;
  bool tokenHeld_ = false;

  FrameBuffers ring_[kFrameTokens];
  uint64_t frameIndex_ = 0;
  uint64_t framesCommitted_ = 0;
  std::shared_ptr<platform::SoftGpuCommandBuffer> lastCommandBuffer_;
  void* backdrop_ = nullptr;
  std::shared_ptr<platform::SoftGpuTexture> backdropHold_;
  std::shared_ptr<platform::SoftGpuTexture> layerArtwork_;
  std::shared_ptr<platform::SoftGpuTexture> layerBackdrop_;
  std::shared_ptr<platform::SoftGpuTexture> still_;
  uint64_t stillRequest_ = 0;
  uint64_t stillContent_ = 0;
  bool captureStill_ = false;
  bool restoreStill_ = false;
  bool slowDrawable_ = false;
  uint64_t lastPresent_ = 0;
  bool havePresented_ = false;
  bool captureRequested_ = false;
  bool captureReady_ = false;
  std::vector<uint8_t> capturePixels_;
  uint32_t captureWidth_ = 0;
  uint32_t captureHeight_ = 0;

  uint64_t presented_ = 0;
  uint64_t displayNotReady_ = 0;
  uint64_t submitRefused_ = 0;
  uint64_t captureFailed_ = 0;
  uint64_t stillCaptures_ = 0;
  uint64_t stillRestores_ = 0;
  uint64_t atlasUploads_ = 0;
  uint32_t lastDeferred_ = 0;
  uint64_t totalDeferred_ = 0;
  uint64_t totalUnsupported_ = 0;
  uint32_t lastPasses_ = 0;
  CostRing submitCost_, batchCost_, uploadCost_, presentCost_;
};

}  // namespace zo::ui::render
