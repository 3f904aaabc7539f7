#include "zo/platform/soft_gpu_compute.h"

#include <algorithm>
#include <thread>

#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_compute_pool.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_render.h"
#include "zo/platform/soft_gpu_resources.h"

namespace zo::platform {

uint64_t SoftGpuKernelTileCount(uint32_t gridWidth, uint32_t gridHeight) {
  const uint64_t columns = (uint64_t{gridWidth} + kSoftGpuKernelTileWidth - 1) / kSoftGpuKernelTileWidth;
  const uint64_t rows = (uint64_t{gridHeight} + kSoftGpuKernelTileHeight - 1) / kSoftGpuKernelTileHeight;
  return columns * rows;
}

SoftGpuKernelTile SoftGpuKernelTileAt(uint64_t index, uint32_t gridWidth, uint32_t gridHeight) {
  const uint64_t columns = (uint64_t{gridWidth} + kSoftGpuKernelTileWidth - 1) / kSoftGpuKernelTileWidth;
  SoftGpuKernelTile tile;
  tile.x0 = static_cast<uint32_t>(index % columns) * kSoftGpuKernelTileWidth;
  tile.y0 = static_cast<uint32_t>(index / columns) * kSoftGpuKernelTileHeight;
  tile.x1 = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{tile.x0} + kSoftGpuKernelTileWidth, gridWidth));
  tile.y1 = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{tile.y0} + kSoftGpuKernelTileHeight, gridHeight));
  return tile;
}

SoftGpuComputePipelineState::SoftGpuComputePipelineState(std::shared_ptr<SoftGpuDevice> device,
                                                         const SoftGpuKernel& kernel)
    : SoftGpuObject(SoftGpuObjectKind::kComputePipelineState), device_(std::move(device)), kernel_(kernel) {}

SoftGpuComputePipelineState::~SoftGpuComputePipelineState() = default;

struct SoftGpuComputeCommandEncoder::Bindings {
  std::array<std::shared_ptr<SoftGpuTexture>, kSoftGpuMaxKernelTextures> textures;
  std::array<SoftGpuBufferBinding, kSoftGpuMaxKernelBuffers> buffers;
};

namespace {

// The kernel's view of the bindings; false when a buffer offset lies past the
// end of its buffer.
bool MakeArguments(const SoftGpuComputeCommandEncoder::Bindings& bindings, uint32_t gridWidth,
                   uint32_t gridHeight, SoftGpuKernelArguments* arguments, std::string* error) {
  for (size_t i = 0; i < kSoftGpuMaxKernelTextures; ++i) {
    SoftGpuTexture* texture = bindings.textures[i].get();
    if (texture == nullptr) continue;
    arguments->textures[i] = {texture->Texels(), texture->Width(), texture->Height(), texture->RowPitch(),
                              texture->PixelFormat()};
  }
  for (size_t i = 0; i < kSoftGpuMaxKernelBuffers; ++i) {
    const SoftGpuBufferBinding& binding = bindings.buffers[i];
    if (binding.buffer != nullptr && binding.offset > binding.buffer->Length()) {
      *error = "A compute buffer is bound at an offset past its end.";
      return false;
    }
    arguments->buffers[i] = {binding.Data(), binding.Size()};
  }
  arguments->gridWidth = gridWidth;
  arguments->gridHeight = gridHeight;
  return true;
}

}  // namespace

SoftGpuComputeCommandEncoder::SoftGpuComputeCommandEncoder(std::shared_ptr<SoftGpuCommandBuffer> buffer)
    : buffer_(std::move(buffer)), bindings_(std::make_shared<Bindings>()) {}

SoftGpuComputeCommandEncoder::~SoftGpuComputeCommandEncoder() = default;

SoftGpuComputeCommandEncoder::Bindings& SoftGpuComputeCommandEncoder::MutableBindings() {
  if (bindings_.use_count() > 1) bindings_ = std::make_shared<Bindings>(*bindings_);
  return *bindings_;
}

void SoftGpuComputeCommandEncoder::SetComputePipelineState(std::shared_ptr<SoftGpuComputePipelineState> pipeline) {
  pipeline_ = std::move(pipeline);
}

void SoftGpuComputeCommandEncoder::SetTexture(std::shared_ptr<SoftGpuTexture> texture, uint32_t index) {
  if (index >= kSoftGpuMaxKernelTextures) return;
  MutableBindings().textures[index] = std::move(texture);
}

void SoftGpuComputeCommandEncoder::SetBuffer(std::shared_ptr<SoftGpuBuffer> buffer, size_t offset, uint32_t index) {
  if (index >= kSoftGpuMaxKernelBuffers) return;
  MutableBindings().buffers[index] = {std::move(buffer), offset, {}};
}

void SoftGpuComputeCommandEncoder::SetBytes(const void* bytes, size_t length, uint32_t index) {
  if (index >= kSoftGpuMaxKernelBuffers || bytes == nullptr) return;
  const auto* begin = static_cast<const uint8_t*>(bytes);
  MutableBindings().buffers[index] = {nullptr, 0, std::vector<uint8_t>(begin, begin + length)};
}

void SoftGpuComputeCommandEncoder::DispatchThreads(uint32_t gridWidth, uint32_t gridHeight) {
  if (ended_) return;
  ++dispatches_;
  std::string pass = pipeline_ ? std::string(pipeline_->FunctionName()) : std::string("dispatch");
  std::shared_ptr<const Bindings> bindings = bindings_;
  // The command lives inside the buffer and runs only while the executor holds
  // the buffer, so a plain pointer to it cannot dangle.
  SoftGpuCommandBuffer* owner = buffer_.get();
  buffer_->Append(
      [owner, pipeline = pipeline_, bindings = std::move(bindings), gridWidth, gridHeight](std::string* error) {
        if (!pipeline) {
          *error = "A dispatch was encoded without a compute pipeline.";
          return false;
        }
        const SoftGpuKernel& kernel = pipeline->Kernel();
        SoftGpuKernelArguments arguments;
        if (!MakeArguments(*bindings, gridWidth, gridHeight, &arguments, error)) return false;
        if (!kernel.validate(arguments, error)) {
          if (error->empty()) *error = "The kernel " + std::string(kernel.name) + " refused its bindings.";
          return false;
        }
        SoftGpuDevice& device = *pipeline->Device();
        const auto delay = device.Faults().KernelDelay(kernel.name);
        if (delay.count() > 0) std::this_thread::sleep_for(delay);
        const uint64_t tiles = SoftGpuKernelTileCount(gridWidth, gridHeight);
        if (tiles == 0) return true;
        device.ComputePool().Run(owner->Priority(), tiles, [&](uint64_t index) {
          kernel.run(arguments, SoftGpuKernelTileAt(index, gridWidth, gridHeight));
        });
        return true;
      },
      std::move(pass));
}

void SoftGpuComputeCommandEncoder::EndEncoding() {
  if (ended_) return;
  ended_ = true;
  buffer_->EncoderEnded();
}

}  // namespace zo::platform
