#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/core/ui_text.h"
#include "zo/ui/renderer.h"
#include "zo/ui/shipped_face.h"
#include "zo/ui/text_breaks.h"
#include "zo/ui/text_engine_layout.h"

namespace zo::ui {
namespace {

float Width(std::wstring_view text, float size = 13) {
  return TextLayout::Create(text, Font::Create(CopyShippedFaceDescriptor("Inter-Regular"), size)).Width();
}

class TextTrimTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SelectTheme("dark")); }

  // The trimmed text, or the text itself when it was not trimmed.
  std::wstring Trim(const std::wstring& text, float width) {
    std::wstring out = L"(untouched)";
    return renderer.TrimLocalizedText(text, width, 13, false, kUiFontFamily, false, out) ? out : text;
  }

  Renderer renderer;
};

TEST_F(TextTrimTest, CutsAtTheLastCharacterThatFitsBesideTheEllipsis) {
  const std::wstring text = L"Rendering queue";
  const float ellipsis = Width(L"...");
  EXPECT_EQ(Renderer::TrimEllipsisText(), L"...");
  // The room for "Rend" exactly (a stop exactly at the room still fits).
  Renderer::TextTrimMetrics metrics;
  ASSERT_TRUE(renderer.MeasureTrimStops(text, 13, false, kUiFontFamily, false, metrics));
  ASSERT_EQ(metrics.stops.size(), text.size());
  EXPECT_FLOAT_EQ(metrics.width, Width(text));
  EXPECT_FLOAT_EQ(metrics.ellipsisWidth, ellipsis);
  EXPECT_NEAR(metrics.stops[3].x, Width(L"Rend"), 1e-3);
  EXPECT_EQ(metrics.stops[3].n, 4u);

  EXPECT_EQ(Trim(text, metrics.stops[3].x + ellipsis), L"Rend...");
  EXPECT_EQ(Trim(text, metrics.stops[3].x + ellipsis - 0.01f), L"Ren...");
  // At most half a dip too wide is no reason to cut.
  EXPECT_EQ(Trim(text, metrics.width - 0.5f), text);
  EXPECT_EQ(Trim(text, metrics.width - 0.6f).substr(text.size() - 2), L"...");
  // Narrower than the ellipsis: the ellipsis alone.
  EXPECT_EQ(Trim(text, ellipsis / 2), L"...");
  // The space before the cut goes.
  EXPECT_EQ(Trim(text, Width(L"Rendering ") + ellipsis + 0.2f), L"Rendering...");
}

TEST_F(TextTrimTest, RefusesWhatItMustNotTrimAndCachesTheStops) {
  std::wstring out = L"kept";
  EXPECT_FALSE(
      renderer.TrimLocalizedText(L"two\nlines that are long", 10, 13, false, kUiFontFamily, false, out));
  EXPECT_FALSE(renderer.TrimLocalizedText(L"", 10, 13, false, kUiFontFamily, false, out));
  EXPECT_FALSE(renderer.TrimLocalizedText(L"text", 0, 13, false, kUiFontFamily, false, out));
  EXPECT_EQ(out, L"kept");
  EXPECT_EQ(renderer.CachedTextTrimCount(), 0u);

  for (float w : {20.0f, 30.0f, 40.0f}) {
    renderer.TrimLocalizedText(L"A label that is trimmed", w, 0, false, kUiFontFamily, false, out);
  }
  EXPECT_EQ(renderer.CachedTextTrimCount(), 1u);
  EXPECT_EQ(renderer.TextCounterValues().trims, 3u);
  EXPECT_EQ(renderer.TextCounterValues().trimHits, 2u);
  // Size 0 is the theme size: the same entry.
  renderer.TrimLocalizedText(L"A label that is trimmed", 20, 13, false, kUiFontFamily, false, out);
  EXPECT_EQ(renderer.CachedTextTrimCount(), 1u);
}

TEST_F(TextTrimTest, CharactersAboveTheBasicPlaneCountOnce) {
  const std::wstring text = std::wstring(L"x") + static_cast<wchar_t>(0x1D11E) + L"yz long enough";
  Renderer::TextTrimMetrics metrics;
  ASSERT_TRUE(renderer.MeasureTrimStops(text, 13, false, kUiFontFamily, false, metrics));
  ASSERT_EQ(metrics.stops.size(), text.size());
  EXPECT_EQ(metrics.stops[1].n, 2u);
  EXPECT_EQ(Trim(text, metrics.stops[2].x + metrics.ellipsisWidth), text.substr(0, 3) + L"...");
}

TEST_F(TextTrimTest, TrimTextToWidthTranslatesInterfaceText) {
  SetUiTextRewrite([](std::wstring& text) {
    if (text == L"Save") text = L"Save the whole project now";
  });
  const std::wstring interface =
      renderer.TrimTextToWidth(L"Save", 60, 13, false, kUiFontFamily, false, TextKind::Interface);
  const std::wstring verbatim =
      renderer.TrimTextToWidth(L"Save", 60, 13, false, kUiFontFamily, false, TextKind::Verbatim);
  SetUiTextRewrite(nullptr);
  EXPECT_EQ(interface.substr(0, 4), L"Save");
  EXPECT_EQ(interface.substr(interface.size() - 3), L"...");
  EXPECT_EQ(verbatim, L"Save");
}

// Every width from nothing to the whole line cuts between grapheme clusters:
// never inside an emoji sequence, between a letter and its accents, or
// between a flag's two halves.
TEST_F(TextTrimTest, NeverCutsInsideAGraphemeCluster) {
  const std::wstring family{0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467, 0x200D, 0x1F466};
  const std::wstring waving{0x1F44B, 0x1F3FD};  // waving hand, medium skin tone
  const std::wstring flag{0x1F1E9, 0x1F1EA};
  const std::wstring accents = L"Cafe\u0301 o\u0308\u0323 ";
  const std::vector<std::wstring> texts = {L"ab" + family + L"cd", accents + L"noir",
                                           waving + L"hello" + flag + L"x", L"A\u0915\u094D\u0937\u093F B"};
  for (const std::wstring& text : texts) {
    const std::vector<bool> clusters = GraphemeBoundaries(std::wstring_view(text));
    Renderer::TextTrimMetrics metrics;
    ASSERT_TRUE(renderer.MeasureTrimStops(text, 13, false, kUiFontFamily, false, metrics));
    for (const Renderer::TrimStop& stop : metrics.stops) EXPECT_TRUE(clusters[stop.n]) << stop.n;
    for (float w = 0.5f; w < metrics.width; w += 0.25f) {
      const std::wstring out = Trim(text, w);
      if (out == text) continue;
      const std::size_t kept = out.size() - 3;
      ASSERT_EQ(out.substr(0, kept), text.substr(0, kept));
      EXPECT_TRUE(clusters[kept]) << "cut at " << kept << " for width " << w;
    }
  }
  // The family emoji is one cluster: kept whole or not at all.
  const std::wstring text = L"ab" + family + L"cd";
  Renderer::TextTrimMetrics metrics;
  ASSERT_TRUE(renderer.MeasureTrimStops(text, 13, false, kUiFontFamily, false, metrics));
  ASSERT_EQ(metrics.stops.size(), 5u);
  EXPECT_EQ(metrics.stops[2].n, 2u + family.size());
}

}  // namespace
}  // namespace zo::ui
