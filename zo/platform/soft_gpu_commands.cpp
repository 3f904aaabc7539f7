#include "zo/platform/soft_gpu_commands.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "zo/platform/soft_gpu_compute.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_layer.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/platform/soft_gpu_texels.h"
#include "zo/platform/worker_pool.h"

namespace zo::platform {
namespace detail {

struct SoftGpuCommandBufferState {
  mutable std::mutex mutex;
  mutable std::condition_variable finishedChanged;
  SoftGpuCommandBufferStatus status = SoftGpuCommandBufferStatus::kNotEnqueued;
  bool finished = false;  // handlers have run; waiters may go
  std::string error;
  bool encoderOpen = false;
  struct Encoded {
    SoftGpuCommandBuffer::Command run;
    bool signal = false;  // runs even after a failure, so that no waiter hangs
    std::string pass;     // name for the pass log; empty for events
  };
  std::vector<Encoded> commands;
  std::vector<std::string> passLog;
  SoftGpuPriority priority = SoftGpuPriority::kNormal;
  bool injectedFailure = false;  // a test asked for this buffer to fail
  std::vector<SoftGpuCommandBuffer::Handler> handlers;
  std::vector<std::shared_ptr<SoftGpuDrawable>> presents;
};

struct SoftGpuQueueState {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::shared_ptr<SoftGpuCommandBuffer>> pending;
  bool stopping = false;
  std::atomic<bool> abandonWaits{false};
  std::shared_ptr<SoftGpuSharedEvent> waitingOn;  // the event the executor waits for now
  std::atomic<SoftGpuPriority> priority{SoftGpuPriority::kNormal};
  std::thread thread;

  static void Run(const std::shared_ptr<SoftGpuQueueState>& self);
  void Execute(SoftGpuCommandBuffer& buffer);
  // Runs on the executor: waits for `event` unless the queue is going away.
  bool WaitForEvent(const std::shared_ptr<SoftGpuSharedEvent>& event, uint64_t value);
};

void SoftGpuQueueState::Run(const std::shared_ptr<SoftGpuQueueState>& self) {
  for (;;) {
    std::shared_ptr<SoftGpuCommandBuffer> next;
    {
      std::unique_lock lock(self->mutex);
      self->wake.wait(lock, [&] { return self->stopping || !self->pending.empty(); });
      if (self->pending.empty()) return;
      next = std::move(self->pending.front());
      self->pending.pop_front();
    }
    self->Execute(*next);
  }
}

bool SoftGpuQueueState::WaitForEvent(const std::shared_ptr<SoftGpuSharedEvent>& event, uint64_t value) {
  {
    std::lock_guard lock(mutex);
    waitingOn = event;
  }
  const bool reached = event->WaitUntilSignaledValue(value, &abandonWaits);
  std::lock_guard lock(mutex);
  waitingOn.reset();
  return reached;
}

void SoftGpuQueueState::Execute(SoftGpuCommandBuffer& buffer) {
  SoftGpuCommandBufferState& state = *buffer.state_;
  std::vector<SoftGpuCommandBufferState::Encoded> commands;
  std::vector<std::shared_ptr<SoftGpuDrawable>> presents;
  bool ok = true;
  std::string error;
  {
    std::lock_guard lock(state.mutex);
    state.status = SoftGpuCommandBufferStatus::kScheduled;
    commands = std::move(state.commands);
    presents = std::move(state.presents);
    if (state.encoderOpen) {
      ok = false;
      error = "The command buffer was committed with an encoder still open.";
    } else if (state.injectedFailure) {
      ok = false;
      error = "The device refused the command buffer.";
    }
  }
  if (ok && SoftGpuFaults::Take(buffer.Device()->Faults().failExecutions)) {
    ok = false;
    error = "The device refused the command buffer.";
  }
  for (auto& command : commands) {
    if (ok) {
      if (!command.pass.empty()) {
        std::lock_guard lock(state.mutex);
        state.passLog.push_back(std::move(command.pass));
      }
      if (!command.run(&error)) ok = false;
    } else if (command.signal) {
      std::string ignored;
      command.run(&ignored);
    }
  }
  if (ok) {
    for (auto& drawable : presents) drawable->Present();
  }
  // Resources are released once the work has run, before anybody is told.
  commands.clear();
  presents.clear();
  std::vector<SoftGpuCommandBuffer::Handler> handlers;
  {
    std::lock_guard lock(state.mutex);
    state.status = ok ? SoftGpuCommandBufferStatus::kCompleted : SoftGpuCommandBufferStatus::kError;
    if (!ok) state.error = error.empty() ? "The GPU work failed." : error;
    handlers = std::move(state.handlers);
  }
  for (auto& handler : handlers) handler(buffer);
  handlers.clear();
  {
    std::lock_guard lock(state.mutex);
    state.finished = true;
  }
  state.finishedChanged.notify_all();
}

}  // namespace detail

using detail::SoftGpuCommandBufferState;
using detail::SoftGpuQueueState;

SoftGpuCommandQueue::SoftGpuCommandQueue(std::shared_ptr<SoftGpuDevice> device)
    : SoftGpuObject(SoftGpuObjectKind::kCommandQueue),
      device_(std::move(device)),
      state_(std::make_shared<SoftGpuQueueState>()) {
  state_->thread = std::thread([state = state_] { SoftGpuQueueState::Run(state); });
}

SoftGpuCommandQueue::~SoftGpuCommandQueue() {
  std::shared_ptr<SoftGpuSharedEvent> waiting;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->abandonWaits = true;
    waiting = state_->waitingOn;
  }
  state_->wake.notify_all();
  if (waiting) waiting->WakeWaiters();
  if (state_->thread.get_id() == std::this_thread::get_id()) {
    // The last reference went in a completed handler: the executor finishes
    // the remaining work by itself and ends.
    state_->thread.detach();
  } else {
    state_->thread.join();
  }
}

