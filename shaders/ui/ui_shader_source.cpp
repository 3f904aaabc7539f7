// The interface's programs as render programs of the software device.

#include "shaders/ui/ui_shader_source.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "shaders/ui/ui_program.h"
#include "zo/platform/soft_gpu_render.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/platform/worker_pool.h"

namespace shaders::ui {
namespace {

using zo::platform::SoftGpuBufferBinding;
using zo::platform::SoftGpuDrawCall;
using zo::platform::SoftGpuPixelFormat;
using zo::platform::SoftGpuRenderPipelineDescriptor;
using zo::platform::SoftGpuRenderProgram;
using zo::platform::SoftGpuShaderSource;
using zo::platform::SoftGpuTexture;

constexpr std::uint32_t kBandRows = 16;

TextureView ViewOf(SoftGpuTexture* texture) {
  if (texture == nullptr) return {};
  return TextureView{texture->Texels(), texture->Width(), texture->Height(), texture->RowPitch(),
                     static_cast<PixelFormat>(texture->PixelFormat())};
}

bool Readable(const TextureView& view) {
  return !view.Empty() && (view.format == PixelFormat::R8Unorm || view.format == PixelFormat::BGRA8Unorm ||
                           view.format == PixelFormat::RGBA16Float);
}

template <typename T>
const T* BufferOf(const SoftGpuBufferBinding& binding, std::uint32_t& count) {
  count = static_cast<std::uint32_t>(std::min<std::size_t>(binding.Size() / sizeof(T), 0xFFFFFFFFu));
  return count == 0 ? nullptr : reinterpret_cast<const T*>(binding.Data());
}

// Rows [begin, end) of the scissor, cut into bands for the pool.
template <typename BandFunction>
void ForBands(const SoftGpuDrawCall& call, BandFunction&& band) {
  const std::uint32_t top = call.scissor.y, bottom = call.scissor.y + call.scissor.height;
  if (bottom <= top) return;
  const std::uint32_t bands = (bottom - top + kBandRows - 1) / kBandRows;
  auto run = [&](unsigned first, unsigned last) {
    for (unsigned b = first; b < last; ++b) {
      const std::uint32_t y0 = top + b * kBandRows;
      band(y0, std::min(bottom, y0 + kBandRows));
    }
  };
  if (call.pool == nullptr) {
    run(0, bands);
  } else {
    call.pool->ForRange(bands, 1, run);
  }
}

class UiProgram final : public SoftGpuRenderProgram {
 public:
  bool Draw(const SoftGpuDrawCall& call, std::string* error) const override {
    const TextureView target = ViewOf(call.target);
    if (target.format != PixelFormat::BGRA8Unorm && target.format != PixelFormat::RGBA16Float) {
      *error = "the UI program draws into BGRA8 unorm or RGBA16 float targets only";
      return false;
    }
    const SoftGpuBufferBinding& frameBinding = call.bindings->vertexBuffers[0];
    if (frameBinding.Size() < sizeof(FrameConstants)) {
      *error = "the UI program needs its frame constants in vertex buffer 0";
      return false;
    }
    UiDrawBindings b;
    std::memcpy(&b.frame, frameBinding.Data(), sizeof b.frame);
    b.frame.baseInstance += call.baseInstance;
    b.primitives = BufferOf<Primitive>(call.bindings->vertexBuffers[1], b.primitiveCount);
    b.transforms = BufferOf<Transform>(call.bindings->vertexBuffers[2], b.transformCount);
    b.colorMatrices = BufferOf<ColorMatrix>(call.bindings->fragmentBuffers[0], b.colorMatrixCount);
    const SoftGpuBufferBinding& rangeBinding = call.bindings->fragmentBuffers[1];
    if (rangeBinding.Size() >= sizeof(RangeConstants)) std::memcpy(&b.range, rangeBinding.Data(), sizeof b.range);
    b.atlas = ViewOf(call.bindings->fragmentTextures[0].get());
    b.image = ViewOf(call.bindings->fragmentTextures[1].get());
    if (!Readable(b.atlas) || b.atlas.format != PixelFormat::R8Unorm || !Readable(b.image)) {
      *error = "the UI program needs an R8 atlas at fragment texture 0 and an image at fragment texture 1";
      return false;
    }
    b.instanceCount = call.instanceCount;
    // Instances beyond the buffer draw nothing, as an out-of-range read
    // would on the device.
    std::vector<InstanceSetup> setups;
    RunUiVertexStage(b, target.width, target.height, setups);
    const std::int32_t sx0 = static_cast<std::int32_t>(call.scissor.x);
    const std::int32_t sx1 = static_cast<std::int32_t>(call.scissor.x + call.scissor.width);
    for (InstanceSetup& s : setups) {
      s.x0 = std::max(s.x0, sx0);
      s.x1 = std::min(s.x1, sx1);
    }
    ForBands(call, [&](std::uint32_t y0, std::uint32_t y1) {
      RunUiFragmentStage(b, setups.data(), setups.size(), target, y0, y1);
    });
    return true;
  }
};

class LayerProgram final : public SoftGpuRenderProgram {
 public:
  bool Draw(const SoftGpuDrawCall& call, std::string* error) const override {
    const TextureView target = ViewOf(call.target);
    const TextureView artwork = ViewOf(call.bindings->fragmentTextures[0].get());
    const SoftGpuBufferBinding& parameters = call.bindings->fragmentBuffers[0];
    if (target.format != PixelFormat::BGRA8Unorm || !Readable(artwork) ||
        parameters.Size() < sizeof(LayerParameters)) {
      *error = "the layer program needs a BGRA8 target, the artwork at fragment texture 0 and its parameters";
      return false;
    }
    LayerParameters p;
    std::memcpy(&p, parameters.Data(), sizeof p);
    ForBands(call, [&](std::uint32_t y0, std::uint32_t y1) { RunLayerComposite(p, artwork, target, y0, y1); });
    return true;
  }
};

class Source final : public SoftGpuShaderSource {
 public:
  bool Compile(bool, std::string*) const override { return true; }
  bool HasFunction(std::string_view name) const override {
    return name == "uiVertex" || name == "uiFragment" || name == "layerVertex" || name == "layerFragment";
  }
  std::shared_ptr<const SoftGpuRenderProgram> LinkRenderProgram(const SoftGpuRenderPipelineDescriptor& d, bool,
                                                                 std::string* error) const override {
    if (d.vertexFunction == "uiVertex" && d.fragmentFunction == "uiFragment") {
      if (d.colorPixelFormat != SoftGpuPixelFormat::kBgra8Unorm &&
          d.colorPixelFormat != SoftGpuPixelFormat::kRgba16Float) {
        *error = "the UI program has no variant for that pixel format";
        return nullptr;
      }
      return std::make_shared<UiProgram>();
    }
    if (d.vertexFunction == "layerVertex" && d.fragmentFunction == "layerFragment") {
      if (d.colorPixelFormat != SoftGpuPixelFormat::kBgra8Unorm) {
        *error = "the layer program draws into BGRA8 unorm targets only";
        return nullptr;
      }
      return std::make_shared<LayerProgram>();
    }
    *error = "no function pair " + d.vertexFunction + " / " + d.fragmentFunction + " in the interface's source";
    return nullptr;
  }
};

}  // namespace

std::shared_ptr<const SoftGpuShaderSource> UiShaderSource() {
  static const std::shared_ptr<const SoftGpuShaderSource> source = std::make_shared<Source>();
  return source;
}

}  // namespace shaders::ui
