#include "zo/core/theme.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <set>

#include "zo/core/theme_builtin_values.h"

namespace zo {
namespace {

// The record's blocks sit where the layout promises: 99 colours, then the
// two font views, 34 metrics, eight extra colours and the flag, 24 metrics.
static_assert(offsetof(Theme, windowBackground) == 0);
static_assert(offsetof(Theme, uiFontFamily) == 99 * sizeof(Color));
static_assert(offsetof(Theme, extraColors) - offsetof(Theme, fontSize) == 34 * sizeof(float));
static_assert(offsetof(Theme, surfaceMaterial) - offsetof(Theme, buttonHeight) == 24 * sizeof(float));
static_assert(sizeof(SurfaceMaterial) == 1);

constexpr std::size_t kColorCount = 99;

// The leading colour block as an array (the layout checks above make the
// block contiguous).
std::array<Color, kColorCount> LeadingColors(const Theme& theme) {
  std::array<Color, kColorCount> colors;
  std::memcpy(static_cast<void*>(colors.data()), &theme, sizeof colors);
  return colors;
}

struct BuiltIn {
  const char* name;
  Theme theme;
};

std::array<BuiltIn, 3> BuiltIns() {
  return {{{"dark", Theme{}}, {"light", detail::LightThemeValues()}, {"zen", detail::ZenThemeValues()}}};
}

TEST(ThemeValues, EveryColourIsInRangeAndTheExtrasAreOpaqueBlack) {
  for (const BuiltIn& builtIn : BuiltIns()) {
    SCOPED_TRACE(builtIn.name);
    const Theme& t = builtIn.theme;
    std::vector<Color> colors;
    for (const Color& c : LeadingColors(t)) colors.push_back(c);
    for (const Color* c : {&t.viewerBackground, &t.dockPageColor, &t.dockPagePatternColor})
      colors.push_back(*c);
    for (const Color& c : colors) {
      for (float channel : {c.r, c.g, c.b, c.a}) {
        EXPECT_GE(channel, 0.0f);
        EXPECT_LE(channel, 1.0f);
      }
    }
    for (const Color& c : t.extraColors) EXPECT_EQ(c, (Color{0, 0, 0, 1}));
    EXPECT_FALSE(t.extraFlag);
    EXPECT_FALSE(t.dockTabStripBare);
    EXPECT_EQ(t.uiFontFamily, L"Inter");
    EXPECT_EQ(t.monoFontFamily, L"JetBrains Mono");
  }
}

TEST(ThemeValues, SpotValuesOfEachTheme) {
  const Theme dark;
  const Theme light = detail::LightThemeValues();
  const Theme zen = detail::ZenThemeValues();

  // #0E1013: each channel k / 255.
  EXPECT_EQ(dark.windowBackground, (Color{14 / 255.0f, 16 / 255.0f, 19 / 255.0f, 1}));
  EXPECT_EQ(dark.codeSelection, (Color{0.13f, 0.55f, 0.63f, 0.45f}));
  EXPECT_EQ(light.scrim, (Color{0.10f, 0.13f, 0.16f, 0.38f}));
  EXPECT_EQ(dark.dangerTint, detail::ThemeHex(0xFF4B3E, 0.42f));
  EXPECT_EQ(light.accent, detail::ThemeHex(0x615C00));
  EXPECT_EQ(zen.successTint, detail::ThemeHex(0x3CE57F, 0.42f));

  EXPECT_EQ(dark.controlFaceOverride.a, 0.0f);
  EXPECT_EQ(light.controlFaceOverride.a, 0.0f);
  EXPECT_EQ(zen.controlFaceOverride, detail::ThemeHex(0x2A3038));

  EXPECT_EQ(dark.largeCornerRadius, 6.0f);
  EXPECT_EQ(light.largeCornerRadius, 7.0f);
  EXPECT_EQ(zen.cornerRadius, 0.0f);
  EXPECT_EQ(zen.largeCornerRadius, 0.0f);
  EXPECT_EQ(zen.cardCornerRadius, 0.0f);
  EXPECT_EQ(dark.dockGap, 0.0f);
  EXPECT_EQ(zen.dockGap, 8.0f);
  EXPECT_EQ(dark.dockPageColor.a, 0.0f);
  EXPECT_EQ(light.dockPageColor.a, 0.0f);
  EXPECT_EQ(zen.dockPageColor, detail::ThemeHex(0x07080A));

  EXPECT_EQ(dark.surfaceMaterial, SurfaceMaterial::Satin);
  EXPECT_EQ(light.surfaceMaterial, SurfaceMaterial::Matte);
  EXPECT_EQ(zen.surfaceMaterial, SurfaceMaterial::Flat);
  EXPECT_EQ(dark.surfaceLight, 1.0f);
  EXPECT_EQ(light.surfaceLight, 0.68f);
  EXPECT_EQ(zen.surfaceLight, 0.0f);

  EXPECT_EQ(dark.fontSize, 13.0f);
  EXPECT_EQ(dark.settingsLabelFraction, 0.46f);
  EXPECT_EQ(dark.slowDurationMs, 340.0f);
  EXPECT_EQ(dark.viewerBackground, detail::ThemeHex(0x16191E));
}

TEST(ThemeValues, LightDiffersFromDarkBeyondColoursOnlyWhereExpected) {
  const Theme dark;
  Theme light = detail::LightThemeValues();
  EXPECT_NE(light, dark);
  // Take light's colours back to dark's: what remains are the listed
  // non-colour differences.
  std::memcpy(static_cast<void*>(&light), &dark, kColorCount * sizeof(Color));
  light.viewerBackground = dark.viewerBackground;
  EXPECT_NE(light, dark);
  light.largeCornerRadius = dark.largeCornerRadius;
  light.surfaceMaterial = dark.surfaceMaterial;
  light.surfaceLight = dark.surfaceLight;
  EXPECT_EQ(light, dark);
}

TEST(ThemeValues, ScaledMetricsAreTheSizesOnly) {
  const auto scaled = detail::ScaledThemeMetrics();
  EXPECT_EQ(scaled.size(), 45u);
  // Member pointers have no ordering; compare by the offset they address.
  std::set<std::ptrdiff_t> offsets;
  const Theme theme;
  for (const auto metric : scaled) {
    offsets.insert(reinterpret_cast<const char*>(&(theme.*metric)) - reinterpret_cast<const char*>(&theme));
  }
  EXPECT_EQ(offsets.size(), scaled.size());
  auto isScaled = [&](detail::ThemeMetric m) {
    for (const auto metric : scaled) {
      if (metric == m) return true;
    }
    return false;
  };
  EXPECT_TRUE(isScaled(&Theme::fontSize));
  EXPECT_TRUE(isScaled(&Theme::dockPanelInset));
  EXPECT_TRUE(isScaled(&Theme::timelineInsetWidth));
  for (const auto unscaled : {&Theme::settingsLabelFraction, &Theme::timelineFraction, &Theme::mutedOpacity,
                              &Theme::disabledOpacity, &Theme::fastDurationMs, &Theme::presentRise,
                              &Theme::focusArrivalGrow, &Theme::surfaceLight}) {
    EXPECT_FALSE(isScaled(unscaled));
  }
}

TEST(ThemeValues, HighContrastCopiesNeverOverwriteASource) {
  const auto copies = detail::HighContrastColorCopies();
  EXPECT_EQ(copies.size(), 25u);
  for (const auto& copy : copies) {
    for (const auto& other : copies) EXPECT_FALSE(copy.target == other.source);
  }
  for (std::size_t i = 0; i < copies.size(); ++i) {
    for (std::size_t j = i + 1; j < copies.size(); ++j) EXPECT_FALSE(copies[i].target == copies[j].target);
  }
}

TEST(SurfaceMaterialTokens, RoundTripAndFallBackToSatin) {
  for (const SurfaceMaterial material :
       {SurfaceMaterial::Satin, SurfaceMaterial::Matte, SurfaceMaterial::Gloss, SurfaceMaterial::Flat,
        SurfaceMaterial::Grain}) {
    EXPECT_EQ(SurfaceMaterialFromToken(SurfaceMaterialToken(material)), material);
  }
  EXPECT_STREQ(SurfaceMaterialToken(static_cast<SurfaceMaterial>(9)), "satin");
  EXPECT_EQ(SurfaceMaterialFromToken("Matte"), SurfaceMaterial::Satin);
  EXPECT_EQ(SurfaceMaterialFromToken(""), SurfaceMaterial::Satin);
  EXPECT_EQ(SurfaceMaterialFromToken(nullptr), SurfaceMaterial::Satin);
}

TEST(ThemeClipColor, KindsWithTheirOwnColourAndTheSharedOne) {
  const Theme t = detail::LightThemeValues();
  const struct {
    int kind;
    const Color* expected;
  } cases[] = {{0, &t.clipColor},       {1, &t.clipColorKind1}, {2, &t.clipColorKind2}, {3, &t.clipColor},
               {4, &t.clipColorKind4},  {5, &t.clipColorKind5}, {6, &t.clipColor},      {10, &t.clipColor},
               {11, &t.clipColorKind2}, {-1, &t.clipColor},     {12, &t.clipColor}};
  for (const auto& c : cases) EXPECT_EQ(&ThemeClipColor(t, c.kind), c.expected) << c.kind;
}

}  // namespace
}  // namespace zo
