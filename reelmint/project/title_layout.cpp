#include "reelmint/project/title_layout.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rmt::project {
namespace {

void SafeBox(TitleText& t, double w) {
  const double m = 0.1 * w;
  t.boxX = m;
  t.boxWidth = w - 2 * m;
}

void LayoutPlain(TitleText& t, int width, int height) {
  const double h = height;
  SafeBox(t, width);
  t.boxY = (h - 0.3 * h) * 0.5;
  t.boxHeight = 0.3 * h;
  t.align = TextAlign::Center;
  t.verticalAlign = TextVerticalAlign::Middle;
  t.fontSize = 0.06 * h;
  t.hugText = true;
}

bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

}  // namespace

void TitleText::ResolveBox(int width, int, double* x, double* y, double* boxW, double* boxH) const {
  const double w = width;
  if (x != nullptr) *x = boxX;
  if (y != nullptr) *y = boxY;
  if (boxW != nullptr) *boxW = boxWidth > 0 ? boxWidth : w - 2 * (0.1 * w);
  if (boxH != nullptr) *boxH = boxHeight;
}

void TitleText::LayoutAsLowerThird(int width, int height) {
  const double h = height;
  SafeBox(*this, width);
  boxY = (h - 0.1 * h) - 0.14 * h;
  boxHeight = 0.14 * h;
  align = TextAlign::Left;
  verticalAlign = TextVerticalAlign::Middle;
  fontSize = 0.055 * h;
  shadowEnabled = true;
  hugText = true;
}

void TitleText::LayoutAsCentered(int width, int height) {
  const double h = height;
  SafeBox(*this, width);
  boxY = (h - 0.3 * h) * 0.5;
  boxHeight = 0.3 * h;
  align = TextAlign::Center;
  verticalAlign = TextVerticalAlign::Middle;
  fontSize = 0.09 * h;
  hugText = true;
}

void TitleText::LayoutAsSubtitle(int width, int height) {
  const double h = height;
  SafeBox(*this, width);
  boxY = (h - 0.1 * h) - 0.12 * h;
  boxHeight = 0.12 * h;
  align = TextAlign::Center;
  verticalAlign = TextVerticalAlign::Bottom;
  fontSize = 0.042 * h;
  backgroundEnabled = true;
  backgroundRadius = 4;
  hugText = true;
}

void TitleText::LayoutAsCredits(int width, int height) {
  const double h = height;
  SafeBox(*this, width);
  boxY = 0.1 * h;
  boxHeight = h - 2 * (0.1 * h);
  align = TextAlign::Center;
  verticalAlign = TextVerticalAlign::Middle;
  fontSize = 0.045 * h;
  lineHeight = 1.35;
  hugText = false;
}

void ApplyTitleLayoutPreset(TitleText& title, TitlePreset preset, int width, int height) {
  title.lineHeight = 1.2;
  const bool plateWasOn = title.backgroundEnabled;
  const double radius = title.backgroundRadius;
  switch (preset) {
    case TitlePreset::LowerThird:
      title.LayoutAsLowerThird(width, height);
      break;
    case TitlePreset::CenteredCard:
      title.LayoutAsCentered(width, height);
      break;
    case TitlePreset::Subtitle:
      title.LayoutAsSubtitle(width, height);
      break;
    case TitlePreset::Credits:
      title.LayoutAsCredits(width, height);
      break;
    default:
      LayoutPlain(title, width, height);
      break;
  }
  if (plateWasOn) title.backgroundRadius = radius;
}

TitleText MakeTitle(TitlePreset preset, int width, int height, std::wstring text) {
  TitleText title;
  title.text = std::move(text);
  ApplyTitleLayoutPreset(title, preset, width, height);
  return title;
}

std::optional<TitlePreset> MatchTitleLayoutPreset(const TitleText& title, int width, int height) {
  for (int32_t n = 0; n <= 4; ++n) {
    const auto preset = static_cast<TitlePreset>(n);
    TitleText copy = title;
    ApplyTitleLayoutPreset(copy, preset, width, height);
    if (Near(title.boxX, copy.boxX, 0.1) && Near(title.boxY, copy.boxY, 0.1) &&
        Near(title.boxWidth, copy.boxWidth, 0.1) && Near(title.boxHeight, copy.boxHeight, 0.1) &&
        Near(title.fontSize, copy.fontSize, 0.05) && Near(title.lineHeight, copy.lineHeight, 0.001) &&
        title.align == copy.align && title.verticalAlign == copy.verticalAlign && title.hugText == copy.hugText) {
      return preset;
    }
  }
  return std::nullopt;
}

TitlePreset PresetOf(const TitleText& title) {
  if (title.backgroundEnabled) return TitlePreset::Subtitle;
  if (title.align == TextAlign::Left) return TitlePreset::LowerThird;
  if (title.align == TextAlign::Center && title.lineHeight >= 1.3) return TitlePreset::Credits;
  return TitlePreset::CenteredCard;
}

void EnableTitleSizeToText(TitleText& title, int width, int) {
  if (title.hugText) return;
  title.hugText = true;
  if (width < 1 || !(title.boxWidth > 0)) return;
  const double w = width;
  const double m = 0.1 * w;
  const double right = title.boxX + title.boxWidth;
  switch (title.align) {
    case TextAlign::Center: {
      const double c = title.boxX + title.boxWidth / 2;
      const double room = std::min(w - m - c, c - m);
      const double half = std::max(title.boxWidth / 2, room);
      title.boxX = c - half;
      title.boxWidth = 2 * half;
      break;
    }
    case TextAlign::Right:
      title.boxX = std::min(m, title.boxX);
      title.boxWidth = right - title.boxX;
      break;
    default:
      title.boxWidth = std::max(right, w - m) - title.boxX;
      break;
  }
}

const wchar_t* TitlePresetName(TitlePreset preset) {
  switch (preset) {
    case TitlePreset::LowerThird:
      return L"Lower Third";
    case TitlePreset::CenteredCard:
      return L"Centered Card";
    case TitlePreset::Subtitle:
      return L"Subtitle";
    case TitlePreset::Credits:
      return L"Credits";
    default:
      return L"Plain";
  }
}

const wchar_t* TitlePresetDescription(TitlePreset preset) {
  switch (preset) {
    case TitlePreset::LowerThird:
      return L"Left-aligned text low in the frame with a shadow, for a name and role.";
    case TitlePreset::CenteredCard:
      return L"Text centered on the frame, for a card between shots.";
    case TitlePreset::Subtitle:
      return L"Text low in the safe area on a dark plate that fits the words.";
    case TitlePreset::Credits:
      return L"Centered lines with loose spacing, for names and roles.";
    default:
      return L"Large text in the middle of the frame with no treatment.";
  }
}

const wchar_t* TextAlignDisplayName(TextAlign align) {
  switch (align) {
    case TextAlign::Left:
      return L"Left";
    case TextAlign::Right:
      return L"Right";
    case TextAlign::Justify:
      return L"Justify";
    default:
      return L"Center";
  }
}

const wchar_t* TextVerticalAlignDisplayName(TextVerticalAlign align) {
  switch (align) {
    case TextVerticalAlign::Top:
      return L"Top";
    case TextVerticalAlign::Bottom:
      return L"Bottom";
    default:
      return L"Middle";
  }
}

}  // namespace rmt::project
