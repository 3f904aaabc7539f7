// Painting of the list: header, rows with their decorations and cells, and
// the overlays (focus, flashes, drop feedback, insertion gap, marquee). Only
// the rows on screen are visited.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "zo/core/active_theme.h"
#include "zo/core/ui_scale.h"
#include "zo/core/ui_text.h"
#include "zo/ui/chrome_painter.h"
#include "zo/ui/drag_helpers.h"
#include "zo/ui/list_view.h"
#include "zo/ui/renderer.h"

namespace zo::ui {
namespace {

constexpr float kVisible = 0.01f;
constexpr std::size_t kMaxFlashes = 8;
constexpr double kPi = 3.14159265358979323846;

Color WithAlpha(Color c, float a) {
  c.a = a;
  return c;
}

void Primitive(Renderer& r, ChromePrimitive p, const Rect& rect, std::uint16_t state, const Color& fill,
               const Color& stroke = Color{}, float strokeWidth = 0, float radius = 0, std::uint8_t variant = 0) {
  const ChromePainter* painter = gChromePainter;
  if (painter == nullptr) return;
  ChromeOptions o;
  o.rect = rect;
  o.state = static_cast<ChromeState>(state);
  o.variant = variant;
  o.fill = fill;
  o.stroke = stroke;
  o.strokeWidth = strokeWidth;
  o.cornerRadius = radius;
  painter->DrawPrimitive(r, p, o);
}

// Verbatim text in the interface family goes through the renderer's plain
// entry points; interface text through the ones that translate it.
float MeasureCell(Renderer& r, std::wstring_view text, float size, bool bold, TextKind kind) {
  if (kind != TextKind::Interface) return r.MeasureText(text, size, bold, 1000000).width;
  return r.MeasureText(text, size, bold, 1000000, kUiFontFamily, false, kind).width;
}

void DrawCell(Renderer& r, std::wstring_view text, const Rect& rect, const Color& color, float size, bool bold,
              TextAlignment align, TextKind kind) {
  if (kind != TextKind::Interface) {
    r.DrawText(text, rect, color, size, bold, align, ParagraphAlignment::Center, true);
  } else {
    r.DrawText(text, rect, color, size, bold, align, ParagraphAlignment::Center, true, kUiFontFamily, false, kind);
  }
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A badge chip: sunken plate with a hairline under it, an optional accent
// bar at the leading side, and the text.
constexpr float kBadgePadding = 5;

float BadgeWidth(Renderer& r, const ListView::RowBadge& badge, float size) {
  const TextKind kind = badge.verbatim ? TextKind::Verbatim : TextKind::Interface;
  return r.MeasureText(badge.text, size, false, 1000000, kUiFontFamily, false, kind).width + 2 * kBadgePadding * UiScale();
}

void DrawBadge(Renderer& r, const Rect& rect, const ListView::RowBadge& badge, float size) {
  if (rect.width <= 0 || rect.height <= 0) return;
  const Theme& theme = GetTheme();
  const float s = UiScale();
  r.FillRect(rect, theme.deepBackground);
  r.FillRect(Rect{rect.x, rect.y + rect.height - s, rect.width, s}, theme.separator);
  float left = rect.x;
  Color ink = badge.color.a > kVisible ? badge.color : theme.textTertiary;
  if (badge.accentBar) {
    const float bar = std::max(2 * s, std::min(rect.height * 0.14f, 4 * s));
    r.FillRect(Rect{rect.x, rect.y, bar, rect.height}, badge.color);
    left += bar;
    ink = theme.text;
  }
  const float inset = kBadgePadding * s;
  r.DrawText(badge.text, Rect{left + inset, rect.y, std::max(rect.x + rect.width - left - inset, 0.0f), rect.height},
             ink, size, false, TextAlignment::Center, ParagraphAlignment::Center, true, kUiFontFamily, false,
             badge.verbatim ? TextKind::Verbatim : TextKind::Interface);
}

}  // namespace

float RowSweepBandStart(float time, float period, float span, float band) {
  if (period <= 0) return 0;
  float f = std::fmod(time, period) / period;
  if (f < 0) f += 1;
  return f * (span + band) - band;
}

void ListView::FlashRow(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= rowCount_) return;
  auto it = std::find_if(flashes_.begin(), flashes_.end(), [&](const RowFlash& f) { return f.row == row; });
  RowFlash* flash = nullptr;
  if (it != flashes_.end()) {
    flash = &*it;
  } else if (flashes_.size() < kMaxFlashes) {
    flashes_.push_back(RowFlash{});
    flash = &flashes_.back();
  } else {
    flash = &flashes_.front();
  }
  flash->row = row;
  flash->intensity.Snap(1);
  flash->intensity.SetDuration(GetTheme().durationMs);
  flash->intensity.SetTarget(0);
  if (flash->intensity.IsRunning()) {
    BeginMotion();
  } else {
    flashes_.clear();
  }
  Invalidate(kDirtyPaint);
}

void ListView::SetDropTargetRow(int row) {
  if (row < -1) row = -1;
  if (row == dropTargetRow_) return;
  dropTargetRow_ = row;
  Invalidate(kDirtyPaint);
}

void ListView::SetDropInsertionGap(int gap) {
  if (gap < -1) gap = -1;
  if (gap == dropInsertionGap_) return;
  dropInsertionGap_ = gap;
  Invalidate(kDirtyPaint);
}

void ListView::PaintMarquee(Renderer& r) {
  if (!marqueeActive_) return;
  const Rect c = ContentRect();
  const float h = HeaderPixelHeight();
  r.PushClip(Rect{c.x, c.y + h, c.width, std::max(c.height - h, 0.0f)}, false);
  PaintSelectionMarquee(r, MarqueeRect());
  r.PopClip();
}

void ListView::PaintHeader(Renderer& r, const Rect& c, const std::vector<float>& widths) {
  const Theme& theme = GetTheme();
  const float h = HeaderPixelHeight();
  Primitive(r, ChromePrimitive::Panel, Rect{c.x, c.y, c.width, h}, 0, theme.panelBackground);
  Primitive(r, ChromePrimitive::Divider, Rect{c.x, c.y + h, c.width, 0}, 0, Color{}, theme.separator, 1, 0, 1);
  int lastVisible = -1;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (widths[i] > 0) lastVisible = static_cast<int>(i);
  }
  float x = ColumnOrigin();
  for (std::size_t i = 0; i < widths.size() && i < columns_.size(); ++i) {
    const float w = widths[i];
    if (w <= 0) continue;
    const ListColumn& col = columns_[i];
    if (headerDragActive_ && headerPressed_ == static_cast<int>(i)) {
      Primitive(r, ChromePrimitive::Button, Rect{x, c.y, w, h}, kChromeStatePressed, theme.hoverBackground);
    }
    std::wstring title = TranslateUiText(col.title);
    if (!sortColumnId.empty() && col.id == sortColumnId) title += sortAscending ? L" \u25B2" : L" \u25BC";
    DrawCell(r, title, Rect{x, c.y, std::max(w - Dip(8), 0.0f), h}, theme.textSecondary, theme.smallFontSize, true,
             col.rightAligned ? TextAlignment::Trailing : TextAlignment::Leading, TextKind::Verbatim);
    if (static_cast<int>(i) != lastVisible) {
      r.FillRect(Rect{x + w - 1, c.y + Dip(6), 1, std::max(h - Dip(12), 0.0f)}, theme.separator);
    }
    x += w;
  }
  if (headerDragActive_) {
    const int gap = ColumnInsertionGap(headerDragX_, widths);
    const float gx = ColumnLeft(widths, gap);
    r.FillRect(Rect{gx - Dip(1), c.y + Dip(2), Dip(2), std::max(h - Dip(4), 0.0f)}, theme.accent);
  }
}

