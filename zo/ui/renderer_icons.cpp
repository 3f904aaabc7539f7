// SVG icons on both back ends: recorded as markup on the GPU path, drawn from
// cached tinted bitmaps on the bitmap path.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "zo/ui/coverage_mask.h"
#include "zo/ui/display_list.h"
#include "zo/ui/packed_color.h"
#include "zo/ui/renderer.h"
#include "zo/ui/renderer_impl.h"
#include "zo/ui/svg_icon_path.h"

namespace zo::ui {
namespace {

std::uint32_t TintChannel(float c) {
  const float clamped = c > 0 ? std::min(c, 1.0f) : 0.0f;  // NaN counts as 0
  return static_cast<std::uint32_t>(clamped * 255.0f + 0.5f);
}

std::uint32_t TintWord(const Color& tint) {
  return (TintChannel(tint.r) << 24) | (TintChannel(tint.g) << 16) | (TintChannel(tint.b) << 8) |
         TintChannel(tint.a);
}

// The icon's outline painted into a pw x ph mask filling the bitmap with its
// view box, then tinted into premultiplied ARGB words. False when the icon has
// no outline or no mask can be made.
bool RenderTintedIcon(const std::string& markup, std::uint32_t pw, std::uint32_t ph, std::uint32_t tint,
                      HeldImage& out) {
  const render::IconPath path = render::CreateIconPath(markup);
  if (path.Empty()) return false;
  const render::IconSvgTraits traits = render::ReadIconSvgTraits(markup);
  const float kx = pw / traits.viewBox.width, ky = ph / traits.viewBox.height;
  std::vector<std::uint8_t> mask(std::size_t{pw} * ph, 0);
  const render::MaskPaint paint = !traits.filled  ? render::MaskPaint::Stroke
                                  : traits.evenOdd ? render::MaskPaint::FillEvenOdd
                                                   : render::MaskPaint::FillNonZero;
  if (!render::RasterizeIconMask(path, Matrix3x2{kx, 0, 0, ky, 0, 0}, paint, 2.0f, mask.data(), pw, ph, pw)) {
    return false;
  }
  const std::uint32_t r = tint >> 24, g = (tint >> 16) & 0xFF, b = (tint >> 8) & 0xFF, a = tint & 0xFF;
  out.width = pw;
  out.height = ph;
  out.pixels.resize(mask.size());
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const std::uint32_t alpha = (a * mask[i] + 127) / 255;
    out.pixels[i] = (alpha << 24) | (((r * alpha + 127) / 255) << 16) | (((g * alpha + 127) / 255) << 8) |
                    ((b * alpha + 127) / 255);
  }
  return true;
}

}  // namespace

std::size_t IconViewBoxKeyHash::operator()(const IconViewBoxKey& key) const {
  return std::hash<const void*>()(key.markup) ^ (std::size_t{key.contentHash} * 0x9E3779B97F4A7C15ull);
}

std::size_t IconTintKeyHash::operator()(const IconTintKey& key) const {
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(key.markup);
  h = h * 1000003u + static_cast<std::uint32_t>(key.pixelWidth);
  h = h * 1000003u + static_cast<std::uint32_t>(key.pixelHeight);
  h = h * 1000003u + key.tint;
  h = h * 1000003u + key.contentHash;
  return static_cast<std::size_t>(h);
}

void Renderer::DrawSvgIcon(const char* markup, const Rect& box, const Color& tint) {
  Count(kCountIcons);
  const bool boxOk = box.width > 0 && box.height > 0;
  if (markup != nullptr && recordingList_ != nullptr && boxOk) {
    recordingList_->AddIconMarkup(box, render::PackColor(tint), std::string_view(markup));
  }
  DrawContext* context = Context();
  if (context == nullptr || markup == nullptr || !boxOk || (paintSuppression & kSuppressIcon)) return;

  const std::string_view bytes(markup);
  const std::uint32_t contentHash = render::HashResourceKey(bytes);
  const IconViewBoxKey viewKey{markup, contentHash};
  auto view = impl_->iconViewBoxes.find(viewKey);
  if (view == impl_->iconViewBoxes.end()) {
    view = impl_->iconViewBoxes.emplace(viewKey, detail::ParseSvgViewBox(markup)).first;
  }
  const Size viewBox = view->second;
  const float g = std::min(box.height / viewBox.height, box.width / viewBox.width);
  const Rect icon{box.x + (box.width - viewBox.width * g) * 0.5f, box.y + (box.height - viewBox.height * g) * 0.5f,
                  viewBox.width * g, viewBox.height * g};
  const float pwf = std::round(icon.width * scale_), phf = std::round(icon.height * scale_);
  // Bounded so that a huge box cannot ask for a bitmap beyond any use.
  if (!(pwf < 16384.0f) || !(phf < 16384.0f)) return;
  const std::uint32_t pw = std::max(1u, static_cast<std::uint32_t>(pwf));
  const std::uint32_t ph = std::max(1u, static_cast<std::uint32_t>(phf));

  const IconTintKey key{markup, static_cast<std::int32_t>(pw), static_cast<std::int32_t>(ph), TintWord(tint),
                        contentHash};
  auto found = impl_->tintedIcons.find(key);
  if (found == impl_->tintedIcons.end()) {
    HeldImage image;
    if (!RenderTintedIcon(std::string(bytes), pw, ph, key.tint, image)) return;
    if (impl_->tintedIcons.size() >= kTintedIconCapacity && !impl_->tintedIconOrder.empty()) {
      impl_->tintedIcons.erase(impl_->tintedIconOrder.front());
      impl_->tintedIconOrder.pop_front();
    }
    found = impl_->tintedIcons.emplace(key, std::move(image)).first;
    impl_->tintedIconOrder.push_back(key);
  }
  const HeldImage& image = found->second;
  context->DrawImage(icon, image.pixels.data(), image.width, image.height, BitmapOpacity());
}

}  // namespace zo::ui