std::shared_ptr<SoftGpuCommandBuffer> SoftGpuCommandQueue::NewCommandBuffer() {
  if (SoftGpuFaults::Take(device_->Faults().failCommandBuffers)) return nullptr;
  auto buffer = std::make_shared<SoftGpuCommandBuffer>(device_, state_);
  buffer->SetPriority(Priority());
  return buffer;
}

SoftGpuPriority SoftGpuCommandQueue::Priority() const { return state_->priority.load(); }

void SoftGpuCommandQueue::SetPriority(SoftGpuPriority priority) { state_->priority.store(priority); }

SoftGpuCommandBuffer::SoftGpuCommandBuffer(std::shared_ptr<SoftGpuDevice> device,
                                           std::shared_ptr<SoftGpuQueueState> queue)
    : SoftGpuObject(SoftGpuObjectKind::kCommandBuffer),
      device_(std::move(device)),
      state_(std::make_shared<SoftGpuCommandBufferState>()),
      queue_(std::move(queue)) {}

SoftGpuCommandBuffer::~SoftGpuCommandBuffer() = default;

SoftGpuCommandBufferStatus SoftGpuCommandBuffer::Status() const {
  std::lock_guard lock(state_->mutex);
  return state_->status;
}

std::string SoftGpuCommandBuffer::Error() const {
  std::lock_guard lock(state_->mutex);
  return state_->error;
}

bool SoftGpuCommandBuffer::AddCompletedHandler(Handler handler) {
  std::lock_guard lock(state_->mutex);
  if (state_->status != SoftGpuCommandBufferStatus::kNotEnqueued || !handler) return false;
  state_->handlers.push_back(std::move(handler));
  return true;
}

SoftGpuPriority SoftGpuCommandBuffer::Priority() const {
  std::lock_guard lock(state_->mutex);
  return state_->priority;
}

bool SoftGpuCommandBuffer::SetPriority(SoftGpuPriority priority) {
  std::lock_guard lock(state_->mutex);
  if (state_->status != SoftGpuCommandBufferStatus::kNotEnqueued) return false;
  state_->priority = priority;
  return true;
}

std::vector<std::string> SoftGpuCommandBuffer::PassLog() const {
  std::lock_guard lock(state_->mutex);
  return state_->passLog;
}

bool SoftGpuCommandBuffer::OpenEncoder() {
  std::lock_guard lock(state_->mutex);
  if (state_->status != SoftGpuCommandBufferStatus::kNotEnqueued || state_->encoderOpen) return false;
  state_->encoderOpen = true;
  return true;
}

