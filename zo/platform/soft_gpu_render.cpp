#include "zo/platform/soft_gpu_render.h"

#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"

namespace zo::platform {

const uint8_t* SoftGpuBufferBinding::Data() const {
  if (buffer) return offset < buffer->Length() ? buffer->Storage() + offset : nullptr;
  return bytes.empty() ? nullptr : bytes.data();
}

size_t SoftGpuBufferBinding::Size() const {
  if (buffer) return offset < buffer->Length() ? buffer->Length() - offset : 0;
  return bytes.size();
}

const SoftGpuKernel* SoftGpuShaderSource::FindKernel(std::string_view, bool) const { return nullptr; }

SoftGpuLibrary::SoftGpuLibrary(std::shared_ptr<SoftGpuDevice> device,
                               std::shared_ptr<const SoftGpuShaderSource> source, bool fastMath)
    : SoftGpuObject(SoftGpuObjectKind::kLibrary),
      device_(std::move(device)),
      source_(std::move(source)),
      fastMath_(fastMath) {}

SoftGpuLibrary::~SoftGpuLibrary() = default;

SoftGpuRenderPipelineState::SoftGpuRenderPipelineState(std::shared_ptr<SoftGpuDevice> device,
                                                       SoftGpuRenderPipelineDescriptor descriptor,
                                                       std::shared_ptr<const SoftGpuRenderProgram> program)
    : SoftGpuObject(SoftGpuObjectKind::kRenderPipelineState),
      device_(std::move(device)),
      descriptor_(std::move(descriptor)),
      program_(std::move(program)) {}

SoftGpuRenderPipelineState::~SoftGpuRenderPipelineState() = default;

}  // namespace zo::platform
