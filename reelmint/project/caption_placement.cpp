#include "reelmint/project/caption_placement.h"

#include <algorithm>

namespace rmt::project {
namespace {

constexpr double kRegularAdvance = 0.54;
constexpr double kBoldAdvance = 0.58;
constexpr double kSmallestSideMargin = 0.1;

void PlaceBox(const CaptionPlacement& placement, double sideFraction, double w, double h, TitleText* title) {
  const double side = sideFraction * w;
  title->boxWidth = placement.widthFraction > 0 ? placement.widthFraction * w : w - 2 * side;
  title->boxHeight = placement.heightFraction > 0 ? placement.heightFraction * h : 0;
  switch (placement.anchor) {
    case CaptionAnchor::Custom:
      title->boxX = placement.customX * w;
      title->boxY = placement.customY * h;
      title->verticalAlign = TextVerticalAlign::Top;
      break;
    case CaptionAnchor::Top:
      title->boxX = side;
      title->boxY = placement.marginFraction * h;
      title->verticalAlign = TextVerticalAlign::Top;
      break;
    case CaptionAnchor::LowerThird:
      title->boxX = side;
      title->boxY = h - placement.marginFraction * h - title->boxHeight;
      title->verticalAlign = TextVerticalAlign::Middle;
      break;
    default:
      title->boxX = side;
      title->boxY = h - placement.marginFraction * h - title->boxHeight;
      title->verticalAlign = TextVerticalAlign::Bottom;
      break;
  }
}

void PlaceCaptionAndSize(const CaptionStyle& style, int width, int height, TitleText* title) {
  const CaptionPlacement& placement = style.placement;
  const double w = width;
  const double h = height;
  const double s = placement.sideMarginFraction >= 0 ? placement.sideMarginFraction : placement.marginFraction;
  PlaceBox(placement, s, w, h, title);
  const double f = style.fontSizeFraction * h;
  title->fontSize = f;
  const double r = CaptionMeanAdvance(style) * CaptionMinLineCharactersFor(style);
  if (w <= 0 || f <= 0 || r <= 0) return;
  const double padding = title->paddingLeft + title->paddingRight;
  double available = title->boxWidth - padding;
  if (available >= f * r) return;
  if (placement.anchor != CaptionAnchor::Custom && placement.widthFraction <= 0) {
    double u = (w - f * r - padding) * 0.5 / w;
    u = std::min(u, s);
    u = std::max(u, std::min(s, kSmallestSideMargin));
    if (u < s) {
      PlaceBox(placement, u, w, h, title);
      available = title->boxWidth - padding;
    }
  }
  if (available > 0) title->fontSize = std::min(available / r, f);
}

}  // namespace

double CaptionMeanAdvance(const CaptionStyle& style) {
  const double advance = style.look.bold ? kBoldAdvance : kRegularAdvance;
  return style.highlight.enabled && style.highlight.spokenScale > 1 ? advance * style.highlight.spokenScale
                                                                    : advance;
}

int CaptionMinLineCharactersFor(const CaptionStyle& style) { return style.window == CaptionWindow::Word ? 8 : 12; }

TitleText CaptionTitleFor(const CaptionStyle& style, const std::wstring& text, int width, int height) {
  TitleText title = style.look;
  title.text = text;
  PlaceCaptionAndSize(style, width, height, &title);
  title.multiline = true;
  title.wordWrap = true;
  title.hugText = false;
  return title;
}

TitleText CaptionEffectTitleFor(const CaptionStyle& style, const std::wstring& text, int width, int height) {
  TitleText title = CaptionTitleFor(style, text, width, height);
  title.wordWrap = style.look.wordWrap;
  return title;
}

}  // namespace rmt::project
