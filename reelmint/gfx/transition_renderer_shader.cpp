#include "reelmint/gfx/transition_renderer_shader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "shaders/compositor/layer_read.h"
#include "shaders/ui/half_float.h"
#include "zo/platform/soft_gpu_compute.h"
#include "zo/platform/soft_gpu_render.h"
#include "zo/platform/soft_gpu_texels.h"

namespace rmt::gfx::detail {
namespace {

using shaders::transitions::Float2;
using shaders::transitions::Float4;
using shaders::transitions::TransitionContext;
using shaders::transitions::TransitionFragment;
using zo::platform::SoftGpuKernel;
using zo::platform::SoftGpuKernelArguments;
using zo::platform::SoftGpuKernelTexture;
using zo::platform::SoftGpuKernelTile;
using zo::platform::SoftGpuPixelFormat;

constexpr std::string_view kVertexFunction = "VSTransition";
constexpr std::string_view kFragmentFunction = "PSTransition";

bool WritableFormat(SoftGpuPixelFormat format) {
  return format == SoftGpuPixelFormat::kRgba16Float || format == SoftGpuPixelFormat::kRgba8Unorm ||
         format == SoftGpuPixelFormat::kR8Unorm;
}

bool ValidatePass(const SoftGpuKernelArguments& arguments, std::string* error) {
  const SoftGpuKernelTexture& target = arguments.textures[kTransitionTargetTextureSlot];
  if (target.Empty() || !WritableFormat(target.format) ||
      target.rowBytes < std::size_t{target.width} * zo::platform::SoftGpuBytesPerPixel(target.format)) {
    *error = "PSTransition needs an RGBA16 float, RGBA8 or R8 target at texture 10.";
    return false;
  }
  const auto& constants = arguments.buffers[kTransitionConstantBufferSlot];
  const auto& state = arguments.buffers[kTransitionPassStateBufferSlot];
  if (constants.bytes == nullptr || constants.length < sizeof(shaders::transitions::TransitionConstants) ||
      state.bytes == nullptr || state.length < sizeof(TransitionPassState)) {
    *error = "PSTransition needs its constant block at buffer 0 and its pass state at buffer 1.";
    return false;
  }
  TransitionPassState pass;
  std::memcpy(&pass, state.bytes, sizeof pass);
  if (pass.fragment == nullptr) {
    *error = "PSTransition was dispatched without a fragment.";
    return false;
  }
  if (arguments.gridWidth != target.width || arguments.gridHeight != target.height) {
    *error = "PSTransition covers its whole target.";
    return false;
  }
  return true;
}

// Fixed-function blend of the pass into what the target holds.
void BlendInto(std::uint32_t blend, const float* destination, float* colour) {
  if (blend == 1) {
    const float keep = 1.0f - colour[3];
    for (int c = 0; c < 4; ++c) colour[c] += destination[c] * keep;
  } else if (blend == 2) {
    for (int c = 0; c < 4; ++c) colour[c] += destination[c];
  }
}

void RunPass(const SoftGpuKernelArguments& arguments, const SoftGpuKernelTile& tile) {
  TransitionPassState pass;
  std::memcpy(&pass, arguments.buffers[kTransitionPassStateBufferSlot].bytes, sizeof pass);
  const auto& constants = arguments.buffers[kTransitionConstantBufferSlot];
  TransitionContext context;
  std::memcpy(&context.constants, constants.bytes, sizeof context.constants);
  for (std::size_t i = 0; i < shaders::transitions::kTransitionTextureSlots; ++i) {
    context.textures[i] = arguments.textures[i];
  }
  context.constantBytes = static_cast<const std::byte*>(constants.bytes);
  context.constantSize = constants.length;

  const SoftGpuKernelTexture& target = arguments.textures[kTransitionTargetTextureSlot];
  const float width = static_cast<float>(target.width);
  const float height = static_cast<float>(target.height);
  const std::uint32_t bytesPerPixel = zo::platform::SoftGpuBytesPerPixel(target.format);
  const bool half = target.format == SoftGpuPixelFormat::kRgba16Float;
  const bool load = pass.clear == 0 && (pass.blend == 1 || pass.blend == 2);

  constexpr std::uint32_t kRun = 64;
  std::array<float, 4 * kRun> colours;
  std::array<std::uint16_t, 4 * kRun> halves;
  for (std::uint32_t y = tile.y0; y < tile.y1; ++y) {
    std::uint8_t* row = target.texels + std::size_t{y} * target.rowBytes;
    const float py = static_cast<float>(y) + 0.5f;
    for (std::uint32_t x0 = tile.x0; x0 < tile.x1; x0 += kRun) {
      const std::uint32_t count = std::min(kRun, tile.x1 - x0);
      for (std::uint32_t i = 0; i < count; ++i) {
        const Float2 position{static_cast<float>(x0 + i) + 0.5f, py};
        const Float4 c = pass.fragment(context, position, Float2{position.x / width, position.y / height});
        float* out = colours.data() + std::size_t{i} * 4;
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
        out[3] = c.a;
      }
      std::uint8_t* texel = row + std::size_t{x0} * bytesPerPixel;
      if (load) {
        float destination[4 * kRun];
        if (half) {
          std::memcpy(halves.data(), texel, std::size_t{count} * 8);
          shaders::ui::HalvesToFloats(halves.data(), destination, std::size_t{count} * 4);
        } else {
          for (std::uint32_t i = 0; i < count; ++i) {
            const auto d = zo::platform::SoftGpuDecodeTexel(target.format, texel + std::size_t{i} * bytesPerPixel);
            std::memcpy(destination + std::size_t{i} * 4, d.data(), sizeof(float) * 4);
          }
        }
        for (std::uint32_t i = 0; i < count; ++i) {
          BlendInto(pass.blend, destination + std::size_t{i} * 4, colours.data() + std::size_t{i} * 4);
        }
      }
      if (half) {
        shaders::ui::FloatsToHalves(colours.data(), halves.data(), std::size_t{count} * 4);
        std::memcpy(texel, halves.data(), std::size_t{count} * 8);
      } else {
        for (std::uint32_t i = 0; i < count; ++i) {
          const float* c = colours.data() + std::size_t{i} * 4;
          zo::platform::SoftGpuEncodeTexel(target.format, {c[0], c[1], c[2], c[3]},
                                           texel + std::size_t{i} * bytesPerPixel);
        }
      }
    }
  }
}

constexpr SoftGpuKernel kPassKernel{kFragmentFunction, &ValidatePass, &RunPass};

class TransitionSource final : public zo::platform::SoftGpuShaderSource {
 public:
  explicit TransitionSource(TransitionFragment fragment) : fragment_(fragment) {}