std::unique_ptr<SoftGpuBlitCommandEncoder> SoftGpuCommandBuffer::MakeBlitCommandEncoder() {
  if (!OpenEncoder()) return nullptr;
  auto self = std::static_pointer_cast<SoftGpuCommandBuffer>(shared_from_this());
  return std::make_unique<SoftGpuBlitCommandEncoder>(std::move(self));
}

std::unique_ptr<SoftGpuRenderCommandEncoder> SoftGpuCommandBuffer::MakeRenderCommandEncoder(const RenderPass& pass) {
  if (!pass.colorTarget || (pass.colorTarget->Usage() & kSoftGpuUsageRenderTarget) == 0) return nullptr;
  if (!OpenEncoder()) return nullptr;
  auto self = std::static_pointer_cast<SoftGpuCommandBuffer>(shared_from_this());
  return std::make_unique<SoftGpuRenderCommandEncoder>(std::move(self), pass);
}

std::unique_ptr<SoftGpuComputeCommandEncoder> SoftGpuCommandBuffer::MakeComputeCommandEncoder() {
  if (!OpenEncoder()) return nullptr;
  auto self = std::static_pointer_cast<SoftGpuCommandBuffer>(shared_from_this());
  return std::make_unique<SoftGpuComputeCommandEncoder>(std::move(self));
}

bool SoftGpuCommandBuffer::AppendOutsideEncoder(Command command, bool signal) {
  std::lock_guard lock(state_->mutex);
  if (state_->status != SoftGpuCommandBufferStatus::kNotEnqueued || state_->encoderOpen) return false;
  state_->commands.push_back({std::move(command), signal, {}});
  return true;
}

bool SoftGpuCommandBuffer::EncodeSignalEvent(std::shared_ptr<SoftGpuSharedEvent> event, uint64_t value) {
  if (!event) return false;
  return AppendOutsideEncoder(
      [event = std::move(event), value](std::string*) {
        event->SetSignaledValue(value);
        return true;
      },
      /*signal=*/true);
}

bool SoftGpuCommandBuffer::EncodeWaitForEvent(std::shared_ptr<SoftGpuSharedEvent> event, uint64_t value) {
  if (!event) return false;
  SoftGpuQueueState* queue = queue_.get();
  return AppendOutsideEncoder(
      [queue, event = std::move(event), value](std::string* error) {
        if (queue->WaitForEvent(event, value)) return true;
        *error = "The command queue went away while the work waited for an event.";
        return false;
      },
      /*signal=*/false);
}

bool SoftGpuCommandBuffer::PresentDrawable(std::shared_ptr<SoftGpuDrawable> drawable) {
  if (!drawable) return false;
  std::lock_guard lock(state_->mutex);
  if (state_->status != SoftGpuCommandBufferStatus::kNotEnqueued || state_->encoderOpen) return false;
  state_->presents.push_back(std::move(drawable));
  return true;
}

bool SoftGpuCommandBuffer::Append(Command command, std::string pass) {
  std::lock_guard lock(state_->mutex);
  if (state_->status != SoftGpuCommandBufferStatus::kNotEnqueued || !state_->encoderOpen) return false;
  state_->commands.push_back({std::move(command), false, std::move(pass)});
  return true;
}

void SoftGpuCommandBuffer::EncoderEnded() {
  std::lock_guard lock(state_->mutex);
  state_->encoderOpen = false;
}

void SoftGpuCommandBuffer::Commit() {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->status != SoftGpuCommandBufferStatus::kNotEnqueued) return;
    state_->status = SoftGpuCommandBufferStatus::kCommitted;
    if (SoftGpuFaults::TakeNth(device_->Faults().failNthCommit)) state_->injectedFailure = true;
  }
  auto self = std::static_pointer_cast<SoftGpuCommandBuffer>(shared_from_this());
  bool queued = false;
  {
    std::lock_guard lock(queue_->mutex);
    if (!queue_->stopping) {
      queue_->pending.push_back(self);
      queued = true;
    }
  }
  if (queued) {
    queue_->wake.notify_one();
    return;
  }
  // The queue is gone: nothing will run this work, but its signals still fire.
  std::vector<Handler> handlers;
  std::vector<SoftGpuCommandBufferState::Encoded> commands;
  {
    std::lock_guard lock(state_->mutex);
    commands = std::move(state_->commands);
  }
  for (auto& command : commands) {
    std::string ignored;
    if (command.signal) command.run(&ignored);
  }
  commands.clear();
  {
    std::lock_guard lock(state_->mutex);
    state_->status = SoftGpuCommandBufferStatus::kError;
    state_->error = "The command queue no longer exists.";
    state_->presents.clear();
    handlers = std::move(state_->handlers);
  }
  for (auto& handler : handlers) handler(*this);
  {
    std::lock_guard lock(state_->mutex);
    state_->finished = true;
  }
  state_->finishedChanged.notify_all();
}

