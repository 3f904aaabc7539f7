#pragma once
// The blend space a sequence composites in and the colour description of a
// media item (matrix, range, transfer function, primaries). Each value has a
// display label (wide text), a file token (UTF-8) and a parser that accepts the
// token and a few common aliases, matched exactly and case-sensitively.
// Value 0 is the default: linear light for the blend space, auto (detect from
// the file) for the others. Labels and tokens of values outside a table are
// those of value 0. Pure functions, any thread.

#include <cstdint>

namespace rmt::project {

enum class BlendSpace : uint8_t { Linear = 0, Gamma = 1 };
enum class ColorMatrix : uint8_t { Auto = 0, Rgb = 1, Bt601 = 2, Bt709 = 3, Bt2020 = 4 };
enum class ColorRange : uint8_t { Auto = 0, Limited = 1, Full = 2 };
enum class ColorTransfer : uint8_t {
  Auto = 0,
  Srgb = 1,
  Bt1886 = 2,
  Gamma22 = 3,
  Linear = 4,
  Pq = 5,
  Hlg = 6
};
enum class ColorPrimaries : uint8_t { Auto = 0, Bt601 = 1, Bt709 = 2, Bt2020 = 3, DciP3 = 4 };

// What a media item says about its colours.
struct ColorInfo {
  ColorMatrix matrix = ColorMatrix::Auto;
  ColorRange range = ColorRange::Auto;
  ColorTransfer transfer = ColorTransfer::Auto;
  ColorPrimaries primaries = ColorPrimaries::Auto;
  uint8_t bitDepth = 8;  // bits per colour component

  bool operator==(const ColorInfo&) const = default;
};

const wchar_t* BlendSpaceLabel(BlendSpace value);
const wchar_t* ColorMatrixLabel(ColorMatrix value);
const wchar_t* ColorRangeLabel(ColorRange value);
const wchar_t* ColorTransferLabel(ColorTransfer value);
const wchar_t* ColorPrimariesLabel(ColorPrimaries value);

const char* BlendSpaceToken(BlendSpace value);
const char* ColorMatrixToken(ColorMatrix value);
const char* ColorRangeToken(ColorRange value);
const char* ColorTransferToken(ColorTransfer value);
const char* ColorPrimariesToken(ColorPrimaries value);

// True and `out` set when `text` is one of the accepted spellings exactly (no
// trimming); false with `out` unchanged for a null or any other text.
bool ParseBlendSpace(const char* text, BlendSpace& out);
bool ParseColorMatrix(const char* text, ColorMatrix& out);
bool ParseColorRange(const char* text, ColorRange& out);
bool ParseColorTransfer(const char* text, ColorTransfer& out);
bool ParseColorPrimaries(const char* text, ColorPrimaries& out);

}  // namespace rmt::project
