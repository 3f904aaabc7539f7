// The renderer object: back-end choice, drawing surface, frame lifecycle and
// the clip, opacity, transform and layer stacks.

#include "zo/ui/renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "zo/core/app_info.h"
#include "zo/core/text.h"
#include "zo/platform/path_text.h"
#include "zo/ui/display_list.h"
#include "zo/ui/frame_capture.h"
#include "zo/ui/image_file.h"
#include "zo/ui/render_view.h"
#include "zo/ui/renderer_impl.h"

namespace zo::ui {
namespace {

// The GPU path draws on the software GPU device, whose interface render path
// is not part of this build yet, so it never starts.
bool StartGpuRenderPath() { return false; }

void ResetCapture(FrameCapture* capture) {
  if (capture == nullptr) return;
  capture->pixels.clear();
  capture->width = capture->height = 0;
  capture->captured = capture->valid = false;
}

}  // namespace

Renderer::Renderer() : paintSuppression(PaintSuppressionMask()), textCostTiming(TextCostTimingEnabled()) {}

Renderer::~Renderer() = default;

DrawContext* Renderer::Context() const { return impl_ ? impl_->context.get() : nullptr; }

float Renderer::BitmapOpacity() const { return impl_ ? impl_->opacity.back() : 1.0f; }

bool Renderer::Initialize(void* view, bool allowGpu) {
  if (view == nullptr) return false;
  impl_ = std::make_unique<Impl>();
  impl_->view = static_cast<RenderView*>(view);
  const std::uint32_t width = std::max<std::uint32_t>(impl_->view->DrawableWidth(), 1);
  const std::uint32_t height = std::max<std::uint32_t>(impl_->view->DrawableHeight(), 1);
  const bool required = GetAppInfo().forceGpuRenderer;
  if (required || (allowGpu && GpuBackendRequested())) {
    if (!StartGpuRenderPath()) {
      if (required) return false;
      std::fputs("zoi: the SoftGpu interface renderer did not start; drawing with cairo\n", stderr);
    }
  }
  Resize(width, height);
  return impl_->CurrentPixels() != nullptr;
}

bool Renderer::InitializeOffscreen(unsigned width, unsigned height, float dpi) {
  impl_ = std::make_unique<Impl>();
  offscreen_ = true;
  ++deviceGeneration_;
  SetDpi(dpi > 0 ? dpi * 72.0f / 96.0f : 72.0f);
  if (!(GetAppInfo().forceGpuRenderer || GpuBackendRequested())) {
    Resize(width, height);
    return impl_->CurrentPixels() != nullptr;
  }
  width_ = std::max(width, 1u);
  height_ = std::max(height, 1u);
  // No fallback off screen: a GPU path that does not start fails here.
  return StartGpuRenderPath();
}

void Renderer::Resize(unsigned width, unsigned height) {
  width_ = std::max(width, 1u);
  height_ = std::max(height, 1u);
  if (!impl_) return;
  impl_->context.reset();
  impl_->bytesPerRow = detail::BitmapBytesPerRow(width_, height_);
  for (Impl::UploadSlot& slot : impl_->slots) {
    slot.reader = SlotReader::None;
    if (impl_->bytesPerRow == 0) {
      std::vector<std::uint8_t>().swap(slot.pixels);  // refused: no surface at all
    } else {
      slot.pixels.assign(impl_->bytesPerRow * height_, 0);
    }
  }
  impl_->currentSlot = impl_->nextSlot = 0;
  impl_->frameRepresentable = false;
}

void Renderer::SetDpi(float dpi) {
  dpi_ = dpi > 72.0f ? dpi : 72.0f;  // NaN too gives 72
  scale_ = dpi_ / 72.0f;
  ClearTextCaches();
}

bool Renderer::IsInitialized() const {
  if (!impl_ || impl_->CurrentPixels() == nullptr) return false;
  return offscreen_ || impl_->view != nullptr;
}

bool Renderer::UseGpuBackendOffscreen() const { return false; }

bool Renderer::BeginDraw() {
  if (!impl_) return false;
  if (clipDepth_ != 0) {
    ++clipImbalance_;
    clipDepth_ = 0;
  }
  impl_->context.reset();
  frameOpen_ = false;

  std::array<bool, 3> hasPixels{};
  std::array<SlotReader, 3> readers{};
  for (std::size_t i = 0; i < 3; ++i) {
    hasPixels[i] = !impl_->slots[i].pixels.empty();
    readers[i] = impl_->slots[i].reader;
  }
  const int chosen = detail::ChooseUploadSlot(hasPixels, readers, impl_->nextSlot);
  if (chosen < 0) return false;  // skip the frame rather than wait
  Impl::UploadSlot& slot = impl_->slots[static_cast<std::size_t>(chosen)];
  slot.reader = SlotReader::None;
  impl_->context = CreateBitmapContext(slot.pixels.data(), width_, height_, impl_->bytesPerRow, scale_);
  if (!impl_->context) return false;
  impl_->currentSlot = static_cast<std::size_t>(chosen);
  impl_->nextSlot = (impl_->currentSlot + 1) % 3;
  impl_->frameRepresentable = false;

  impl_->opacity.assign(1, 1.0f);
  opacityStack_.assign(1, 1.0f);
  transformStack_.assign(1, Matrix3x2{});
  frameOpen_ = true;
  return true;
}

bool Renderer::EndDraw(const wchar_t* pngPath, FrameCapture* capture) {
  ResetCapture(capture);
  const bool wasOpen = frameOpen_;
  frameOpen_ = false;
  if (!impl_ || !impl_->context || impl_->CurrentPixels() == nullptr || !wasOpen) {
    if (impl_) impl_->context.reset();
    return false;
  }
  DrawContext& context = *impl_->context;
  while (clipDepth_ != 0) {
    ++clipImbalance_;
    context.Restore();
    --clipDepth_;
  }
  context.Flush();
  // Draw calls between frames draw nothing, as on the GPU path.
  impl_->context.reset();
  impl_->frameRepresentable = true;

  const std::uint8_t* pixels = impl_->CurrentPixels();
  bool result = true;
  if (pngPath != nullptr || capture != nullptr) {
    const std::size_t rowBytes = std::size_t{width_} * 4;
    std::vector<std::uint8_t> packed(rowBytes * height_);
    for (std::uint32_t y = 0; y < height_; ++y) {
      std::memcpy(packed.data() + y * rowBytes, pixels + y * impl_->bytesPerRow, rowBytes);
    }
    if (pngPath != nullptr) {
      const std::filesystem::path path = PathFromUtf8(platform::PathBytesFromWide(pngPath));
      result = SavePngFile(path, packed.data(), static_cast<int>(width_), static_cast<int>(height_), true);
    }
    if (capture != nullptr) {
      capture->width = width_;
      capture->height = height_;
      capture->captured = true;
      capture->valid = width_ != 0 && height_ != 0;
      capture->pixels = std::move(packed);
      result = result && capture->valid;
    }
  }
  if (impl_->view == nullptr) return result;
  Impl::UploadSlot& slot = impl_->slots[impl_->currentSlot];
  const bool presented = impl_->view->PresentFrame(pixels, impl_->bytesPerRow, width_, height_);
  slot.reader = presented ? SlotReader::Completed : SlotReader::Failed;
  return presented && result;
}

void Renderer::Clear(const Color& color) {
  DrawContext* context = Context();
  if (context == nullptr) return;
  const Rect all{0, 0, static_cast<float>(width_) / scale_, static_cast<float>(height_) / scale_};
  if (color.a < 1.0f) context->ClearRect(all);
  if (color.a > 0.0f) context->FillRect(all, Color{color.r, color.g, color.b, color.a * BitmapOpacity()});
}

void Renderer::PushClip(const Rect& rect, bool exactUnderRotation) {
  Count(kCountClips);
  if (recordingList_ != nullptr) recordingList_->PushClip(rect, exactUnderRotation);
  ++clipDepth_;
  if (DrawContext* context = Context()) {
    context->Save();
    context->ClipRect(rect);
  }
}

void Renderer::PopClip() {
  if (clipDepth_ == 0) {
    ++clipImbalance_;
    return;
  }
  if (recordingList_ != nullptr) recordingList_->PopClip();
  --clipDepth_;
  if (DrawContext* context = Context()) context->Restore();
}

void Renderer::PushOpacity(float opacity) {
  const float top = opacityStack_.back() * opacity;
  opacityStack_.push_back(top);
  if (recordingList_ != nullptr) recordingList_->PushOpacity(top);
  if (impl_) impl_->opacity.push_back(impl_->opacity.back() * opacity);
}

void Renderer::PopOpacity() {
  if (opacityStack_.size() > 1) opacityStack_.pop_back();
  if (impl_ && impl_->opacity.size() > 1) impl_->opacity.pop_back();
  if (recordingList_ != nullptr) recordingList_->PopOpacity();
}

void Renderer::PushTransform(const Matrix3x2& transform) {
  Count(kCountTransforms);
  const Matrix3x2 top = transform * transformStack_.back();
  transformStack_.push_back(top);
  if (recordingList_ != nullptr) recordingList_->PushTransform(top);
  if (DrawContext* context = Context()) {
    context->Save();
    context->Concat(transform);
  }
}

void Renderer::PushTransform(float dx, float dy) { PushTransform(Matrix3x2{1, 0, 0, 1, dx, dy}); }

void Renderer::PopTransform() {
  if (transformStack_.size() > 1) transformStack_.pop_back();
  if (recordingList_ != nullptr) recordingList_->PopTransform();
  if (DrawContext* context = Context()) context->Restore();
}

bool Renderer::BeginPaintLayer(const Rect& rect, BlendMode mode, float opacity) {
  if (recordingList_ == nullptr) return false;
  return recordingList_->BeginLayer(rect, mode, opacity);
}

void Renderer::EndPaintLayer() {
  if (recordingList_ != nullptr) recordingList_->EndLayer();
}

}  // namespace zo::ui
