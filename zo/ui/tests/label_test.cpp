// Labels: the foreground rule, measuring, invalidation, verbatim drawing and
// the compact label's drawing.

#include <gtest/gtest.h>

#include <memory>

#include "zo/core/active_theme.h"
#include "zo/ui/constraints.h"
#include "zo/ui/label.h"
#include "zo/ui/renderer.h"
#include "zo/ui/tests/control_test_support.h"
#include "zo/ui/tests/render_probe.h"
#include "zo/ui/text_measure.h"

namespace zo::ui {
namespace {

using testing::ShapeRecorder;

constexpr Constraints kLoose{0, 100000000.0f, 0, 100000000.0f};

Color Gray(float v) { return Color{v, v, v, 1}; }

TEST(StyleForegroundTest, PicksRoleThenOwnColourThenFallbackAndChecksContrast) {
  const Theme& theme = GetTheme();
  const Color fallback{0.1f, 0.2f, 0.3f, 1};
  Style unset;
  EXPECT_EQ(unset.ResolvedForeground(fallback), fallback);  // alpha -1, no role

  Style own;
  own.foreground = Gray(0.5f);
  EXPECT_EQ(own.ResolvedForeground(fallback), Gray(0.5f));
  own.foregroundRole = &Theme::danger;  // a role wins over the own colour
  EXPECT_EQ(own.ResolvedForeground(fallback), theme.danger);

  // Against black, grey 0.4554 is a ratio of 4.5.
  struct Case {
    float grey;
    bool keeps;
  };
  for (const Case c : {Case{0.47f, true}, Case{0.4560f, true}, Case{0.4548f, false}, Case{0.3f, false}}) {
    Style s;
    s.foreground = Gray(c.grey);
    s.contrastRole = &Theme::black;
    EXPECT_EQ(s.ResolvedForeground(fallback), c.keeps ? Gray(c.grey) : theme.text) << c.grey;
  }
}

TEST(LabelTest, MeasuresOneLineOfItsFontPlusChromeWhenEmpty) {
  auto label = std::make_shared<Label>(L"");
  label->style.padding = Thickness{3, 2, 5, 4};
  label->style.borderWidth = 1;
  const float line = UiTextLineHeight(GetTheme().fontSize, false, kUiFontFamily, false);
  const Size s = label->OnMeasure(kLoose);
  EXPECT_FLOAT_EQ(s.width, (3 + 5) * UiScale() + 2);
  EXPECT_FLOAT_EQ(s.height, line + (2 + 4) * UiScale() + 2);
}

TEST(LabelTest, WrapsOnlyUnderABoundedWidth) {
  auto label = std::make_shared<Label>(L"several words that need more than one line to fit in a narrow box");
  label->wrap = true;
  const Size oneLine = MeasureUiText(label->text, 0, false, 1000000.0f, kUiFontFamily, true, false);
  for (float unbounded : {0.0f, 100000.0f, 1e9f}) {
    const Size s = label->OnMeasure(Constraints{0, unbounded, 0, 1e9f});
    EXPECT_FLOAT_EQ(s.height, oneLine.height) << unbounded;
  }
  const Size narrow = label->OnMeasure(Constraints{0, 80, 0, 1e9f});
  EXPECT_GT(narrow.height, 2 * oneLine.height);
  EXPECT_LE(narrow.width, 80);
}

TEST(LabelTest, SetTextInvalidatesOnlyWhatTheChangeNeeds) {
  auto label = std::make_shared<Label>(L"Open");
  label->dirty = kDirtyNone;
  label->SetText(L"Open");
  EXPECT_EQ(label->dirty, kDirtyNone);

  label->fixedSize = Size{80, 0};
  label->SetText(L"Close");
  EXPECT_EQ(label->dirty, kDirtyPaint);  // one line at a fixed width: repaint only

  label->dirty = kDirtyNone;
  label->wrap = true;
  label->SetText(L"Closed");
  EXPECT_NE(label->dirty & kDirtyMeasure, kDirtyNone);

  label->dirty = kDirtyNone;
  label->wrap = false;
  label->fixedSize = Size{};
  label->SetText(L"Open");
  EXPECT_NE(label->dirty & kDirtyMeasure, kDirtyNone);
}

TEST(LabelTest, VerbatimPaintRestoresTheTranslationSwitch) {
  for (bool before : {true, false}) {
    Renderer renderer;
    ASSERT_TRUE(renderer.InitializeOffscreen(120, 30, 96));
    ASSERT_TRUE(renderer.BeginDraw());
    renderer.translateText = before;
    auto label = std::make_shared<Label>(L"report.final.mov");
    label->verbatim = true;
    label->bounds = Rect{0, 0, 120, 30};
    label->OnPaint(renderer);
    EXPECT_EQ(renderer.translateText, before);
    renderer.EndDraw();
  }
}

TEST(LabelTest, WrappingLabelIsDrawnLeadingWhateverItsAlignment) {
  const auto capture = testing::RenderFrame(200, 40, [](Renderer& r) {
    auto label = std::make_shared<Label>(L"Hi");
    label->wrap = true;
    label->style.textAlignment = TextAlignment::Trailing;
    label->style.foreground = Color{1, 1, 1, 1};
    label->bounds = Rect{0, 0, 200, 40};
    label->OnPaint(r);
  });
  double left = 0, right = 0;
  for (std::uint32_t y = 0; y < capture.height; ++y) {
    for (std::uint32_t x = 0; x < capture.width; ++x)
      (x < 100 ? left : right) += testing::PixelAt(capture, x, y).a;
  }
  EXPECT_GT(left, 0);
  EXPECT_EQ(right, 0);
}

TEST(CompactLabelTest, MeasuresTextPlusSpacingAndAFixedHeight) {
  auto empty = std::make_shared<CompactLabel>(L"");
  const Size s = empty->OnMeasure(kLoose);
  EXPECT_FLOAT_EQ(s.width, GetTheme().spacingL);
  EXPECT_FLOAT_EQ(s.height, 18 * UiScale());

  auto tag = std::make_shared<CompactLabel>(L"Proxy");
  EXPECT_EQ(tag->accessibleName, L"Proxy");
  const float width = tag->OnMeasure(kLoose).width;
  tag->dirty = kDirtyNone;
  tag->SetBold(true);
  EXPECT_EQ(tag->dirty, kDirtyPaint);
  EXPECT_FLOAT_EQ(tag->OnMeasure(kLoose).width, width);
  tag->SetText(L"Optimized");
  EXPECT_EQ(tag->accessibleName, L"Optimized");
  EXPECT_GT(tag->OnMeasure(kLoose).width, width);
}

TEST(CompactLabelTest, DrawsBarRuleAndMutedInkForAFaintAccent) {
  const Theme& theme = GetTheme();
  const float s = UiScale();
  struct Case {
    float height;
    Color accent;
    float barWidth;
    Color ink;
  };
  const Color red{1, 0, 0, 1};
  for (const Case c : {Case{10, red, 2 * s, red}, Case{100, red, 4 * s, red},
                       Case{20, Color{1, 0, 0, 0.01f}, 2.8f, theme.textMuted}}) {
    ShapeRecorder r;
    CompactLabel::Draw(r, Rect{10, 20, 120, c.height}, L"Tag", c.accent, false, TextAlignment::Center, 0,
                       true, false);
    ASSERT_EQ(r.fills.size(), 2u);
    EXPECT_EQ(r.fills[0].color, theme.deepBackground);
    EXPECT_FLOAT_EQ(r.fills[1].rect.width, c.barWidth) << c.height;
    EXPECT_EQ(r.fills[1].color, c.ink);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_FLOAT_EQ(r.lines[0].a.y, 20 + c.height - s);
    EXPECT_EQ(r.lines[0].color, theme.separator);
  }
  ShapeRecorder none;
  CompactLabel::Draw(none, Rect{0, 0, 0, 20}, L"Tag", red, false, TextAlignment::Center, 0, true, false);
  EXPECT_TRUE(none.fills.empty());
}

}  // namespace
}  // namespace zo::ui
