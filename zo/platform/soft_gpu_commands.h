#pragma once
// Command queues, command buffers and encoders of the software GPU device.
//
// A queue owns one executor thread that runs committed command buffers one at a
// time, in commit order, so work completes asynchronously from the thread that
// committed it, as on a real GPU. A command buffer moves not enqueued ->
// committed -> scheduled -> completed (or error); its completed handlers run on
// the executor thread after its work and its presents, and then every thread in
// WaitUntilCompleted wakes. Encoded event waits block the executor (and so the
// whole queue) until the event reaches the value, like a GPU-side wait. A
// buffer that fails skips the rest of its work but still performs its event
// signals, so that work waiting for it elsewhere is not left hanging.
//
// Encoders record into their command buffer; one encoder is open at a time and
// must be ended before another is made or the buffer is committed. Commands keep
// strong references to every resource they use until the buffer has run.
//
// A buffer carries a priority (its queue's unless set): the lane its kernel
// dispatches take in the device's compute pool. It also keeps a pass log, the
// names of the passes it ran in order (kernel names, "clear", "draw" and the
// blit names), for tests that check which route a caller took.
//
// Destroying a queue lets its committed work run to the end, except that event
// waits no longer block: a buffer whose wait is abandoned ends in the error
// state. Thread affinity: encoding a command buffer is for one thread at a time;
// status, error, waiting and the queue may be used from any thread.

#include <functional>
#include <memory>
#include <string>

#include <vector>

#include "zo/platform/soft_gpu_compute_pool.h"
#include "zo/platform/soft_gpu_object.h"
#include "zo/platform/soft_gpu_render.h"
#include "zo/platform/soft_gpu_types.h"

namespace zo::platform {

class SoftGpuBlitCommandEncoder;
class SoftGpuBuffer;
class SoftGpuCommandBuffer;
class SoftGpuComputeCommandEncoder;
class SoftGpuDevice;
class SoftGpuDrawable;
class SoftGpuRenderCommandEncoder;
class SoftGpuSharedEvent;
class SoftGpuTexture;

namespace detail {
struct SoftGpuQueueState;
struct SoftGpuCommandBufferState;
}  // namespace detail

class SoftGpuCommandQueue final : public SoftGpuObject {
 public:
  SoftGpuCommandQueue(std::shared_ptr<SoftGpuDevice> device);
  ~SoftGpuCommandQueue() override;

  const std::shared_ptr<SoftGpuDevice>& Device() const { return device_; }
  /// A new command buffer; null when the device refuses one.
  std::shared_ptr<SoftGpuCommandBuffer> NewCommandBuffer();

  /// The priority new command buffers of this queue start with; any thread.
  SoftGpuPriority Priority() const;
  void SetPriority(SoftGpuPriority priority);

 private:
  std::shared_ptr<SoftGpuDevice> device_;
  std::shared_ptr<detail::SoftGpuQueueState> state_;
};

class SoftGpuCommandBuffer final : public SoftGpuObject {
 public:
  using Handler = std::function<void(SoftGpuCommandBuffer&)>;

  SoftGpuCommandBuffer(std::shared_ptr<SoftGpuDevice> device, std::shared_ptr<detail::SoftGpuQueueState> queue);
  ~SoftGpuCommandBuffer() override;

  const std::shared_ptr<SoftGpuDevice>& Device() const { return device_; }
  SoftGpuCommandBufferStatus Status() const;
  /// Why the buffer ended in the error state; empty otherwise.
  std::string Error() const;

  /// Adds a handler run after the work completes (or fails); only before commit.
  bool AddCompletedHandler(Handler handler);

  SoftGpuPriority Priority() const;
  /// Only before commit; false afterwards.
  bool SetPriority(SoftGpuPriority priority);
  /// The passes run so far, in order; complete once the buffer has finished.
  std::vector<std::string> PassLog() const;

  /// Null when the buffer is committed or another encoder is still open.
  std::unique_ptr<SoftGpuBlitCommandEncoder> MakeBlitCommandEncoder();
  struct RenderPass {
    std::shared_ptr<SoftGpuTexture> colorTarget;
    SoftGpuLoadAction loadAction = SoftGpuLoadAction::kClear;
    SoftGpuStoreAction storeAction = SoftGpuStoreAction::kStore;
    SoftGpuClearColor clearColor;
  };
  /// Null as for blits, and for a pass without a render-target texture.
  std::unique_ptr<SoftGpuRenderCommandEncoder> MakeRenderCommandEncoder(const RenderPass& pass);
  /// Null as for blits.
  std::unique_ptr<SoftGpuComputeCommandEncoder> MakeComputeCommandEncoder();

  /// GPU-side signal and wait of a shared event. False once committed or while
  /// an encoder is open.
  bool EncodeSignalEvent(std::shared_ptr<SoftGpuSharedEvent> event, uint64_t value);
  bool EncodeWaitForEvent(std::shared_ptr<SoftGpuSharedEvent> event, uint64_t value);
  /// Presents the drawable once the buffer's work has run.
  bool PresentDrawable(std::shared_ptr<SoftGpuDrawable> drawable);

