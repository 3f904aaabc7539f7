#pragma once
// The text engine's fonts: the faces the program ships, looked up in a font
// catalogue of its own so that layout never depends on the other fonts of the
// machine, and fonts (a face at a size) with the metrics read from the font
// files.
//
// The catalogue holds the shipped families (Inter, JetBrains Mono) and the
// fixed fallback family (DejaVu Sans, with DejaVu Sans Mono and Serif). It is
// built once per process on first use and never changes afterwards.
//
// Units: sizes and every length handed out are device-independent points
// (dip); a font's em is its size. Outlines are unhinted, advances fractional.
//
// Every function here is safe on any thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zo/core/geometry.h"

namespace zo::ui {

// One face of a font file. Immutable once made; shared by every font of it.
struct FontFaceInfo {
  std::string postScriptName;  // "Inter-Bold"
  std::string family;          // the face's first family name: "Inter"
  std::string fullName;        // "Inter Bold"
  int weight = 400;            // OpenType weight class: 400 regular, 700 bold
  bool italic = false;         // italic or oblique
  bool monospaced = false;
  std::filesystem::path file;                // empty for a face held in memory
  std::span<const unsigned char> data;       // the bytes of a face held in memory (live for the process)
  int faceIndex = 0;
};

// A retained reference to a face; null means "no face".
using FontDescriptor = std::shared_ptr<const FontFaceInfo>;

// A face at a size. A default-made font is null (no face); copies are cheap.
class Font {
 public:
  Font() = default;

  // A face that cannot be opened, or a size that is not positive and finite,
  // gives a null font.
  static Font Create(const FontDescriptor& face, float size);

  explicit operator bool() const { return face_ != nullptr; }
  const FontDescriptor& Face() const { return face_; }
  float Size() const { return size_; }

  bool operator==(const Font& other) const { return face_ == other.face_ && size_ == other.size_; }

 private:
  FontDescriptor face_;
  float size_ = 0;
};

// Vertical metrics of a font from its file's horizontal header, in dip:
// ascent above the baseline and descent below it both positive, leading the
// line gap. A null font gives zeros.
struct FontMetrics {
  float ascent = 0;
  float descent = 0;
  float leading = 0;
  int unitsPerEm = 0;

  float LineHeight() const { return ascent + descent + leading; }
};
FontMetrics MetricsOf(const Font& font);

// Whether the face maps the character to a glyph of its own.
bool FaceHasCharacter(const FontFaceInfo& face, char32_t c);

// --- Finding faces -----------------------------------------------------------

// The face whose PostScript name equals `postScriptName` exactly, from the
// catalogue; null when no such face ships.
FontDescriptor FindShippedFaceFile(std::string_view postScriptName);

// A face of a font file held in memory (the bytes must live for the process);
// null when the bytes are not a font. The same bytes give the same descriptor.
FontDescriptor FaceFromMemory(std::span<const unsigned char> data);

// A face by name, as a font menu names it: a PostScript name, else a full name,
// else a family name (then its upright face nearest to regular weight), all
// compared ignoring ASCII case. Null when the catalogue has no such face.
FontDescriptor FindFaceByName(std::string_view name);

// The face that stands for the system's interface font (DejaVu Sans) and its
// monospaced font (DejaVu Sans Mono), at the weight nearest `weight`. Null
// only when the fallback family is not installed.
FontDescriptor SystemFace(int weight);
FontDescriptor MonospacedSystemFace(int weight);

// The face of the same family with the traits asked for added (bold: weight
// 600 or more; italic), keeping the face's other traits; null when the family
// has no such face. A null face gives null.
FontDescriptor FaceWithTraits(const FontDescriptor& face, bool bold, bool italic);

// The face to draw `c` with when `primary` lacks it: the fallback family
// first (DejaVu Sans, at the primary's weight), then any catalogue face that
// has it, nearest in weight and slant. Null when no face has it.
FontDescriptor FallbackFaceFor(const FontDescriptor& primary, char32_t c);

// Every face of the catalogue, in a fixed order (family, weight, slant, file).
std::vector<FontDescriptor> CatalogueFaces();

// Empty when the catalogue was built; otherwise a sentence saying why not
// (the font configuration could not be created or no shipped font was found).
std::string TextEngineProblem();

// --- Glyph outlines ----------------------------------------------------------

// The outline of one glyph at a font's size, unhinted, in dip relative to the
// glyph's origin on the baseline, y growing downwards. Quadratic segments are
// raised to cubic ones.
struct GlyphOutline {
  enum class Verb : std::uint8_t { Move, Line, Cubic, Close };
  std::vector<Verb> verbs;
  std::vector<Point> points;  // Move and Line take one point, Cubic three, Close none
};

// False for a null font or a glyph the face cannot load; a glyph without
// contours (a space) gives true and an empty outline.
bool LoadGlyphOutline(const Font& font, std::uint32_t glyph, GlyphOutline& outline);

}  // namespace zo::ui
