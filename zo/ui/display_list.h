#pragma once
// The frame record of the GPU drawing path: one fixed-size Command per draw
// call, with the clip, transform and opacity current at that moment already
// resolved into indices and colours. Variable-size payloads (text, icon
// markup, triangle corners, image regions, colour matrices) live in side
// tables and are referenced from the command by index.
//
// Invariants after ResetState: clipRects[0] is the unbounded clip
// (-1e7, -1e7, 2e7, 2e7), transforms[0] is the identity, and the clip,
// transform and opacity stacks each hold one entry that is never popped.
// Every clip and transform index fits in 16 bits: both tables stop growing at
// 65,535 entries and recording degrades to the enclosing entry instead.
//
// No lock: one thread records a list, and FrameScheduler makes sure no other
// party touches it meanwhile.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "zo/core/blend_mode.h"
#include "zo/core/geometry.h"

namespace zo::ui::render {

enum class CommandKind : std::uint8_t {
  Rect = 0,         // filled or outlined rectangle
  Pattern = 1,      // pattern fill
  RoundedRect = 2,  // filled or outlined rounded rectangle
  Line = 3,         // line segment
  Circle = 4,       // filled circle
  TextRun = 5,
  Image = 6,
  Icon = 7,
  Triangle = 8,
};

// "rect", "pattern", "rounded rect", "line", "circle", "text run", "image",
// "icon", "triangle"; "unknown" for any other value.
const char* ToString(CommandKind kind);
// Batch class: 1 and 2 plain shapes, 3 atlas text, 4 images, 5 atlas icons;
// 0 (skipped by the batcher) for any other value.
std::uint8_t ClassOf(CommandKind kind);

inline constexpr std::uint16_t kCommandOutline = 1;  // Command::flags: stroke variant

struct Command {
  std::uint8_t kind = 0;  // CommandKind
  std::uint8_t batchClass = 0;
  std::uint16_t flags = 0;
  std::uint16_t clipIndex = 0;
  std::uint16_t transformIndex = 0;
  std::uint16_t clipTransformIndex = 0;  // 0 = no clip shape
  float rect[4] = {0, 0, 0, 0};          // x, y, width, height; a line stores x0, y0, x1, y1
  std::uint32_t color = 0;               // packed
  std::uint32_t data = 0;                // per kind: pattern id, side-table index, 8.8 stroke width
  float metric = 0;                      // per kind: radius, stroke width, cell size, image opacity
};

// Run flags of TextRunRef.
inline constexpr std::uint16_t kTextRunBold = 1u << 0;
inline constexpr std::uint16_t kTextRunItalic = 1u << 1;
inline constexpr int kTextRunHorizontalShift = 3;  // 2 bits: 0 start, 1 centre, 2 end
inline constexpr int kTextRunVerticalShift = 5;    // 2 bits: 0 top, 1 centre, 2 bottom

struct TextRunRef {
  std::uint32_t offset = 0;  // characters into the text pool
  std::uint32_t length = 0;
  float fontSize = 0;  // points
  std::uint16_t fontFamily = 0;
  std::uint16_t runFlags = 0;
};

struct IconRef {
  std::uint32_t offset = 0;  // bytes into the markup pool
  std::uint32_t length = 0;
};

struct TriangleRef {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Bits 0, 1, 2: anti-alias the edge opposite corner 0, 1, 2.
  std::uint32_t edgeMask = 0;
};

struct ImageRef {
  std::uint32_t slot = 0;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // normalised source region
  std::uint32_t colorMatrix = 0;         // 0 = none
  std::uint8_t linearSource = 0;
  std::uint8_t nearest = 0;
};

// Five rows of four: the rows multiplying linear red, green, blue, alpha,
// then the offset row.
struct ColorMatrixRef {
  float m[20] = {};
};

struct PaintLayer {
  float x = 0, y = 0, width = 0, height = 0;  // screen units, transformed and clipped
  std::uint8_t blendMode = 0;                 // BlendMode value
  float opacity = 1;                          // 0..1
  std::uint32_t first = 0;                    // first command
  std::uint32_t end = 0;                      // one past the last command
};

struct DrawRange {
  std::uint8_t batchClass = 0;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  std::uint32_t layer = 0;  // index of the PaintLayer + 1; 0 outside any layer
};

// The largest clip-rectangle or transform table size that may still grow.
inline constexpr std::size_t kMaxIndexedEntries = 65534;

class DisplayList {
 public:
  DisplayList();

