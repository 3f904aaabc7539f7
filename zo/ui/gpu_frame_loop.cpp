#include "zo/ui/gpu_frame_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <semaphore>

#include "shaders/ui/ui_program.h"
#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_layer.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/ui/display_list.h"
#include "zo/ui/gpu_write_sync.h"

namespace zo::ui::render {

using platform::SoftGpuBuffer;
using platform::SoftGpuCommandBuffer;
using platform::SoftGpuCommandBufferStatus;
using platform::SoftGpuPixelFormat;
using platform::SoftGpuTexture;

namespace {

using shaders::ui::FrameConstants;
using shaders::ui::LayerParameters;
using shaders::ui::RangeConstants;

constexpr size_t kTransformBytes = 32;
constexpr float kIdentityTransform[8] = {1, 0, 0, 1, 0, 0, 0, 0};
constexpr uint64_t kSlowDrawableNanos = 4'000'000;
constexpr size_t kMinimumBufferBytes = 256;
constexpr size_t kFirstBufferBytes = 4096;

size_t ReadbackPitch(uint32_t width) { return (size_t{width} * 4 + 255) / 256 * 256; }

double Millis(uint64_t nanos) { return static_cast<double>(nanos) / 1e6; }

}  // namespace

struct GpuFrameLoop::Shared {
  std::counting_semaphore<kFrameTokens> tokens{kFrameTokens};
  std::atomic<uint64_t> readComplete{0};
};

// The state of one EndFrame's encoding.
struct GpuFrameLoop::Encoding {
  std::shared_ptr<SoftGpuCommandBuffer> buffer;
  const DisplayList* list = nullptr;
  float scale = 1;
  Color clear;
  std::shared_ptr<SoftGpuBuffer> instances;
  std::shared_ptr<SoftGpuBuffer> transforms;
  std::shared_ptr<SoftGpuBuffer> colorMatrices;
  uint32_t passes = 0;
};

GpuFrameLoop::GpuFrameLoop(GpuFrameResources resources, GpuFrameContent& content, GpuFrameImages* images,
                           Clock clock)
    : resources_(std::move(resources)),
      content_(content),
      images_(images),
      clock_(std::move(clock)),
      shared_(std::make_shared<Shared>()) {}

GpuFrameLoop::~GpuFrameLoop() {
  if (tokenHeld_) shared_->tokens.release();
}

void GpuFrameLoop::SetTarget(std::weak_ptr<platform::SoftGpuLayer> layer, std::shared_ptr<SoftGpuTexture> offscreen,
                             uint64_t minimumPresentIntervalNanos) {
  layer_ = std::move(layer);
  offscreen_ = std::move(offscreen);
  minimumPresentInterval_ = minimumPresentIntervalNanos;
}

void GpuFrameLoop::SetAtlasTexture(std::shared_ptr<SoftGpuTexture> texture) {
  if (texture == atlasTexture_) return;
  atlasTexture_ = std::move(texture);
  uploadedAtlasGeneration_ = -1;
}

bool GpuFrameLoop::HasTarget() const { return offscreen_ != nullptr || !layer_.expired(); }

uint64_t GpuFrameLoop::Now() const {
  if (clock_) return clock_();
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

uint64_t GpuFrameLoop::ReadCompleteValue() const { return shared_->readComplete.load(); }

DisplayList* GpuFrameLoop::BeginFrame() {
  if (!resources_.Usable() || !HasTarget()) return nullptr;
  if (!tokenHeld_) {
    if (!shared_->tokens.try_acquire()) {
      ++displayNotReady_;
      return nullptr;
    }
    if (slowDrawable_) {
      // One frame is skipped after a drawable request that took too long.
      slowDrawable_ = false;
      shared_->tokens.release();
      ++displayNotReady_;
      return nullptr;
    }
    if (!offscreen_ && havePresented_ && Now() - lastPresent_ < minimumPresentInterval_) {
      shared_->tokens.release();
      ++displayNotReady_;
      return nullptr;
    }
    tokenHeld_ = true;
  }
  // An earlier frame that never reached the GPU leaves nothing behind.
  if (images_ != nullptr) images_->TakeReadList();
  backdrop_ = nullptr;
  backdropHold_.reset();
  return scheduler_.BeginFrame();
}

void GpuFrameLoop::SetBackdropTexture(void* texture) {
  backdrop_ = texture;
  backdropHold_ = platform::SoftGpuRetain<SoftGpuTexture>(texture);
}

void GpuFrameLoop::CaptureStill() {
  ++stillRequest_;
  captureStill_ = true;
  restoreStill_ = false;
}

void GpuFrameLoop::RestoreStill() {
  restoreStill_ = true;
  captureStill_ = false;
}

void GpuFrameLoop::ReleaseStill() {
  still_.reset();
  stillContent_ = 0;
  captureStill_ = false;
  restoreStill_ = false;
}

void GpuFrameLoop::RequestCapture() { captureRequested_ = true; }

bool GpuFrameLoop::TakeCapture(std::vector<uint8_t>& pixels, uint32_t& width, uint32_t& height) {
  if (!captureReady_) return false;
  pixels = std::move(capturePixels_);
  capturePixels_.clear();
  width = captureWidth_;
  height = captureHeight_;
  captureReady_ = false;
  return true;
}

void GpuFrameLoop::InvalidateGlyphCache() {
  content_.ClearAtlas();
  uploadedAtlasGeneration_ = -1;
}

void GpuFrameLoop::ResetCosts() {
  submitCost_.Reset();
  batchCost_.Reset();
  uploadCost_.Reset();
  presentCost_.Reset();
}

void GpuFrameLoop::UploadAtlas() {
  if (!atlasTexture_) return;
  const uint64_t generation = content_.AtlasGeneration();
  if (uploadedAtlasGeneration_ >= 0 && static_cast<uint64_t>(uploadedAtlasGeneration_) == generation) return;
  uint32_t begin = 0;
  uint32_t end = kAtlasSize;
  if (uploadedAtlasGeneration_ >= 0) {
    begin = content_.AtlasDirtyRowBegin();
    end = std::min(kAtlasSize, content_.AtlasDirtyRowEnd());
  }
  // Rewriting every row may touch rows that frames in flight still sample.
  if (begin == 0 && end == kAtlasSize && lastCommandBuffer_) lastCommandBuffer_->WaitUntilCompleted();
  if (end > begin && content_.AtlasPixels() != nullptr) {
    atlasTexture_->ReplaceRegion({0, begin, kAtlasSize, end - begin},
                                 content_.AtlasPixels() + size_t{begin} * kAtlasSize, kAtlasSize);
    ++atlasUploads_;
  }
  content_.MarkAtlasUploaded();
  uploadedAtlasGeneration_ = static_cast<int64_t>(generation);
}

bool GpuFrameLoop::Ensure(std::shared_ptr<SoftGpuBuffer>& buffer, size_t bytes) {
  const size_t wanted = std::max(bytes, kMinimumBufferBytes);
  if (buffer && buffer->Length() >= wanted) return true;
  size_t length = buffer ? buffer->Length() : kFirstBufferBytes;
  while (length < wanted) length *= 2;
  auto grown = resources_.device->NewBuffer(length);
  if (!grown) return false;
  buffer = std::move(grown);
  return true;
}

bool GpuFrameLoop::EnsureTexture(std::shared_ptr<SoftGpuTexture>& texture, uint32_t width, uint32_t height,
                                 uint32_t format, uint32_t usage) {
  const auto pixelFormat = static_cast<SoftGpuPixelFormat>(format);
  if (texture && texture->Width() == width && texture->Height() == height && texture->PixelFormat() == pixelFormat) {
    return true;
  }
  platform::SoftGpuTextureDescriptor d;
  d.pixelFormat = pixelFormat;
  d.width = width;
  d.height = height;
  d.usage = usage;
  d.storageMode = platform::SoftGpuStorageMode::kPrivate;
  texture = resources_.device->NewTexture(d);
  return texture != nullptr;
}

void GpuFrameLoop::EncodePass(Encoding& encoding, const std::shared_ptr<SoftGpuTexture>& texture, bool clear,
                              bool artwork, size_t begin, size_t end) {
  SoftGpuCommandBuffer::RenderPass pass;
  pass.colorTarget = texture;
  pass.loadAction = clear ? platform::SoftGpuLoadAction::kClear : platform::SoftGpuLoadAction::kLoad;
  pass.storeAction = platform::SoftGpuStoreAction::kStore;
  if (!artwork) pass.clearColor = {encoding.clear.r, encoding.clear.g, encoding.clear.b, 1.0};
  auto encoder = encoding.buffer->MakeRenderCommandEncoder(pass);
  if (!encoder) return;
  ++encoding.passes;
  const std::span<const GpuFrameBatch> batches = content_.Batches();
  if (end > begin && !content_.InstanceBytes().empty()) {
    encoder->SetRenderPipelineState(artwork ? resources_.uiHalfPipeline : resources_.uiPipeline);
    encoder->SetViewport({0, 0, static_cast<double>(texture->Width()), static_cast<double>(texture->Height()), 0, 1});
    encoder->SetVertexBuffer(encoding.instances, 0, 1);
    encoder->SetVertexBuffer(encoding.transforms, 0, 2);
    encoder->SetFragmentTexture(atlasTexture_ ? atlasTexture_ : resources_.transparent, 0);
    encoder->SetFragmentSamplerState(resources_.sampler, 0);
    encoder->SetFragmentBuffer(encoding.colorMatrices, 0, 0);
    FrameConstants constants{};
    constants.viewportScaleOffset[0] = 2.0f / static_cast<float>(texture->Width());
    constants.viewportScaleOffset[1] = 2.0f / static_cast<float>(texture->Height());
    constants.viewportScaleOffset[2] = -1.0f;
    constants.viewportScaleOffset[3] = -1.0f;
    constants.dpiScale = encoding.scale;
    bool boundImage = false;
    int32_t lastImage = -1;
    for (size_t i = begin; i < end; ++i) {
      const GpuFrameBatch& batch = batches[i];
      if (batch.count == 0) continue;
      if (!boundImage || batch.image != lastImage) {
        bool premultiplied = false;
        std::shared_ptr<SoftGpuTexture> image;
        if (batch.image >= 0 && images_ != nullptr) image = images_->SlotTexture(batch.image, &premultiplied);
        encoder->SetFragmentTexture(image ? image : resources_.transparent, 1);
        const RangeConstants range{image && premultiplied ? 1u : 0u, 0, 0, 0};
        encoder->SetFragmentBytes(&range, sizeof range, 1);
        lastImage = batch.image;
        boundImage = true;
      }
      constants.baseInstance = batch.first;
      encoder->SetVertexBytes(&constants, sizeof constants, 0);
      encoder->DrawPrimitives(platform::SoftGpuPrimitiveType::kTriangleStrip, 0, 4, batch.count);
    }
  }
  encoder->EndEncoding();
}

void GpuFrameLoop::EncodeBatches(Encoding& encoding, const std::shared_ptr<SoftGpuTexture>& target, bool clear,
                                 size_t begin, size_t end) {
  if (!layerArtwork_) {
    EncodePass(encoding, target, clear, false, begin, end);
    return;
  }
  const std::span<const GpuFrameBatch> batches = content_.Batches();
  if (begin == end || (batches[begin].layer != 0 && clear)) {
    EncodePass(encoding, target, true, false, begin, begin);
    clear = false;
  }
  const uint32_t width = target->Width();
  const uint32_t height = target->Height();
  for (size_t i = begin; i < end;) {
    size_t j = i;
    while (j < end && batches[j].layer == batches[i].layer) ++j;
    const uint32_t layerNumber = batches[i].layer;
    if (layerNumber == 0) {
      EncodePass(encoding, target, clear, false, i, j);
      clear = false;
    } else if (layerNumber - 1 < encoding.list->layers.size()) {
      const PaintLayer& layer = encoding.list->layers[layerNumber - 1];
      const auto clampTo = [](double v, uint32_t limit) {
        return static_cast<uint32_t>(std::clamp(v, 0.0, static_cast<double>(limit)));
      };
      const double s = encoding.scale;
      const uint32_t left = clampTo(std::floor(layer.x * s), width);
      const uint32_t right = clampTo(std::ceil((layer.x + layer.width) * s), width);
      const uint32_t top = clampTo(std::floor(layer.y * s), height);
      const uint32_t bottom = clampTo(std::ceil((layer.y + layer.height) * s), height);
      if (right > left && bottom > top) {
        EncodePass(encoding, layerArtwork_, true, true, i, j);
        std::shared_ptr<SoftGpuTexture> backdrop = resources_.transparent;
        uint32_t mode = 0;
        if (layer.blendMode != 0 && layerBackdrop_) {
          auto blit = encoding.buffer->MakeBlitCommandEncoder();
          if (blit) {
            blit->CopyTexture(target, {left, top, right - left, bottom - top}, layerBackdrop_, {left, top});
            blit->EndEncoding();
          }
          backdrop = layerBackdrop_;
          mode = layer.blendMode;
        }
        SoftGpuCommandBuffer::RenderPass pass;
        pass.colorTarget = target;
        pass.loadAction = platform::SoftGpuLoadAction::kLoad;
        if (auto encoder = encoding.buffer->MakeRenderCommandEncoder(pass)) {
          ++encoding.passes;
          encoder->SetRenderPipelineState(resources_.layerPipeline);
          encoder->SetViewport({0, 0, static_cast<double>(width), static_cast<double>(height), 0, 1});
          encoder->SetScissorRect({left, top, right - left, bottom - top});
          encoder->SetFragmentTexture(layerArtwork_, 0);
          encoder->SetFragmentTexture(backdrop, 1);
          const LayerParameters parameters{layer.opacity, mode};
          encoder->SetFragmentBytes(&parameters, sizeof parameters, 0);
          encoder->DrawPrimitives(platform::SoftGpuPrimitiveType::kTriangleStrip, 0, 4);
          encoder->EndEncoding();
        }
      }
    }
    i = j;
  }
}

bool GpuFrameLoop::EndFrame(DisplayList* list, const Color& clear, float scale) {
  if (!resources_.Usable() || !HasTarget() || list == nullptr) return false;
  const uint64_t start = Now();
  scheduler_.EndFrame(list);
  DisplayList* submit = scheduler_.AcquireForSubmit();
  if (submit == nullptr) return false;
  struct GiveBack {
    FrameScheduler& scheduler;
    DisplayList* list;
    ~GiveBack() { scheduler.ReleaseSubmitted(list); }
  } giveBack{scheduler_, submit};

  content_.BeginAtlasFrame();
  if (images_ != nullptr) images_->RetireDue(framesCommitted_);

  scale = scale > 0 ? scale : 1.0f;
  const bool wantCapture = captureStill_;
  const bool wantRestore = restoreStill_;
  captureStill_ = false;
  restoreStill_ = false;
  const int32_t mark = submit->stillMark;

  auto layer = layer_.lock();
  uint32_t width = 0;
  uint32_t height = 0;
  if (offscreen_) {
    width = offscreen_->Width();
    height = offscreen_->Height();
  } else if (layer) {
    width = layer->DrawableSize().width;
    height = layer->DrawableSize().height;
  }

  const bool backdropPending = backdropHold_ != nullptr;
  bool restore = wantRestore && mark != -1 && !backdropPending && still_ && stillContent_ != 0 &&
                 stillContent_ == stillRequest_ && still_->Width() == width && still_->Height() == height;
  const bool capture = wantCapture && !restore && mark != -1 && !backdropPending;

  uint64_t t = Now();
  content_.Build(*submit, scale, restore);
  uint64_t batchNanos = Now() - t;
  lastDeferred_ = content_.SkippedCount();
  totalDeferred_ += lastDeferred_;
  totalUnsupported_ += submit->unsupportedCount;
  t = Now();
  UploadAtlas();
  uint64_t uploadNanos = Now() - t;

  std::shared_ptr<platform::SoftGpuDrawable> drawable;
  std::shared_ptr<SoftGpuTexture> target = offscreen_;
  if (!target) {
    t = Now();
    drawable = layer ? layer->NextDrawable() : nullptr;
    if (Now() - t > kSlowDrawableNanos) slowDrawable_ = true;
    if (!drawable) {
      ++submitRefused_;
      return false;
    }
    target = drawable->Texture();
  }

  if (restore && (still_->Width() != target->Width() || still_->Height() != target->Height() ||
                  still_->PixelFormat() != target->PixelFormat())) {
    restore = false;
    t = Now();
    content_.Build(*submit, scale, false);
    batchNanos += Now() - t;
    t = Now();
    UploadAtlas();
    uploadNanos += Now() - t;
  }

  FrameBuffers& buffers = ring_[frameIndex_ % kFrameTokens];
  ++frameIndex_;
  const std::span<const uint8_t> instances = content_.InstanceBytes();
  const std::span<const uint8_t> transforms = content_.TransformBytes();
  if (!Ensure(buffers.instances, instances.size()) ||
      !Ensure(buffers.transforms, std::max(transforms.size(), kTransformBytes))) {
    ++submitRefused_;
    return false;
  }
  if (!instances.empty()) std::memcpy(buffers.instances->Contents(), instances.data(), instances.size());
  if (!transforms.empty()) {
    std::memcpy(buffers.transforms->Contents(), transforms.data(), transforms.size());
  } else {
    std::memcpy(buffers.transforms->Contents(), kIdentityTransform, sizeof kIdentityTransform);
  }
  std::shared_ptr<SoftGpuBuffer> colorMatrices = resources_.identityColorMatrix;
  const std::span<const uint8_t> matrices = content_.ColorMatrixBytes();
  if (!matrices.empty()) {
    if (!Ensure(buffers.colorMatrices, matrices.size())) {
      ++submitRefused_;
      return false;
    }
    std::memcpy(buffers.colorMatrices->Contents(), matrices.data(), matrices.size());
    colorMatrices = buffers.colorMatrices;
  }

  auto commandBuffer = resources_.queue->NewCommandBuffer();
  if (!commandBuffer) {
    ++submitRefused_;
    return false;
  }

  if (images_ != nullptr) {
    for (const auto& texture : images_->TakeReadList()) {
      EncodeMetalGpuRead(texture->Handle(), commandBuffer->Handle(), nullptr);
    }
  }

  bool backdropCopied = false;
  std::shared_ptr<SoftGpuTexture> backdrop = std::move(backdropHold_);
  void* backdropHandle = backdrop_;
  backdrop_ = nullptr;
  if (backdrop && backdrop->PixelFormat() == target->PixelFormat() &&
      backdrop->SampleCount() == target->SampleCount()) {
    EncodeMetalGpuRead(backdropHandle, commandBuffer->Handle(), nullptr);
    if (auto blit = commandBuffer->MakeBlitCommandEncoder()) {
      blit->CopyTexture(backdrop,
                        {0, 0, std::min(backdrop->Width(), target->Width()),
                         std::min(backdrop->Height(), target->Height())},
                        target, {0, 0});
      blit->EndEncoding();
      backdropCopied = true;
    }
  }

  const uint32_t privateUsage = platform::kSoftGpuUsageShaderRead | platform::kSoftGpuUsageRenderTarget;
  if (!submit->layers.empty() && resources_.uiHalfPipeline && resources_.layerPipeline) {
    EnsureTexture(layerArtwork_, target->Width(), target->Height(),
                  static_cast<uint32_t>(SoftGpuPixelFormat::kRgba16Float), privateUsage);
    const bool blends = std::any_of(submit->layers.begin(), submit->layers.end(),
                                    [](const PaintLayer& l) { return l.blendMode != 0; });
    if (blends) {
      EnsureTexture(layerBackdrop_, target->Width(), target->Height(),
                    static_cast<uint32_t>(target->PixelFormat()), platform::kSoftGpuUsageShaderRead);
    }
  }

  Encoding encoding;
  encoding.buffer = commandBuffer;
  encoding.list = submit;
  encoding.scale = scale;
  encoding.clear = clear;
  encoding.instances = buffers.instances;
  encoding.transforms = buffers.transforms;
  encoding.colorMatrices = colorMatrices;
  const size_t batchCount = content_.Batches().size();
  const platform::SoftGpuSize copyWhole{target->Width(), target->Height()};

  bool captured = false;
  if (capture) {
    const bool fresh = !still_ || still_->Width() != target->Width() || still_->Height() != target->Height() ||
                       still_->PixelFormat() != target->PixelFormat();
    if (EnsureTexture(still_, target->Width(), target->Height(), static_cast<uint32_t>(target->PixelFormat()),
                      privateUsage)) {
      if (fresh) stillContent_ = 0;
      const size_t n = std::min<uint64_t>(content_.StillBatchIndex(), batchCount);
      EncodeBatches(encoding, still_, true, 0, n);
      if (auto blit = commandBuffer->MakeBlitCommandEncoder()) {
        blit->CopyTexture(still_, {0, 0, copyWhole.width, copyWhole.height}, target, {0, 0});
        blit->EndEncoding();
      }
      EncodeBatches(encoding, target, false, n, batchCount);
      stillContent_ = stillRequest_;
      ++stillCaptures_;
      captured = true;
    } else {
      stillContent_ = 0;
    }
  }
  if (!captured) {
    if (restore) {
      if (auto blit = commandBuffer->MakeBlitCommandEncoder()) {
        blit->CopyTexture(still_, {0, 0, copyWhole.width, copyWhole.height}, target, {0, 0});
        blit->EndEncoding();
      }
      EncodeBatches(encoding, target, false, 0, batchCount);
      ++stillRestores_;
    } else {
      const bool load = backdropCopied && backdrop->Width() >= target->Width() &&
                        backdrop->Height() >= target->Height();
      EncodeBatches(encoding, target, !load, 0, batchCount);
    }
  }

  std::shared_ptr<SoftGpuBuffer> readback;
  const bool captureThisFrame = captureRequested_;
  if (captureThisFrame) {
    captureRequested_ = false;
    const size_t pitch = ReadbackPitch(target->Width());
    readback = resources_.device->NewBuffer(pitch * target->Height());
    if (readback) {
      if (auto blit = commandBuffer->MakeBlitCommandEncoder()) {
        blit->CopyTextureToBuffer(target, {0, 0, target->Width(), target->Height()}, readback, 0, pitch);
        blit->EndEncoding();
      }
    }
  }

  const uint64_t presentStart = Now();
  if (drawable) {
    commandBuffer->PresentDrawable(drawable);
    lastPresent_ = presentStart;
    havePresented_ = true;
  }
  if (tokenHeld_) {
    commandBuffer->AddCompletedHandler([shared = shared_](SoftGpuCommandBuffer&) {
      shared->readComplete.fetch_add(1);
      shared->tokens.release();
    });
  } else {
    commandBuffer->AddCompletedHandler(
        [shared = shared_](SoftGpuCommandBuffer&) { shared->readComplete.fetch_add(1); });
  }
  commandBuffer->Commit();
  lastCommandBuffer_ = commandBuffer;
  tokenHeld_ = false;
  ++framesCommitted_;
  if (drawable) ++presented_;
  lastPasses_ = encoding.passes;
  const uint64_t presentNanos = Now() - presentStart;

  if (captureThisFrame) {
    commandBuffer->WaitUntilCompleted();
    if (commandBuffer->Status() == SoftGpuCommandBufferStatus::kCompleted && readback) {
      const size_t pitch = ReadbackPitch(target->Width());
      const size_t row = size_t{target->Width()} * 4;
      capturePixels_.resize(row * target->Height());
      for (uint32_t y = 0; y < target->Height(); ++y) {
        std::memcpy(capturePixels_.data() + y * row, readback->Contents() + y * pitch, row);
      }
      captureWidth_ = target->Width();
      captureHeight_ = target->Height();
      captureReady_ = true;
    } else {
      ++captureFailed_;
      capturePixels_.clear();
    }
  }

  batchCost_.Add(Millis(batchNanos));
  uploadCost_.Add(Millis(uploadNanos));
  presentCost_.Add(Millis(presentNanos));
  submitCost_.Add(Millis(Now() - start - presentNanos));
  return true;
}

}  // namespace zo::ui::render
