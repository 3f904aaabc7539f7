// Batching a sealed display list into GPU instances.

#include "zo/ui/primitive_batcher.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zo::ui::render {
namespace {

float AlignFactor(std::uint16_t runFlags, int shift) {
  const int v = (runFlags >> shift) & 3;
  return v == 1 ? 0.5f : v == 2 ? 1.0f : 0.0f;
}

float Snap(float v, float scale) { return std::round(v * scale) / scale; }

}  // namespace

void PrimitiveBatcher::Clear() {
  primitives_.clear();
  batches_.clear();
  transforms_.clear();
  colorMatrices_.clear();
  skipped_ = 0;
  stillBatch_ = 0;
  valid_ = false;
}

bool PrimitiveBatcher::Build(const DisplayList& list, CoverageProvider* provider, float scale, bool subpixelText,
                             bool afterStillOnly) {
  if (BuildPass(list, provider, scale, subpixelText, true, afterStillOnly)) return true;
  if (provider == nullptr) return false;
  ++retries_;
  provider->Reset();
  return BuildPass(list, provider, scale, subpixelText, false, afterStillOnly);
}

void PrimitiveBatcher::CloseRun() {
  const std::uint32_t end = static_cast<std::uint32_t>(primitives_.size());
  if (end > runStart_) batches_.push_back(Batch{kind_, runStart_, end - runStart_, -1, coverage_, layer_});
  runStart_ = end;
}

void PrimitiveBatcher::SwitchRange(bool coverage) {
  const std::uint8_t flag = coverage ? 1 : 0;
  if (flag == coverage_) return;
  CloseRun();
  coverage_ = flag;
}

Primitive PrimitiveBatcher::Stamped(const DisplayList& list, const Command& command) const {
  Primitive p{};
  std::memcpy(p.bounds, command.rect, sizeof p.bounds);
  if (command.clipIndex < list.clipRects.size()) {
    const Rect& c = list.clipRects[command.clipIndex];
    p.clip[0] = c.x;
    p.clip[1] = c.y;
    p.clip[2] = c.x + c.width;
    p.clip[3] = c.y + c.height;
  }
  p.color = command.color;
  p.transformIndex = command.transformIndex < transforms_.size() ? command.transformIndex : 0;
  p.clipTransformIndex = command.clipTransformIndex;
  return p;
}

// Narrows the clip's sides to the command's box mapped through its transform.
static void NarrowToBox(const DisplayList& list, const Command& command, float* clip) {
  const Rect box{command.rect[0], command.rect[1], command.rect[2], command.rect[3]};
  const Rect screen = command.transformIndex < list.transforms.size()
                          ? list.transforms[command.transformIndex].TransformBounds(box)
                          : box;
  clip[0] = std::max(clip[0], screen.x);
  clip[2] = std::min(screen.x + screen.width, clip[2]);
}

