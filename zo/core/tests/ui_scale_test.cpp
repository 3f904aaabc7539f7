#include "zo/core/ui_scale.h"

#include <gtest/gtest.h>

#include <limits>

namespace zo {
namespace {

TEST(UiScale, SteppingFromTheNearestPreset) {
  const struct {
    float scale;
    int steps;
    float expected;
  } cases[] = {
      {1.07f, 1, 1.15f},
      {0.8f, -1, 0.75f},  // equally near 0.75 and 0.85: the smaller wins
      {0.8f, 0, 0.75f},
      {1.0f, 20, 2.0f},
      {1.0f, -20, 0.75f},
      {1.0f, 0, 1.0f},
      {5.0f, -1, 1.75f},
      {0.1f, 2, 1.0f},
      {1.45f, 1, 1.75f},
      {1.0f, std::numeric_limits<int>::max(), 2.0f},
      {2.0f, std::numeric_limits<int>::min(), 0.75f},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SteppedUiScale(c.scale, c.steps), c.expected) << c.scale << " " << c.steps;
}

TEST(UiScale, Labels) {
  const struct {
    float scale;
    const wchar_t* label;
  } cases[] = {{1.0f, L"100%"},   {1.15f, L"115%"}, {0.85f, L"85%"}, {0.75f, L"75%"},
               {1.756f, L"176%"}, {2.0f, L"200%"},  {0.0f, L"0%"}};
  for (const auto& c : cases) EXPECT_EQ(UiScaleLabel(c.scale), c.label) << c.scale;
  EXPECT_EQ(UiScaleLabel(std::numeric_limits<float>::quiet_NaN()), L"0%");
  EXPECT_FALSE(UiScaleLabel(std::numeric_limits<float>::infinity()).empty());
}

TEST(UiScale, TextSizeCategories) {
  EXPECT_FLOAT_EQ(UiScaleForTextSizeCategory(TextSizeCategory::ExtraSmall), 14.0f / 17.0f);
  EXPECT_EQ(UiScaleForTextSizeCategory(TextSizeCategory::Large), 1.0f);
  EXPECT_FLOAT_EQ(UiScaleForTextSizeCategory(TextSizeCategory::AccessibilityLarge), 33.0f / 17.0f);
  EXPECT_EQ(UiScaleForTextSizeCategory(TextSizeCategory::AccessibilityExtraLarge), 2.0f);
  EXPECT_EQ(UiScaleForTextSizeCategory(TextSizeCategory::AccessibilityExtraExtraExtraLarge), 2.0f);
  EXPECT_EQ(UiScaleForTextSizeCategory(static_cast<TextSizeCategory>(12)), 1.0f);
  EXPECT_EQ(UiScaleForTextSizeCategory(static_cast<TextSizeCategory>(-1)), 1.0f);

  EXPECT_FALSE(IsAccessibilityTextSize(TextSizeCategory::ExtraExtraExtraLarge));
  EXPECT_TRUE(IsAccessibilityTextSize(TextSizeCategory::AccessibilityMedium));
  EXPECT_TRUE(IsAccessibilityTextSize(static_cast<TextSizeCategory>(40)));
}

}  // namespace
}  // namespace zo