  /// Hands the buffer to its queue. Once only; an open encoder makes the buffer
  /// end in the error state.
  void Commit();
  /// Blocks until the buffer completed or failed; returns at once when it was
  /// never committed.
  void WaitUntilCompleted() const;

  /// For encoders: appends one command (run on the executor thread; false with
  /// a message fails the buffer). A non-empty `pass` enters the pass log when
  /// the command starts.
  using Command = std::function<bool(std::string* error)>;
  bool Append(Command command, std::string pass = {});
  void EncoderEnded();

 private:
  friend struct detail::SoftGpuQueueState;
  bool OpenEncoder();
  bool AppendOutsideEncoder(Command command, bool signal);

  std::shared_ptr<SoftGpuDevice> device_;
  std::shared_ptr<detail::SoftGpuCommandBufferState> state_;
  // Keeps the queue's state (not its thread) alive, so that a buffer committed
  // after its queue is gone can still be failed properly.
  std::shared_ptr<detail::SoftGpuQueueState> queue_;
};

class SoftGpuBlitCommandEncoder {
 public:
  explicit SoftGpuBlitCommandEncoder(std::shared_ptr<SoftGpuCommandBuffer> buffer);
  ~SoftGpuBlitCommandEncoder();

  /// Texture to texture, same pixel format; the regions are checked when the
  /// copy runs and a bad one fails the buffer.
  void CopyTexture(std::shared_ptr<SoftGpuTexture> source, SoftGpuRegion region,
                   std::shared_ptr<SoftGpuTexture> destination, SoftGpuOrigin origin);
  /// Texture region into a buffer at `offset`, rows `bytesPerRow` apart.
  void CopyTextureToBuffer(std::shared_ptr<SoftGpuTexture> source, SoftGpuRegion region,
                           std::shared_ptr<SoftGpuBuffer> destination, size_t offset, size_t bytesPerRow);
  /// Buffer rows into a texture region.
  void CopyBufferToTexture(std::shared_ptr<SoftGpuBuffer> source, size_t offset, size_t bytesPerRow,
                           std::shared_ptr<SoftGpuTexture> destination, SoftGpuRegion region);
  void EndEncoding();

 private:
  std::shared_ptr<SoftGpuCommandBuffer> buffer_;
  bool ended_ = false;
};

class SoftGpuRenderCommandEncoder {
 public:
  SoftGpuRenderCommandEncoder(std::shared_ptr<SoftGpuCommandBuffer> buffer,
                              const SoftGpuCommandBuffer::RenderPass& pass);
  ~SoftGpuRenderCommandEncoder();

  void SetRenderPipelineState(std::shared_ptr<SoftGpuRenderPipelineState> pipeline);
  void SetViewport(const SoftGpuViewport& viewport);
  /// Clamped to the target when the draw runs.
  void SetScissorRect(const SoftGpuRegion& scissor);
  void SetVertexBuffer(std::shared_ptr<SoftGpuBuffer> buffer, size_t offset, uint32_t index);
  void SetVertexBytes(const void* bytes, size_t length, uint32_t index);
  void SetFragmentBuffer(std::shared_ptr<SoftGpuBuffer> buffer, size_t offset, uint32_t index);
  void SetFragmentBytes(const void* bytes, size_t length, uint32_t index);
  void SetVertexTexture(std::shared_ptr<SoftGpuTexture> texture, uint32_t index);
  void SetFragmentTexture(std::shared_ptr<SoftGpuTexture> texture, uint32_t index);
  void SetFragmentSamplerState(std::shared_ptr<SoftGpuSamplerState> sampler, uint32_t index);
  /// Records one draw with the bindings as they are now. A draw without a
  /// pipeline, or whose pipeline format differs from the target's, fails the
  /// buffer when it runs.
  void DrawPrimitives(SoftGpuPrimitiveType primitive, uint32_t vertexStart, uint32_t vertexCount,
                      uint32_t instanceCount = 1, uint32_t baseInstance = 0);
  void EndEncoding();

  /// Draws recorded so far.
  uint32_t DrawCount() const { return draws_; }

 private:
  SoftGpuBindings& MutableBindings();

  std::shared_ptr<SoftGpuCommandBuffer> buffer_;
  std::shared_ptr<SoftGpuTexture> target_;
  std::shared_ptr<SoftGpuRenderPipelineState> pipeline_;
  std::shared_ptr<SoftGpuBindings> bindings_;  // copied on write once a draw holds it
  SoftGpuViewport viewport_;
  SoftGpuRegion scissor_;
  uint32_t draws_ = 0;
  bool ended_ = false;
};

template <>
struct SoftGpuKindOf<SoftGpuCommandQueue> {
  static constexpr SoftGpuObjectKind kValue = SoftGpuObjectKind::kCommandQueue;
};
template <>
struct SoftGpuKindOf<SoftGpuCommandBuffer> {
  static constexpr SoftGpuObjectKind kValue = SoftGpuObjectKind::kCommandBuffer;
};

}  // namespace zo::platform
