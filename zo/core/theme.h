#pragma once
// The theme record: every colour, size, spacing, corner radius, duration, font
// family and surface material the interface takes from the active theme.
//
// A plain value, copied whole. Default construction gives the "dark" theme.
// Sizes are device-independent points at interface scale 1; the active theme
// (zo/core/active_theme.h) multiplies the scaled ones by the interface scale.
// Colours, fractions, opacities and durations are never scaled. The two font
// family views point at constant text or at names interned for the life of
// the process, never at storage that can go away.

#include <array>
#include <cstdint>
#include <string_view>

#include "zo/core/color.h"

namespace zo {

// How surfaces are shaded. Stored in 8 bits.
enum class SurfaceMaterial : std::uint8_t {
  Satin = 0,
  Matte = 1,
  Gloss = 2,
  Flat = 3,
  Grain = 4,
};

// "matte", "gloss", "flat" and "grain" give their values (case-sensitive);
// anything else, and a null token, gives Satin.
SurfaceMaterial SurfaceMaterialFromToken(const char* token);
// The token of Matte, Gloss, Flat and Grain; "satin" for any other value.
const char* SurfaceMaterialToken(SurfaceMaterial material);

namespace detail {

// An opaque-by-default colour from 0xRRGGBB, each channel k / 255.
constexpr Color ThemeHex(std::uint32_t rgb, float alpha = 1.0f) {
  return Color{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
               static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
               alpha};
}

}  // namespace detail

struct Theme {
  Color windowBackground = detail::ThemeHex(0x0E1013);
  Color panelBackground = detail::ThemeHex(0x16191E);
  Color popupBackground = detail::ThemeHex(0x1A1E24);
  Color insetBackground = detail::ThemeHex(0x121519);
  Color hoverBackground = detail::ThemeHex(0x1D2229);
  Color selectionBackground = detail::ThemeHex(0x26303A);
  Color secondarySelectionBackground = detail::ThemeHex(0x26303A);
  Color controlFaceOverride = detail::ThemeHex(0x000000, 0.0f);
  Color deepBackground = detail::ThemeHex(0x090B0E);
  Color fieldBackground = detail::ThemeHex(0x121519);
  Color fieldBackgroundAlt = detail::ThemeHex(0x16191E);
  Color border = detail::ThemeHex(0x262C33);
  Color focusRing = detail::ThemeHex(0xF2EC3A);
  Color controlBorder = detail::ThemeHex(0x1E242A);
  Color borderAlt = detail::ThemeHex(0x788C98);
  Color accent = detail::ThemeHex(0xF2EC3A);
  Color accentHover = detail::ThemeHex(0xF6F27A);
  Color accentPressed = detail::ThemeHex(0xD8D11F);
  Color accentSubtle = detail::ThemeHex(0x3D3B14);
  Color text = detail::ThemeHex(0xE6EEF2);
  Color textOnAccent = detail::ThemeHex(0x07080A);
  Color selectionText = detail::ThemeHex(0xE6EEF2);
  Color textSecondary = detail::ThemeHex(0x8EA2AE);
  Color textMuted = detail::ThemeHex(0x8EA2AE);
  Color textTertiary = detail::ThemeHex(0x788C98);
  Color textDisabled = detail::ThemeHex(0x8EA2AE);
  Color textPlaceholder = detail::ThemeHex(0x8EA2AE);
  Color scrollBarThumb = detail::ThemeHex(0x788C98);
  Color strongBorder = detail::ThemeHex(0x33424E);
  Color sliderTrack = detail::ThemeHex(0x262C33);
  Color success = detail::ThemeHex(0x3CE57F);
  Color warning = detail::ThemeHex(0xFF9B3D);
  Color danger = detail::ThemeHex(0xFF4B3E);
  Color folder = detail::ThemeHex(0x8FB6DC);
  Color waveform = detail::ThemeHex(0x4F9FE8);
  Color waveformBackground = detail::ThemeHex(0x0A0D10);
  Color clipWaveform = detail::ThemeHex(0x3D7FD9);
  Color clipWaveformSecondary = detail::ThemeHex(0x4F9FE8);
  Color clipWaveformWarm = detail::ThemeHex(0xE0A040);
  Color clipContentPink = detail::ThemeHex(0xFF6BD6);
  Color clipContentPinkLight = detail::ThemeHex(0xFFD9F2);
  Color clipShade = detail::ThemeHex(0x000000, 0.65f);
  Color playhead = detail::ThemeHex(0xF2EC3A);
  Color tooltipBorder = detail::ThemeHex(0x33424E);
  Color codeBackground = detail::ThemeHex(0x0A0D10);
  Color syntax0 = detail::ThemeHex(0x6FD3E6);
  Color syntax1 = detail::ThemeHex(0x7FD1A8);
  Color syntax2 = detail::ThemeHex(0xB9A6E8);
  Color syntax3 = detail::ThemeHex(0xF2B366);
  Color syntax4 = detail::ThemeHex(0xE8AE79);
  Color syntax5 = detail::ThemeHex(0x8A9BA7);
  Color syntax6 = detail::ThemeHex(0xC3D2DA);
  Color syntax7 = detail::ThemeHex(0xD79BC0);
  Color syntax8 = detail::ThemeHex(0x6E7D86);
  Color syntax9 = detail::ThemeHex(0xB6C6D0);
  Color codeCurrentLine = detail::ThemeHex(0xFFFFFF, 0.045f);
  Color codeSelection = Color{0.13f, 0.55f, 0.63f, 0.45f};
  Color codeSelectionInactive = Color{0.13f, 0.55f, 0.63f, 0.22f};
  Color codeMatch = detail::ThemeHex(0xFFFFFF, 0.2f);
  Color codeOverlay = detail::ThemeHex(0xFFFFFF, 0.07f);
  Color codeFindMatch = Color{1.00f, 0.69f, 0.13f, 0.3f};
  Color codeFindMatchCurrent = Color{1.00f, 0.69f, 0.13f, 0.62f};
  Color codeMarkedLine = Color{0.24f, 0.86f, 0.59f, 0.16f};
  Color separator = detail::ThemeHex(0x1E242A);
  Color windowBackgroundAlt = detail::ThemeHex(0x0E1013);
  Color textAlt = detail::ThemeHex(0xE6EEF2);
  Color scrim = detail::ThemeHex(0x000000, 0.68f);
  Color scrimLight = detail::ThemeHex(0x000000, 0.35f);
  Color videoBackground = detail::ThemeHex(0x000000);
  Color black = detail::ThemeHex(0x000000);
  Color white = detail::ThemeHex(0xFFFFFF);
  Color scopeBackground = detail::ThemeHex(0x0B0C0E);
  Color pictureGuide = detail::ThemeHex(0xFFFFFF, 0.4f);
  Color timelineBackground = detail::ThemeHex(0x0B0D10);
  Color trackHeaderBackground = detail::ThemeHex(0x15191E);
  Color timelineLaneAlt = detail::ThemeHex(0x11151A);
  Color timelineLaneAlt2 = detail::ThemeHex(0x0F1418);
  Color clipColor = detail::ThemeHex(0x2C4A63);
  Color clipColorKind1 = detail::ThemeHex(0x2A5145);
  Color clipColorKind2 = detail::ThemeHex(0x54406B);
  Color clipColorKind5 = detail::ThemeHex(0x3F4A62);
  Color clipColorKind4 = detail::ThemeHex(0x634A2C);
  Color clipSelectionOutline = detail::ThemeHex(0xE0E8EE);
  Color clipColorAlert = detail::ThemeHex(0x5A2A2E);
  Color accentAlt = detail::ThemeHex(0xF2EC3A);
  Color dockDropIndicator = detail::ThemeHex(0xF2EC3A);
  Color backdrop = detail::ThemeHex(0x08090B);
  Color hoverOverlay = detail::ThemeHex(0xFFFFFF, 0.06f);
  Color pressedOverlay = detail::ThemeHex(0xFFFFFF, 0.14f);
  Color strongOverlay = detail::ThemeHex(0xFFFFFF, 0.95f);
  Color shadow = detail::ThemeHex(0x000000, 0.75f);
  Color neutralGrey = detail::ThemeHex(0x5E6168);
  Color neutralGreyDark = detail::ThemeHex(0x4B4E54);
  Color playingTabTitleBright = detail::ThemeHex(0x7AD6F0);
  Color playingTabTitleBase = detail::ThemeHex(0x3AAED3);
  Color accentMark = detail::ThemeHex(0xF2EC3A);
  Color dangerTint = detail::ThemeHex(0xFF4B3E, 0.42f);
  Color warningTint = detail::ThemeHex(0xFF9B3D, 0.42f);
  Color successTint = detail::ThemeHex(0x3CE57F, 0.42f);

