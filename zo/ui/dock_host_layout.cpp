// The dock host's measure and arrange passes: how the host's rectangle is
// divided among splits and tab groups, and where the tabs of a group go.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/core/ui_text.h"
#include "zo/ui/constraints.h"
#include "zo/ui/dock_host.h"
#include "zo/ui/dockable_panel.h"
#include "zo/ui/window.h"

namespace zo::ui::dock {
namespace {

constexpr float kUnbounded = 1e8f;
constexpr float kUnboundedWidth = 800;
constexpr float kUnboundedHeight = 600;
constexpr float kOverflowButtonWidth = 22;  // dip
constexpr float kFitSlack = 0.5f;

Constraints Exactly(float width, float height) { return Constraints{width, width, height, height}; }

}  // namespace

Size DockHost::OnMeasure(const Constraints& constraints) {
  return Size{constraints.maxWidth > kUnbounded ? kUnboundedWidth : constraints.maxWidth,
              constraints.maxHeight > kUnbounded ? kUnboundedHeight : constraints.maxHeight};
}

void DockHost::OnArrange(const Rect& rect) {
  if (chromeLayer) {
    chromeLayer->Measure(Exactly(rect.width, rect.height));
    chromeLayer->Arrange(rect);
  }
  if (!layout) return;
  SyncTabMeasurementsToTheme();
  const float gap = EffectiveDockGap();
  const Rect area =
      gap > 0 ? Rect{rect.x + gap, rect.y + gap, rect.width - 2 * gap, rect.height - 2 * gap} : rect;
  LayoutTree(layout.get(), area);
  if (hostWindow != nullptr) PublishRootMetrics();

  std::vector<std::pair<std::wstring, Rect>> shown;
  layout->ForEachGroup([&](DockNode& group) {
    const std::wstring& id = group.ActivePanelId();
    if (!id.empty()) shown.emplace_back(id, group.content);
  });
  for (const auto& [id, content] : shown) {
    const std::shared_ptr<DockablePanel> panel = Panel(id);
    if (!panel || !panel->visible) continue;
    panel->Measure(Exactly(content.width, content.height));
    panel->Arrange(content);
  }
}

void DockHost::PublishRootMetrics() {
  Window* window = hostWindow;
  if (layout->kind == DockNode::Kind::Tabs) {
    window->SetAutomationMetric("dock_root_split_ratio", -1);
    window->SetAutomationMetric("dock_root_split_x", 0);
    window->SetAutomationMetric("dock_root_split_y", 0);
    window->SetAutomationMetric("dock_root_split_width", 0);
    window->SetAutomationMetric("dock_root_split_height", 0);
    window->SetAutomationMetric("dock_root_split_vertical", 0);
    return;
  }
  const Rect& bar = layout->splitBar;
  window->SetAutomationMetric("dock_root_split_ratio", layout->ratio);
  window->SetAutomationMetric("dock_root_split_x", bar.x);
  window->SetAutomationMetric("dock_root_split_y", bar.y);
  window->SetAutomationMetric("dock_root_split_width", bar.width);
  window->SetAutomationMetric("dock_root_split_height", bar.height);
  window->SetAutomationMetric("dock_root_split_vertical",
                              layout->orientation == DockNode::Orientation::Vertical ? 1 : 0);
}

void DockHost::LayoutTree(DockNode* node, const Rect& rect) {
  if (node == nullptr) return;
  node->bounds = rect;
  if (node->kind == DockNode::Kind::Split) {
    const float bar = DockSplitBarSize();
    const bool vertical = node->orientation == DockNode::Orientation::Vertical;
    const float available = std::max((vertical ? rect.height : rect.width) - bar, 0.0f);
    const float firstExtent = std::max(std::min(node->ratio * available, available), 0.0f);
    if (vertical) {
      node->splitBar = Rect{rect.x, rect.y + firstExtent, rect.width, bar};
      LayoutTree(node->first.get(), Rect{rect.x, rect.y, rect.width, firstExtent});
      LayoutTree(node->second.get(),
                 Rect{rect.x, rect.y + firstExtent + bar, rect.width, available - firstExtent});
    } else {
      node->splitBar = Rect{rect.x + firstExtent, rect.y, bar, rect.height};
      LayoutTree(node->first.get(), Rect{rect.x, rect.y, firstExtent, rect.height});
      LayoutTree(node->second.get(),
                 Rect{rect.x + firstExtent + bar, rect.y, available - firstExtent, rect.height});
    }
    return;
  }

  const std::size_t n = node->panels.size();
  if (hideSingleTabStrip && n == 1) {
    node->tabStrip = Rect{rect.x, rect.y, rect.width, 0};
    node->content = rect;
    node->tabRects.clear();
    node->tabScroll = 0;
    node->overflowButton = Rect{};
    node->tabsWidth = 0;
    return;
  }

  const Theme& theme = GetTheme();
  const float s = UiScale();
  const float h = std::min(theme.dockTabHeight, rect.height);
  node->tabStrip = Rect{rect.x, rect.y, rect.width, h};
  node->content = Rect{rect.x, rect.y + h, rect.width, std::max(rect.height - h, 0.0f)};

  // Widths: measured with the window's renderer; without one, those the
  // painting pass measured, else an estimate from the label's length.
  if (node->tabWidths.size() != n) node->tabWidths.clear();
  Renderer* renderer = hostWindow != nullptr ? hostWindow->GetRenderer() : nullptr;
  std::vector<float> widths(n);
  float total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::wstring& id = node->panels[i];
    if (renderer != nullptr) {
      widths[i] = TabWidth(*renderer, id);
    } else if (node->tabWidths.size() == n) {
      widths[i] = node->tabWidths[i];
    } else {
      widths[i] = EstimatedTabWidth(id);
    }
    total += widths[i];
  }
  node->tabsWidth = total;

