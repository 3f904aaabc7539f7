#pragma once
// The immediate-mode 2D renderer every element paints with. One renderer
// belongs to each window (and one to each headless host) and is driven once
// per frame: BeginDraw, the draw calls of the element tree, EndDraw.
//
// Two back ends share one set of draw calls. On the GPU path each call
// appends a command to the frame's display list; on the bitmap path it draws
// into the frame's bitmap (cairo image surfaces, premultiplied B G R A).
// Exactly one of the two is live in an open frame. The GPU path is not
// available in this build: asking for it falls back to the bitmap path for a
// window (with one line on standard error) and fails for an off-screen
// renderer, as when a GPU path does not start.
//
// Geometry is in device-independent points (dip), y down; one dip is
// Scale() pixels, Scale() = dots per inch / 72.
//
// State stacks: opacities multiply, transforms compose (the pushed matrix
// acts first, then the enclosing transform), clips intersect. Clips and
// transforms share the bitmap's graphics-state stack, so callers pop them in
// exactly the reverse order of their pushes. Unbalanced clips never leak
// into later frames: EndDraw closes what is left open, BeginDraw discards
// what a failed frame left, and each such clip and each PopClip with nothing
// to pop is counted in ClipImbalance(). The bottom opacity and transform
// entries are never popped.
//
// The drawing and state operations are virtual so that test recorders can
// stand in for the renderer; a default-constructed renderer draws nothing.
//
// Text is measured and drawn with the text engine: one shaped line
// (TextLayout) is what measuring, trimming and drawing all read. Text sizes
// are cached per renderer under the full style and the theme generation, so a
// theme change retires every earlier entry.
//
// Called on the window's UI thread only, except the static functions, which
// touch only process-wide values and may be called from any thread.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zo/core/blend_mode.h"
#include "zo/core/color.h"
#include "zo/core/geometry.h"
#include "zo/core/text_alignment.h"
#include "zo/ui/font_family.h"
#include "zo/ui/pattern_id.h"
#include "zo/ui/text_kind.h"

namespace zo::ui {

class DrawContext;
struct FrameCapture;

namespace render {
class DisplayList;
}  // namespace render

// Bits of the paint-suppression mask (ZOI_PAINT_SUPPRESS).
enum PaintSuppression : std::uint32_t {
  kSuppressText = 1,       // "text"
  kSuppressParagraph = 2,  // "paragraph"
  kSuppressLine = 4,       // "line"
  kSuppressIcon = 8,       // "icon"
  kSuppressShape = 16,     // "shape"
  kSuppressImage = 32,     // "image"
};

// Draw counters, counted while Renderer::countDraws is set.
enum DrawCounter : std::size_t {
  kCountRects,
  kCountPatterns,
  kCountRounded,
  kCountLines,
  kCountDashedLines,
  kCountCircles,
  kCountPolygons,
  kCountText,
  kCountImages,
  kCountIcons,
  kCountClips,
  kCountTransforms,
  kDrawCounterCount,
};

class Renderer {
 public:
  class Impl;

  Renderer();
  virtual ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Binds to a window's view (a RenderView*) and chooses the back end;
  // `allowGpu` lets a window use the GPU path when it is asked for. False for
  // a null view.
  bool Initialize(void* view, bool allowGpu);
  // Sets up a renderer without a view: pixel size and a 96-based dots per
  // inch (96 is scale 1; 0 or less means 72). False when the surface cannot
  // be made (too large) or when the GPU path is asked for and cannot start.
  bool InitializeOffscreen(unsigned width, unsigned height, float dpi);
  // Pixel size of the surface, at least 1 x 1. A surface whose pixels would
  // not fit 2^31 bytes is refused: the renderer then has no surface and
  // IsInitialized() is false until a Resize succeeds.
  void Resize(unsigned width, unsigned height);
  // Dots per inch, at least 72.
  void SetDpi(float dpi);
  bool IsInitialized() const;

  // ZO_GPU_RENDERER first ("0..." no, "1..." yes), then the preference.
  static bool GpuBackendRequested();
  static std::optional<bool> GpuBackendPreference();
  static void SetGpuBackendPreference(std::optional<bool> preference);
  bool UseGpuBackendOffscreen() const;
  // The parsed ZOI_PAINT_SUPPRESS, read once per process.
  static unsigned PaintSuppressionMask();
  // ZOI_TEXT_COST_TIMING starts with "1", read once per process.
  static bool TextCostTimingEnabled();

