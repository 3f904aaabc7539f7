#pragma once
// The primitive batcher: turns a sealed display list into the arrays one
// instanced draw per batch consumes on the GPU path: Primitive instances,
// Batch records splitting them into draws, and the list's transform and
// colour-matrix tables in GPU layout. Text and icons are placed through a
// CoverageProvider (the glyph atlas).
//
// Primitive, GpuTransform and GpuColorMatrix are buffer formats shared with
// the UI shader program; their byte layout is fixed (see the asserts).
//
// The arrays always describe the last build and are reused from frame to
// frame, so a steady frame allocates nothing. Owned by the render path and
// used on its thread only.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "shaders/ui/ui_program.h"
#include "zo/ui/display_list.h"

namespace zo::ui::render {

// Primitive::shape values.
enum PrimitiveShape : std::uint32_t {
  kShapeRect = 0,
  kShapeRoundedRect = 1,
  kShapeCircle = 2,
  kShapeLine = 3,
  kShapeGlyph = 4,
  kShapeImage = 5,
  kShapeTriangle = 6,
  kShapePattern = 7,
};

// The buffer formats are the kernels' own: one definition, whose layout the
// kernel header pins. Primitive::bounds holds x, y, width, height (lines and
// triangles: x0, y0, x1, y1), clip the left, top, right, bottom in screen
// units, uv u0, v0, u1, v1 (triangles: x2, y2, edge mask, 0). A colour matrix
// holds the rows multiplying r, g, b, a, then the offset row.
using Primitive = shaders::ui::Primitive;
using GpuTransform = shaders::ui::Transform;
using GpuColorMatrix = shaders::ui::ColorMatrix;

struct Batch {
  std::uint8_t kind = 0;  // batch class of its range
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  std::int32_t image = -1;  // image slot, -1 when the batch samples none
  std::uint8_t coverage = 0;
  std::uint32_t layer = 0;  // PaintLayer index + 1; 0 outside any layer
};

// Where a run or icon sits in the atlas. Lengths in points (pixels / scale);
// a failed acquisition has `ok` false and every field 0.
struct GlyphRunPlacement {
  bool ok = false;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float width = 0, height = 0;
  float offsetX = 0, offsetY = 0;  // from the run origin (line top, start of the advance) to the image
  float advance = 0;
  float lineHeight = 0;
};

struct CoverageGlyph {
  std::uint32_t slot = 0;
  std::int16_t left = 0;
  std::int16_t top = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
};

// A run laid out glyph by glyph by a provider.
struct LaidRunText {
  struct Run {
    const void* font = nullptr;
    float size = 0;  // points
    std::uint32_t firstGlyph = 0;
    std::uint32_t glyphCount = 0;
  };
  struct Glyph {
    float x = 0, y = 0;
    std::uint16_t id = 0;
  };
  std::vector<Run> runs;
  std::vector<Glyph> glyphs;
  std::vector<Rect> decorations;  // local to the run origin
  float width = 0;
  float height = 0;
};

// The source of coverage for text and icons.
class CoverageProvider {
 public:
  virtual ~CoverageProvider() = default;
  virtual const LaidRunText* LayOut(const DisplayList&, const TextRunRef&) { return nullptr; }
  virtual bool AcquireGlyph(const void* /*font*/, std::uint16_t /*glyph*/, float /*pixelSize*/, int /*subpixel*/,
                            std::uint32_t /*flags*/, CoverageGlyph& /*out*/) {
    return false;
  }
  virtual bool GlyphUv(std::uint32_t /*slot*/, float* /*uv*/) const { return false; }
  virtual GlyphRunPlacement AcquireRun(const DisplayList& list, const TextRunRef& run, float scale) = 0;
  virtual GlyphRunPlacement AcquireIcon(std::string_view markup, float size, float scale) = 0;
  // The provider ran out of space in this pass.
  virtual bool Full() const { return false; }
  // Makes room before a retry.
  virtual void Reset() {}
};

class PrimitiveBatcher {
 public:
  // Builds, and when a provider fills up, resets it and builds once more
  // without retries, returning that pass's result.
  bool Build(const DisplayList& list, CoverageProvider* provider, float scale, bool subpixelText,
             bool afterStillOnly);
  // One pass; false only when a pass that may retry meets a full provider.
  bool BuildPass(const DisplayList& list, CoverageProvider* provider, float scale, bool subpixelText,
                 bool mayRetry, bool afterStillOnly);
  void Clear();

  const std::vector<Primitive>& Primitives() const { return primitives_; }
  const std::vector<Batch>& Batches() const { return batches_; }
  const std::vector<GpuTransform>& Transforms() const { return transforms_; }
  const std::vector<GpuColorMatrix>& ColorMatrices() const { return colorMatrices_; }
  std::uint32_t SkippedCount() const { return skipped_; }
  std::uint64_t StillBatchIndex() const { return stillBatch_; }
  std::uint64_t RetriedBuilds() const { return retries_; }
  std::uint32_t LaidGlyphQuads() const { return glyphQuads_; }
  bool Valid() const { return valid_; }

 private:
  // Closes the current run when its coverage flag differs from `coverage`.
  void SwitchRange(bool coverage);
  void CloseRun();
  bool EmitLaidText(const DisplayList& list, const Command& command, const TextRunRef& run, const LaidRunText& laid,
                    CoverageProvider& provider, float scale, bool subpixel, bool mayRetry);
  // A primitive carrying the command's clip, colour and indices.
  Primitive Stamped(const DisplayList& list, const Command& command) const;
  float ClipLeftOf(const DisplayList& list, const Command& command) const;

  std::uint8_t kind_ = 0;
  std::uint32_t layer_ = 0;
  std::uint32_t runStart_ = 0;
  std::uint8_t coverage_ = 0;
  std::uint32_t glyphQuads_ = 0;
  std::uint64_t retries_ = 0;
  std::vector<Primitive> primitives_;
  std::vector<Batch> batches_;
  std::vector<GpuTransform> transforms_;
  std::vector<GpuColorMatrix> colorMatrices_;
  std::uint32_t skipped_ = 0;
  std::uint64_t stillBatch_ = 0;
  bool valid_ = false;
};

}  // namespace zo::ui::render