  std::wstring_view uiFontFamily = L"Inter";
  std::wstring_view monoFontFamily = L"JetBrains Mono";

  float fontSize = 13.0f;
  float smallFontSize = 11.0f;
  float titleFontSize = 15.0f;
  float monoFontSize = 12.0f;
  float borderWidth = 1.0f;
  float focusRingWidth = 1.5f;
  float spacingXXS = 2.0f;
  float spacingXS = 4.0f;
  float spacingS = 8.0f;
  float spacingM = 12.0f;
  float spacingL = 16.0f;
  float iconSize = 16.0f;
  float menuItemHeight = 20.0f;
  float largeIconSize = 24.0f;
  float controlHeight = 24.0f;
  float scrollBarThickness = 12.0f;
  float scrollBarStepperSize = 0.0f;
  float checkBoxSize = 16.0f;
  float sliderTrackThickness = 4.0f;
  float sliderThumbSize = 12.0f;
  float captionHeight = 32.0f;
  float captionButtonWidth = 46.0f;
  float menuRowHeight = 0.0f;
  float cornerRadius = 4.0f;
  float largeCornerRadius = 6.0f;
  float cardCornerRadius = 10.0f;
  float rowHeight = 28.0f;
  float textFieldHeight = 32.0f;
  float toolbarHeight = 44.0f;
  float layoutMetric = 140.0f;
  float dockTabHeight = 26.0f;
  float dockSplitBarWidth = 5.0f;
  float dockGap = 0.0f;
  float dockPanelInset = 0.0f;

