#include "reelmint/gfx/transition_renderer.h"

#include <array>
#include <atomic>
#include <utility>
#include <vector>

#include "reelmint/gfx/transition_excursion_driver.h"
#include "reelmint/gfx/transition_renderer_shader.h"
#include "reelmint/project/smart_transition_catalog.h"
#include "shaders/transitions/transition_fragment.h"
#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_compute.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_render.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/ui/gpu_write_sync.h"
#include "zo/ui/graphics_device.h"

namespace rmt::gfx {
namespace {

using zo::platform::SoftGpuPixelFormat;
using Texture = std::shared_ptr<zo::platform::SoftGpuTexture>;

constexpr std::uint32_t kCapDepth = 1u << 0;
constexpr std::uint32_t kCapExtraInputTimes = 1u << 7;
constexpr std::uint32_t kCapAccepted = kCapExtraInputTimes | (1u << 8);

// The depth-stencil state passes would draw with: compare always, no writes.
// Passes here never test depth; the record is kept so that a pipeline can
// say whether one exists.
struct DepthState {
  bool compareAlways = true;
  bool depthWrites = false;
};

struct Surface {
  Texture texture;
  std::int32_t width = 0;
  std::int32_t height = 0;
  SoftGpuPixelFormat format = SoftGpuPixelFormat::kInvalid;
};

struct SlotResources {
  std::string key;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t capabilities = 0;
  std::vector<Surface> surfaces;
  std::vector<std::shared_ptr<Surface>> outputs;  // the output ring

  // Outputs still held by consumers live on until their last holder lets go.
  void Reset() {
    key.clear();
    width = 0;
    height = 0;
    capabilities = 0;
    surfaces.clear();
    outputs.clear();
  }
};

struct PipelineKey {
  std::string package;
  std::int32_t shader = 0;
  std::uint32_t capabilities = 0;
  std::uint32_t blend = 0;
  SoftGpuPixelFormat format = SoftGpuPixelFormat::kInvalid;
  bool testFixture = false;

  bool operator==(const PipelineKey&) const = default;
};

struct Pipeline {
  PipelineKey key;
  std::shared_ptr<zo::platform::SoftGpuComputePipelineState> state;
  shaders::transitions::TransitionFragment fragment = nullptr;
};

SoftGpuPixelFormat SurfaceFormat(std::uint32_t format) {
  switch (format) {
    case kTransitionSurfaceRgba8:
      return SoftGpuPixelFormat::kRgba8Unorm;
    case kTransitionSurfaceR8:
      return SoftGpuPixelFormat::kR8Unorm;
    default:
      return SoftGpuPixelFormat::kRgba16Float;
  }
}

// The compositor's own output formats.
bool SampleableInput(SoftGpuPixelFormat format) {
  return format == SoftGpuPixelFormat::kRgba16Float || format == SoftGpuPixelFormat::kBgra8Unorm ||
         format == SoftGpuPixelFormat::kBgr10A2Unorm;
}

std::string MetalError(std::string_view start, const std::string* error) {
  std::string text(start);
  if (error != nullptr && !error->empty()) text += ": " + *error;
  text += ".";
  return text;
}

}  // namespace

struct TransitionRenderer::Impl {
  std::shared_ptr<zo::ui::GraphicsDevice> device;
  TransitionExcursionDriver driver;
  std::array<SlotResources, TransitionPool::kSlotCount> slots;
  std::shared_ptr<zo::platform::SoftGpuDevice> metalDevice;
  std::shared_ptr<zo::platform::SoftGpuCommandQueue> commandQueue;
  std::shared_ptr<zo::platform::SoftGpuLibrary> library;
  bool vertexFunction = false;  // the library's "VSTransition" was found
  std::shared_ptr<zo::platform::SoftGpuSamplerState> linearSampler;
  std::shared_ptr<zo::platform::SoftGpuSamplerState> nearestSampler;
  std::unique_ptr<DepthState> depthState;
  std::vector<Pipeline> pipelines;
  std::string lastError;
  bool ready = false;
  bool testFixtureShader = false;
  std::uint64_t creationCount = 0;
  std::uint32_t lastPassCount = 0;
  std::uint32_t lastSurfaceCount = 0;