bool ListView::InDisclosure(int row, int column, float x, const std::vector<float>& widths) const {
  if (!rowTree || !onToggleRow || row < 0 || static_cast<std::size_t>(row) >= rowCount_) return false;
  const RowTree tree = rowTree(static_cast<std::size_t>(row));
  if (tree.state == 0 || column < 0 || column != TreeColumnIndex()) return false;
  const float left = ColumnLeft(widths, column) + Dip(tree.indent);
  return x >= left - Dip(2) && x <= left + Dip(tree.toggleWidth);
}

void ListView::PaintRow(Renderer& r, std::size_t row, const std::vector<float>& widths, int treeColumn) {
  const Theme& theme = GetTheme();
  const Rect rect = RowRect(row);
  const bool selected = IsRowSelected(row);
  const bool hoveredRow = static_cast<int>(row) == hovered_;

  // 1. Background.
  if (selected) {
    if (theme.selectionBackground.a > kVisible) {
      Primitive(r, ChromePrimitive::TextSelection, rect,
                static_cast<std::uint16_t>(kChromeStateSelected | (hoveredRow ? kChromeStateHot : 0)),
                theme.selectionBackground);
    }
  } else if (hoveredRow) {
    if (theme.hoverBackground.a > kVisible) Primitive(r, ChromePrimitive::Panel, rect, kChromeStateHot, theme.hoverBackground);
  } else {
    const Color tint = rowBackground ? rowBackground(row) : Color{};
    if (tint.a > kVisible) {
      Primitive(r, ChromePrimitive::Panel, rect, 0, tint);
    } else if (row % 2 == 1) {
      Primitive(r, ChromePrimitive::Panel, rect, 0, WithAlpha(theme.windowBackground, 0.35f));
    }
  }

  // 2. Activity.
  const RowActivity activity = rowActivity ? rowActivity(row) : RowActivity{};
  const bool sweeping = activity.animating && SystemMotionEnabled() && activity.color.a > kVisible;
  if (activity.color.a > kVisible && activity.progress >= 0) {
    r.FillRect(Rect{rect.x, rect.y, rect.width * std::min(activity.progress, 1.0f), rect.height},
               WithAlpha(activity.color, 0.16f));
  }
  if (activity.animating && SystemMotionEnabled()) rowAnimating_ = true;

  // 3. Busy.
  if (rowBusy && rowBusy(row)) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    const double angle = SystemMotionEnabled() ? 2 * kPi * static_cast<double>(ms % 1800) / 1800.0 : 0.0;
    r.FillRect(rect, WithAlpha(theme.accent, static_cast<float>(0.08 + 0.05 * (0.5 + 0.5 * std::sin(angle)))));
    const float left = rect.x + rect.width - (needV_ ? ScrollGutter() : 0.0f) - Dip(18);
    const float mid = rect.y + rect.height * 0.5f;
    for (int k = 0; k < 3; ++k) {
      const float barHeight = Dip(5) + Dip(8) * static_cast<float>(0.5 + 0.5 * std::sin(1.7 * angle + 1.9 * k));
      r.FillRoundedRect(Rect{left + Dip(4.0f * k), mid - barHeight * 0.5f, Dip(2.5f), barHeight}, theme.accent, Dip(1.2f));
    }
  }

  // 4. Marker dot.
  if (rowMarkerColor) {
    const Color marker = rowMarkerColor(row);
    if (marker.a > kVisible) r.FillCircle(Point{rect.x + Dip(3.5f), rect.y + rect.height * 0.5f}, Dip(2.5f), marker);
  }

  // 5. Tree guides.
  const RowTree tree = rowTree ? rowTree(row) : RowTree{};
  const bool dimmed = rowDimmed ? rowDimmed(row) : false;
  if (treeColumn >= 0 && tree.guide != 0) {
    const float l = ColumnLeft(widths, treeColumn) + Dip(tree.indent);
    const float gx = l + std::max(Dip(tree.toggleWidth) / 2 - Dip(1), 0.0f);
    const float mid = rect.y + rect.height * 0.5f;
    const Color ink = tree.guideColor.a > kVisible ? tree.guideColor : WithAlpha(theme.textSecondary, 0.72f);
    const float top = tree.state != 0 ? mid : rect.y;
    const float bottom = tree.guide == 2 ? mid : rect.y + rect.height;
    r.DrawLine(Point{gx, top}, Point{gx, bottom}, ink, Dip(1.25f));
    if (tree.state == 0) r.DrawLine(Point{gx, mid}, Point{l + std::max(Dip(tree.toggleWidth) - Dip(2), 0.0f), mid}, ink, Dip(1.25f));
  }

  // 6. Cells.
  const float rh = RowPixelHeight();
  float x = ColumnOrigin();
  bool painted = false;
  for (std::size_t i = 0; i < widths.size() && i < columns_.size(); ++i) {
    const float w = widths[i];
    if (w <= 0) continue;
    if (painted && tree.spanColumns) break;
    painted = true;
    const ListColumn& col = columns_[i];
    const bool first = i == 0;
    std::wstring text = cellText ? cellText(row, col.id) : std::wstring{};
    const TextKind kind = cellTextKind ? cellTextKind(row, col.id) : TextKind::Interface;
    const bool emphasised = cellEmphasis ? cellEmphasis(row, col.id) : false;
    Color ink;
    if (selected) {
      ink = theme.selectionText;
    } else {
      ink = emphasised ? theme.textTertiary : first ? theme.text : theme.textSecondary;
      bool replaced = false;
      if (first && rowTextColor) {
        const Color c = rowTextColor(row);
        if (c.a > kVisible) {
          ink = c;
          replaced = true;
        }
      }
      if (cellTextColor) {
        const Color c = cellTextColor(row, col.id);
        if (c.a > kVisible) {
          ink = c;
          replaced = true;
        }
      }
      if (first && dimmed && !replaced && !emphasised) ink = theme.textSecondary;
    }
    float span = w;
    if (tree.spanColumns) {
      for (std::size_t j = i + 1; j < widths.size(); ++j) span += widths[j];
    }
    Rect cell{x, rect.y, span - Dip(8), rh};
    auto advance = [&cell](float by) {
      cell.x += by;
      cell.width = std::max(cell.width - by, 0.0f);
    };
    if (rowTree && static_cast<int>(i) == treeColumn) {
      if (tree.state != 0) {
        r.PushClip(cell, false);
        Primitive(r, ChromePrimitive::Disclosure,
                  Rect{x + Dip(tree.indent) + Dip(2), rect.y + Dip(5), Dip(std::max(tree.toggleWidth, 0.0f)) - Dip(4),
                       rh - Dip(10)},
                  selected ? kChromeStateSelected : 0, Color{}, ink, theme.borderWidth, 0,
                  static_cast<std::uint8_t>(tree.state == 2 ? 4 : 6));
        r.PopClip();
      }
      advance(Dip(tree.toggleWidth + tree.indent));
    }
    if (first && rowBadges) {
      for (const RowBadge& badge : rowBadges(row)) {
        const float bw = BadgeWidth(r, badge, theme.smallFontSize);
        DrawBadge(r, Rect{cell.x, rect.y + rh * 0.5f - Dip(8), bw, Dip(16)}, badge, theme.smallFontSize);
        advance(bw + Dip(5));
      }
    }
    if (cellLeadingIcon) {
      const CellLeadingIcon icon = cellLeadingIcon(row, col.id);
      if (icon.svg != nullptr) {
        Rect square{cell.x, rect.y + (rh - Dip(18)) * 0.5f, Dip(18), Dip(18)};
        Color tint = icon.tint.a > kVisible ? icon.tint : icon.framed ? theme.textSecondary : ink;
        float inset = Dip(2);
        if (icon.framed) {
          Primitive(r, ChromePrimitive::Field, square, 0, theme.deepBackground, theme.border, theme.borderWidth,
                    theme.cornerRadius);
          inset = Dip(4);
        }
        r.DrawSvgIcon(icon.svg, Rect{square.x + inset, square.y + inset, square.width - 2 * inset, square.height - 2 * inset},
                      tint);
        advance(Dip(22));
      }
    }
    const bool bold = tree.bold || (first && !dimmed);
    if (col.elideStart && !text.empty()) {
      const float full = MeasureCell(r, text, theme.fontSize, bold, kind);
      if (full > cell.width) {
        std::size_t low = 0;
        std::size_t high = text.size();
        while (low < high) {
          const std::size_t middle = low + (high - low + 1) / 2;
          const std::wstring candidate = L"..." + text.substr(text.size() - middle);
          if (MeasureCell(r, candidate, theme.fontSize, bold, kind) <= cell.width) {
            low = middle;
          } else {
            high = middle - 1;
          }
        }
        text = L"..." + text.substr(text.size() - low);
      }
    }
    const TextAlignment align = col.rightAligned ? TextAlignment::Trailing : TextAlignment::Leading;
    if (!text.empty()) DrawCell(r, text, cell, ink, theme.fontSize, bold, align, kind);
    if (first && !selected && sweeping && !text.empty()) {
      const float band = Dip(64);
      const double t = std::fmod(SteadySeconds(), 100.0);
      const float start = cell.x + RowSweepBandStart(static_cast<float>(0.17 * static_cast<double>(row % 100000) + t), 2.2f,
                                                     cell.width, band);
      for (int j = 1; j <= 6; ++j) {
        const float mid = (static_cast<float>(j) - 0.5f) / 6.0f;
        const float weight = static_cast<float>(0.5 * (1 - std::cos(2 * kPi * mid)));
        if (weight <= 0.02f) continue;
        const Rect slice{start + band * static_cast<float>(j - 1) / 6.0f, cell.y, band / 6.0f, cell.height};
        const Rect clipped = slice.Intersect(cell);
        if (clipped.width <= 0) continue;
        r.PushClip(clipped, false);
        DrawCell(r, text, cell, WithAlpha(activity.color, weight * activity.color.a), theme.fontSize, bold, align, kind);
        r.PopClip();
      }
    }
    x += w;
  }
}

