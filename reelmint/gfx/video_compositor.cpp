// The composite pass: validation, slot lease, segments and records, the
// frame's one command buffer, the output colour stage, present, publish,
// commit and the optional wait.

#include "reelmint/gfx/video_compositor.h"

#include <cstdlib>
#include <cstring>

#include "reelmint/gfx/composite_field_rules.h"
#include "reelmint/gfx/composite_frame.h"
#include "reelmint/gfx/compositor_pass_seams.h"
#include "reelmint/gfx/surface_pass_encoders.h"
#include "reelmint/gfx/surface_rules.h"
#include "shaders/compositor/film_texture.h"
#include "shaders/compositor/output_pass.h"
#include "zo/core/cube_lut.h"
#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_compute.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/ui/gpu_write_sync.h"
#include "zo/ui/graphics_device.h"

namespace rmt::gfx {
namespace {

using zo::platform::SoftGpuCommandBufferStatus;

const char* Environment(const char* name) { return std::getenv(name); }

// Leases Backdrop plates from the compositor's caches for the record builder.
class PlateCaches final : public BackdropPlateSource {
 public:
  PlateCaches(VideoCompositor::Impl& impl, CompositorSlot& slot) : impl_(impl), slot_(slot) {}
  LeasedBackdropPlate AcquireHeld(const CompositeEffect& effect, std::uint32_t width, std::uint32_t height,
                                  CompositeBlendSpace space) override {
    bool hit = false;
    HeldBackdropEntry* entry = impl_.AcquireHeldBackdrop(effect, width, height, space, &hit);
    if (entry == nullptr) return {};
    return {entry->texture, entry, hit};
  }
  LeasedBackdropPlate AcquireAnimated(std::uint32_t width, std::uint32_t height, std::uint32_t divisor) override {
    return {impl_.AcquireAnimatedBackdrop(slot_, width, height, divisor), nullptr, false};
  }

