#include "zo/ui/font_resolution.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "zo/core/active_theme.h"

namespace zo::ui {
namespace {

std::string FaceName(const Font& font) { return font ? font.Face()->postScriptName : std::string("(null)"); }

TEST(FontResolutionTest, ShippedFacesByFamilyAndStyle) {
  struct Case {
    const wchar_t* family;
    bool bold;
    bool italic;
    const char* face;
  };
  const Case cases[] = {
      {L"Inter", false, false, "Inter-Regular"},
      {L"Inter", true, false, "Inter-Bold"},
      {L"inter", false, true, "Inter-Italic"},
      {L"INTER", true, true, "Inter-BoldItalic"},
      {L"JetBrains Mono", false, false, "JetBrainsMono-Regular"},
      {L"JetBrains Mono", true, false, "JetBrainsMono-ExtraBold"},
      {L"jetbrains mono", false, true, "JetBrainsMono-Italic"},
      {L"JetBrains Mono", true, true, "JetBrainsMono-ExtraBoldItalic"},
      // Found by name among the shipped files, then given the traits.
      {L"DejaVu Serif", true, false, "DejaVuSerif-Bold"},
      {L"Inter Display", false, false, "InterDisplay-Regular"},
      // Not shipped on this system: the system font at semibold or regular.
      {L"Urbanist", false, false, "DejaVuSans"},
      {L"Satoshi", true, false, "DejaVuSans-Bold"},
      {L"satoshi", true, true, "DejaVuSans-Bold"},
      {L"Silkscreen", false, false, "DejaVuSans"},
      {L"silkscreen", true, false, "DejaVuSans-Bold"},  // looked up by name, not the Silkscreen faces
      {L"unscii", true, false, "DejaVuSans-Bold"},
      {L"PxPlus IBM VGA 8x16", false, false, "DejaVuSans"},
      {L"Lato Unshipped", false, false, "DejaVuSans"},
      {L"", true, false, "DejaVuSans-Bold"},
  };
  for (const Case& c : cases) {
    const Font font = NamedProportionalFont(c.family, 13, c.bold, c.italic);
    EXPECT_EQ(FaceName(font), c.face) << std::string(c.family, c.family + std::wcslen(c.family)) << " bold "
                                      << c.bold << " italic " << c.italic;
    EXPECT_EQ(font.Size(), 13);
  }
}

TEST(FontResolutionTest, DefaultSizesAndTheMonospacedFamily) {
  EXPECT_EQ(MonoFont(0, false, false).Size(), 12);
  EXPECT_EQ(MonoFont(-1, false, false).Size(), 12);
  EXPECT_EQ(NamedProportionalFont(L"Inter", 0, false, false).Size(), 13);
  // The monospaced family's own name is handed to MonoFont after the UI default applied.
  const Font mono = NamedProportionalFont(L"JetBrains Mono", 0, true, false);
  EXPECT_EQ(mono.Size(), 13);
  EXPECT_EQ(FaceName(mono), "JetBrainsMono-ExtraBold");
  EXPECT_EQ(FaceName(MonoFont(9, false, true)), "JetBrainsMono-Italic");
  EXPECT_EQ(FaceName(ShippedMonoUiFont(9, true, false)), "JetBrainsMono-ExtraBold");
}

TEST(FontResolutionTest, UnshippedMonospacedThemeFamilyFallsBackToTheMonospacedSystemFont) {
  SetApplicationFontFamilies(L"", L"unscii");
  const Font bold = MonoFont(0, true, false);
  const Font regular = MonoFont(0, false, false);
  const Font viaName = NamedProportionalFont(L"unscii", 0, false, false);
  SetApplicationFontFamilies(L"", L"");
  EXPECT_EQ(FaceName(bold), "DejaVuSansMono-Bold");
  EXPECT_EQ(FaceName(regular), "DejaVuSansMono");
  EXPECT_EQ(bold.Size(), 12);
  EXPECT_EQ(FaceName(viaName), "DejaVuSansMono");  // the theme's monospaced name goes to MonoFont
  EXPECT_EQ(viaName.Size(), 13);
}

TEST(FontResolutionTest, WithTraitsKeepsTheFontWhenTheFamilyLacksTheFace) {
  const Font inter = NamedProportionalFont(L"Inter", 13, false, false);
  EXPECT_EQ(WithTraits(inter, false, false), inter);
  EXPECT_EQ(FaceName(WithTraits(inter, true, true)), "Inter-BoldItalic");
  const Font dejavu = NamedProportionalFont(L"DejaVu Sans", 13, false, false);
  EXPECT_EQ(WithTraits(dejavu, false, true), dejavu);  // no oblique among the shipped files
  EXPECT_FALSE(WithTraits(Font(), true, true));
}

TEST(FontResolutionTest, AttributedTextCarriesFontAndColourOnly) {
  const Color color{0.2f, 0.4f, 0.6f, 0.9f};
  std::wstring text = L"ok";
  text.push_back(static_cast<wchar_t>(0xDFFF));
  const auto styled = AttributedText(text, 0, true, color, 0.5, kUiFontFamily, false);
  ASSERT_TRUE(styled.has_value());
  EXPECT_EQ(styled->text, L"ok\uFFFD");
  EXPECT_EQ(styled->color, (Color{0.2f, 0.4f, 0.6f, 0.5f}));
  EXPECT_EQ(FaceName(styled->font), "Inter-Bold");
  EXPECT_EQ(styled->font.Size(), 13);

  const auto mono = AttributedText(L"42", 0, false, color, 1, kMonoFontFamily, true);
  ASSERT_TRUE(mono.has_value());
  EXPECT_EQ(FaceName(mono->font), "JetBrainsMono-Italic");
  EXPECT_EQ(mono->font.Size(), 12);

  // A value never issued stands for the UI family.
  EXPECT_EQ(FaceName(AttributedText(L"x", 10, false, color, 1, 600, false)->font), "Inter-Regular");

  const FontFamily serif = RegisterFontFamily(L"DejaVu Serif");
  if (!IsDocumentFontFamily(serif)) GTEST_SKIP() << "registry filled earlier in this process";
  EXPECT_EQ(FaceName(AttributedText(L"x", 10, true, color, 1, serif, false)->font), "DejaVuSerif-Bold");
}

}  // namespace
}  // namespace zo::ui
