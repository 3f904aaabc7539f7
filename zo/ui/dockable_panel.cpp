#include "zo/ui/dockable_panel.h"

#include <utility>

#include "zo/core/active_theme.h"
#include "zo/ui/chrome_painter.h"
#include "zo/ui/renderer.h"

namespace zo::ui::dock {
namespace {

// The chrome painter's focus-ring primitive and the state flags every focus
// ring of the toolkit passes.
constexpr auto kFocusRingPrimitive = ChromePrimitive::FocusRing;
constexpr auto kFocusRingState = static_cast<ChromeState>(4);
constexpr float kRoundedRadius = 0.5f;

}  // namespace

DockablePanel::DockablePanel(std::wstring panelId, std::wstring panelTitle)
    : id(std::move(panelId)), title(std::move(panelTitle)) {
  name = id;
  accessibleName = title;
  clipChildren = true;
  style.backgroundRole = &Theme::panelBackground;
  Invalidate(kDirtyPaint);
}

DockablePanel::~DockablePanel() = default;

platform::Json DockablePanel::SaveWorkspaceState() const { return platform::Json(); }
void DockablePanel::RestoreWorkspaceState(const platform::Json&) {}
void DockablePanel::ResetWorkspaceState() {}
void DockablePanel::AppendPlaybackLiveElements(std::vector<std::weak_ptr<Element>>&) const {}
void DockablePanel::OnPanelActivated() {}
void DockablePanel::OnPanelDeactivated() {}
void DockablePanel::OnHostWindowChanged(DockWindowHost*) {}
void DockablePanel::Tick(double) {}
Size DockablePanel::DockMinSize() const { return Size{}; }

void DockablePanel::OnPaintBackground(Renderer& renderer) {
  const Theme& theme = GetTheme();
  const Color fill = style.backgroundRole != nullptr ? theme.*style.backgroundRole : style.background;
  const float radius = theme.dockPanelInset;
  if (EffectiveDockGap() > 0 && radius > kRoundedRadius) {
    if (DockTabStripIsBare()) {
      renderer.FillRoundedRect(bounds, fill, radius);
    } else {
      // Only the bottom corners round: the top edge meets the tab strip square.
      renderer.PushClip(bounds, false);
      renderer.FillRoundedRect(Rect{bounds.x, bounds.y - radius, bounds.width, bounds.height + radius}, fill,
                               radius);
      renderer.PopClip();
    }
    return;
  }
  renderer.FillRect(bounds, fill);
}

void DockablePanel::OnPaintForeground(Renderer& renderer) {
  if (!IsFocusVisible()) return;
  const ChromePainter* painter = gChromePainter;
  if (painter == nullptr) return;
  const Theme& theme = GetTheme();
  const float half = theme.focusRingWidth / 2;
  ChromeOptions options;
  options.rect = Rect{bounds.x + half, bounds.y + half, bounds.width - 2 * half, bounds.height - 2 * half};
  options.state = kFocusRingState;
  options.fill = Color{0, 0, 0, 0};
  options.stroke = theme.focusRing;
  options.strokeWidth = theme.focusRingWidth;
  options.cornerRadius = theme.cornerRadius;
  painter->DrawPrimitive(renderer, kFocusRingPrimitive, options);
}

void DockablePanel::SetTitle(std::wstring newTitle) {
  title = std::move(newTitle);
  accessibleName = title;
  Invalidate(kDirtyPaint);
}

void DockablePanel::SetTitleAlreadyTranslated(bool alreadyTranslated) {
  if (titleAlreadyTranslated == alreadyTranslated) return;
  titleAlreadyTranslated = alreadyTranslated;
  accessibleNameTranslated = alreadyTranslated;
  Invalidate(kDirtyPaint);
}

void DockablePanel::SetSubtitle(std::wstring newSubtitle) {
  if (subtitle == newSubtitle) return;
  subtitle = std::move(newSubtitle);
  Invalidate(kDirtyPaint);
}

void DockablePanel::SetTabTitleLive(bool live) {
  if (tabTitleLive == live) return;
  tabTitleLive = live;
  Invalidate(kDirtyPaint);
}

}  // namespace zo::ui::dock