  // Opens a frame; false tells the caller to skip it.
  bool BeginDraw();
  // Closes the frame (whatever it returns). `pngPath` names a PNG file that
  // receives the frame, written atomically; `capture` receives its pixels.
  // With either, false when the frame could not be captured or saved.
  bool EndDraw(const wchar_t* pngPath = nullptr, FrameCapture* capture = nullptr);

  // The frame's background: fills the whole surface in the current user
  // space (cleared first when the colour is not opaque).
  virtual void Clear(const Color& color);

  // `exactUnderRotation` asks for the rotated rectangle rather than its
  // bounding box when the current transform rotates.
  virtual void PushClip(const Rect& rect, bool exactUnderRotation);
  virtual void PopClip();
  virtual void PushOpacity(float opacity);
  virtual void PopOpacity();
  // `transform` acts first, then the current transform.
  virtual void PushTransform(const Matrix3x2& transform);
  // A translation by (dx, dy) on top of the current transform.
  virtual void PushTransform(float dx, float dy);
  virtual void PopTransform();
  Matrix3x2 CurrentTransform() const { return transformStack_.back(); }
  // Nothing to do on this platform.
  void ApplyTransform() {}
  void InvalidateDisplayColorProfile() {}
  // A layer composited with a blend mode and opacity: GPU path only. False
  // (and content drawn directly) on the bitmap path.
  virtual bool BeginPaintLayer(const Rect& rect, BlendMode mode, float opacity);
  virtual void EndPaintLayer();

  // Shapes. Geometry is passed through unchanged (no pixel snapping).
  // Rectangle outlines are centred on the edges.
  virtual void FillRect(const Rect& rect, const Color& color);
  virtual void DrawRect(const Rect& rect, const Color& color, float width);
  virtual void FillRoundedRect(const Rect& rect, const Color& color, float radius);
  virtual void DrawRoundedRect(const Rect& rect, const Color& color, float radius, float width);
  void FillRoundedRect(const Rect& rect, float radius, const Color& color) { FillRoundedRect(rect, color, radius); }
  void DrawRoundedRect(const Rect& rect, float radius, const Color& color, float width) {
    DrawRoundedRect(rect, color, radius, width);
  }
  // Tiles 8 x 8 patterns of max(scale, 1) dip cells anchored at the user-space
  // origin, so neighbouring fills meet seamlessly.
  virtual void FillRectPattern(const Rect& rect, PatternId id, const Color& ink, const Color& background,
                               float scale);
  virtual void FillCircle(Point centre, float radius, const Color& color);
  // Round caps.
  virtual void DrawLine(Point a, Point b, const Color& color, float width);
  // Any simple or self-crossing polygon on the bitmap path (non-zero
  // winding); only convex ones on the GPU path.
  virtual void FillPolygon(const Point* points, unsigned long count, const Color& color);
  // The rectangle without the inside of a convex polygon.
  virtual void FillRectMinusConvex(const Rect& rect, const Point* points, unsigned long count, const Color& color);

  // Dashed outlines and SVG icons.

  // A rectangle outline of `width` in dashes and gaps of length `dash`,
  // shifted along the outline by `phase`.
  virtual void DrawRectDashed(const Rect& rect, const Color& color, float width, float dash, float phase);
  // Draws the SVG markup's view box scaled uniformly and centred into `rect`,
  // tinted with `tint`. Icons are cached by the markup's address and bytes;
  // the markup is expected to stay at one address (the program's icons are
  // constants).
  virtual void DrawSvgIcon(const char* svg, const Rect& rect, const Color& tint);

  // --- Text ------------------------------------------------------------------
  //
  // A text style is a size in dip (0 or less: the theme's text size, its
  // monospaced text size for the monospaced family), bold, italic and a font
  // family. Interface text (TextKind::Interface) is translated first while
  // `translateText` is set. A wrap width of 100000 or more means one line.

