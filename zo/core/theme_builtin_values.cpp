#include "zo/core/theme_builtin_values.h"

namespace zo::detail {
namespace {

constexpr ThemeMetric kScaledThemeMetrics[] = {
    &Theme::fontSize,
    &Theme::smallFontSize,
    &Theme::titleFontSize,
    &Theme::monoFontSize,
    &Theme::borderWidth,
    &Theme::focusRingWidth,
    &Theme::spacingXXS,
    &Theme::spacingXS,
    &Theme::spacingS,
    &Theme::spacingM,
    &Theme::spacingL,
    &Theme::iconSize,
    &Theme::menuItemHeight,
    &Theme::largeIconSize,
    &Theme::controlHeight,
    &Theme::scrollBarThickness,
    &Theme::scrollBarStepperSize,
    &Theme::checkBoxSize,
    &Theme::sliderTrackThickness,
    &Theme::sliderThumbSize,
    &Theme::captionHeight,
    &Theme::captionButtonWidth,
    &Theme::menuRowHeight,
    &Theme::cornerRadius,
    &Theme::largeCornerRadius,
    &Theme::cardCornerRadius,
    &Theme::rowHeight,
    &Theme::textFieldHeight,
    &Theme::toolbarHeight,
    &Theme::layoutMetric,
    &Theme::dockTabHeight,
    &Theme::dockSplitBarWidth,
    &Theme::dockGap,
    &Theme::dockPanelInset,
    &Theme::buttonHeight,
    &Theme::settingsNavigationWidth,
    &Theme::settingsFieldWidth,
    &Theme::playheadHandleSize,
    &Theme::timelineHeaderHeight,
    &Theme::timelineMetric1,
    &Theme::timelineMetric2,
    &Theme::timelineMetric3,
    &Theme::trackHeaderWidth,
    &Theme::timelineMetric4,
    &Theme::timelineInsetWidth,
};

constexpr ThemeColorCopy kHighContrastCopies[] = {
    {&Theme::border, &Theme::text},
    {&Theme::selectionText, &Theme::text},
    {&Theme::textSecondary, &Theme::text},
    {&Theme::textTertiary, &Theme::text},
    {&Theme::strongBorder, &Theme::text},
    {&Theme::sliderTrack, &Theme::text},
    {&Theme::tooltipBorder, &Theme::text},
    {&Theme::separator, &Theme::text},
    {&Theme::hoverOverlay, &Theme::text},
    {&Theme::pressedOverlay, &Theme::text},
    {&Theme::strongOverlay, &Theme::text},
    {&Theme::focusRing, &Theme::accent},
    {&Theme::accentPressed, &Theme::accent},
    {&Theme::accentMark, &Theme::accent},
    {&Theme::textOnAccent, &Theme::windowBackground},
    {&Theme::videoBackground, &Theme::windowBackground},
    {&Theme::scopeBackground, &Theme::windowBackground},
    {&Theme::backdrop, &Theme::windowBackground},
    {&Theme::shadow, &Theme::windowBackground},
    {&Theme::viewerBackground, &Theme::windowBackground},
    {&Theme::playingTabTitleBright, &Theme::warning},
    {&Theme::playingTabTitleBase, &Theme::warning},
    {&Theme::warningTint, &Theme::warning},
    {&Theme::dangerTint, &Theme::danger},
    {&Theme::successTint, &Theme::success},
};

}  // namespace

Theme LightThemeValues() {
  Theme theme;
  theme.windowBackground = detail::ThemeHex(0xE8ECF0);
  theme.panelBackground = detail::ThemeHex(0xF7F9FA);
  theme.popupBackground = detail::ThemeHex(0xF8FAFB);
  theme.insetBackground = detail::ThemeHex(0xF0F3F5);
  theme.hoverBackground = detail::ThemeHex(0xDBE3E8);
  theme.selectionBackground = detail::ThemeHex(0xEEE68E);
  theme.secondarySelectionBackground = detail::ThemeHex(0xEEE68E);
  theme.deepBackground = detail::ThemeHex(0xFCFDFD);
  theme.fieldBackground = detail::ThemeHex(0xE1E6EA);
  theme.fieldBackgroundAlt = detail::ThemeHex(0xEBEFF2);
  theme.border = detail::ThemeHex(0xB3BFC7);
  theme.focusRing = detail::ThemeHex(0x615C00);
  theme.controlBorder = detail::ThemeHex(0xCED6DC);
  theme.borderAlt = detail::ThemeHex(0xBCC7CF);
  theme.accent = detail::ThemeHex(0x615C00);
  theme.accentHover = detail::ThemeHex(0x545000);
  theme.accentPressed = detail::ThemeHex(0x474300);
  theme.accentSubtle = detail::ThemeHex(0xF2EC3A);
  theme.text = detail::ThemeHex(0x25313A);
  theme.textOnAccent = detail::ThemeHex(0xFFFFFF);
  theme.selectionText = detail::ThemeHex(0x25313A);
  theme.textSecondary = detail::ThemeHex(0x425563);
  theme.textMuted = detail::ThemeHex(0x425563);
  theme.textTertiary = detail::ThemeHex(0x536671);
  theme.textDisabled = detail::ThemeHex(0x44545D);
  theme.textPlaceholder = detail::ThemeHex(0x425563);
  theme.scrollBarThumb = detail::ThemeHex(0x536671);
  theme.strongBorder = detail::ThemeHex(0x9CAAB4);
  theme.sliderTrack = detail::ThemeHex(0xCCD5DB);
  theme.success = detail::ThemeHex(0x096D48);
  theme.warning = detail::ThemeHex(0xA04400);
  theme.danger = detail::ThemeHex(0xB42334);
  theme.folder = detail::ThemeHex(0x2C5878);
  theme.waveform = detail::ThemeHex(0x185FA8);
  theme.waveformBackground = detail::ThemeHex(0xF7F9FA);
  theme.clipWaveformSecondary = detail::ThemeHex(0x185FA8);
  theme.playhead = detail::ThemeHex(0x615C00);
  theme.tooltipBorder = detail::ThemeHex(0x7A8A96);
  theme.codeBackground = detail::ThemeHex(0xF7F9FA);
  theme.syntax0 = detail::ThemeHex(0x006C80);
  theme.syntax1 = detail::ThemeHex(0x156B46);
  theme.syntax2 = detail::ThemeHex(0x5B3F91);
  theme.syntax3 = detail::ThemeHex(0x7A4A00);
  theme.syntax4 = detail::ThemeHex(0x7B3F0A);
  theme.syntax5 = detail::ThemeHex(0x52646E);
  theme.syntax6 = detail::ThemeHex(0x2E3C44);
  theme.syntax7 = detail::ThemeHex(0x7A325D);
  theme.syntax8 = detail::ThemeHex(0x60717B);
  theme.syntax9 = detail::ThemeHex(0x25343C);
  theme.codeCurrentLine = detail::ThemeHex(0xE9F1F4);
  theme.codeSelection = detail::ThemeHex(0xB4DFE7);
  theme.codeSelectionInactive = detail::ThemeHex(0xD6E9ED);
  theme.codeMatch = detail::ThemeHex(0x70818B);
  theme.codeOverlay = detail::ThemeHex(0xD3DBDF);
  theme.codeFindMatch = detail::ThemeHex(0xF7EACA);
  theme.codeFindMatchCurrent = detail::ThemeHex(0xF1DDAA);
  theme.codeMarkedLine = detail::ThemeHex(0xDCECE3);
  theme.separator = detail::ThemeHex(0xD0D9DE);
  theme.windowBackgroundAlt = detail::ThemeHex(0xF0F3F5);
  theme.textAlt = detail::ThemeHex(0x425563);
  theme.scrim = Color{0.10f, 0.13f, 0.16f, 0.38f};
  theme.scrimLight = Color{0.10f, 0.13f, 0.16f, 0.18f};
  theme.scopeBackground = detail::ThemeHex(0x000000);
  theme.timelineBackground = detail::ThemeHex(0xF0F3F5);
  theme.trackHeaderBackground = detail::ThemeHex(0xF7F9FA);
  theme.timelineLaneAlt = detail::ThemeHex(0xF3F4F6);
  theme.timelineLaneAlt2 = detail::ThemeHex(0xECEEF1);
  theme.clipColor = detail::ThemeHex(0x2C6A8A);
  theme.clipColorKind1 = detail::ThemeHex(0x2E7A5C);
  theme.clipColorKind2 = detail::ThemeHex(0x6A4F8A);
  theme.clipColorKind5 = detail::ThemeHex(0x4A5870);
  theme.clipColorKind4 = detail::ThemeHex(0x8A6A2C);
  theme.clipSelectionOutline = detail::ThemeHex(0xEEE68E);
  theme.clipColorAlert = detail::ThemeHex(0xA84A52);
  theme.accentAlt = detail::ThemeHex(0x615C00);
  theme.dockDropIndicator = detail::ThemeHex(0x615C00);
  theme.backdrop = detail::ThemeHex(0xF0F3F5);
  theme.hoverOverlay = detail::ThemeHex(0x000000, 0.1f);
  theme.pressedOverlay = detail::ThemeHex(0x000000, 0.22f);
  theme.strongOverlay = detail::ThemeHex(0x000000, 0.9f);
  theme.shadow = detail::ThemeHex(0xFFFFFF, 0.85f);
  theme.neutralGrey = detail::ThemeHex(0xDDDEE1);
  theme.neutralGreyDark = detail::ThemeHex(0xC7C9CD);
  theme.playingTabTitleBright = detail::ThemeHex(0x0D6683);
  theme.playingTabTitleBase = detail::ThemeHex(0x0A5670);
  theme.accentMark = detail::ThemeHex(0x615C00);
  theme.dangerTint = detail::ThemeHex(0xB42334, 0.42f);
  theme.warningTint = detail::ThemeHex(0xA04400, 0.42f);
  theme.successTint = detail::ThemeHex(0x096D48, 0.42f);
  theme.largeCornerRadius = 7.0f;
  theme.surfaceLight = 0.68f;
  theme.surfaceMaterial = SurfaceMaterial::Matte;
  theme.viewerBackground = detail::ThemeHex(0xF0F3F5);
  return theme;
}

Theme ZenThemeValues() {
  Theme theme;
  theme.windowBackground = detail::ThemeHex(0x0D0F12);
  theme.panelBackground = detail::ThemeHex(0x20252B);
  theme.popupBackground = detail::ThemeHex(0x20252B);
  theme.insetBackground = detail::ThemeHex(0x171B20);
  theme.hoverBackground = detail::ThemeHex(0x353C45);
  theme.selectionBackground = detail::ThemeHex(0xE8EBED);
  theme.secondarySelectionBackground = detail::ThemeHex(0x38404A);
  theme.controlFaceOverride = detail::ThemeHex(0x2A3038);
  theme.deepBackground = detail::ThemeHex(0x0C0F12);
  theme.fieldBackground = detail::ThemeHex(0x0D0F12);
  theme.fieldBackgroundAlt = detail::ThemeHex(0x0D0F12);
  theme.border = detail::ThemeHex(0x3D454E);
  theme.focusRing = detail::ThemeHex(0xE8EBED);
  theme.controlBorder = detail::ThemeHex(0x2E343A);
  theme.borderAlt = detail::ThemeHex(0x4A535C);
  theme.text = detail::ThemeHex(0xE8EBED);
  theme.selectionText = detail::ThemeHex(0x07080A);
  theme.textSecondary = detail::ThemeHex(0xA3ABB3);
  theme.textMuted = detail::ThemeHex(0xA3ABB3);
  theme.textTertiary = detail::ThemeHex(0xA3ABB3);
  theme.textDisabled = detail::ThemeHex(0xA3ABB3);
  theme.textPlaceholder = detail::ThemeHex(0xA3ABB3);
  theme.scrollBarThumb = detail::ThemeHex(0x7C858E);
  theme.strongBorder = detail::ThemeHex(0x4A535C);
  theme.sliderTrack = detail::ThemeHex(0x2E343A);
  theme.waveformBackground = detail::ThemeHex(0x0C0F12);
  theme.tooltipBorder = detail::ThemeHex(0x4A535C);
  theme.codeBackground = detail::ThemeHex(0x0C0F12);
  theme.syntax0 = detail::ThemeHex(0xE9EEF5);
  theme.syntax1 = detail::ThemeHex(0x7FD99A);
  theme.syntax2 = detail::ThemeHex(0x7FD99A);
  theme.syntax3 = detail::ThemeHex(0xA9C7FF);
  theme.syntax4 = detail::ThemeHex(0xE3A8FF);
  theme.syntax5 = detail::ThemeHex(0xA3ABB3);
  theme.syntax6 = detail::ThemeHex(0xA3ABB3);
  theme.syntax7 = detail::ThemeHex(0x4CC3E6);
  theme.syntax8 = detail::ThemeHex(0xA3ABB3);
  theme.syntax9 = detail::ThemeHex(0xE8EBED);
  theme.codeCurrentLine = detail::ThemeHex(0x171B20);
  theme.codeSelection = detail::ThemeHex(0x2E343A);
  theme.codeSelectionInactive = detail::ThemeHex(0x20252B);
  theme.codeMatch = detail::ThemeHex(0xE8EBED);
  theme.codeOverlay = detail::ThemeHex(0x20252B);
  theme.separator = detail::ThemeHex(0x2E343A);
  theme.windowBackgroundAlt = detail::ThemeHex(0x0D0F12);
  theme.textAlt = detail::ThemeHex(0xA3ABB3);
  theme.scrim = Color{0.03f, 0.03f, 0.04f, 0.74f};
  theme.timelineBackground = detail::ThemeHex(0x0C0F12);
  theme.trackHeaderBackground = detail::ThemeHex(0x171B20);
  theme.timelineLaneAlt = detail::ThemeHex(0x0D0F12);
  theme.timelineLaneAlt2 = detail::ThemeHex(0x0D0F12);
  theme.clipSelectionOutline = detail::ThemeHex(0xF2EC3A);
  theme.accentAlt = detail::ThemeHex(0x4A535C);
  theme.backdrop = detail::ThemeHex(0x07080A);
  theme.cornerRadius = 0.0f;
  theme.largeCornerRadius = 0.0f;
  theme.cardCornerRadius = 0.0f;
  theme.dockGap = 8.0f;
  theme.surfaceLight = 0.0f;
  theme.surfaceMaterial = SurfaceMaterial::Flat;
  theme.viewerBackground = detail::ThemeHex(0x07080A);
  theme.dockPageColor = detail::ThemeHex(0x07080A);
  return theme;
}

std::span<const ThemeMetric> ScaledThemeMetrics() { return kScaledThemeMetrics; }

std::span<const ThemeColorCopy> HighContrastColorCopies() { return kHighContrastCopies; }

}  // namespace zo::detail