void ListView::PaintOverlays(Renderer& r) {
  const Theme& theme = GetTheme();
  if (IsFocusVisible()) {
    Primitive(r, ChromePrimitive::FocusRing, Rect{bounds.x + 0.5f, bounds.y + 0.5f, bounds.width - 1, bounds.height - 1},
              kChromeStateFocused, Color{}, WithAlpha(theme.focusRing, 0.5f), theme.focusRingWidth);
  }
  const Rect body = RowViewport();
  const float rh = RowPixelHeight();
  auto rowBand = [&](int row) {
    return Rect{body.x, static_cast<float>(body.y + static_cast<double>(row) * rh - scrollY_), body.width, rh};
  };
  auto overlapsBody = [&](const Rect& band) { return band.y < body.y + body.height && band.y + band.height > body.y; };
  for (const RowFlash& flash : flashes_) {
    if (flash.row < 0 || static_cast<std::size_t>(flash.row) >= rowCount_ || flash.intensity.Value() <= 0.001f) continue;
    const Rect band = rowBand(flash.row);
    if (overlapsBody(band)) r.FillRect(band, WithAlpha(theme.accent, flash.intensity.Value() * 0.35f));
  }
  if (dropTargetRow_ >= 0 && static_cast<std::size_t>(dropTargetRow_) < rowCount_) {
    const Rect band = rowBand(dropTargetRow_);
    if (overlapsBody(band)) {
      r.FillRect(band, WithAlpha(theme.accent, 0.16f));
      r.DrawRect(band, WithAlpha(theme.accent, 0.8f), Dip(1.5f));
    }
  }
  const int gap = dragRow_ >= 0 ? dragInsertion_ : dropInsertionGap_;
  if (gap >= 0) {
    const float y = static_cast<float>(body.y + static_cast<double>(gap) * rh - scrollY_);
    if (y >= body.y - 1 && y <= body.y + body.height + 1) {
      r.FillRect(Rect{body.x, y - Dip(1), body.width, Dip(2)}, theme.accent);
      r.FillRoundedRect(Rect{body.x, y - Dip(3), Dip(3), Dip(6)}, theme.accent, Dip(1.5f));
    }
  }
  PaintMarquee(r);
}