  const float inset = TabAreaInset(*node);
  const float areaWidth = std::max(rect.width - 2 * inset, 0.0f);
  const float overflowWidth = kOverflowButtonWidth * s;
  if (n == 1 && areaWidth <= widths[0] + overflowWidth + kFitSlack) {
    // A lone tab shrinks to the strip and never overflows.
    widths[0] = areaWidth;
    node->tabScroll = 0;
    node->revealActive = false;
    node->tabsWidth = areaWidth;
  }
  node->overflowButton = node->tabsWidth > areaWidth + kFitSlack
                             ? Rect{rect.x + inset + areaWidth - overflowWidth, rect.y, overflowWidth, h}
                             : Rect{};

  const float visible = TabAreaVisibleWidth(*node);
  const float maxScroll = std::max(node->tabsWidth - visible, 0.0f);
  float scroll = node->tabScroll;
  if (node->revealActive) {
    if (n > 0) {
      const auto a = static_cast<std::size_t>(std::clamp<std::int64_t>(node->active, 0, static_cast<std::int64_t>(n) - 1));
      float start = 0;
      for (std::size_t i = 0; i < a; ++i) start += widths[i];
      const float end = start + widths[a];
      scroll = std::max(std::min(node->tabScroll, start), end - visible);
    }
    node->revealActive = false;
  }
  node->tabScroll = std::max(std::min(scroll, maxScroll), 0.0f);

  node->tabRects.clear();
  float x = rect.x + inset - node->tabScroll;
  for (std::size_t i = 0; i < n; ++i) {
    node->tabRects.push_back(Rect{x, rect.y, widths[i], h});
    x += widths[i];
  }
}

float DockHost::TabAreaInset(const DockNode& group) const {
  if (!DockTabStripIsBare()) return 0;
  return std::min(group.tabStrip.height / 2, GetTheme().dockPanelInset);
}

float DockHost::TabAreaVisibleWidth(const DockNode& group) const {
  const float inset = TabAreaInset(group);
  if (group.overflowButton.width > 0) {
    return std::max(group.overflowButton.x - (group.tabStrip.x + inset), 0.0f);
  }
  return std::max(group.tabStrip.width - 2 * inset, 0.0f);
}

void DockHost::SyncTabMeasurementsToTheme() {
  const std::uint64_t themeGeneration = ThemeGeneration();
  const std::uint64_t translationGeneration = UiTranslationGeneration();
  const float fontSize = GetTheme().smallFontSize;
  if (themeGeneration == measuredThemeGeneration && translationGeneration == measuredTranslationGeneration &&
      fontSize == measuredTabFontSize) {
    return;
  }
  measuredThemeGeneration = themeGeneration;
  measuredTranslationGeneration = translationGeneration;
  measuredTabFontSize = fontSize;
  if (layout) layout->ForEachGroup([](DockNode& group) { group.tabWidths.clear(); });
}

}  // namespace zo::ui::dock
