#pragma once
// The glyph and icon atlas of the GPU path: whole text runs and SVG icons
// rasterised on the CPU into one 2048 x 2048 8-bit coverage image, placed on
// shelves with a one-pixel gutter, and cached by run (text, pixel size,
// family, style, theme generation) so a steady interface rasterises nothing
// after its first frame.
//
// Entries are never evicted one by one: a frame that no longer fits draws its
// remaining runs as skipped commands, and the next BeginFrame wipes the atlas.
// A run or icon too large for any shelf is rasterised at a reduced density
// that fits, so it still draws (softer) instead of disappearing.
//
// Used by the thread that encodes the GPU frames; no lock.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "zo/ui/primitive_batcher.h"
#include "zo/ui/text_engine.h"

namespace zo::ui {

// The font the atlas draws a family with at a pixel size: the shipped Inter,
// Urbanist (also for "Satoshi"), Silkscreen (exact case), DOS pixel and
// JetBrains Mono faces, else the font of that name, else the system font.
// Null when no font can be made.
Font ResolveAtlasFont(std::wstring_view familyName, float pixelSize, bool bold, bool italic);

namespace render {

class GlyphAtlas final : public CoverageProvider {
 public:
  static constexpr std::uint32_t kSize = 2048;

  GlyphAtlas();
  ~GlyphAtlas() override;
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // Shelf allocation of a w x h entry; false (nothing changed) for an empty
  // size or a width of 2047 or more, false with the atlas flagged overflowed
  // when no shelf has room.
  bool Reserve(std::uint32_t w, std::uint32_t h, std::uint32_t& x, std::uint32_t& y);

  GlyphRunPlacement Acquire(const DisplayList& list, const TextRunRef& run, float scale);
  GlyphRunPlacement AcquireRun(const DisplayList& list, const TextRunRef& run, float scale) override {
    return Acquire(list, run, scale);
  }
  // An icon of `size` points fitted into a square of size x scale pixels.
  GlyphRunPlacement AcquireIcon(const char* markup, float size, float scale);
  GlyphRunPlacement AcquireIcon(std::string_view markup, float size, float scale) override;

  // Wipes when the theme generation changed or the atlas overflowed.
  void BeginFrame();
  void Clear();
  // The rows changed so far have reached the texture.
  void MarkUploaded();

  const std::uint8_t* Pixels() const;
  std::uint32_t Width() const { return kSize; }
  std::uint32_t Height() const { return kSize; }
  std::uint32_t RowPitch() const { return kSize; }
  std::uint64_t Generation() const;
  std::size_t EntryCount() const;
  std::uint64_t Hits() const;
  std::uint64_t Misses() const;
  std::uint64_t Overflows() const;
  bool Overflowed() const;
  std::uint32_t DirtyRowBegin() const;
  std::uint32_t DirtyRowEnd() const;

 private:
  struct Impl;
  void Wipe();

  std::string scratch_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace render
}  // namespace zo::ui