  // Recording. Colours are packed (PackColor).
  void Push(const Command& command);
  void Stamp(Command& command) const;
  std::uint32_t ApplyOpacity(std::uint32_t color) const;

  void AddRect(const Rect& rect, std::uint32_t color);
  void AddPattern(const Rect& rect, std::uint32_t color, std::uint32_t patternId, float cellSize);
  void AddRectOutline(const Rect& rect, std::uint32_t color, float width);
  void AddRoundedRect(const Rect& rect, float radius, std::uint32_t color);
  void AddRoundedRectOutline(const Rect& rect, float radius, std::uint32_t color, float width);
  void AddCircle(Point centre, float radius, std::uint32_t color);
  void AddLine(Point a, Point b, std::uint32_t color, float width);
  // Drops degenerate triangles (twice the area at most 1e-6).
  void AddTriangle(Point a, Point b, Point c, std::uint32_t color, std::uint32_t edgeMask);
  void AddText(const Rect& box, std::uint32_t color, std::wstring_view text, float size, std::uint16_t family,
               std::uint16_t runFlags);
  void AddTextRun(const Rect& box, std::uint32_t color, std::uint32_t run);
  void AddIcon(const Rect& box, std::uint32_t color, std::uint32_t icon);
  void AddIconMarkup(const Rect& box, std::uint32_t color, std::string_view markup);
  void AddImage(const Rect& rect, std::uint32_t slot, float opacity);
  void AddImageRegion(const Rect& rect, std::uint32_t slot, float opacity, float u0, float v0, float u1, float v1,
                      bool nearest);
  // `matrix` (20 floats, may be null) becomes a ColorMatrixRef; entry 0 of
  // the table is the identity.
  void AddImageGraded(const Rect& rect, std::uint32_t slot, float opacity, float u0, float v0, float u1, float v1,
                      const float* matrix, bool linearSource, bool nearest);

  // Views into the pools; empty (null, 0) when the reference runs past them.
  std::wstring_view TextOf(const TextRunRef& run) const;
  std::string_view MarkupOf(const IconRef& icon) const;

  // State stacks. PushTransform takes the complete local-to-screen matrix and
  // PushOpacity the absolute opacity (clamped to 0..1): the renderer composes
  // before it calls. Pops never go below the first entry.
  void PushClip(const Rect& rect, bool exactUnderRotation);
  void PopClip();
  void PushTransform(const Matrix3x2& transform);
  void PopTransform();
  void PushOpacity(float opacity);
  void PopOpacity();
  // Layers never nest: false while one is open, or when the layer's screen
  // rectangle is empty after clipping.
  bool BeginLayer(const Rect& rect, BlendMode mode, float opacity);
  void EndLayer();

  // Bounding box of the rectangle under the current transform.
  Rect TransformToScreen(const Rect& rect) const;
  // The current screen-space clip rectangle.
  const Rect& CurrentClipRect() const;
  float CurrentOpacity() const { return opacityStack.back(); }

  void ResetState();
  void Clear();
  // Splits the commands into ranges of one batch class and one layer.
  void Seal();

  std::vector<Command> commands;
  std::vector<DrawRange> ranges;
  std::vector<PaintLayer> layers;
  bool layerOpen = false;
  std::vector<Rect> clipRects;
  std::vector<Matrix3x2> transforms;
  std::vector<TextRunRef> textRuns;
  std::vector<wchar_t> textPool;
  std::vector<IconRef> iconRefs;
  std::vector<TriangleRef> triangles;
  std::vector<ImageRef> images;
  std::vector<ColorMatrixRef> colorMatrices;
  std::uint32_t unsupportedCount = 0;  // draw calls the renderer could not record
  std::vector<char> markupPool;
  std::vector<std::uint32_t> clipStack;  // low half clip-rect index, high half clip-shape matrix index
  std::vector<std::uint16_t> transformStack;
  std::vector<float> opacityStack;
  std::int32_t stillMark = -1;  // command count when a frame still was taken; -1 none
  bool sealed = false;
};

// 32-bit FNV-1a over the bytes; 0 and 1 come back as 1.
std::uint32_t HashResourceKey(std::string_view bytes);

}  // namespace zo::ui::render