void ListView::OnPaint(Renderer& r) {
  const Theme& theme = GetTheme();
  const Rect c = ContentRect();
  const float h = HeaderPixelHeight();
  const std::vector<float> widths = ColWidths();
  r.PushClip(Rect{c.x, c.y, std::max(c.width - (needV_ ? ScrollGutter() : 0.0f), 0.0f), c.height}, false);
  PaintHeader(r, c, widths);
  const Rect body = RowViewport();
  r.PushClip(body, false);
  if (rowCount_ == 0 && !emptyText_.empty()) {
    r.DrawText(emptyText_, Rect{c.x + Dip(8), c.y + h, std::max(c.width - Dip(16), 0.0f), std::max(c.height - h, 0.0f)},
               theme.textTertiary, theme.fontSize, false, TextAlignment::Center, ParagraphAlignment::Center, true,
               kUiFontFamily, false, TextKind::Interface);
  }
  rowAnimating_ = false;
  lastPaintedRows_ = 0;
  const float rh = RowPixelHeight();
  if (rh > 0 && rowCount_ > 0) {
    const std::size_t first = static_cast<std::size_t>(std::max(static_cast<double>(scrollY_), 0.0) / rh);
    const std::size_t n = static_cast<std::size_t>(std::max(c.height, 0.0f) / rh);
    const std::size_t end = std::min(first + n + 2, rowCount_);
    const int treeColumn = TreeColumnIndex();
    for (std::size_t row = first; row < end; ++row) {
      const Rect rect = RowRect(row);
      if (rect.y + rect.height < c.y + h || rect.y > c.y + c.height) continue;
      ++lastPaintedRows_;
      PaintRow(r, row, widths, treeColumn);
    }
  }
  r.PopClip();
  r.PopClip();
  PaintOverlays(r);
}

}  // namespace zo::ui
