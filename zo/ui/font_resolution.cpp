#include "zo/ui/font_resolution.h"

#include <array>
#include <mutex>

#include "zo/core/active_theme.h"
#include "zo/core/text.h"
#include "zo/ui/shipped_face.h"

namespace zo::ui {
namespace {

enum ShippedFace : std::size_t {
  kInterRegular,
  kInterBold,
  kInterItalic,
  kInterBoldItalic,
  kUrbanistRegular,
  kUrbanistBold,
  kUrbanistItalic,
  kUrbanistBoldItalic,
  kSilkscreenRegular,
  kSilkscreenBold,
  kJetBrainsMonoRegular,
  kJetBrainsMonoExtraBold,
  kUnscii16,
  kShippedFaceCount,
};

constexpr std::array<std::string_view, kShippedFaceCount> kShippedFaceNames = {
    "Inter-Regular",         "Inter-Bold",          "Inter-Italic",          "Inter-BoldItalic",
    "Urbanist-Regular",      "Urbanist-Bold",       "Urbanist-Italic",       "Urbanist-BoldItalic",
    "Silkscreen-Regular",    "Silkscreen-Bold",     "JetBrainsMono-Regular", "JetBrainsMono-ExtraBold",
    "unscii-16",
};

// Weights the system font is asked for: semibold for bold requests, regular
// for the rest.
constexpr std::array<int, 2> kSystemWeights = {600, 400};

int SystemWeight(bool bold) { return bold ? kSystemWeights[0] : kSystemWeights[1]; }

// Each face is looked up at most once, on first need; a face that is not
// found stays null for the life of the process.
const FontDescriptor& Shipped(ShippedFace which) {
  static std::array<std::once_flag, kShippedFaceCount> once;
  static std::array<FontDescriptor, kShippedFaceCount> faces;
  std::call_once(once[which], [which] { faces[which] = CopyShippedFaceDescriptor(kShippedFaceNames[which]); });
  return faces[which];
}

ShippedFace StyledFace(ShippedFace regular, bool bold, bool italic) {
  return static_cast<ShippedFace>(regular + (bold ? 1 : 0) + (italic ? 2 : 0));
}

bool IsNamed(std::wstring_view name, std::wstring_view expected) {
  return name.size() == expected.size() && EqualsNoCase(name, expected);
}

Font FontByName(std::wstring_view name, float size) { return Font::Create(FindFaceByName(ToUtf8(name)), size); }

std::wstring Repaired(std::wstring_view text) {
  std::wstring repaired(text);
  for (wchar_t& c : repaired) {
    const auto v = static_cast<std::uint32_t>(c);
    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) c = 0xFFFD;
  }
  return repaired;
}

}  // namespace

Font WithTraits(const Font& font, bool bold, bool italic) {
  if (!font || (!bold && !italic)) return font;
  const FontDescriptor face = FaceWithTraits(font.Face(), bold, italic);
  if (face == nullptr) return font;
  Font styled = Font::Create(face, font.Size());
  return styled ? styled : font;
}

Font ShippedMonoUiFont(float size, bool bold, bool italic) {
  const FontDescriptor& face = Shipped(bold ? kJetBrainsMonoExtraBold : kJetBrainsMonoRegular);
  if (face == nullptr) return {};
  const Font font = Font::Create(face, size);
  if (!font) return {};
  return WithTraits(font, false, italic);
}

Font MonoFont(float size, bool bold, bool italic) {
  if (size <= 0) size = GetTheme().monoFontSize;
  const std::wstring_view name = GetTheme().monoFontFamily;
  if (name == L"unscii") {
    if (const Font font = Font::Create(Shipped(kUnscii16), size)) return WithTraits(font, false, italic);
  } else if (IsNamed(name, L"JetBrains Mono")) {
    if (Font font = ShippedMonoUiFont(size, bold, italic)) return font;
  }
  Font font = FontByName(name, size);
  if (!font) font = FontByName(L"Menlo", size);
  if (!font) font = Font::Create(MonospacedSystemFace(SystemWeight(bold)), size);
  return WithTraits(font, bold, italic);
}

Font NamedProportionalFont(std::wstring_view family, float size, bool bold, bool italic) {
  if (size <= 0) size = GetTheme().fontSize;
  if (family == GetTheme().monoFontFamily) return MonoFont(size, bold, italic);

  if (IsNamed(family, L"Inter")) {
    if (Font font = Font::Create(Shipped(StyledFace(kInterRegular, bold, italic)), size)) return font;
  } else if (IsNamed(family, L"Urbanist") || IsNamed(family, L"Satoshi")) {
    if (Font font = Font::Create(Shipped(StyledFace(kUrbanistRegular, bold, italic)), size)) return font;
  } else if (family == L"Silkscreen") {
    if (const Font font = Font::Create(Shipped(bold ? kSilkscreenBold : kSilkscreenRegular), size)) {
      return WithTraits(font, false, italic);
    }
  } else if (IsSuiteDosFontFamily(family)) {
    if (const Font font = Font::Create(Shipped(kUnscii16), size)) return WithTraits(font, false, italic);
  } else if (family.empty()) {
    // the system font below
  } else if (IsNamed(family, L"JetBrains Mono")) {
    if (Font font = ShippedMonoUiFont(size, bold, italic)) return font;
  } else if (const Font font = FontByName(family, size)) {
    return WithTraits(font, bold, italic);
  }
  return WithTraits(Font::Create(SystemFace(SystemWeight(bold)), size), false, italic);
}

std::optional<AttributedString> AttributedText(std::wstring_view text, float size, bool bold, const Color& color,
                                               double alpha, FontFamily family, bool italic) {
  Font font;
  if (family == kMonoFontFamily) {
    font = MonoFont(size, bold, italic);
  } else if (IsDocumentFontFamily(family)) {
    font = NamedProportionalFont(FontFamilyNameOf(family), size, bold, italic);
  } else {
    font = NamedProportionalFont(GetTheme().uiFontFamily, size, bold, italic);
  }
  if (!font) return std::nullopt;
  return AttributedString{Repaired(text), font, Color{color.r, color.g, color.b, static_cast<float>(alpha)}};
}

}  // namespace zo::ui