void SoftGpuCommandBuffer::WaitUntilCompleted() const {
  std::unique_lock lock(state_->mutex);
  if (state_->status == SoftGpuCommandBufferStatus::kNotEnqueued) return;
  state_->finishedChanged.wait(lock, [&] { return state_->finished; });
}

// ---------------------------------------------------------------------------
// Blits

SoftGpuBlitCommandEncoder::SoftGpuBlitCommandEncoder(std::shared_ptr<SoftGpuCommandBuffer> buffer)
    : buffer_(std::move(buffer)) {}

SoftGpuBlitCommandEncoder::~SoftGpuBlitCommandEncoder() {
  // Metal requires EndEncoding; an encoder dropped without it leaves the buffer
  // failing at commit, as it would there.
}

void SoftGpuBlitCommandEncoder::CopyTexture(std::shared_ptr<SoftGpuTexture> source, SoftGpuRegion region,
                                            std::shared_ptr<SoftGpuTexture> destination, SoftGpuOrigin origin) {
  if (ended_) return;
  buffer_->Append([source = std::move(source), region, destination = std::move(destination),
                   origin](std::string* error) {
    const SoftGpuRegion target{origin.x, origin.y, region.width, region.height};
    if (!source || !destination || source->PixelFormat() != destination->PixelFormat() ||
        !source->Contains(region) || !destination->Contains(target)) {
      *error = "A texture copy names textures of different formats or a region outside them.";
      return false;
    }
    const size_t rowBytes = size_t{region.width} * source->BytesPerPixel();
    std::vector<uint8_t> staging;  // source and destination may be the same texture
    const bool same = source == destination;
    if (same) staging.resize(rowBytes * region.height);
    for (uint32_t row = 0; row < region.height; ++row) {
      const uint8_t* from = source->Texels() + (size_t{region.y} + row) * source->RowPitch() +
                            size_t{region.x} * source->BytesPerPixel();
      uint8_t* to = same ? staging.data() + size_t{row} * rowBytes
                         : destination->Texels() + (size_t{origin.y} + row) * destination->RowPitch() +
                               size_t{origin.x} * destination->BytesPerPixel();
      std::memcpy(to, from, rowBytes);
    }
    if (same) {
      for (uint32_t row = 0; row < region.height; ++row) {
        std::memcpy(destination->Texels() + (size_t{origin.y} + row) * destination->RowPitch() +
                        size_t{origin.x} * destination->BytesPerPixel(),
                    staging.data() + size_t{row} * rowBytes, rowBytes);
      }
    }
    return true;
  }, "copyTexture");
}

void SoftGpuBlitCommandEncoder::CopyTextureToBuffer(std::shared_ptr<SoftGpuTexture> source, SoftGpuRegion region,
                                                    std::shared_ptr<SoftGpuBuffer> destination, size_t offset,
                                                    size_t bytesPerRow) {
  if (ended_) return;
  buffer_->Append([source = std::move(source), region, destination = std::move(destination), offset,
                   bytesPerRow](std::string* error) {
    if (!source || !destination || !source->Contains(region)) {
      *error = "A texture-to-buffer copy names a missing texture or buffer, or a region outside the texture.";
      return false;
    }
    const size_t rowBytes = size_t{region.width} * source->BytesPerPixel();
    if (region.height == 0) return true;
    const size_t needed = bytesPerRow * (region.height - 1) + rowBytes;
    if (bytesPerRow < rowBytes || offset > destination->Length() || needed > destination->Length() - offset) {
      *error = "A texture-to-buffer copy does not fit its buffer.";
      return false;
    }
    for (uint32_t row = 0; row < region.height; ++row) {
      std::memcpy(destination->Storage() + offset + size_t{row} * bytesPerRow,
                  source->Texels() + (size_t{region.y} + row) * source->RowPitch() +
                      size_t{region.x} * source->BytesPerPixel(),
                  rowBytes);
    }
    return true;
  }, "copyTextureToBuffer");
}