  bool EnsureDeviceState();
  void ReleaseDeviceState();
  bool CreateSurface(std::int32_t width, std::int32_t height, SoftGpuPixelFormat format, Surface& surface);
  // The index of the cached pipeline for `key`, built when missing.
  std::optional<std::size_t> EnsurePipeline(const PipelineKey& key);
  void ReleaseSlot(std::uint64_t slot);
  std::optional<TransitionSurface> Fail(std::uint64_t slot, std::string sentence);
};

void TransitionRenderer::Impl::ReleaseDeviceState() {
  library.reset();
  vertexFunction = false;
  linearSampler.reset();
  nearestSampler.reset();
  depthState.reset();
  commandQueue.reset();
}

bool TransitionRenderer::Impl::EnsureDeviceState() {
  if (ready) return true;
  if (device == nullptr) {
    lastError = "The graphics device is unavailable. Restart the editor and try again.";
    return false;
  }
  metalDevice = zo::platform::SoftGpuRetain<zo::platform::SoftGpuDevice>(device->NativeDevice());
  if (metalDevice == nullptr) {
    lastError = "The shared graphics device is not Metal.";
    return false;
  }
  commandQueue = metalDevice->NewCommandQueue();
  if (commandQueue == nullptr) {
    lastError = "Metal could not create a Smart Transition command queue.";
    return false;
  }
  std::string compileError;
  library = metalDevice->NewLibrary(detail::TransitionShaderSource(nullptr), true, &compileError);
  if (library == nullptr) {
    commandQueue.reset();
    lastError = MetalError("Metal could not compile the Smart Transition shader library", &compileError);
    return false;
  }
  vertexFunction = library->HasFunction("VSTransition");
  if (!vertexFunction) {
    ReleaseDeviceState();
    lastError = "The Smart Transition shader library has no VSTransition entry point.";
    return false;
  }
  zo::platform::SoftGpuSamplerDescriptor sampler;
  sampler.minFilter = zo::platform::SoftGpuSamplerFilter::kLinear;
  sampler.magFilter = zo::platform::SoftGpuSamplerFilter::kLinear;
  linearSampler = metalDevice->NewSamplerState(sampler);
  sampler.minFilter = zo::platform::SoftGpuSamplerFilter::kNearest;
  sampler.magFilter = zo::platform::SoftGpuSamplerFilter::kNearest;
  nearestSampler = metalDevice->NewSamplerState(sampler);
  depthState = std::make_unique<DepthState>();
  if (linearSampler == nullptr || nearestSampler == nullptr || depthState == nullptr) {
    ReleaseDeviceState();
    lastError = "The Smart Transition renderer could not initialize its Metal state.";
    return false;
  }
  ++creationCount;
  ready = true;
  return true;
}

bool TransitionRenderer::Impl::CreateSurface(std::int32_t width, std::int32_t height, SoftGpuPixelFormat format,
                                             Surface& surface) {
  zo::platform::SoftGpuTextureDescriptor descriptor;
  descriptor.type = zo::platform::SoftGpuTextureType::k2D;
  descriptor.pixelFormat = format;
  descriptor.width = static_cast<std::uint32_t>(width);
  descriptor.height = static_cast<std::uint32_t>(height);
  descriptor.mipmapped = false;
  // Passes are dispatches here, so the target is written as well as drawn to.
  descriptor.usage = zo::platform::kSoftGpuUsageShaderRead | zo::platform::kSoftGpuUsageRenderTarget |
                     zo::platform::kSoftGpuUsageShaderWrite;
  descriptor.storageMode = zo::platform::SoftGpuStorageMode::kPrivate;
  Texture texture = width > 0 && height > 0 ? metalDevice->NewTexture(descriptor) : nullptr;
  if (texture == nullptr) {
    lastError = "The GPU could not allocate a Smart Transition surface.";
    return false;
  }
  ++creationCount;
  surface.texture = std::move(texture);
  surface.width = width;
  surface.height = height;
  surface.format = format;
  return true;
}

std::optional<std::size_t> TransitionRenderer::Impl::EnsurePipeline(const PipelineKey& key) {
  for (std::size_t i = 0; i < pipelines.size(); ++i) {
    if (pipelines[i].key == key) return i;
  }
  shaders::transitions::TransitionFragment fragment = nullptr;
  if (key.testFixture) {
    fragment = detail::TransitionFixtureFragment();
  } else if (key.shader == 0) {
    fragment = shaders::transitions::FindTransitionFragment(key.package);
  }
  if (fragment == nullptr) {
    lastError = "This build has no Metal shader for the transition package " + key.package + " pass " +
                std::to_string(key.shader) + ".";
    return std::nullopt;
  }
  if ((key.capabilities & kCapDepth) != 0 || depthState == nullptr) {
    lastError = "A Smart Transition pipeline asked for a depth attachment, which this renderer does not provide.";
    return std::nullopt;
  }
  // The prelude followed by the package's fragment, compiled afresh; the
  // library is not kept once the pipeline exists.
  std::string error;
  std::shared_ptr<zo::platform::SoftGpuLibrary> packageLibrary =
      metalDevice->NewLibrary(detail::TransitionShaderSource(fragment), true, &error);
  if (packageLibrary == nullptr) {
    lastError = MetalError("A Smart Transition shader could not be compiled", &error);
    return std::nullopt;
  }
  if (!packageLibrary->HasFunction("PSTransition")) {
    lastError = "The Smart Transition shader for package " + key.package + " has no PSTransition entry point.";
    return std::nullopt;
  }
  std::shared_ptr<zo::platform::SoftGpuComputePipelineState> state =
      metalDevice->NewComputePipelineState(packageLibrary, "PSTransition", &error);
  if (state == nullptr) {
    lastError = MetalError("A Smart Transition pipeline could not be created", &error);
    return std::nullopt;
  }
  pipelines.push_back({key, std::move(state), fragment});
  ++creationCount;
  return pipelines.size() - 1;
}

void TransitionRenderer::Impl::ReleaseSlot(std::uint64_t slot) {
  if (slot >= slots.size()) return;
  slots[slot].Reset();
  driver.pool().Clear(slot);
}

std::optional<TransitionSurface> TransitionRenderer::Impl::Fail(std::uint64_t slot, std::string sentence) {
  ReleaseSlot(slot);
  if (!sentence.empty()) lastError = std::move(sentence);
  return std::nullopt;
}

TransitionRenderer::TransitionRenderer() : impl_(std::make_unique<Impl>()) {}
TransitionRenderer::~TransitionRenderer() = default;

void TransitionRenderer::Configure(std::shared_ptr<zo::ui::GraphicsDevice> device) {
  if (device == impl_->device) return;
  impl_ = std::make_unique<Impl>();
  impl_->device = std::move(device);
  if (lookup_ != nullptr) impl_->driver.SetProgramLookupForTesting(lookup_);
}

void TransitionRenderer::SetProgramLookupForTesting(ProgramLookup lookup) {
  lookup_ = lookup;
  impl_->driver.SetProgramLookupForTesting(lookup);
}

std::optional<TransitionSurface> TransitionRenderer::Render(const TransitionRenderRequest& request) {
  Impl& impl = *impl_;
  impl.lastError.clear();
  impl.lastPassCount = 0;
  impl.lastSurfaceCount = 0;

  TransitionDispatch dispatch;
  if (!impl.driver.Prepare(request, &dispatch, &impl.lastError)) return std::nullopt;
  const std::uint64_t slot = dispatch.slot;
  const std::string& id = dispatch.package->id;
  // The pool has already let the evicted slots go (one of them may be this
  // frame's own slot, granted afresh): only their surfaces go here.
  for (std::uint64_t evicted : dispatch.evicted) {
    if (evicted < impl.slots.size()) impl.slots[evicted].Reset();
  }

  const std::uint32_t unsupported = dispatch.capabilities & ~kCapAccepted;
  if (unsupported != 0) {
    return impl.Fail(slot, "The transition package " + id +
                               " declares a capability this renderer does not provide yet (capability bits " +
                               std::to_string(unsupported) +
                               "). The 3D substrate and the generators are phase T3 onward.");
  }
  const TransitionFramePlan& plan = dispatch.plan;
  if (plan.depth || plan.shadowMapSize > 0 || plan.geometry != 0 || plan.supersample != 1) {
    return impl.Fail(slot, "The transition package " + id +
                               " planned depth, geometry, a shadow map, or supersampling, none of which this "
                               "renderer provides yet.");
  }
  if (!impl.EnsureDeviceState()) return impl.Fail(slot, {});

  SlotResources& resources = impl.slots[slot];
  resources.key = id;
  resources.width = dispatch.width;
  resources.height = dispatch.height;
  resources.capabilities = dispatch.capabilities;

  // Surfaces, kept when they still fit.
  resources.surfaces.resize(plan.surfaces.size());
  for (std::size_t i = 0; i < plan.surfaces.size(); ++i) {
    const TransitionSurfaceRequest& wanted = plan.surfaces[i];
    const SoftGpuPixelFormat format = SurfaceFormat(wanted.format);
    Surface& surface = resources.surfaces[i];
    if (surface.texture != nullptr && surface.width == wanted.width && surface.height == wanted.height &&
        surface.format == format) {
      continue;
    }
    surface = Surface{};
    if (!impl.CreateSurface(wanted.width, wanted.height, format, surface)) return impl.Fail(slot, {});
  }

  // The output ring: the first output nobody else holds, at this size.
  const std::int32_t width = dispatch.width;
  const std::int32_t height = dispatch.height;
  std::shared_ptr<Surface> output;
  for (const std::shared_ptr<Surface>& candidate : resources.outputs) {
    if (candidate.use_count() == 1 && candidate->texture != nullptr && candidate->width == width &&
        candidate->height == height && candidate->format == SoftGpuPixelFormat::kRgba16Float) {
      output = candidate;
      break;
    }
  }
  // use_count() reads the count relaxed: the fence orders the last holder's
  // reads of a reused output (made before it let go) before this frame's writes.
  if (output != nullptr) std::atomic_thread_fence(std::memory_order_acquire);
  if (output == nullptr) {
    std::erase_if(resources.outputs, [](const std::shared_ptr<Surface>& entry) { return entry.use_count() == 1; });
    if (resources.outputs.size() >= 2) {
      return impl.Fail(slot,
                       "The previous Smart Transition frames are still in use. Try again after the current "
                       "composite finishes.");
    }
    auto made = std::make_shared<Surface>();
    if (!impl.CreateSurface(width, height, SoftGpuPixelFormat::kRgba16Float, *made)) return impl.Fail(slot, {});
    resources.outputs.push_back(made);
    output = std::move(made);
  }

  // Input pictures into their registers.
  std::array<Texture, 4> registers;
  for (const TransitionInputRequest& input : plan.inputs) {
    const TransitionInputFrame* found = nullptr;
    for (const TransitionInputFrame& frame : request.frames) {
      if (frame.request == input) {
        found = &frame;
        break;
      }
    }
    Texture texture = found != nullptr ? zo::platform::SoftGpuRetain<zo::platform::SoftGpuTexture>(found->texture)
                                       : nullptr;
    if (texture == nullptr) return impl.Fail(slot, "A Smart Transition input frame has no texture.");
    if (!SampleableInput(texture->PixelFormat())) {
      return impl.Fail(slot,
                       "A Smart Transition was handed a picture in a format the excursion cannot sample. It takes "
                       "the compositor's own output formats and does not convert its inputs.");
    }
    registers[TransitionInputRegister(input)] = std::move(texture);
  }

  // Pipelines, by key.
  // Indices, since building a pipeline may move the cache.
  std::vector<std::size_t> passPipelines;
  passPipelines.reserve(dispatch.passes.size());
  for (const TransitionPass& pass : dispatch.passes) {
    PipelineKey key;
    key.package = id;
    key.shader = pass.shader;
    key.capabilities = dispatch.capabilities;
    key.blend = pass.blend;
    key.format = pass.target < 0 ? SoftGpuPixelFormat::kRgba16Float
                                 : resources.surfaces[static_cast<std::size_t>(pass.target)].format;
    key.testFixture = impl.testFixtureShader;
    const std::optional<std::size_t> pipeline = impl.EnsurePipeline(key);
    if (!pipeline) return impl.Fail(slot, {});
    passPipelines.push_back(*pipeline);
  }

  std::shared_ptr<zo::platform::SoftGpuCommandBuffer> commandBuffer = impl.commandQueue->NewCommandBuffer();
  if (commandBuffer == nullptr) return impl.Fail(slot, "Metal could not create a Smart Transition command buffer.");
  for (const TransitionInputFrame& frame : request.frames) {
    if (frame.texture != nullptr) zo::ui::EncodeMetalGpuRead(frame.texture, commandBuffer->Handle(), frame.keeper);
  }

  // Passes, in order; each target is cleared on its first draw of the frame.
  std::array<bool, kTransitionMaxSurfaces + 1> drawn{};
  for (std::size_t p = 0; p < dispatch.passes.size(); ++p) {
    const TransitionPass& pass = dispatch.passes[p];
    const bool toOutput = pass.target < 0;
    const std::size_t mark = toOutput ? kTransitionMaxSurfaces : static_cast<std::size_t>(pass.target);
    const Surface& target = toOutput ? *output : resources.surfaces[static_cast<std::size_t>(pass.target)];
    detail::TransitionPassState state;
    const Pipeline& pipeline = impl.pipelines[passPipelines[p]];
    state.fragment = pipeline.fragment;
    state.blend = pass.blend <= kTransitionBlendAdditive ? pass.blend : kTransitionBlendReplace;
    state.clear = drawn[mark] ? 0 : 1;
    drawn[mark] = true;

    std::unique_ptr<zo::platform::SoftGpuComputeCommandEncoder> encoder = commandBuffer->MakeComputeCommandEncoder();
    if (encoder == nullptr) return impl.Fail(slot, "Metal could not encode a Smart Transition pass.");
    encoder->SetComputePipelineState(pipeline.state);
    encoder->SetBytes(pass.constants.data(), kTransitionConstantBytes, detail::kTransitionConstantBufferSlot);
    std::array<Texture, shaders::transitions::kTransitionTextureSlots> bound;
    for (const TransitionPassInput& input : pass.inputs) {
      if (input.fromFrame) {
        if (input.frame.moment != TransitionInputMoment::kNow && (dispatch.capabilities & kCapExtraInputTimes) == 0) {
          encoder->EndEncoding();
          return impl.Fail(slot, "The transition package " + id +
                                     " sampled a frame at another time without declaring extra input times.");
        }
        const std::uint32_t index = TransitionInputRegister(input.frame);
        if (index < registers.size()) bound[index] = registers[index];
      } else if (input.surface >= 0 && static_cast<std::size_t>(input.surface) < resources.surfaces.size()) {
        bound[shaders::transitions::kTransitionFirstSurfaceSlot + static_cast<std::size_t>(input.surface)] =
            resources.surfaces[static_cast<std::size_t>(input.surface)].texture;
      }
    }
    for (std::size_t i = 0; i < bound.size(); ++i) encoder->SetTexture(bound[i], static_cast<std::uint32_t>(i));
    encoder->SetTexture(target.texture, detail::kTransitionTargetTextureSlot);
    encoder->SetBytes(&state, sizeof state, detail::kTransitionPassStateBufferSlot);
    encoder->DispatchThreads(static_cast<std::uint32_t>(target.width), static_cast<std::uint32_t>(target.height));
    encoder->EndEncoding();
  }

  if (!zo::ui::PublishMetalGpuWrite(output->texture->Handle(), commandBuffer->Handle(), output)) {
    return impl.Fail(slot, "Metal could not synchronize the Smart Transition output.");
  }
  commandBuffer->Commit();
  impl.lastPassCount = static_cast<std::uint32_t>(dispatch.passes.size());
  impl.lastSurfaceCount = static_cast<std::uint32_t>(plan.surfaces.size());

  TransitionSurface surface;
  surface.texture = output->texture->Handle();
  surface.keeper = output;
  surface.width = width;
  surface.height = height;
  return surface;
}

void TransitionRenderer::StepResidency() {
  Impl& impl = *impl_;
  for (std::uint64_t slot : impl.driver.pool().Step()) impl.ReleaseSlot(slot);
}

void TransitionRenderer::Release() {
  Impl& impl = *impl_;
  for (std::uint64_t slot = 0; slot < impl.slots.size(); ++slot) impl.ReleaseSlot(slot);
  impl.pipelines.clear();
  impl.ReleaseDeviceState();
  impl.ready = false;
}

TransitionResidency TransitionRenderer::Residency() const {
  const Impl& impl = *impl_;
  TransitionResidency residency;
  residency.residentBytes = impl.driver.pool().ResidentBytes();
  residency.residentSlots = impl.driver.pool().ResidentSlots();
  residency.pipelines = static_cast<std::uint32_t>(impl.pipelines.size());
  residency.ready = impl.ready;
  return residency;
}

const std::string& TransitionRenderer::LastError() const { return impl_->lastError; }
std::uint32_t TransitionRenderer::LastPassCount() const { return impl_->lastPassCount; }
std::uint32_t TransitionRenderer::LastSurfaceCount() const { return impl_->lastSurfaceCount; }
std::uint64_t TransitionRenderer::CreationCount() const { return impl_->creationCount; }
void TransitionRenderer::SetTestFixtureShaderEnabled(bool enabled) { impl_->testFixtureShader = enabled; }

}  // namespace rmt::gfx