 private:
  VideoCompositor::Impl& impl_;
  CompositorSlot& slot_;
};

// The owner of every returned picture: the slot stays leased while it lives.
struct Lease {
  explicit Lease(std::shared_ptr<CompositorSlot> slot) : slot(std::move(slot)) {}
  ~Lease() { slot->inUse.store(0, std::memory_order_release); }
  std::shared_ptr<CompositorSlot> slot;
};

bool OutputEffectPass(CompositeFrame& frame, std::uint64_t offset, bool pyramid) {
  auto& impl = frame.impl;
  if (!frame.PendingClear()) return false;
  CompositorSlot::EffectSurfaces* set = nullptr;
  if (pyramid) {
    set = impl.AcquireEffectSurfaces(*frame.slot, frame.Width(), frame.Height());
    shaders::compositor::LayerConstants none{};
    none.outputSize[0] = none.sourceSize[0] = frame.Width();
    none.outputSize[1] = none.sourceSize[1] = frame.Height();
    none.sourcePremultiplied = 1;
    none.sourceTransfer = 3;
    if (set == nullptr ||
        !EncodeLookPyramidPass(impl, frame.commandBuffer, *set, frame.Current(), nullptr, none, false, -1.0f)) {
      return false;
    }
  }
  ComputePass pass;
  pass.pipeline = impl.Pipeline(CompositorPipeline::kOutputEffect);
  pass.textures[0] = frame.Current();
  pass.textures[1] = frame.Other();
  if (set != nullptr) {
    for (std::size_t i = 0; i < 7; ++i) pass.textures[2 + i] = set->levels[i];
  }
  pass.buffers[0] = {frame.slot->effectBuffer, offset, nullptr, 0};
  pass.width = frame.Width();
  pass.height = frame.Height();
  if (pass.pipeline == nullptr || !EncodeComputePass(*frame.commandBuffer, pass)) return false;
  frame.Swap();
  return true;
}

bool OutputColorStage(CompositeFrame& frame) {
  const OutputRecords& o = frame.output;
  if (o.toneMap && !OutputEffectPass(frame, o.toneMapOffset, false)) return false;
  if (o.look && !OutputEffectPass(frame, o.lookOffset, o.lookNeedsPyramid)) return false;
  if (frame.request.outputLut != nullptr) {
    if (!frame.PendingClear()) return false;
    const zo::color::CubeLut& lut = *frame.request.outputLut;
    const shaders::compositor::MetalLutConstants constants =
        LutConstants(lut.domainMin.data(), lut.domainMax.data(), lut.size);
    ComputePass pass;
    pass.pipeline = frame.impl.Pipeline(CompositorPipeline::kOutputLut);
    pass.textures[0] = frame.Current();
    pass.textures[1] = frame.Other();
    pass.textures[2] = frame.impl.OutputLutTexture();
    pass.buffers[0] = {nullptr, 0, &constants, sizeof constants};
    pass.width = frame.Width();
    pass.height = frame.Height();
    if (pass.pipeline == nullptr || !EncodeComputePass(*frame.commandBuffer, pass)) return false;
    frame.Swap();
  }
  if (o.sdrConform && !OutputEffectPass(frame, o.sdrConformOffset, false)) return false;
  frame.outputApplied = true;
  return true;
}

}  // namespace

// ---- Impl ------------------------------------------------------------------

VideoCompositor::Impl::Impl(std::shared_ptr<zo::ui::GraphicsDevice> graphicsDevice,
                            std::shared_ptr<zo::platform::SoftGpuDevice> native)
    : CompositorResources(std::move(native)), graphics(std::move(graphicsDevice)) {}

VideoCompositor::Impl::~Impl() = default;

bool VideoCompositor::Impl::EnsurePipeline() {
  if (graphics == nullptr) {
    lastError = "No shared Metal device is configured.";
    return false;
  }
  if (Device() == nullptr) {
    lastError = "The shared graphics device is not Metal.";
    return false;
  }
  if (commandQueue == nullptr) {
    commandQueue = Device()->NewCommandQueue();
    if (commandQueue == nullptr) {
      lastError = "Metal could not create the compositor command queue.";
      return false;
    }
  }
  if (!libraryBuilt) {
    options = shaders::compositor::ReadKernelOptions(&Environment);
    libraryBuilt = true;
  }
  for (CompositorPipeline p : {CompositorPipeline::kClear, CompositorPipeline::kGeneralLayer,
                               CompositorPipeline::kSimplePlate, CompositorPipeline::kSegment,
                               CompositorPipeline::kPresent}) {
    if (!EnsureComputePipeline(p)) return false;
  }
  return true;
}

bool VideoCompositor::Impl::EnsureComputePipeline(CompositorPipeline pipeline) {
  return EnsurePassPipeline(Device().get(), options, PipelineFunctionName(pipeline),
                            &pipelines[static_cast<std::size_t>(pipeline)], &lastError);
}

ComputePipeline VideoCompositor::Impl::NamedPipeline(std::string_view function) {
  auto found = namedPipelines.find(function);
  if (found != namedPipelines.end()) return found->second;
  ComputePipeline pipeline;
  std::string error;
  if (!EnsurePassPipeline(Device().get(), options, function, &pipeline, &error)) {
    lastError = error;
    return nullptr;
  }
  namedPipelines.emplace(std::string(function), pipeline);
  return pipeline;
}

ComputePipeline VideoCompositor::Impl::LayerPipelineState(bool backdropOnly, bool presenting) const {
  const CompositorPipeline p = LayerPipeline(options, backdropOnly, presenting);
  return p == CompositorPipeline::kNone ? nullptr : Pipeline(p);
}

ComputePipeline VideoCompositor::Impl::PlatePipelineState(bool overlay) const {
  return Pipeline(PlatePipeline(options, overlay));
}

bool VideoCompositor::Impl::EnsureZeroDestination(std::uint32_t width, std::uint32_t height) {
  if (zeroDestination != nullptr && zeroDestination->Width() == width && zeroDestination->Height() == height) {
    return true;
  }
  zeroDestination = nullptr;
  // Storage starts zero-filled: transparent black.
  zeroDestination = NewSurface(width, height, static_cast<std::uint32_t>(zo::platform::SoftGpuPixelFormat::kRgba16Float),
                               false, 3);
  if (zeroDestination == nullptr) {
    lastError = "The shared GPU could not allocate the placement stage's empty destination.";
    return false;
  }
  return true;
}

bool EncodeComputePass(zo::platform::SoftGpuCommandBuffer& commandBuffer, const ComputePass& pass) {
  if (pass.pipeline == nullptr) return false;
  auto encoder = commandBuffer.MakeComputeCommandEncoder();
  if (encoder == nullptr) return false;
  encoder->SetComputePipelineState(pass.pipeline);
  for (std::size_t i = 0; i < pass.textures.size(); ++i) {
    if (pass.textures[i] != nullptr) encoder->SetTexture(pass.textures[i], static_cast<std::uint32_t>(i));
  }
  for (std::size_t i = 0; i < pass.buffers.size(); ++i) {
    const ComputePass::Buffer& b = pass.buffers[i];
    if (b.buffer != nullptr) {
      encoder->SetBuffer(b.buffer, static_cast<std::size_t>(b.offset), static_cast<std::uint32_t>(i));
    } else if (b.bytes != nullptr) {
      encoder->SetBytes(b.bytes, b.length, static_cast<std::uint32_t>(i));
    }
  }
  encoder->DispatchThreads(pass.width, pass.height);
  encoder->EndEncoding();
  return true;
}

// ---- Frame -----------------------------------------------------------------

bool CompositeFrame::PendingClear() {
  if (!nothingDrawn) return true;
  const float clearAlpha = request.transparentBackground ? 0.0f : 1.0f;
  ComputePass pass;
  pass.pipeline = impl.Pipeline(CompositorPipeline::kClear);
  pass.textures[0] = Current();
  pass.buffers[0] = {nullptr, 0, &clearAlpha, sizeof clearAlpha};
  pass.width = Width();
  pass.height = Height();
  if (!EncodeComputePass(*commandBuffer, pass)) return Fail("Metal could not encode the compositor clear pass.");
  nothingDrawn = false;
  return true;
}

bool CompositeFrame::Fail(const char* sentence) {
  if (impl.lastError.empty()) impl.lastError = sentence;
  return false;
}

shaders::compositor::PresentConstants PresentConstantsFor(const CompositeRequest& request) {
  shaders::compositor::PresentConstants p{};
  p.outputSize[0] = static_cast<std::uint32_t>(request.width);
  p.outputSize[1] = static_cast<std::uint32_t>(request.height);
  p.outputTransfer = TransferCode(request.outputTransfer);
  p.outputPrimaries = PrimariesCode(request.outputPrimaries);
  p.ditherSeed = request.ditherSeed;
  const std::int32_t depth = OutputDepth(request.outputBitDepth);
  p.ditherScale = depth == 8 ? 1.0f / 255.0f : depth == 10 ? 1.0f / 1023.0f : 0.0f;
  return p;
}

// ---- VideoCompositor -------------------------------------------------------

VideoCompositor::VideoCompositor() : impl_(std::make_unique<Impl>(nullptr, nullptr)) {}
VideoCompositor::~VideoCompositor() = default;

void VideoCompositor::Configure(std::shared_ptr<zo::ui::GraphicsDevice> device) {
  if (device == impl_->graphics) return;
  std::shared_ptr<zo::platform::SoftGpuDevice> native;
  if (device != nullptr) native = zo::platform::SoftGpuRetain<zo::platform::SoftGpuDevice>(device->NativeDevice());
  impl_ = std::make_unique<Impl>(std::move(device), std::move(native));
}

const std::string& VideoCompositor::LastError() const { return impl_->lastError; }

std::optional<CompositeSurface> VideoCompositor::Composite(const CompositeRequest& request, bool waitForCompletion) {
  Impl& impl = *impl_;
  impl.lastError.clear();
  for (const CompositeLayer& layer : request.layers) {
    if (!layer.error.empty()) {
      impl.lastError = layer.error;
      return std::nullopt;
    }
  }
  if (request.width < 1 || request.height < 1) {
    impl.lastError = "The composite output size is invalid.";
    return std::nullopt;
  }
  if (!impl.EnsurePipeline()) return std::nullopt;

  bool needsFilm = false;
  for (const CompositeLayer& layer : request.layers) {
    for (const CompositeEffect& effect : layer.effects) needsFilm = needsFilm || EffectNeedsFilmTexture(effect);
  }
  if (needsFilm && impl.filmTexture == nullptr) {
    impl.filmTexture = impl.graphics->CreateBgra8Texture(shaders::compositor::FilmTextureBgra(),
                                                         static_cast<int>(shaders::compositor::kFilmTextureSize),
                                                         static_cast<int>(shaders::compositor::kFilmTextureSize));
    if (impl.filmTexture == nullptr) {
      impl.lastError = "The film texture could not be uploaded.";
      return std::nullopt;
    }
  }

  const std::int32_t depth = OutputDepth(request.outputBitDepth);
  CompositeFrame frame(impl, request);
  frame.slot = impl.AcquireSlot(request.width, request.height, depth);
  if (frame.slot == nullptr) return std::nullopt;

  // From here a failure gives the slot back and unlocks the device.
  bool locked = false;
  auto fail = [&]() -> std::optional<CompositeSurface> {
    if (locked) impl.graphics->UnlockSubmission();
    if (frame.slot != nullptr) frame.slot->inUse.store(0, std::memory_order_release);
    return std::nullopt;
  };

  PlateCaches plates(impl, *frame.slot);
  frame.segments.resize(request.layers.size());
  for (std::size_t i = 0; i < request.layers.size(); ++i) {
    const SegmentStatus status =
        CutLayerSegments(request.layers[i], request.blendSpace, frame.records, plates, &frame.segments[i]);
    if (status == SegmentStatus::kRecordLimit) {
      impl.lastError = "The compositor effect stack exceeds the bounded 512-effect request limit.";
      return fail();
    }
    if (status != SegmentStatus::kOk) {
      if (impl.lastError.empty()) impl.lastError = "Metal could not assemble the compositor effect stack.";
      return fail();
    }
  }
  if (!AppendOutputRecords(request, frame.records, &frame.output)) {
    impl.lastError = "The output effect stack exceeds the bounded compositor request limit.";
    return fail();
  }
  if (request.outputEffectBoundary > request.layers.size()) {
    impl.lastError = "The output effect boundary is outside the compositor layer stack.";
    return fail();
  }

  // Pipelines this frame needs.
  auto ensure = [&](CompositorPipeline p) { return impl.EnsureComputePipeline(p); };
  for (std::size_t i = 0; i < request.layers.size(); ++i) {
    const CompositeLayer& layer = request.layers[i];
    if (!(LayerOpacity(layer) > 0.0f)) continue;
    for (const EffectSegment& segment : frame.segments[i]) {
      if (segment.blur && !ensure(PlanGaussianBlur(segment.blurRadius, 0.0f).small ? CompositorPipeline::kSmallBlur
                                                                                     : CompositorPipeline::kKawaseBlur)) {
        return fail();
      }
      if (segment.needsLookPyramid && !ensure(CompositorPipeline::kLookPyramid)) return fail();
      if (segment.drawPlate && !ensure(PlatePipeline(impl.options, segment.heldOverlayStyle))) return fail();
    }
    const EffectSegment& last = frame.segments[i].back();
    if (impl.options.specializedKernels && last.backdropOnly) {
      if (!ensure(CompositorPipeline::kBackdropOnlyLayer)) return fail();
      if (impl.options.fusedPresent && i + 1 == request.layers.size() &&
          !ensure(CompositorPipeline::kPresentingLayer)) {
        impl.lastError.clear();  // a separate present pass does instead
      }
    }
    if (!layer.solid && !layer.adjustment && layer.source != nullptr && TemporalSampleCount(layer) > 0 &&
        !ensure(CompositorPipeline::kShutterMix)) {
      return fail();
    }
  }
  if (frame.output.Any() && !ensure(CompositorPipeline::kOutputEffect)) return fail();
  if (frame.output.lookNeedsPyramid && !ensure(CompositorPipeline::kLookPyramid)) return fail();
  if (request.outputLut != nullptr && !ensure(CompositorPipeline::kOutputLut)) return fail();
  if (request.outputLut != nullptr && !impl.EnsureLut(request.outputLut)) return fail();

  const std::vector<std::uint8_t>& bytes = frame.records.Bytes();
  if (!impl.EnsureEffectBuffer(*frame.slot, bytes.size())) return fail();
  if (!bytes.empty()) std::memcpy(frame.slot->effectBuffer->Contents(), bytes.data(), bytes.size());

  impl.graphics->LockSubmission();
  locked = true;
  frame.commandBuffer = impl.commandQueue->NewCommandBuffer();
  if (frame.commandBuffer == nullptr) {
    impl.lastError = "Metal could not create a compositor command buffer.";
    return fail();
  }
  void* const reader = frame.commandBuffer->Handle();
  for (const CompositeLayer& layer : request.layers) {
    auto read = [&](void* texture, const std::shared_ptr<void>& owner) {
      if (texture != nullptr) zo::ui::EncodeMetalGpuRead(texture, reader, owner);
    };
    read(layer.alphaMask, layer.alphaMaskOwner);
    read(layer.source, layer.sourceOwner);
    read(layer.adjacent, layer.adjacentOwner);
    read(layer.stamp.texture, layer.stamp.owner);
    for (const auto& sample : layer.temporalSamples) read(sample.texture, sample.owner);
    for (const auto& plate : layer.generatedPlates) read(plate.texture, plate.owner);
  }

  for (std::size_t m = 0; m < request.layers.size(); ++m) {
    if (frame.OutputEffectsExist() && !frame.outputApplied && m == request.outputEffectBoundary &&
        !OutputColorStage(frame)) {
      impl.lastError = "Metal could not encode the output color effect stack.";
      return fail();
    }
    if (!(LayerOpacity(request.layers[m]) > 0.0f)) continue;
    if (!EncodeCompositeLayer(frame, m)) {
      if (impl.lastError.empty()) impl.lastError = "Metal could not encode the compositor layer pass.";
      return fail();
    }
  }
  if (frame.OutputEffectsExist() && !frame.outputApplied && request.outputEffectBoundary == request.layers.size() &&
      !OutputColorStage(frame)) {
    impl.lastError = "Metal could not encode the output color effect stack.";
    return fail();
  }
  if (!frame.presentedByLast) {
    if (!frame.PendingClear()) return fail();
    const shaders::compositor::PresentConstants present = PresentConstantsFor(request);
    ComputePass pass;
    pass.pipeline = impl.Pipeline(CompositorPipeline::kPresent);
    pass.textures[0] = frame.Current();
    pass.textures[1] = frame.slot->output;
    pass.buffers[0] = {nullptr, 0, &present, sizeof present};
    pass.width = frame.Width();
    pass.height = frame.Height();
    if (!EncodeComputePass(*frame.commandBuffer, pass)) {
      impl.lastError = "Metal could not encode the compositor present pass.";
      return fail();
    }
  }

  auto lease = std::make_shared<Lease>(frame.slot);
  if (!zo::ui::PublishMetalGpuWrite(frame.slot->output->Handle(), reader, lease)) {
    impl.lastError = "Metal could not synchronize the composite output.";
    return fail();
  }
  if (!frame.heldDrawn.empty()) {
    // A frame that fails on the GPU did not draw its held plates: they are
    // drawn again next time, whether or not anybody waits for this frame.
    frame.commandBuffer->AddCompletedHandler([flags = frame.heldDrawn](zo::platform::SoftGpuCommandBuffer& buffer) {
      if (buffer.Status() == SoftGpuCommandBufferStatus::kCompleted) return;
      for (const auto& ready : flags) ready->store(false, std::memory_order_release);
    });
  }
  frame.commandBuffer->Commit();
  frame.slot->lastCommandBuffer = frame.commandBuffer;
  impl.lastCommitted = frame.commandBuffer;
  impl.graphics->UnlockSubmission();
  locked = false;

  if (waitForCompletion) {
    frame.commandBuffer->WaitUntilCompleted();
    if (frame.commandBuffer->Status() != SoftGpuCommandBufferStatus::kCompleted) {
      for (const auto& ready : frame.heldDrawn) ready->store(false, std::memory_order_release);
      const std::string error = frame.commandBuffer->Error();
      impl.lastError = "The Metal compositor command failed: " + (error.empty() ? std::string("unknown error") : error);
      // Reported here, so the next lease of this slot does not report it again.
      frame.slot->lastCommandBuffer = nullptr;
      return std::nullopt;  // dropping the lease frees the slot
    }
  }
  CompositeSurface surface;
  surface.texture = frame.slot->output->Handle();
  surface.owner = lease;
  surface.width = request.width;
  surface.height = request.height;
  return surface;
}

BackdropCacheTelemetryRecord VideoCompositor::BackdropCacheTelemetry() const {
  const BackdropCacheFigures f = impl_->Telemetry();
  return {f.backdropHits, f.backdropMisses, f.heldBytes, f.heldEntries};
}

void VideoCompositor::FailNextEffectResourceAllocationForTest() { impl_->failNextEffectAllocation = true; }
std::size_t VideoCompositor::OutputSlotCountForTest() const { return impl_->SlotCount(); }
std::uint64_t VideoCompositor::OutputSlotBytesForTest() const { return impl_->TotalSlotBytes(); }
void* VideoCompositor::LastCommandBufferForTest() const {
  return impl_->lastCommitted != nullptr ? impl_->lastCommitted->Handle() : nullptr;
}

bool CompositorRunsOnGpu() { return true; }

}  // namespace rmt::gfx
