#pragma once
// From a text style (family, size, bold, italic) to a font, preferring the
// faces shipped with the program, and the styled string every measurement,
// trim and drawing of text starts from. Internal to the renderer's text code.
//
// A size of 0 or less stands for the theme's text size (the monospaced text
// size for the monospaced family). When neither a shipped face nor a face of
// the requested name exists, the system font stands in: a bold request takes
// its semibold weight, any other its regular weight.
//
// Resolution reads the active theme: call it on the UI thread. Shipped faces
// are looked up once per process, on first need, from any thread.

#include <optional>
#include <string>
#include <string_view>

#include "zo/core/color.h"
#include "zo/ui/font_family.h"
#include "zo/ui/text_engine.h"

namespace zo::ui {

// Text with exactly two attributes over its whole length: one font and one
// colour (sRGB, not premultiplied).
struct AttributedString {
  std::wstring text;  // invalid code points already replaced by U+FFFD
  Font font;
  Color color;
};

// The styled string of `text`: the colour's red, green and blue with `alpha`
// (the colour's own alpha is not used), and the font of the family:
// MonoFont for the monospaced family, NamedProportionalFont of the family's
// name otherwise. Empty when no font at all can be made.
std::optional<AttributedString> AttributedText(std::wstring_view text, float size, bool bold, const Color& color,
                                               double alpha, FontFamily family, bool italic);

// A font of the theme's monospaced family.
Font MonoFont(float size, bool bold, bool italic);

// A font of the named family.
Font NamedProportionalFont(std::wstring_view family, float size, bool bold, bool italic);

// The shipped "JetBrains Mono" at the size ("JetBrainsMono-ExtraBold" when
// bold), with the italic trait when asked; null when that face is not shipped.
Font ShippedMonoUiFont(float size, bool bold, bool italic);

// The font with the bold and italic traits added where its family has such
// a face; otherwise, and for a null font or no flag, the font unchanged.
Font WithTraits(const Font& font, bool bold, bool italic);

}  // namespace zo::ui
