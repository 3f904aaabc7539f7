// Platform-neutral pieces of the bitmap half: slot choice, bitmap pitch,
// paint-suppression words and pattern tiles.

#include "zo/ui/renderer_impl.h"

#include <algorithm>
#include <cstdint>

#include "zo/ui/packed_color.h"

namespace zo::ui {

bool PatternInk(PatternId id, int x, int y) {
  switch (id) {
    case PatternId::Checkerboard:
      return (x + y) % 2 == 0;
    case PatternId::Dots:
      return x % 2 == 0 && y % 2 == 0;
    case PatternId::InverseDots:
      return !(x % 2 == 0 && y % 2 == 0);
    case PatternId::HorizontalLines:
      return y % 2 == 0;
    case PatternId::ScatterA:
      return x == static_cast<int>((0x15F872u >> (3 * y)) & 7u);
    case PatternId::ScatterB:
      return x == static_cast<int>((0x2F2F05u >> (3 * y)) & 7u);
    case PatternId::Corner:
      return x == 0 && y == 0;
  }
  return false;
}

std::size_t PatternKeyHash::operator()(const PatternKey& key) const {
  std::uint64_t h = key.id;
  h = h * 1000003u + key.ink;
  h = h * 1000003u + key.background;
  h = h * 1000003u + key.tileScale;
  return static_cast<std::size_t>(h);
}

namespace detail {

std::size_t BitmapBytesPerRow(std::uint32_t width, std::uint32_t height) {
  // 64-bit throughout: the product must be known to fit before anything is
  // allocated or handed to the drawing library, whose sizes are int.
  const std::uint64_t pitch = (std::uint64_t{width} * 4 + 255) / 256 * 256;
  if (pitch * std::uint64_t{height} > 0x7FFFFFFFu) return 0;
  return static_cast<std::size_t>(pitch);
}

int ChooseUploadSlot(const std::array<bool, 3>& hasPixels, const std::array<SlotReader, 3>& readers,
                     std::size_t next) {
  for (std::size_t k = 0; k < 3; ++k) {
    const std::size_t i = (next + k) % 3;
    if (!hasPixels[i] || readers[i] == SlotReader::Pending) continue;
    return static_cast<int>(i);
  }
  return -1;
}

unsigned ParsePaintSuppression(std::string_view value) {
  static constexpr std::pair<std::string_view, unsigned> kWords[] = {
      {"text", kSuppressText}, {"paragraph", kSuppressParagraph}, {"line", kSuppressLine},
      {"icon", kSuppressIcon}, {"shape", kSuppressShape},         {"image", kSuppressImage},
  };
  unsigned mask = 0;
  for (const auto& [word, bit] : kWords) {
    if (value.find(word) != std::string_view::npos) mask |= bit;
  }
  return mask;
}

PatternKey MakePatternKey(PatternId id, const Color& ink, const Color& background, float scale) {
  const float s = scale > 1.0f ? scale : 1.0f;
  // Saturated: a scale past 2^24 would not fit the key (all such tiles
  // cover any rectangle with a single cell anyway).
  const double tileScale = std::min(double{s} * 256.0 + 0.5, 4294967295.0);
  return PatternKey{static_cast<std::uint32_t>(id), render::PackColor(ink), render::PackColor(background),
                    static_cast<std::uint32_t>(tileScale)};
}

namespace {

std::uint32_t PremultipliedWord(const Color& c) {
  const float a = std::clamp(c.a, 0.0f, 1.0f);
  // Channels are expected in 0..1; out-of-range ones are held to a byte so
  // they cannot spill into their neighbours.
  auto byte = [](float v) {
    const float scaled = v * 255.0f + 0.5f;
    if (!(scaled > 0.0f)) return std::uint32_t{0};
    return std::min(std::uint32_t{255}, static_cast<std::uint32_t>(scaled));
  };
  const std::uint32_t alpha = byte(a);
  const std::uint32_t r = std::min(alpha, byte(a * c.r));
  const std::uint32_t g = std::min(alpha, byte(a * c.g));
  const std::uint32_t b = std::min(alpha, byte(a * c.b));
  return (alpha << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

HeldImage BuildPatternTile(PatternId id, const Color& ink, const Color& background) {
  HeldImage tile;
  tile.width = tile.height = 8;
  tile.pixels.resize(64);
  const std::uint32_t inkWord = PremultipliedWord(ink);
  const std::uint32_t backgroundWord = PremultipliedWord(background);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) tile.pixels[y * 8 + x] = PatternInk(id, x, y) ? inkWord : backgroundWord;
  }
  return tile;
}

}  // namespace detail
}  // namespace zo::ui