  bool Compile(bool, std::string*) const override { return true; }
  bool HasFunction(std::string_view name) const override {
    return name == kVertexFunction || (fragment_ != nullptr && name == kFragmentFunction);
  }
  std::shared_ptr<const zo::platform::SoftGpuRenderProgram> LinkRenderProgram(
      const zo::platform::SoftGpuRenderPipelineDescriptor&, bool, std::string* error) const override {
    *error = "transition passes run as dispatches of PSTransition";
    return nullptr;
  }
  const SoftGpuKernel* FindKernel(std::string_view name, bool) const override {
    return fragment_ != nullptr && name == kFragmentFunction ? &kPassKernel : nullptr;
  }

 private:
  TransitionFragment fragment_;
};

Float4 FixtureSide(const TransitionContext& context, std::size_t slot, float present, Float2 uv) {
  if (present <= 0.5f) return {};
  return shaders::compositor::SampleLinearClamp(context.textures[slot], uv.x, uv.y);
}

Float4 FixtureCrossfade(const TransitionContext& context, Float2, Float2 uv) {
  const Float2 at{std::clamp(uv.x, 0.0f, 1.0f), std::clamp(uv.y, 0.0f, 1.0f)};
  const auto& k = context.constants;
  Float4 outgoing = FixtureSide(context, shaders::transitions::kTransitionOutgoingSlot, k.hasOutgoing, at);
  Float4 incoming = FixtureSide(context, shaders::transitions::kTransitionIncomingSlot, k.hasIncoming, at);
  if (k.hasOutgoing <= 0.5f) outgoing = incoming;
  if (k.hasIncoming <= 0.5f) incoming = outgoing;
  const float t = std::clamp(k.progress, 0.0f, 1.0f);
  return {outgoing.r + (incoming.r - outgoing.r) * t, outgoing.g + (incoming.g - outgoing.g) * t,
          outgoing.b + (incoming.b - outgoing.b) * t, outgoing.a + (incoming.a - outgoing.a) * t};
}

}  // namespace

std::shared_ptr<const zo::platform::SoftGpuShaderSource> TransitionShaderSource(TransitionFragment fragment) {
  return std::make_shared<TransitionSource>(fragment);
}

TransitionFragment TransitionFixtureFragment() { return &FixtureCrossfade; }

}  // namespace rmt::gfx::detail