bool PrimitiveBatcher::BuildPass(const DisplayList& list, CoverageProvider* provider, float scale,
                                 bool subpixelText, bool mayRetry, bool afterStillOnly) {
  primitives_.clear();
  batches_.clear();
  skipped_ = 0;
  stillBatch_ = 0;
  glyphQuads_ = 0;
  if (!list.sealed) {
    valid_ = false;
    return true;
  }
  valid_ = true;
  colorMatrices_.resize(list.colorMatrices.size());
  for (std::size_t i = 0; i < list.colorMatrices.size(); ++i) {
    std::memcpy(colorMatrices_[i].m, list.colorMatrices[i].m, sizeof colorMatrices_[i].m);
  }
  transforms_.resize(list.transforms.size());
  for (std::size_t i = 0; i < list.transforms.size(); ++i) {
    const Matrix3x2& m = list.transforms[i];
    transforms_[i] = GpuTransform{{m.m11, m.m12, m.m21, m.m22}, {m.dx, m.dy}, {0, 0}};
  }
  const float unit = scale > 0 ? scale : 1.0f;
  const std::uint32_t mark = static_cast<std::uint32_t>(list.stillMark);
  bool stillFound = false;

  for (const DrawRange& range : list.ranges) {
    if (range.count == 0) continue;
    if (afterStillOnly && list.stillMark != -1 && range.first < mark) continue;
    if (!stillFound && range.first >= mark) {
      stillFound = true;
      stillBatch_ = batches_.size();
    }
    const std::uint32_t end = std::min<std::uint64_t>(std::uint64_t{range.first} + range.count,
                                                      list.commands.size());
    const std::uint8_t cls = range.batchClass;
    if ((provider == nullptr && (cls == 3 || cls == 5)) || cls == 0 || cls > 5) {
      skipped_ += range.count;
      continue;
    }
    if (cls == 4) {
      // Images: one batch per run of one image slot.
      bool filling = false;
      std::int32_t slot = -1;
      std::uint32_t start = 0;
      auto close = [&] {
        const std::uint32_t now = static_cast<std::uint32_t>(primitives_.size());
        if (filling && now > start) batches_.push_back(Batch{cls, start, now - start, slot, 0, range.layer});
      };
      for (std::uint32_t j = range.first; j < end; ++j) {
        const Command& command = list.commands[j];
        if (command.data >= list.images.size() || list.images[command.data].slot == 0xFFFFFFFFu) {
          ++skipped_;
          continue;
        }
        const ImageRef& image = list.images[command.data];
        if (!filling || static_cast<std::int32_t>(image.slot) != slot) {
          close();
          filling = true;
          slot = static_cast<std::int32_t>(image.slot);
          start = static_cast<std::uint32_t>(primitives_.size());
        }
        Primitive p = Stamped(list, command);
        p.uv[0] = image.u0;
        p.uv[1] = image.v0;
        p.uv[2] = image.u1;
        p.uv[3] = image.v1;
        p.colorMatrixIndex = image.colorMatrix < colorMatrices_.size() ? image.colorMatrix : 0;
        p.stroke = (image.linearSource ? 1.0f : 0.0f) + (image.nearest ? 2.0f : 0.0f);
        const float opacity = std::clamp(command.metric, 0.0f, 1.0f);
        p.color = 0x00FFFFFFu | (static_cast<std::uint32_t>(opacity * 255.0f + 0.5f) << 24);
        p.shape = kShapeImage;
        primitives_.push_back(p);
      }
      close();
      continue;
    }

    kind_ = cls;
    layer_ = range.layer;
    runStart_ = static_cast<std::uint32_t>(primitives_.size());
    coverage_ = 0;
    for (std::uint32_t j = range.first; j < end; ++j) {
      const Command& command = list.commands[j];
      Primitive p = Stamped(list, command);
      GlyphRunPlacement placement;
      bool placed = false;
      bool text = false;
      switch (static_cast<CommandKind>(command.kind)) {
        case CommandKind::Rect:
          p.shape = kShapeRect;
          p.stroke = (command.flags & kCommandOutline) ? command.metric : 0.0f;
          break;
        case CommandKind::Pattern:
          p.shape = kShapePattern;
          p.radius = command.metric;
          p.stroke = static_cast<float>(command.data);
          break;
        case CommandKind::RoundedRect:
          p.shape = kShapeRoundedRect;
          p.radius = command.metric;
          p.stroke = (command.flags & kCommandOutline) ? command.data / 256.0f : 0.0f;
          break;
        case CommandKind::Line:
          p.shape = kShapeLine;
          p.stroke = command.metric;
          break;
        case CommandKind::Circle:
          p.shape = kShapeCircle;
          p.radius = command.metric;
          break;
        case CommandKind::Triangle: {
          if (command.data >= list.triangles.size()) {
            ++skipped_;
            continue;
          }
          const TriangleRef& t = list.triangles[command.data];
          p.bounds[0] = t.x0;
          p.bounds[1] = t.y0;
          p.bounds[2] = t.x1;
          p.bounds[3] = t.y1;
          p.uv[0] = t.x2;
          p.uv[1] = t.y2;
          p.uv[2] = static_cast<float>(t.edgeMask);
          p.uv[3] = 0;
          p.shape = kShapeTriangle;
          break;
        }
        case CommandKind::TextRun: {
          if (command.data >= list.textRuns.size()) {
            ++skipped_;
            continue;
          }
          const TextRunRef& run = list.textRuns[command.data];
          if (const LaidRunText* laid = provider->LayOut(list, run)) {
            if (!EmitLaidText(list, command, run, *laid, *provider, scale, subpixelText, mayRetry)) return false;
            continue;
          }
          placement = provider->AcquireRun(list, run, scale);
          placed = true;
          text = true;
          break;
        }
        case CommandKind::Icon: {
          if (command.data >= list.iconRefs.size()) {
            ++skipped_;
            continue;
          }
          const std::string_view markup = list.MarkupOf(list.iconRefs[command.data]);
          const float side = std::min(command.rect[2], command.rect[3]);
          if (!markup.empty() && side > 0) placement = provider->AcquireIcon(markup, side, scale);
          placed = true;
          break;
        }
        default:
          ++skipped_;
          continue;
      }
      if (placed) {
        if (!placement.ok) {
          if (mayRetry && provider->Full()) return false;
          ++skipped_;
          continue;
        }
        SwitchRange(false);
        float x, y;
        if (text) {
          const TextRunRef& run = list.textRuns[command.data];
          x = placement.offsetX + command.rect[0] +
              (command.rect[2] - placement.advance) * AlignFactor(run.runFlags, kTextRunHorizontalShift);
          y = placement.offsetY + command.rect[1] +
              (command.rect[3] - placement.lineHeight) * AlignFactor(run.runFlags, kTextRunVerticalShift);
        } else {
          x = command.rect[0] + (command.rect[2] - placement.width) * 0.5f;
          y = command.rect[1] + (command.rect[3] - placement.height) * 0.5f;
        }
        p.bounds[0] = Snap(x, unit);
        p.bounds[1] = Snap(y, unit);
        p.bounds[2] = placement.width;
        p.bounds[3] = placement.height;
        p.uv[0] = placement.u0;
        p.uv[1] = placement.v0;
        p.uv[2] = placement.u1;
        p.uv[3] = placement.v1;
        p.shape = kShapeGlyph;
        p.radius = text ? 1.0f : 0.0f;
        p.stroke = 0;
        NarrowToBox(list, command, p.clip);
      }
      primitives_.push_back(p);
    }
    CloseRun();
  }
  if (!stillFound) stillBatch_ = batches_.size();
  return true;
}