  // One caret cluster: characters [begin, end) and the x of its leading and
  // trailing edges in reading order, from the start of the line.
  struct TextCluster {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    float leadingX = 0;
    float trailingX = 0;
  };
  // Where the first `n` characters of a line end (`x` from its start).
  struct TrimStop {
    float x = 0;
    std::uint32_t n = 0;
  };
  // The trim measurement of one text in one style: a stop at the end of
  // every grapheme cluster (so a cut never splits one), the line's width and
  // the width of the ellipsis in the same style.
  struct TextTrimMetrics {
    std::vector<TrimStop> stops;
    float width = 0;
    float ellipsisWidth = 0;
  };
  // Key of the measure and trim caches. The size is in tenths of a dip.
  struct TextLayoutKey {
    std::wstring text;
    float wrapWidth = 0;
    std::int32_t size = 0;
    std::int32_t bold = 0;
    std::int32_t italic = 0;
    std::int32_t family = 0;
    std::uint64_t themeGeneration = 0;

    bool operator==(const TextLayoutKey&) const = default;
  };
  struct TextLayoutKeyHash {
    std::size_t operator()(const TextLayoutKey& key) const;
  };
  // Lifetime text counters (the window metrics read them per frame).
  struct TextCounters {
    std::uint64_t lifetimeMeasureHits = 0;
    std::uint64_t textDraws = 0;
    std::uint64_t textCharacters = 0;
    std::uint64_t textDrawNanoseconds = 0;
    std::uint64_t textSubmitNanoseconds = 0;
    std::uint64_t layoutHits = 0;
    std::uint64_t layoutMisses = 0;
    std::uint64_t paragraphs = 0;
    std::uint64_t paragraphNanoseconds = 0;
    std::uint64_t measures = 0;
    std::uint64_t measureHits = 0;
    std::uint64_t trims = 0;
    std::uint64_t trimHits = 0;
  };

  // The size of `text`: one line (width at most `maxWidth`) at or above a
  // wrap width of 100000, else wrapped at `maxWidth` with the height rounded
  // up to whole dip. The short form measures in the UI family, upright, and
  // uses the text as given.
  virtual Size MeasureText(std::wstring_view text, float size, bool bold, float maxWidth);
  Size MeasureText(std::wstring_view text, float size, bool bold, float wrapWidth, FontFamily family, bool italic,
                   TextKind kind);
  // The advance of one digit and the line height of the monospaced family,
  // neither cached; 0 when no font can be made.
  float MonoAdvance(float size);
  float MonoLineHeight(float size);
  // The caret clusters of `text` laid out as one line, sorted by `begin`.
  std::vector<TextCluster> MeasureTextClusters(std::wstring_view text, float size, bool bold, FontFamily family,
                                               bool italic);

  // One line of `text` aligned in `rect`; `trim` cuts it with "..." to fit
  // the width. A text with a line feed is drawn as a paragraph. The short
  // form draws in the UI family, upright, and uses the text as given.
  virtual void DrawText(std::wstring_view text, const Rect& rect, const Color& color, float size, bool bold,
                        TextAlignment horizontal, ParagraphAlignment vertical, bool trim);
  void DrawText(std::wstring_view text, const Rect& rect, const Color& color, float size, bool bold,
                TextAlignment horizontal, ParagraphAlignment vertical, bool trim, FontFamily family, bool italic,
                TextKind kind);
  // `text` wrapped at the width of `rect`, lines aligned horizontally, cut
  // at the bottom of `rect` unless the overhang is less than one line.
  void DrawParagraph(std::wstring_view text, const Rect& rect, const Color& color, float size, bool bold,
                     TextAlignment horizontal, FontFamily family, TextKind kind);
  // A short string of digits and ":+-./ " drawn one character at a time, so
  // each character's layout is cached once for every number it appears in.
  // Any other text is drawn (trimmed) with DrawText.
  void DrawNumericText(std::wstring_view text, const Rect& rect, const Color& color, float size, bool bold,
                       TextAlignment horizontal, ParagraphAlignment vertical, FontFamily family, bool italic);

  // "..." (three full stops).
  static std::wstring_view TrimEllipsisText();
  // Fills `metrics` for `text` in the style; false for an empty text or when
  // no font can be made.
  bool MeasureTrimStops(const std::wstring& text, float size, bool bold, FontFamily family, bool italic,
                        TextTrimMetrics& metrics);
  // Text already in the interface language, cut to `maxWidth` with "...".
  // True when `out` holds a trimmed text; false (out untouched) when the
  // text fits within half a dip, is empty, holds a line feed, or the width
  // is not positive.
  bool TrimLocalizedText(const std::wstring& text, float maxWidth, float size, bool bold, FontFamily family,
                         bool italic, std::wstring& out);
  // The text (translated first for interface text), trimmed when needed.
  std::wstring TrimTextToWidth(std::wstring_view text, float maxWidth, float size, bool bold, FontFamily family,
                               bool italic, TextKind kind);

