#include "zo/ui/dialog_card.h"

#include <algorithm>

#include "zo/core/active_theme.h"
#include "zo/core/ui_scale.h"
#include "zo/ui/dialog_chrome.h"

namespace zo::ui {
namespace {

bool SameAnchors(const Anchors& a, const Anchors& b) {
  return a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY && a.left == b.left &&
         a.top == b.top && a.right == b.right && a.bottom == b.bottom && a.pivotX == b.pivotX &&
         a.pivotY == b.pivotY && a.anchored == b.anchored && a.width == b.width && a.height == b.height;
}

}  // namespace

DialogCard::DialogCard() {
  name = L"DialogCard";
  style.backgroundRole = &Theme::panelBackground;
  style.borderRole = &Theme::border;
  style.borderWidthRole = &Theme::borderWidth;
  style.cornerRadiusRole = &Theme::cardCornerRadius;
  measureBoundary = true;
  risesWithMotion = true;
}

void DialogCard::SetTitle(std::wstring title) {
  if (title == title_) return;
  title_ = std::move(title);
  accessibleName = title_;
  Invalidate(kDirtyPaint);
}

void DialogCard::BindTitleLabel(const std::shared_ptr<Element>& label) {
  titleLabel_ = label;
  standardTitle_ = false;
  SyncThemeLayout();
}

void DialogCard::BindStandardTitleLabel(const std::shared_ptr<Element>& label, float sideInset) {
  titleLabel_ = label;
  titleSideInset_ = sideInset;
  standardTitle_ = true;
  SyncThemeLayout();
}

void DialogCard::BindContentTopInset(const std::shared_ptr<Element>& content, float gap) {
  content_ = content;
  contentGap_ = gap;
  SyncThemeLayout();
}

float DialogCard::ContentTopInset() const {
  const Theme& theme = GetTheme();
  if (DialogUsesWindowChrome()) return DialogCaptionBandHeight() + DialogContentFrameInset() + theme.spacingXS;
  return theme.spacingM + theme.titleFontSize + theme.spacingS;
}

void DialogCard::SyncThemeLayout() {
  const Theme& theme = GetTheme();
  if (const std::shared_ptr<Element> label = titleLabel_.lock()) {
    const bool show = !DialogUsesWindowChrome();
    if (label->visible != show) label->SetVisible(show);
    if (standardTitle_) {
      const float side = titleSideInset_ * UiScale();
      const Anchors placement{0, 0, 1, 0, side, theme.spacingM, side, 0, 0, 0, true, -1,
                              theme.titleFontSize + theme.spacingXS};
      if (!SameAnchors(label->anchors, placement)) {
        label->anchors = placement;
        label->Invalidate(kDirtyMeasure | kDirtyArrange | kDirtyPaint);
      }
    }
  }
  if (const std::shared_ptr<Element> content = content_.lock()) {
    const float top = ContentTopInset() + contentGap_ * UiScale();
    if (content->anchors.top != top) {
      content->anchors.top = top;
      content->Invalidate(kDirtyMeasure | kDirtyArrange | kDirtyPaint);
    }
  }
}

void DialogCard::SetCenteredSizeWithin(const Rect& bounds, Size wanted, float margin) {
  Size size{std::max(wanted.width, 0.0f), std::max(wanted.height, 0.0f)};
  // NaN compares false everywhere; treat it as nothing wanted.
  if (!(size.width >= 0)) size.width = 0;
  if (!(size.height >= 0)) size.height = 0;
  const float inset = margin > 0 ? 2 * margin : 0.0f;
  const Size room{std::max(bounds.width - inset, 0.0f), std::max(bounds.height - inset, 0.0f)};
  size.width = std::max(std::min(size.width, room.width), 0.0f);
  size.height = std::max(std::min(size.height, room.height), 0.0f);
  const Anchors placement{0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0.5f, 0.5f, true, size.width, size.height};
  if (SameAnchors(anchors, placement)) return;
  anchors = placement;
  Invalidate(kDirtyMeasure);
}

void DialogCard::OnHostWindowChanged(Window*) {
  if (hostWindow != nullptr && parent != nullptr && parent->style.backgroundRole == &Theme::scrim) {
    parent->SetPresentationMotion(true);
  }
}

Size DialogCard::OnMeasure(const Constraints& constraints) {
  SyncThemeLayout();
  return AnchorPanel::OnMeasure(constraints);
}

void DialogCard::OnPaintBackground(Renderer& renderer) {
  if (DialogUsesWindowChrome()) {
    DrawDialogChrome(renderer, bounds, title_);
    return;
  }
  Element::OnPaintBackground(renderer);
}

}  // namespace zo::ui
