#pragma once
// The bitmap half of the renderer: the ring of upload slots that frames draw
// into, the drawing context of the open frame, the bitmap path's opacity
// stack and its image caches. Internal to zo/ui; platform-neutral except
// CreateBitmapContext, which the platform file provides (cairo on Linux).

#include <array>
#include <cstddef>
#include <deque>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zo/core/color.h"
#include "zo/core/geometry.h"
#include "zo/ui/pattern_id.h"
#include "zo/ui/renderer.h"

namespace zo::ui {

class RenderView;
struct GlyphOutline;

// Status of the present that last read an upload slot.
enum class SlotReader : std::uint8_t { None, Pending, Completed, Failed };

// The drawing context of an open bitmap frame. User space is top-left dip;
// colours are straight (not premultiplied) and already carry the opacity.
class DrawContext {
 public:
  virtual ~DrawContext() = default;

  virtual void Save() = 0;
  // Ignored when nothing is saved.
  virtual void Restore() = 0;
  virtual void ClipRect(const Rect& rect) = 0;
  // `transform` acts first, then the current transformation.
  virtual void Concat(const Matrix3x2& transform) = 0;
  // Makes the rectangle fully transparent.
  virtual void ClearRect(const Rect& rect) = 0;
  virtual void FillRect(const Rect& rect, const Color& color) = 0;
  virtual void StrokeRect(const Rect& rect, const Color& color, float width) = 0;
  virtual void FillRoundedRect(const Rect& rect, float radius, const Color& color) = 0;
  virtual void StrokeRoundedRect(const Rect& rect, float radius, const Color& color, float width) = 0;
  virtual void FillEllipse(const Rect& bounds, const Color& color) = 0;
  virtual void StrokeLine(Point a, Point b, const Color& color, float width) = 0;
  // Non-zero winding; with `outer`, the rectangle and the polygon are one
  // path filled even-odd.
  virtual void FillPolygon(const Point* points, std::size_t count, const Color& color, const Rect* outer) = 0;
  // Repeats an 8 x 8 premultiplied ARGB tile of `tileSize` dip from the
  // user-space origin, unfiltered, inside `clip`, at `alpha`.
  virtual void FillTiled(const Rect& clip, const std::uint32_t* tile, float tileSize, float alpha) = 0;
  // Fills a path of moves, lines and cubic curves (glyph outlines, in dip,
  // y down) shifted by `origin`, non-zero winding.
  virtual void FillOutline(const GlyphOutline& outline, Point origin, const Color& color) = 0;
  // Draws premultiplied ARGB words (`width` x `height`, rows top first)
  // upright into `dest`, filtered, at `alpha`.
  virtual void DrawImage(const Rect& dest, const std::uint32_t* pixels, std::uint32_t width, std::uint32_t height,
                         float alpha) = 0;
  virtual void Flush() = 0;
};

// A context over premultiplied ARGB32 pixels (B G R A in memory), scaled so
// that one dip is `scale` pixels; null when the context cannot be made.
std::unique_ptr<DrawContext> CreateBitmapContext(std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                                 std::size_t bytesPerRow, float scale);

// An image held by a bitmap-path cache.
struct HeldImage {
  std::vector<std::uint32_t> pixels;  // premultiplied ARGB words
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t version = 0;
  std::uint8_t alpha = 1;
};

struct PatternKey {
  std::uint32_t id = 0;
  std::uint32_t ink = 0;         // packed
  std::uint32_t background = 0;  // packed
  std::uint32_t tileScale = 0;   // max(scale, 1) * 256, rounded

  bool operator==(const PatternKey&) const = default;
};

struct PatternKeyHash {
  std::size_t operator()(const PatternKey& key) const;
};

// Icons are identified by the markup's address and, since an address may be
// reused by other markup, by a hash of its bytes.
struct IconViewBoxKey {
  const void* markup = nullptr;
  std::uint32_t contentHash = 0;

  bool operator==(const IconViewBoxKey&) const = default;
};

struct IconViewBoxKeyHash {
  std::size_t operator()(const IconViewBoxKey& key) const;
};

struct IconTintKey {
  const void* markup = nullptr;
  std::int32_t pixelWidth = 0;
  std::int32_t pixelHeight = 0;
  std::uint32_t tint = 0;  // red in bits 24..31, then green, blue, alpha
  std::uint32_t contentHash = 0;

  bool operator==(const IconTintKey&) const = default;
};

struct IconTintKeyHash {
  std::size_t operator()(const IconTintKey& key) const;
};

// Tinted icon bitmaps a renderer keeps before the oldest is evicted.
inline constexpr std::size_t kTintedIconCapacity = 512;

namespace detail {

// Row pitch of a bitmap of `width` pixels: width * 4 rounded up to 256.
// 0 when the bitmap (pitch * height) would not fit a signed 32-bit size.
std::size_t BitmapBytesPerRow(std::uint32_t width, std::uint32_t height);

// The first usable slot examined from `next` on (a slot is usable when it
// has pixels and no present is still reading it), or -1.
int ChooseUploadSlot(const std::array<bool, 3>& hasPixels, const std::array<SlotReader, 3>& readers,
                     std::size_t next);

// The bits of the paint-suppression words that occur in `value`.
unsigned ParsePaintSuppression(std::string_view value);

PatternKey MakePatternKey(PatternId id, const Color& ink, const Color& background, float scale);
// The 8 x 8 tile, premultiplied ARGB words, rows top first.
HeldImage BuildPatternTile(PatternId id, const Color& ink, const Color& background);

}  // namespace detail

class Renderer::Impl {
 public:
  struct UploadSlot {
    std::vector<std::uint8_t> pixels;  // bytesPerRow * height
    SlotReader reader = SlotReader::None;
  };

  std::uint8_t* CurrentPixels() {
    std::vector<std::uint8_t>& p = slots[currentSlot].pixels;
    return p.empty() ? nullptr : p.data();
  }

  RenderView* view = nullptr;  // null off screen
  std::array<UploadSlot, 3> slots;
  std::size_t currentSlot = 0;
  std::size_t nextSlot = 0;
  std::size_t bytesPerRow = 0;
  std::unique_ptr<DrawContext> context;  // the open frame's; null between frames
  std::vector<float> opacity{1.0f};
  bool frameRepresentable = false;
  std::unordered_map<PatternKey, HeldImage, PatternKeyHash> patternCache;
  // SVG icons: view boxes by markup, tinted bitmaps by (markup, pixel size,
  // tint) with their keys in insertion order for eviction.
  std::unordered_map<IconViewBoxKey, Size, IconViewBoxKeyHash> iconViewBoxes;
  std::unordered_map<IconTintKey, HeldImage, IconTintKeyHash> tintedIcons;
  std::deque<IconTintKey> tintedIconOrder;
};

}  // namespace zo::ui