void SoftGpuBlitCommandEncoder::CopyBufferToTexture(std::shared_ptr<SoftGpuBuffer> source, size_t offset,
                                                    size_t bytesPerRow, std::shared_ptr<SoftGpuTexture> destination,
                                                    SoftGpuRegion region) {
  if (ended_) return;
  buffer_->Append([source = std::move(source), offset, bytesPerRow, destination = std::move(destination),
                   region](std::string* error) {
    if (!source || !destination || !destination->Contains(region)) {
      *error = "A buffer-to-texture copy names a missing texture or buffer, or a region outside the texture.";
      return false;
    }
    const size_t rowBytes = size_t{region.width} * destination->BytesPerPixel();
    if (region.height == 0) return true;
    const size_t needed = bytesPerRow * (region.height - 1) + rowBytes;
    if (bytesPerRow < rowBytes || offset > source->Length() || needed > source->Length() - offset) {
      *error = "A buffer-to-texture copy reads past its buffer.";
      return false;
    }
    for (uint32_t row = 0; row < region.height; ++row) {
      std::memcpy(destination->Texels() + (size_t{region.y} + row) * destination->RowPitch() +
                      size_t{region.x} * destination->BytesPerPixel(),
                  source->Storage() + offset + size_t{row} * bytesPerRow, rowBytes);
    }
    return true;
  }, "copyBufferToTexture");
}

void SoftGpuBlitCommandEncoder::EndEncoding() {
  if (ended_) return;
  ended_ = true;
  buffer_->EncoderEnded();
}

// ---------------------------------------------------------------------------
// Render passes

SoftGpuRenderCommandEncoder::SoftGpuRenderCommandEncoder(std::shared_ptr<SoftGpuCommandBuffer> buffer,
                                                         const SoftGpuCommandBuffer::RenderPass& pass)
    : buffer_(std::move(buffer)), target_(pass.colorTarget), bindings_(std::make_shared<SoftGpuBindings>()) {
  viewport_ = {0, 0, static_cast<double>(target_->Width()), static_cast<double>(target_->Height()), 0, 1};
  scissor_ = {0, 0, target_->Width(), target_->Height()};
  if (pass.loadAction == SoftGpuLoadAction::kClear) {
    const SoftGpuColor clear = {static_cast<float>(pass.clearColor.red), static_cast<float>(pass.clearColor.green),
                                static_cast<float>(pass.clearColor.blue), static_cast<float>(pass.clearColor.alpha)};
    buffer_->Append([target = target_, clear](std::string*) {
      std::vector<uint8_t> texel(target->BytesPerPixel());
      SoftGpuEncodeTexel(target->PixelFormat(), clear, texel.data());
      uint8_t* row0 = target->Texels();
      for (uint32_t x = 0; x < target->Width(); ++x) {
        std::memcpy(row0 + size_t{x} * texel.size(), texel.data(), texel.size());
      }
      for (uint32_t y = 1; y < target->Height(); ++y) {
        std::memcpy(row0 + size_t{y} * target->RowPitch(), row0, target->RowPitch());
      }
      return true;
    }, "clear");
  }
}

SoftGpuRenderCommandEncoder::~SoftGpuRenderCommandEncoder() = default;

SoftGpuBindings& SoftGpuRenderCommandEncoder::MutableBindings() {
  if (bindings_.use_count() > 1) bindings_ = std::make_shared<SoftGpuBindings>(*bindings_);
  return *bindings_;
}

void SoftGpuRenderCommandEncoder::SetRenderPipelineState(std::shared_ptr<SoftGpuRenderPipelineState> pipeline) {
  pipeline_ = std::move(pipeline);
}

void SoftGpuRenderCommandEncoder::SetViewport(const SoftGpuViewport& viewport) { viewport_ = viewport; }

void SoftGpuRenderCommandEncoder::SetScissorRect(const SoftGpuRegion& scissor) { scissor_ = scissor; }

