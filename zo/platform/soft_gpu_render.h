#pragma once
// Shader programs of the software GPU device.
//
// A Metal program is source text compiled at run time into a library of named
// functions, and a render pipeline links a vertex and a fragment function with
// the colour format and blend state of its target. Here the "source" is a
// SoftGpuShaderSource object that carries C++ kernels; a library made from it
// names its entry points, and linking a pipeline asks the source for the
// SoftGpuRenderProgram that runs one vertex/fragment pair. A program receives
// each draw with every binding of the render encoder at the time of the draw and
// rasterises it itself (over tiles on the device's worker pool).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zo/platform/soft_gpu_object.h"
#include "zo/platform/soft_gpu_types.h"

namespace zo::platform {

class SoftGpuBuffer;
class SoftGpuDevice;
class SoftGpuLibrary;
class SoftGpuRenderPipelineState;
class SoftGpuSamplerState;
class SoftGpuTexture;
class WorkerPool;
struct SoftGpuKernel;

struct SoftGpuRenderPipelineDescriptor {
  std::shared_ptr<SoftGpuLibrary> library;  ///< holds both functions
  std::string vertexFunction;
  std::string fragmentFunction;
  SoftGpuPixelFormat colorPixelFormat = SoftGpuPixelFormat::kBgra8Unorm;
  SoftGpuBlendState blend;
  std::string label;
};

/// One buffer binding: a buffer at an offset, or bytes set inline.
struct SoftGpuBufferBinding {
  std::shared_ptr<SoftGpuBuffer> buffer;
  size_t offset = 0;
  std::vector<uint8_t> bytes;  ///< inline bytes; used when `buffer` is null

  /// The bound bytes from the offset on, or null when nothing is bound.
  const uint8_t* Data() const;
  /// Bytes available from Data().
  size_t Size() const;
};

/// Everything bound to a render encoder.
struct SoftGpuBindings {
  std::array<SoftGpuBufferBinding, kSoftGpuMaxBufferBindings> vertexBuffers;
  std::array<SoftGpuBufferBinding, kSoftGpuMaxBufferBindings> fragmentBuffers;
  std::array<std::shared_ptr<SoftGpuTexture>, kSoftGpuMaxTextureBindings> vertexTextures;
  std::array<std::shared_ptr<SoftGpuTexture>, kSoftGpuMaxTextureBindings> fragmentTextures;
  std::array<std::shared_ptr<SoftGpuSamplerState>, kSoftGpuMaxSamplerBindings> fragmentSamplers;
};

/// One draw as a program receives it. The target is colour attachment 0 of the
/// pass; the scissor is clamped to it.
struct SoftGpuDrawCall {
  SoftGpuTexture* target = nullptr;
  const SoftGpuRenderPipelineState* pipeline = nullptr;
  const SoftGpuBindings* bindings = nullptr;
  SoftGpuViewport viewport;
  SoftGpuRegion scissor;
  SoftGpuPrimitiveType primitive = SoftGpuPrimitiveType::kTriangleStrip;
  uint32_t vertexStart = 0;
  uint32_t vertexCount = 0;
  uint32_t instanceCount = 1;
  uint32_t baseInstance = 0;
  WorkerPool* pool = nullptr;
};

/// A linked vertex/fragment pair.
class SoftGpuRenderProgram {
 public:
  virtual ~SoftGpuRenderProgram() = default;
  /// Draws into `call.target`; false with `*error` set makes the command buffer
  /// end in the error state. Runs on the queue's executor thread.
  virtual bool Draw(const SoftGpuDrawCall& call, std::string* error) const = 0;
};

/// What a shader "source" is on the software device: kernels by entry point.
class SoftGpuShaderSource {
 public:
  virtual ~SoftGpuShaderSource() = default;
  /// Whether the source compiles with these options; `*error` says why not.
  virtual bool Compile(bool fastMath, std::string* error) const = 0;
  virtual bool HasFunction(std::string_view name) const = 0;
  /// The program for the descriptor's two functions, or null with `*error` set.
  virtual std::shared_ptr<const SoftGpuRenderProgram> LinkRenderProgram(
      const SoftGpuRenderPipelineDescriptor& descriptor, bool fastMath, std::string* error) const = 0;
  /// The compute kernel named `name`, in its maths variant; null when the
  /// source has none (the default: render-only sources).
  virtual const SoftGpuKernel* FindKernel(std::string_view name, bool fastMath) const;
};

class SoftGpuLibrary final : public SoftGpuObject {
 public:
  SoftGpuLibrary(std::shared_ptr<SoftGpuDevice> device, std::shared_ptr<const SoftGpuShaderSource> source,
                 bool fastMath);
  ~SoftGpuLibrary() override;

  const std::shared_ptr<SoftGpuDevice>& Device() const { return device_; }
  const std::shared_ptr<const SoftGpuShaderSource>& Source() const { return source_; }
  bool FastMath() const { return fastMath_; }
  bool HasFunction(std::string_view name) const { return source_->HasFunction(name); }

 private:
  std::shared_ptr<SoftGpuDevice> device_;
  std::shared_ptr<const SoftGpuShaderSource> source_;
  bool fastMath_;
};

class SoftGpuRenderPipelineState final : public SoftGpuObject {
 public:
  SoftGpuRenderPipelineState(std::shared_ptr<SoftGpuDevice> device, SoftGpuRenderPipelineDescriptor descriptor,
                             std::shared_ptr<const SoftGpuRenderProgram> program);
  ~SoftGpuRenderPipelineState() override;

  const std::shared_ptr<SoftGpuDevice>& Device() const { return device_; }
  const SoftGpuRenderPipelineDescriptor& Descriptor() const { return descriptor_; }
  const SoftGpuRenderProgram& Program() const { return *program_; }

 private:
  std::shared_ptr<SoftGpuDevice> device_;
  SoftGpuRenderPipelineDescriptor descriptor_;
  std::shared_ptr<const SoftGpuRenderProgram> program_;
};

template <>
struct SoftGpuKindOf<SoftGpuLibrary> {
  static constexpr SoftGpuObjectKind kValue = SoftGpuObjectKind::kLibrary;
};
template <>
struct SoftGpuKindOf<SoftGpuRenderPipelineState> {
  static constexpr SoftGpuObjectKind kValue = SoftGpuObjectKind::kRenderPipelineState;
};

}  // namespace zo::platform
