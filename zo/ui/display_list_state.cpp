// The clip, transform, opacity and layer stacks of a display list, its reset
// and its sealing into draw ranges.

#include <algorithm>
#include <cmath>

#include "zo/ui/display_list.h"

namespace zo::ui::render {
namespace {

constexpr Rect kUnboundedClip{-10000000.0f, -10000000.0f, 20000000.0f, 20000000.0f};

bool IsIdentity(const Matrix3x2& m) {
  return m.m11 == 1 && m.m12 == 0 && m.m21 == 0 && m.m22 == 1 && m.dx == 0 && m.dy == 0;
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Overlap as left/top maxima and non-negative extents.
Rect Overlap(const Rect& a, const Rect& b) {
  const float left = std::max(a.x, b.x);
  const float top = std::max(a.y, b.y);
  const float right = std::min(a.x + a.width, b.x + b.width);
  const float bottom = std::min(a.y + a.height, b.y + b.height);
  return Rect{left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

}  // namespace

void DisplayList::ResetState() {
  clipRects.clear();
  transforms.clear();
  clipStack.clear();
  transformStack.clear();
  opacityStack.clear();
  clipRects.push_back(kUnboundedClip);
  transforms.push_back(Matrix3x2{});
  clipStack.push_back(0);
  transformStack.push_back(0);
  opacityStack.push_back(1.0f);
}

void DisplayList::Clear() {
  commands.clear();
  ranges.clear();
  layers.clear();
  layerOpen = false;
  textRuns.clear();
  textPool.clear();
  iconRefs.clear();
  triangles.clear();
  images.clear();
  colorMatrices.clear();
  unsupportedCount = 0;
  markupPool.clear();
  stillMark = -1;
  sealed = false;
  ResetState();
}

Rect DisplayList::TransformToScreen(const Rect& rect) const {
  const Matrix3x2& top = transforms[transformStack.back()];
  if (IsIdentity(top)) return rect;
  return top.TransformBounds(rect);
}

const Rect& DisplayList::CurrentClipRect() const { return clipRects[clipStack.back() & 0xFFFFu]; }

void DisplayList::PushClip(const Rect& rect, bool exactUnderRotation) {
  const Rect screen = TransformToScreen(rect);
  std::uint32_t entry = clipStack.back();
  const Rect& current = CurrentClipRect();
  const Rect clipped = Overlap(screen, current);

  const Matrix3x2& t = transforms[transformStack.back()];
  if (exactUnderRotation && (t.m12 != 0 || t.m21 != 0) && rect.width > 0 && rect.height > 0 &&
      transforms.size() <= kMaxIndexedEntries) {
    const double det = double{t.m11} * t.m22 - double{t.m21} * t.m12;
    if (std::fabs(det) > 1e-12) {
      // The inverse of the transform, then the local rectangle mapped onto
      // [-1, 1] in both axes: the shader keeps what lands inside that square.
      const double i11 = t.m22 / det, i12 = -t.m12 / det, i21 = -t.m21 / det, i22 = t.m11 / det;
      const double i31 = (double{t.m21} * t.dy - double{t.m22} * t.dx) / det;
      const double i32 = (double{t.m12} * t.dx - double{t.m11} * t.dy) / det;
      const double cx = rect.x + rect.width / 2.0, cy = rect.y + rect.height / 2.0;
      const double sx = 2.0 / rect.width, sy = 2.0 / rect.height;
      transforms.push_back(Matrix3x2{static_cast<float>(i11 * sx), static_cast<float>(i12 * sy),
                                     static_cast<float>(i21 * sx), static_cast<float>(i22 * sy),
                                     static_cast<float>((i31 - cx) * sx), static_cast<float>((i32 - cy) * sy)});
      entry = (entry & 0xFFFFu) | (static_cast<std::uint32_t>(transforms.size() - 1) << 16);
    }
  }
  if (clipRects.size() <= kMaxIndexedEntries && !SameRect(clipped, current)) {
    clipRects.push_back(clipped);
    entry = (entry & 0xFFFF0000u) | static_cast<std::uint32_t>(clipRects.size() - 1);
  }
  clipStack.push_back(entry);
}

void DisplayList::PopClip() {
  if (clipStack.size() > 1) clipStack.pop_back();
}

void DisplayList::PushTransform(const Matrix3x2& transform) {
  if (transforms.size() > kMaxIndexedEntries) {
    transformStack.push_back(transformStack.back());
    return;
  }
  transforms.push_back(transform);
  transformStack.push_back(static_cast<std::uint16_t>(transforms.size() - 1));
}

void DisplayList::PopTransform() {
  if (transformStack.size() > 1) transformStack.pop_back();
}

void DisplayList::PushOpacity(float opacity) {
  // NaN counts as 0.
  opacityStack.push_back(opacity > 0 ? std::min(opacity, 1.0f) : 0.0f);
}

void DisplayList::PopOpacity() {
  if (opacityStack.size() > 1) opacityStack.pop_back();
}

bool DisplayList::BeginLayer(const Rect& rect, BlendMode mode, float opacity) {
  if (layerOpen) return false;
  const Rect screen = TransformToScreen(rect);
  const Rect& clip = CurrentClipRect();
  const float left = std::max(screen.x, clip.x);
  const float top = std::max(screen.y, clip.y);
  const float right = std::min(screen.x + screen.width, clip.x + clip.width);
  const float bottom = std::min(screen.y + screen.height, clip.y + clip.height);
  if (!(right > left) || !(bottom > top)) return false;
  PaintLayer layer;
  layer.x = left;
  layer.y = top;
  layer.width = right - left;
  layer.height = bottom - top;
  layer.blendMode = static_cast<std::uint8_t>(mode);
  layer.opacity = opacity > 0 ? std::min(opacity, 1.0f) : 0.0f;
  layer.first = layer.end = static_cast<std::uint32_t>(commands.size());
  layers.push_back(layer);
  layerOpen = true;
  sealed = false;
  return true;
}

void DisplayList::EndLayer() {
  if (!layerOpen) return;
  PaintLayer& layer = layers.back();
  layer.end = static_cast<std::uint32_t>(commands.size());
  if (layer.end == layer.first) layers.pop_back();
  layerOpen = false;
  sealed = false;
}

void DisplayList::Seal() {
  ranges.clear();
  sealed = true;
  if (commands.empty()) return;
  std::size_t cursor = 0;
  auto layerOf = [&](std::uint32_t j) -> std::uint32_t {
    while (cursor < layers.size() && layers[cursor].end <= j) ++cursor;
    if (cursor < layers.size() && layers[cursor].first <= j) return static_cast<std::uint32_t>(cursor + 1);
    return 0;
  };
  DrawRange range{commands[0].batchClass, 0, 1, layerOf(0)};
  for (std::uint32_t j = 1; j < commands.size(); ++j) {
    const std::uint8_t cls = commands[j].batchClass;
    const std::uint32_t layer = layerOf(j);
    if (cls != range.batchClass || layer != range.layer || static_cast<std::int64_t>(j) == stillMark) {
      ranges.push_back(range);
      range = DrawRange{cls, j, 1, layer};
    } else {
      ++range.count;
    }
  }
  ranges.push_back(range);
}

}  // namespace zo::ui::render
