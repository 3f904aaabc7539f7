#include "zo/ui/text_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "zo/ui/shipped_face.h"
#include "zo/ui/text_engine_layout.h"

namespace zo::ui {
namespace {

// Reads a face file directly with FreeType: the oracle the engine's numbers
// are checked against.
class FileFace {
 public:
  explicit FileFace(const FontDescriptor& face) {
    if (face == nullptr || FT_Init_FreeType(&library_) != 0) return;
    if (FT_New_Face(library_, face->file.c_str(), face->faceIndex, &face_) != 0) face_ = nullptr;
  }
  ~FileFace() {
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  FileFace(const FileFace&) = delete;
  FileFace& operator=(const FileFace&) = delete;

  FT_Face get() const { return face_; }
  bool Has(char32_t c) const { return FT_Get_Char_Index(face_, c) != 0; }
  long AdvanceUnits(std::uint32_t glyph) const {
    FT_Fixed advance = 0;
    FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE, &advance);
    return advance;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

FontDescriptor Face(std::string_view postScriptName) {
  FontDescriptor face = FindShippedFaceFile(postScriptName);
  EXPECT_NE(face, nullptr) << postScriptName;
  return face;
}

TEST(TextEngineTest, CatalogueHoldsTheShippedAndFallbackFacesOnly) {
  ASSERT_EQ(TextEngineProblem(), "");
  for (const char* name : {"Inter-Regular", "Inter-Bold", "Inter-Italic", "Inter-BoldItalic", "JetBrainsMono-Regular",
                           "JetBrainsMono-ExtraBold", "DejaVuSans", "DejaVuSans-Bold", "DejaVuSansMono"}) {
    const FontDescriptor face = CopyShippedFaceDescriptor(name);
    ASSERT_NE(face, nullptr) << name;
    EXPECT_EQ(face->postScriptName, name);
    FileFace file(face);
    ASSERT_NE(file.get(), nullptr) << name;
    EXPECT_STREQ(FT_Get_Postscript_Name(file.get()), name);
  }
  // Faces the program names but the system does not ship, and empty names.
  for (const char* name : {"Urbanist-Regular", "Silkscreen-Bold", "unscii-16", "inter-regular", ""}) {
    EXPECT_EQ(CopyShippedFaceDescriptor(name), nullptr) << name;
  }
  // Nothing from outside the shipped folders takes part.
  for (const FontDescriptor& face : CatalogueFaces()) {
    const std::string family = face->family;
    EXPECT_TRUE(family.starts_with("Inter") || family.starts_with("JetBrains Mono") || family.starts_with("DejaVu"))
        << family << " from " << face->file;
  }
  EXPECT_EQ(Face("Inter-Bold")->weight, 700);
  EXPECT_TRUE(Face("Inter-Italic")->italic);
  EXPECT_TRUE(Face("JetBrainsMono-Regular")->monospaced);
}

TEST(TextEngineTest, FindsFacesByPostScriptFullAndFamilyName) {
  EXPECT_EQ(FindFaceByName("inter-bold"), Face("Inter-Bold"));
  EXPECT_EQ(FindFaceByName("Inter Bold Italic"), Face("Inter-BoldItalic"));
  EXPECT_EQ(FindFaceByName("DejaVu Sans"), Face("DejaVuSans"));
  EXPECT_EQ(FindFaceByName("jetbrains mono"), Face("JetBrainsMono-Regular"));
  EXPECT_EQ(FindFaceByName("Menlo"), nullptr);
  EXPECT_EQ(FindFaceByName(""), nullptr);

  EXPECT_EQ(SystemFace(400), Face("DejaVuSans"));
  EXPECT_EQ(SystemFace(600), Face("DejaVuSans-Bold"));
  EXPECT_EQ(MonospacedSystemFace(400), Face("DejaVuSansMono"));

  EXPECT_EQ(FaceWithTraits(Face("JetBrainsMono-Regular"), false, true), Face("JetBrainsMono-Italic"));
  EXPECT_EQ(FaceWithTraits(Face("JetBrainsMono-ExtraBold"), false, true), Face("JetBrainsMono-ExtraBoldItalic"));
  EXPECT_EQ(FaceWithTraits(Face("JetBrainsMono-Regular"), true, false), Face("JetBrainsMono-Bold"));
  EXPECT_EQ(FaceWithTraits(Face("Inter-Bold"), true, false), Face("Inter-Bold"));
  EXPECT_EQ(FaceWithTraits(Face("DejaVuSans"), false, true), nullptr);  // the family has no oblique here
  EXPECT_EQ(FaceWithTraits(nullptr, true, true), nullptr);
}

TEST(TextEngineTest, LineMetricsComeFromTheFontFile) {
  for (const char* name : {"Inter-Regular", "JetBrainsMono-Regular", "DejaVuSans"}) {
    const FontDescriptor face = Face(name);
    FileFace file(face);
    ASSERT_NE(file.get(), nullptr);
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(file.get(), FT_SFNT_HHEA));
    ASSERT_NE(hhea, nullptr);
    const float size = 13;
    const float scale = size / file.get()->units_per_EM;
    const FontMetrics metrics = MetricsOf(Font::Create(face, size));
    EXPECT_EQ(metrics.unitsPerEm, file.get()->units_per_EM) << name;
    EXPECT_FLOAT_EQ(metrics.ascent, hhea->Ascender * scale) << name;
    EXPECT_FLOAT_EQ(metrics.descent, -hhea->Descender * scale) << name;
    EXPECT_FLOAT_EQ(metrics.leading, hhea->Line_Gap * scale) << name;

    const TextLayout layout = TextLayout::Create(L"Mg", Font::Create(face, size));
    EXPECT_FLOAT_EQ(layout.Height(), (hhea->Ascender - hhea->Descender + hhea->Line_Gap) * scale) << name;
  }
}

TEST(TextEngineTest, NullFontsAndBadSizes) {
  EXPECT_FALSE(Font::Create(nullptr, 12));
  EXPECT_FALSE(Font::Create(Face("Inter-Regular"), 0));
  EXPECT_FALSE(Font::Create(Face("Inter-Regular"), -3));
  auto missing = std::make_shared<FontFaceInfo>();
  missing->file = "/nonexistent/Nothing.ttf";
  EXPECT_FALSE(Font::Create(missing, 12));
  EXPECT_EQ(MetricsOf(Font()).ascent, 0);
  const TextLayout layout = TextLayout::Create(L"abc", Font());
  EXPECT_FALSE(layout.IsValid());
  EXPECT_TRUE(layout.Runs().empty());
  EXPECT_EQ(layout.Width(), 0);
}

TEST(TextEngineTest, AdvancesAreTheUnhintedFontAdvances) {
  struct Case {
    const char* face;
    const wchar_t* text;
    float size;
  };
  for (const Case& c : {Case{"Inter-Regular", L"minimum illumination", 13.0f},
                        Case{"Inter-Bold", L"nominal union", 11.5f},
                        Case{"JetBrainsMono-Regular", L"0123456789", 12.0f}}) {
    const FontDescriptor face = Face(c.face);
    FileFace file(face);
    const Font font = Font::Create(face, c.size);
    const TextLayout layout = TextLayout::Create(c.text, font);
    ASSERT_EQ(layout.Runs().size(), 1u) << c.face;
    const GlyphRun& run = layout.Runs()[0];
    const std::wstring text(c.text);
    ASSERT_EQ(run.glyphs.size(), text.size()) << c.face;
    long units = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::uint32_t glyph = FT_Get_Char_Index(file.get(), text[i]);
      EXPECT_EQ(run.glyphs[i], glyph) << c.face << " at " << i;
      units += file.AdvanceUnits(glyph);
    }
    const float expected = static_cast<float>(units) * c.size / file.get()->units_per_EM;
    EXPECT_NEAR(layout.Width(), expected, 1e-3f) << c.face;
    EXPECT_NEAR(std::accumulate(layout.CharacterAdvances().begin(), layout.CharacterAdvances().end(), 0.0f),
                layout.Width(), 1e-3f);
    // Carets sit at the running sums of the advances.
    float x = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      EXPECT_NEAR(layout.OffsetForIndex(i), x, 1e-3f) << c.face << " at " << i;
      x += run.advances[i];
    }
    EXPECT_FLOAT_EQ(layout.OffsetForIndex(text.size()), layout.Width());
  }
  // A monospaced face: ten digits are ten times one.
  const Font mono = Font::Create(Face("JetBrainsMono-Regular"), 12);
  EXPECT_NEAR(TextLayout::Create(L"0123456789", mono).Width(), 10 * TextLayout::Create(L"0", mono).Width(), 1e-4f);
}

TEST(TextEngineTest, MixedHebrewAndLatinRunsInVisualOrder) {
  const Font inter = Font::Create(Face("Inter-Regular"), 13);
  // "abc " + alef bet gimel + " def", left-to-right paragraph.
  const TextLayout ltr = TextLayout::Create(L"abc \u05D0\u05D1\u05D2 def", inter);
  EXPECT_FALSE(ltr.RightToLeft());
  ASSERT_GE(ltr.Runs().size(), 3u);
  const auto& runs = ltr.Runs();
  EXPECT_EQ(runs.front().begin, 0u);
  EXPECT_FALSE(runs.front().rightToLeft);
  EXPECT_EQ(runs.back().end, 11u);
  EXPECT_FALSE(runs.back().rightToLeft);
  const auto hebrew = std::find_if(runs.begin(), runs.end(), [](const GlyphRun& r) { return r.rightToLeft; });
  ASSERT_NE(hebrew, runs.end());
  EXPECT_EQ(hebrew->begin, 4u);
  EXPECT_EQ(hebrew->end, 7u);
  // Right to left inside the run: gimel is drawn first (leftmost).
  EXPECT_EQ(hebrew->clusters.front(), 6u);
  EXPECT_EQ(hebrew->clusters.back(), 4u);
  EXPECT_GT(ltr.OffsetForIndex(4), ltr.OffsetForIndex(5));
  EXPECT_GT(ltr.OffsetForIndex(5), ltr.OffsetForIndex(6));
  EXPECT_FLOAT_EQ(ltr.OffsetForIndex(4), hebrew->x + hebrew->width);  // alef's leading edge is its right edge
  // Runs tile the line from left to right.
  float x = 0;
  for (const GlyphRun& run : runs) {
    EXPECT_FLOAT_EQ(run.x, x);
    x += run.width;
  }
  EXPECT_FLOAT_EQ(x, ltr.Width());

  // A right-to-left paragraph puts the Latin word at the left end.
  const TextLayout rtl = TextLayout::Create(L"\u05D0\u05D1 abc", inter);
  EXPECT_TRUE(rtl.RightToLeft());
  ASSERT_GE(rtl.Runs().size(), 2u);
  EXPECT_FALSE(rtl.Runs().front().rightToLeft);
  EXPECT_EQ(rtl.Runs().front().begin, 3u);
  EXPECT_EQ(rtl.Runs().front().x, 0);
  EXPECT_TRUE(rtl.Runs().back().rightToLeft);
  EXPECT_EQ(rtl.Runs().back().begin, 0u);
  EXPECT_EQ(rtl.OffsetForIndex(6), 0);
  EXPECT_FLOAT_EQ(rtl.OffsetForIndex(0), rtl.Width());
}

TEST(TextEngineTest, FallbackFaceHasTheCharacter) {
  const FontDescriptor interFace = Face("Inter-Regular");
  FileFace inter(interFace);
  FileFace dejavu(Face("DejaVuSans"));
  // A symbol the primary lacks and the fallback family has.
  char32_t symbol = 0;
  for (char32_t c : {U'\u2603', U'\u263A', U'\u2654', U'\u2680', U'\u2701', U'\u2318'}) {
    if (!inter.Has(c) && dejavu.Has(c)) {
      symbol = c;
      break;
    }
  }
  ASSERT_NE(symbol, 0u) << "no test symbol missing from Inter but present in DejaVu Sans";
  EXPECT_EQ(FallbackFaceFor(interFace, symbol), Face("DejaVuSans"));
  EXPECT_EQ(FallbackFaceFor(Face("Inter-Bold"), symbol), Face("DejaVuSans-Bold"));

  std::wstring text = L"a";
  text.push_back(static_cast<wchar_t>(symbol));
  text += L"b";
  const Font font = Font::Create(interFace, 13);
  const TextLayout layout = TextLayout::Create(text, font);
  ASSERT_EQ(layout.Runs().size(), 3u);
  const GlyphRun& middle = layout.Runs()[1];
  EXPECT_EQ(middle.font.Face(), Face("DejaVuSans"));
  EXPECT_EQ(middle.font.Size(), 13);
  ASSERT_EQ(middle.glyphs.size(), 1u);
  EXPECT_EQ(middle.glyphs[0], FT_Get_Char_Index(dejavu.get(), symbol));
  EXPECT_EQ(layout.Runs()[0].font, font);
  EXPECT_EQ(layout.Runs()[2].font, font);
  // The line is as tall as the tallest face it uses.
  EXPECT_FLOAT_EQ(layout.Ascent(), std::max(MetricsOf(font).ascent, MetricsOf(middle.font).ascent));

  // A character no shipped face has stays with the primary as its missing glyph.
  const char32_t han = U'\u4E2D';
  for (const FontDescriptor& face : CatalogueFaces()) ASSERT_FALSE(FaceHasCharacter(*face, han)) << face->file;
  EXPECT_EQ(FallbackFaceFor(interFace, han), nullptr);
  const TextLayout missing = TextLayout::Create(L"\u4E2D", font);
  ASSERT_EQ(missing.Runs().size(), 1u);
  EXPECT_EQ(missing.Runs()[0].font, font);
  EXPECT_EQ(missing.Runs()[0].glyphs[0], 0u);
  EXPECT_GT(missing.Width(), 0);
}

TEST(TextEngineTest, RepairsInvalidCodePointsAndHidesControls) {
  const Font font = Font::Create(Face("Inter-Regular"), 13);
  std::wstring text = L"a";
  text.push_back(static_cast<wchar_t>(0xD800));
  text.push_back(static_cast<wchar_t>(0x110000));
  const TextLayout layout = TextLayout::Create(text, font);
  EXPECT_EQ(layout.Text(), std::u32string(U"a\uFFFD\uFFFD"));
  EXPECT_EQ(layout.Width(), TextLayout::Create(L"a\uFFFD\uFFFD", font).Width());

  const float a = TextLayout::Create(L"a", font).Width();
  const float b = TextLayout::Create(L"b", font).Width();
  const float space = TextLayout::Create(L" ", font).Width();
  EXPECT_NEAR(TextLayout::Create(L"a\nb", font).Width(), a + b, 1e-4f);
  EXPECT_NEAR(TextLayout::Create(L"a\r\n\x01" L"b", font).Width(), a + b, 1e-4f);
  EXPECT_NEAR(TextLayout::Create(L"a\tb", font).Width(), a + space + b, 1e-4f);
  // A combining mark stays in its base's run and adds a cluster of two characters.
  const TextLayout accented = TextLayout::Create(L"e\u0301x", font);
  ASSERT_EQ(accented.Runs().size(), 1u);
  EXPECT_EQ(accented.OffsetForIndex(0), 0);
  EXPECT_GE(accented.OffsetForIndex(2), accented.OffsetForIndex(1));
}

TEST(TextEngineTest, GlyphOutlinesAreUnhintedAndYDown) {
  const FontDescriptor face = Face("Inter-Regular");
  FileFace file(face);
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(file.get(), FT_SFNT_OS2));
  ASSERT_NE(os2, nullptr);
  const float size = 100;
  const Font font = Font::Create(face, size);
  const std::uint32_t glyph = FT_Get_Char_Index(file.get(), U'H');
  GlyphOutline outline;
  ASSERT_TRUE(LoadGlyphOutline(font, glyph, outline));
  ASSERT_FALSE(outline.points.empty());
  EXPECT_EQ(outline.verbs.front(), GlyphOutline::Verb::Move);
  EXPECT_EQ(outline.verbs.back(), GlyphOutline::Verb::Close);
  float top = 0;
  float bottom = -1e9f;
  for (const Point& p : outline.points) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  EXPECT_NEAR(top, -os2->sCapHeight * size / file.get()->units_per_EM, 1e-3f);  // the cap height, above the baseline
  EXPECT_NEAR(bottom, 0, 1e-3f);

  GlyphOutline space;
  EXPECT_TRUE(LoadGlyphOutline(font, FT_Get_Char_Index(file.get(), U' '), space));
  EXPECT_TRUE(space.verbs.empty());
  EXPECT_FALSE(LoadGlyphOutline(Font(), glyph, space));
  EXPECT_FALSE(LoadGlyphOutline(font, 0xFFFFFF, space));
}

TEST(TextEngineTest, LayoutsFromManyThreadsAgree) {
  const Font font = Font::Create(Face("Inter-Regular"), 13);
  const std::wstring text = L"Export \u05E9\u05DC\u05D5\u05DD \u2603 done";
  const float expected = TextLayout::Create(text, font).Width();
  std::vector<float> widths(6, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < widths.size(); ++t) {
    threads.emplace_back([&, t] {
      const Font own = Font::Create(FindFaceByName(t % 2 == 0 ? "Inter-Regular" : "Inter Regular"), 13);
      for (int i = 0; i < 20; ++i) widths[t] = TextLayout::Create(text, own).Width();
      GlyphOutline outline;
      LoadGlyphOutline(own, 10 + static_cast<std::uint32_t>(t), outline);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (float width : widths) EXPECT_EQ(width, expected);
}

}  // namespace
}  // namespace zo::ui