  // The text-fit audit of the headless host: while on, every single line
  // drawn into a box it does not fit (by more than half a dip) is recorded
  // as "<text> needs <w> dip in <box>". A region of positive width limits
  // the audit to boxes whose centre lies inside it.
  void NoteTextFit(std::wstring_view text, const Rect& rect, float size, bool bold, FontFamily family, bool italic,
                   TextKind kind);
  void SetTextFitDiagnostics(bool on);
  bool TextFitDiagnostics() const;
  void SetTextFitRegion(const Rect& region);
  Rect TextFitRegion() const;
  const std::vector<std::wstring>& TextOverflows() const;
  // Moves the findings out, leaving the list empty.
  std::vector<std::wstring> TakeTextOverflows();

  std::size_t CachedTextMeasureCount() const;
  std::uint64_t TextMeasureCacheHits() const;
  // Entries in the bitmap path's cache of laid-out lines; 0 without a surface.
  std::size_t CachedTextLayoutCount() const;
  std::size_t CachedTextTrimCount() const;
  const TextCounters& TextCounterValues() const;

  // The display-list halves of the two polygon calls.
  void RecordPolygon(const Point* points, unsigned long count, const Color& color);
  void RecordRectMinusConvex(const Rect& rect, const Point* points, unsigned long count, const Color& color);

  float Dpi() const { return dpi_; }
  float Scale() const { return scale_; }
  std::uint32_t Width() const { return width_; }
  std::uint32_t Height() const { return height_; }
  bool IsOffscreen() const { return offscreen_; }
  std::uint64_t DeviceGeneration() const { return deviceGeneration_; }
  std::uint64_t ClipDepth() const { return clipDepth_; }
  std::uint64_t ClipImbalance() const { return clipImbalance_; }
  float CurrentOpacity() const { return opacityStack_.back(); }
  std::size_t OpacityDepth() const { return opacityStack_.size(); }
  std::size_t TransformDepth() const { return transformStack_.size(); }
  bool IsFrameOpen() const { return frameOpen_; }
  std::uint32_t DrawCount(DrawCounter counter) const { return drawCounters_[counter]; }
  void ResetDrawCounters() { drawCounters_.fill(0); }
  // The display list draw calls append to; null outside a GPU frame.
  render::DisplayList* RecordingList() const { return recordingList_; }
  // Lets tests record into a list of their own, as a GPU frame would.
  void SetRecordingListForTesting(render::DisplayList* list) { recordingList_ = list; }

  std::uint32_t paintSuppression;   // copy of PaintSuppressionMask() taken at construction
  bool textCostTiming;              // copy of TextCostTimingEnabled(); no draw call reads it
  bool countDraws = false;          // draw calls count themselves while set
  bool translateText = true;        // interface text is translated while set

 private:
  struct TextState;
  struct TextStateDeleter {
    void operator()(TextState* state) const;
  };

  // The text caches, counters and audit state, made on first use.
  TextState& Text();
  // Empties the caches whose content depends on the scale.
  void ClearTextCaches();
  // The text to draw or measure: translated for interface text while
  // `translateText` is set.
  std::wstring ShownText(std::wstring_view text, TextKind kind) const;

  void Count(DrawCounter counter) {
    if (countDraws) ++drawCounters_[counter];
  }
  // The top of the bitmap path's opacity stack.
  float BitmapOpacity() const;
  // The open bitmap frame's drawing context, or null.
  DrawContext* Context() const;

  render::DisplayList* recordingList_ = nullptr;  // not owned
  std::array<std::uint32_t, kDrawCounterCount> drawCounters_{};
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<TextState, TextStateDeleter> text_;
  std::vector<float> opacityStack_{1.0f};
  float dpi_ = 72.0f;
  float scale_ = 1.0f;
  std::uint32_t width_ = 1;
  std::uint32_t height_ = 1;
  bool offscreen_ = false;
  bool frameOpen_ = false;
  std::uint64_t deviceGeneration_ = 0;
  std::vector<Matrix3x2> transformStack_{Matrix3x2{}};
  std::uint64_t clipDepth_ = 0;
  std::uint64_t clipImbalance_ = 0;
};

}  // namespace zo::ui