bool PrimitiveBatcher::EmitLaidText(const DisplayList& list, const Command& command, const TextRunRef& run,
                                    const LaidRunText& laid, CoverageProvider& provider, float scale, bool subpixel,
                                    bool mayRetry) {
  const Matrix3x2 t =
      command.transformIndex < list.transforms.size() ? list.transforms[command.transformIndex] : Matrix3x2{};
  const float ox = command.rect[0] + (command.rect[2] - laid.width) * AlignFactor(run.runFlags, kTextRunHorizontalShift);
  const float oy = command.rect[1] + (command.rect[3] - laid.height) * AlignFactor(run.runFlags, kTextRunVerticalShift);
  const bool grid = t.m12 == 0 && t.m21 == 0 && t.m11 > 0 && t.m22 > 0 && std::fabs(t.m11 - t.m22) <= t.m11 * 0.0001f;
  float glyphScale = t.m11;
  if (!grid) {
    const float det = t.m11 * t.m22 - t.m12 * t.m21;
    if (det == 0 || std::isnan(det)) return true;
    glyphScale = std::max(std::round(std::sqrt(std::fabs(det)) * 8.0f) * 0.125f, 0.125f);
  }
  Primitive base = Stamped(list, command);
  if (command.clipIndex >= list.clipRects.size()) {
    base.clip[0] = base.clip[1] = -1e30f;
    base.clip[2] = base.clip[3] = 1e30f;
  }
  NarrowToBox(list, command, base.clip);
  for (const LaidRunText::Run& glyphRun : laid.runs) {
    const float pixelSize = scale * glyphScale * glyphRun.size;
    if (!(pixelSize > 0.5f)) continue;
    for (std::uint32_t g = glyphRun.firstGlyph;
         g < std::uint64_t{glyphRun.firstGlyph} + glyphRun.glyphCount && g < laid.glyphs.size(); ++g) {
      const LaidRunText::Glyph& glyph = laid.glyphs[g];
      CoverageGlyph out;
      float qx, qy;
      bool acquired;
      if (grid) {
        const float deviceX = scale * ((ox + glyph.x) * t.m11 + t.dx);
        float f = std::floor(deviceX);
        int bucket = static_cast<int>(std::floor((deviceX - f) * 4 + 0.5f));
        if (bucket == 4) {
          bucket = 0;
          f += 1;
        }
        acquired = provider.AcquireGlyph(glyphRun.font, glyph.id, pixelSize, bucket, 4u | (subpixel ? 1u : 0u), out);
        qx = ((f + out.left) / scale - t.dx) / t.m11;
        qy = ((std::round(scale * ((oy + glyph.y) * t.m22 + t.dy)) + out.top) / scale - t.dy) / t.m22;
      } else {
        acquired = provider.AcquireGlyph(glyphRun.font, glyph.id, pixelSize, 0, 0, out);
        qx = ox + glyph.x + out.left / (scale * glyphScale);
        qy = oy + glyph.y + out.top / (scale * glyphScale);
      }
      if (!acquired) {
        if (mayRetry && provider.Full()) return false;
        ++skipped_;
        continue;
      }
      if (out.width == 0 || out.height == 0) continue;
      float uv[4];
      if (!provider.GlyphUv(out.slot, uv)) {
        ++skipped_;
        continue;
      }
      SwitchRange(grid && subpixel);
      Primitive p = base;
      p.bounds[0] = qx;
      p.bounds[1] = qy;
      p.bounds[2] = out.width / (scale * glyphScale);
      p.bounds[3] = out.height / (scale * glyphScale);
      std::memcpy(p.uv, uv, sizeof uv);
      p.shape = kShapeGlyph;
      p.radius = 1;
      p.stroke = 0;
      primitives_.push_back(p);
      ++glyphQuads_;
    }
  }
  for (const Rect& d : laid.decorations) {
    Primitive p = base;
    p.bounds[0] = ox + d.x;
    p.bounds[1] = oy + d.y;
    p.bounds[2] = d.width;
    p.bounds[3] = d.height;
    p.shape = kShapeRect;
    p.radius = 0;
    p.stroke = 0;
    primitives_.push_back(p);
  }
  return true;
}

}  // namespace zo::ui::render