void SoftGpuRenderCommandEncoder::SetVertexBuffer(std::shared_ptr<SoftGpuBuffer> buffer, size_t offset,
                                                  uint32_t index) {
  if (index >= kSoftGpuMaxBufferBindings) return;
  MutableBindings().vertexBuffers[index] = {std::move(buffer), offset, {}};
}

void SoftGpuRenderCommandEncoder::SetVertexBytes(const void* bytes, size_t length, uint32_t index) {
  if (index >= kSoftGpuMaxBufferBindings || bytes == nullptr) return;
  const auto* begin = static_cast<const uint8_t*>(bytes);
  MutableBindings().vertexBuffers[index] = {nullptr, 0, std::vector<uint8_t>(begin, begin + length)};
}

void SoftGpuRenderCommandEncoder::SetFragmentBuffer(std::shared_ptr<SoftGpuBuffer> buffer, size_t offset,
                                                    uint32_t index) {
  if (index >= kSoftGpuMaxBufferBindings) return;
  MutableBindings().fragmentBuffers[index] = {std::move(buffer), offset, {}};
}

void SoftGpuRenderCommandEncoder::SetFragmentBytes(const void* bytes, size_t length, uint32_t index) {
  if (index >= kSoftGpuMaxBufferBindings || bytes == nullptr) return;
  const auto* begin = static_cast<const uint8_t*>(bytes);
  MutableBindings().fragmentBuffers[index] = {nullptr, 0, std::vector<uint8_t>(begin, begin + length)};
}

void SoftGpuRenderCommandEncoder::SetVertexTexture(std::shared_ptr<SoftGpuTexture> texture, uint32_t index) {
  if (index >= kSoftGpuMaxTextureBindings) return;
  MutableBindings().vertexTextures[index] = std::move(texture);
}

void SoftGpuRenderCommandEncoder::SetFragmentTexture(std::shared_ptr<SoftGpuTexture> texture, uint32_t index) {
  if (index >= kSoftGpuMaxTextureBindings) return;
  MutableBindings().fragmentTextures[index] = std::move(texture);
}

void SoftGpuRenderCommandEncoder::SetFragmentSamplerState(std::shared_ptr<SoftGpuSamplerState> sampler,
                                                          uint32_t index) {
  if (index >= kSoftGpuMaxSamplerBindings) return;
  MutableBindings().fragmentSamplers[index] = std::move(sampler);
}

void SoftGpuRenderCommandEncoder::DrawPrimitives(SoftGpuPrimitiveType primitive, uint32_t vertexStart,
                                                 uint32_t vertexCount, uint32_t instanceCount,
                                                 uint32_t baseInstance) {
  if (ended_) return;
  ++draws_;
  std::shared_ptr<const SoftGpuBindings> bindings = bindings_;
  buffer_->Append([target = target_, pipeline = pipeline_, bindings = std::move(bindings), viewport = viewport_,
                   scissor = scissor_, primitive, vertexStart, vertexCount, instanceCount,
                   baseInstance](std::string* error) {
    if (!pipeline) {
      *error = "A draw was encoded without a render pipeline.";
      return false;
    }
    if (pipeline->Descriptor().colorPixelFormat != target->PixelFormat()) {
      *error = "The render pipeline's pixel format differs from its target's.";
      return false;
    }
    if (vertexCount == 0 || instanceCount == 0) return true;
    SoftGpuDrawCall call;
    call.target = target.get();
    call.pipeline = pipeline.get();
    call.bindings = bindings.get();
    call.viewport = viewport;
    const uint32_t left = std::min(scissor.x, target->Width());
    const uint32_t top = std::min(scissor.y, target->Height());
    call.scissor = {left, top, std::min(scissor.width, target->Width() - left),
                    std::min(scissor.height, target->Height() - top)};
    call.primitive = primitive;
    call.vertexStart = vertexStart;
    call.vertexCount = vertexCount;
    call.instanceCount = instanceCount;
    call.baseInstance = baseInstance;
    call.pool = &pipeline->Device()->Pool();
    return pipeline->Program().Draw(call, error);
  }, "draw");
}

void SoftGpuRenderCommandEncoder::EndEncoding() {
  if (ended_) return;
  ended_ = true;
  buffer_->EncoderEnded();
}

}  // namespace zo::platform