  std::array<Color, 8> extraColors = {detail::ThemeHex(0x000000), detail::ThemeHex(0x000000),
                                      detail::ThemeHex(0x000000), detail::ThemeHex(0x000000),
                                      detail::ThemeHex(0x000000), detail::ThemeHex(0x000000),
                                      detail::ThemeHex(0x000000), detail::ThemeHex(0x000000)};
  bool extraFlag = false;

  float buttonHeight = 30.0f;
  float settingsNavigationWidth = 236.0f;
  float settingsLabelFraction = 0.46f;
  float settingsFieldWidth = 200.0f;
  float playheadHandleSize = 10.0f;
  float timelineHeaderHeight = 34.0f;
  float timelineMetric1 = 60.0f;
  float timelineMetric2 = 48.0f;
  float timelineMetric3 = 56.0f;
  float trackHeaderWidth = 168.0f;
  float timelineMetric4 = 6.0f;
  float timelineInsetWidth = 3.0f;
  float timelineFraction = 0.26f;
  float mutedOpacity = 0.35f;
  float disabledOpacity = 0.72f;
  float fastDurationMs = 90.0f;
  float durationMs = 160.0f;
  float slowDurationMs = 340.0f;
  float presentDurationMs = 240.0f;
  float dismissDurationMs = 160.0f;
  float presentRise = 8.0f;
  float focusArrivalDurationMs = 140.0f;
  float focusArrivalGrow = 3.0f;
  float surfaceLight = 1.0f;

  SurfaceMaterial surfaceMaterial = SurfaceMaterial::Satin;
  Color viewerBackground = detail::ThemeHex(0x16191E);
  bool dockTabStripBare = false;
  Color dockPageColor = detail::ThemeHex(0x000000, 0.0f);
  Color dockPagePatternColor = detail::ThemeHex(0x000000, 0.0f);

  bool operator==(const Theme&) const = default;
};

// The body colour of a clip of the given project clip kind: kinds 1, 2, 4 and
// 5 have their own (kind 11 shares kind 2's); every other kind takes
// `clipColor`.
const Color& ThemeClipColor(const Theme& theme, int clipKind);

}  // namespace zo
