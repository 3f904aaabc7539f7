#include "zo/ui/key_codes.h"
#include "zo/ui/menu_popup.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "zo/core/active_theme.h"
#include "zo/core/shortcut.h"
#include "zo/core/text.h"
#include "zo/core/text_alignment.h"
#include "zo/core/ui_text.h"
#include "zo/ui/constraints.h"
#include "zo/ui/pointer_event.h"
#include "zo/ui/renderer.h"
#include "zo/ui/text_kind.h"
#include "zo/ui/text_measure.h"
#include "zo/ui/window.h"

namespace zo::ui {
namespace {

constexpr std::uint64_t kTypeAheadResetMs = 901;

// The menu's metrics in layout units: theme metrics come scaled, the check
// column is scaled here.
struct Metrics {
  float textSize;
  float border;     // b
  float swatchInset;
  float gap;        // g
  float padding;    // p
  float shortcutGap;
  float glyph;      // s
  float check;      // c
  float row;        // R
  float Leading() const { return 2 * padding + check; }
  float Trailing() const { return 2 * padding + glyph; }
};

Metrics CurrentMetrics() {
  const Theme& t = GetTheme();
  return Metrics{t.fontSize, t.borderWidth, t.spacingXXS,  t.spacingXS, t.spacingS, t.spacingL,
                 t.iconSize, 20.0f * UiScale(), t.menuRowHeight > 0 ? t.menuRowHeight : t.rowHeight};
}

bool Contains(const Rect& r, Point p) {
  return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

bool HasArea(const Rect& r) { return r.width > 0 && r.height > 0; }

std::wstring DisplayText(const MenuItem& item) {
  return item.translateText ? TranslateUiText(item.text) : item.text;
}

// The mnemonic of a text: the character after its first single "&"; 0 if none.
wchar_t Mnemonic(std::wstring_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != L'&') continue;
    if (text[i + 1] == L'&') {
      ++i;
      continue;
    }
    return text[i + 1];
  }
  return 0;
}

void DrawChevron(Renderer& renderer, const Rect& box, int direction, const Color& ink, float width) {
  // direction: 0 right, -1 up, +1 down.
  const float cx = box.x + box.width / 2;
  const float cy = box.y + box.height / 2;
  const float h = box.width / 4;
  if (direction == 0) {
    renderer.DrawLine(Point{cx - h / 2, cy - h}, Point{cx + h / 2, cy}, ink, width);
    renderer.DrawLine(Point{cx + h / 2, cy}, Point{cx - h / 2, cy + h}, ink, width);
  } else {
    const float d = static_cast<float>(direction);
    renderer.DrawLine(Point{cx - h, cy - d * h / 2}, Point{cx, cy + d * h / 2}, ink, width);
    renderer.DrawLine(Point{cx, cy + d * h / 2}, Point{cx + h, cy - d * h / 2}, ink, width);
  }
}

}  // namespace

PopupMenu::PopupMenu(std::vector<MenuItem> items) : items_(std::move(items)) {
  focusable = true;
  accessibleName = L"Menu";
}

std::uint64_t PopupMenu::NowMs() const {
  if (clockMs) return clockMs();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

void PopupMenu::SetItems(std::vector<MenuItem> items) {
  items_ = std::move(items);
  rows_.clear();
  selected_ = -1;
  pressedRow_ = -1;
  pointerPressed_ = false;
  typeAhead_.clear();
  lastTypeAheadMs_ = 0;
  typedBefore_ = false;
  viewport_ = upArrow_ = downArrow_ = Rect{};
  total_ = 0;
  offset_ = 0;
  scrollHover_ = 0;
  arrowPress_ = false;
  open_ = true;
  Invalidate(kDirtyAll);
}

bool PopupMenu::IsSeparator(int index) const {
  if (index < 0 || index >= static_cast<int>(items_.size())) return false;
  const MenuItem& item = items_[static_cast<std::size_t>(index)];
  return IsMenuSeparator(item) && item.swatches.empty();
}

bool PopupMenu::IsSelectable(int index) const {
  if (index < 0 || index >= static_cast<int>(items_.size())) return false;
  return !IsSeparator(index) && items_[static_cast<std::size_t>(index)].enabled;
}

int PopupMenu::NextSelectable(int from, int step) const {
  const int n = static_cast<int>(items_.size());
  if (n == 0 || step == 0) return -1;
  int index = from;
  for (int k = 0; k < n; ++k) {
    index += step;
    if (index < 0) index = n - 1;
    if (index >= n) index = 0;
    if (IsSelectable(index)) return index;
  }
  return -1;
}

std::wstring PopupMenu::ItemLabel(const MenuItem& item) { return MenuLabel(DisplayText(item)); }

std::wstring PopupMenu::ItemShortcut(const MenuItem& item) {
  const std::wstring text = DisplayText(item);
  const std::wstring_view shortcut = MenuShortcutText(text);
  if (shortcut.empty()) return {};
  return PresentShortcutText(shortcut, CurrentShortcutPlatform());
}

float PopupMenu::ResolvedRowHeight() const { return CurrentMetrics().row; }

float PopupMenu::ItemHeight(int index) const {
  if (index < 0 || index >= static_cast<int>(items_.size())) return 0;
  const Metrics m = CurrentMetrics();
  if (IsSeparator(index)) return std::max(m.padding, 2 * m.border);
  if (!items_[static_cast<std::size_t>(index)].swatches.empty()) return std::max(m.row, 2 * m.padding + m.check);
  return m.row;
}

Rect PopupMenu::SurfaceRect() const {
  const float b = CurrentMetrics().border;
  return Rect{bounds.x + b, bounds.y + b, std::max(bounds.width - 2 * b, 0.0f),
              std::max(bounds.height - 2 * b, 0.0f)};
}

int PopupMenu::RowAt(Point point) const {
  if (!Contains(viewport_, point)) return -1;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (Contains(rows_[i], point)) return static_cast<int>(i);
  }
  return -1;
}

int PopupMenu::ScrollDirectionAt(Point point) const {
  if (HasArea(upArrow_) && Contains(upArrow_, point)) return -1;
  if (HasArea(downArrow_) && Contains(downArrow_, point)) return 1;
  return 0;
}

void PopupMenu::Select(int index, bool allowDisabled) {
  if (index >= static_cast<int>(items_.size())) index = -1;
  if (index >= 0 && (IsSeparator(index) || (!allowDisabled && !items_[static_cast<std::size_t>(index)].enabled))) {
    index = -1;
  }
  if (index == selected_) return;
  selected_ = index;
  EnsureVisible(index);
  Invalidate(kDirtyPaint);
}

void PopupMenu::ClearSelection() {
  if (selected_ != -1) {
    selected_ = -1;
    Invalidate(kDirtyPaint);
  }
  if (pressedRow_ != -1) {
    pressedRow_ = -1;
    Invalidate(kDirtyPaint);
  }
}

float PopupMenu::MaxOffset() const { return std::max(total_ - viewport_.height, 0.0f); }

bool PopupMenu::SetOffset(float offset) {
  if (viewport_.height <= 0 || MaxOffset() <= 0) return false;
  offset = std::clamp(offset, 0.0f, MaxOffset());
  if (std::fabs(offset - offset_) < 0.01f) return false;
  offset_ = offset;
  LayoutRows();
  Invalidate(kDirtyPaint);
  return true;
}

bool PopupMenu::ScrollBy(float pixels) { return SetOffset(offset_ + pixels); }

bool PopupMenu::ScrollRows(int rows, float factor) {
  if (rows == 0 || !(factor > 0)) return false;
  return ScrollBy(factor * ResolvedRowHeight() * static_cast<float>(rows));
}

void PopupMenu::EnsureVisible(int index) {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  const Rect& row = rows_[static_cast<std::size_t>(index)];
  if (row.y < viewport_.y) {
    SetOffset(offset_ - (viewport_.y - row.y));
  } else if (row.y + row.height > viewport_.y + viewport_.height) {
    SetOffset(offset_ + (row.y + row.height - viewport_.y - viewport_.height));
  }
}

void PopupMenu::SetScrollHover(int direction, bool scrollNow) {
  if (direction == scrollHover_) return;
  scrollHover_ = direction;
  if (scrollNow && direction != 0) ScrollBy(static_cast<float>(direction) * ResolvedRowHeight());
  Invalidate(kDirtyPaint);
}

void PopupMenu::Close() {
  open_ = false;
  pointerPressed_ = false;
  arrowPress_ = false;
  scrollHover_ = 0;
  pressedRow_ = -1;
  Invalidate(kDirtyPaint);
  if (onDismiss) {
    const auto dismiss = onDismiss;
    dismiss();
  }
}

void PopupMenu::Dismiss() {
  if (open_) Close();
}

void PopupMenu::Activate(int index, bool fromKeyboard) {
  if (!IsSelectable(index)) return;
  const MenuItem& item = items_[static_cast<std::size_t>(index)];
  if (item.children.empty()) {
    const int command = item.id + (item.swatches.empty() ? 0 : std::max(item.selectedSwatch, 0));
    // Held: the choice may drop the last outside reference to this menu.
    const std::shared_ptr<Element> hold = weak_from_this().lock();
    if (onChoose) {
      const auto choose = onChoose;
      choose(command);
    }
    if (open_) Close();
    return;
  }
  if (onOpenSubmenu) {
    const auto open = onOpenSubmenu;
    open(index, fromKeyboard);
    return;
  }
  if (hostWindow == nullptr || index >= static_cast<int>(rows_.size())) return;
  const Rect& row = rows_[static_cast<std::size_t>(index)];
  const std::weak_ptr<Element> weak = weak_from_this();
  hostWindow->ShowContextMenu(
      Point{row.x + row.width, row.y}, item.children,
      [weak](int id) {
        if (id == 0) return;
        const std::shared_ptr<Element> self = weak.lock();
        if (!self) return;
        auto& menu = static_cast<PopupMenu&>(*self);
        if (menu.onChoose) {
          const auto choose = menu.onChoose;
          choose(id);
        }
        if (menu.open_) menu.Close();
      },
      false, Rect{}, nullptr);
}

void PopupMenu::BeginMenuBarPress() {
  pointerPressed_ = true;
  arrowPress_ = false;
  pressedRow_ = selected_;
  Invalidate(kDirtyPaint);
}

void PopupMenu::EndMenuBarPress() {
  if (!pointerPressed_ && !arrowPress_ && pressedRow_ == -1) return;
  pointerPressed_ = false;
  arrowPress_ = false;
  pressedRow_ = -1;
  Invalidate(kDirtyPaint);
}

Size PopupMenu::OnMeasure(const Constraints& constraints) {
  const Metrics m = CurrentMetrics();
  float widestLabel = 0;
  float widestShortcut = 0;
  float sum = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const int index = static_cast<int>(i);
    sum += ItemHeight(index);
    if (IsSeparator(index)) continue;
    widestLabel = std::max(
        widestLabel,
        MeasureUiText(ItemLabel(items_[i]), m.textSize, false, 100000.0f, kUiFontFamily, false, false).width);
    widestShortcut = std::max(
        widestShortcut,
        MeasureUiText(ItemShortcut(items_[i]), m.textSize, false, 100000.0f, kUiFontFamily, false, false).width);
  }
  const float scale = UiScale();
  float width = m.Leading() + widestLabel + m.shortcutGap + widestShortcut + m.Trailing() + 2 * m.border;
  width = std::clamp(width, 160.0f * scale, 480.0f * scale);
  width = std::max(std::min(width, constraints.maxWidth), constraints.minWidth);
  const float height = std::max(std::min(sum + 2 * m.border, constraints.maxHeight), constraints.minHeight);
  return Size{width, height};
}

void PopupMenu::OnArrange(const Rect&) { LayoutRows(); }

void PopupMenu::LayoutRows() {
  const Metrics m = CurrentMetrics();
  const Rect inner = SurfaceRect();
  total_ = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) total_ += ItemHeight(static_cast<int>(i));
  if (total_ > inner.height + 0.5f) {
    const float arrow =
        std::min(inner.height / 3, std::max(2 * m.gap + m.glyph, std::min(24.0f * UiScale(), m.row)));
    upArrow_ = Rect{inner.x, inner.y, inner.width, arrow};
    downArrow_ = Rect{inner.x, inner.y + inner.height - arrow, inner.width, arrow};
    viewport_ = Rect{inner.x, inner.y + arrow, inner.width, std::max(inner.height - 2 * arrow, 0.0f)};
  } else {
    upArrow_ = downArrow_ = Rect{};
    scrollHover_ = 0;
    arrowPress_ = false;
    viewport_ = inner;
    offset_ = 0;
  }
  offset_ = std::clamp(offset_, 0.0f, MaxOffset());
  rows_.resize(items_.size());
  float y = viewport_.y - offset_;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const float h = ItemHeight(static_cast<int>(i));
    rows_[i] = Rect{viewport_.x, y, viewport_.width, h};
    y += h;
  }
}

void PopupMenu::OnPaint(Renderer& renderer) {
  if (!open_) return;
  const Theme& theme = GetTheme();
  const Metrics m = CurrentMetrics();
  renderer.FillRoundedRect(bounds, theme.cornerRadius, theme.popupBackground);
  renderer.DrawRoundedRect(bounds, theme.cornerRadius, theme.border, m.border);
  renderer.PushClip(viewport_, false);
  for (std::size_t i = 0; i < items_.size() && i < rows_.size(); ++i) {
    const Rect& row = rows_[i];
    if (row.y + row.height <= viewport_.y || row.y >= viewport_.y + viewport_.height) continue;
    const int index = static_cast<int>(i);
    const MenuItem& item = items_[i];
    if (IsSeparator(index)) {
      const float y = row.y + row.height / 2;
      renderer.DrawLine(Point{row.x + m.Leading(), y},
                        Point{row.x + m.Leading() + std::max(row.width - m.Leading() - m.padding, 0.0f), y},
                        theme.separator, m.border);
      continue;
    }
    const bool isSelected = index == selected_;
    if (isSelected) renderer.FillRoundedRect(row, theme.cornerRadius, theme.selectionBackground);
    if (index == pressedRow_) renderer.FillRoundedRect(row, theme.cornerRadius, theme.pressedOverlay);
    const Color ink = !item.enabled ? theme.textDisabled : isSelected ? theme.selectionText : theme.text;
    const float glyphY = row.y + (row.height - m.glyph) / 2;
    if (item.checked) {
      const Rect box{row.x + m.padding, glyphY, m.glyph, m.glyph};
      renderer.DrawLine(Point{box.x + box.width * 0.2f, box.y + box.height * 0.55f},
                        Point{box.x + box.width * 0.42f, box.y + box.height * 0.75f}, ink, m.border * 1.5f);
      renderer.DrawLine(Point{box.x + box.width * 0.42f, box.y + box.height * 0.75f},
                        Point{box.x + box.width * 0.8f, box.y + box.height * 0.28f}, ink, m.border * 1.5f);
    }
    if (!item.swatches.empty()) {
      for (std::size_t j = 0; j < item.swatches.size(); ++j) {
        const Rect outer{row.x + m.Leading() + static_cast<float>(j) * (m.check + m.gap),
                         row.y + (row.height - m.check) / 2, m.check, m.check};
        renderer.FillRect(Rect{outer.x + m.swatchInset, outer.y + m.swatchInset,
                               std::max(outer.width - 2 * m.swatchInset, 0.0f),
                               std::max(outer.height - 2 * m.swatchInset, 0.0f)},
                          item.swatches[j]);
        if (static_cast<int>(j) == item.selectedSwatch) renderer.DrawRect(outer, ink, m.border);
      }
    } else {
      const Rect text{row.x + m.Leading(), row.y, std::max(row.width - m.Leading() - m.Trailing(), 0.0f),
                      row.height};
      renderer.DrawText(ItemLabel(item), text, ink, m.textSize, false, TextAlignment::Leading,
                        ParagraphAlignment::Center, true, kUiFontFamily, false, TextKind::Verbatim);
      const std::wstring shortcut = ItemShortcut(item);
      if (!shortcut.empty()) {
        renderer.DrawText(shortcut, text, ink, m.textSize, false, TextAlignment::Trailing,
                          ParagraphAlignment::Center, true, kUiFontFamily, false, TextKind::Verbatim);
      }
    }
    if (!item.children.empty()) {
      DrawChevron(renderer, Rect{row.x + row.width - m.Trailing() + m.padding, glyphY, m.glyph, m.glyph}, 0, ink,
                  m.border);
    }
  }
  renderer.PopClip();
  const auto drawArrow = [&](const Rect& arrow, int direction) {
    const bool hot = scrollHover_ == direction;
    renderer.FillRect(arrow, hot ? theme.selectionBackground : theme.popupBackground);
    const float side = std::min({arrow.width, arrow.height, m.glyph});
    DrawChevron(renderer,
                Rect{arrow.x + (arrow.width - side) / 2, arrow.y + (arrow.height - side) / 2, side, side},
                direction, hot ? theme.selectionText : theme.text, m.border);
  };
  if (HasArea(upArrow_) && offset_ > 0.01f) drawArrow(upArrow_, -1);
  if (HasArea(downArrow_) && offset_ < MaxOffset() - 0.01f) drawArrow(downArrow_, 1);
}

bool PopupMenu::OnKeyDown(const KeyEvent& event) {
  if (!open_) return false;
  const int n = static_cast<int>(items_.size());
  switch (event.key) {
    case kKeyReturn:
    case kKeySpace:
      Activate(selected_, true);
      return true;
    case kKeyEscape:
      Close();
      return true;
    case kKeyDown:
      Select(NextSelectable(selected_, 1), false);
      return true;
    case kKeyUp:
      Select(NextSelectable(selected_ < 0 ? n : selected_, -1), false);
      return true;
    case kKeyHome:
      Select(NextSelectable(-1, 1), false);
      return true;
    case kKeyEnd:
      Select(NextSelectable(n, -1), false);
      return true;
    case kKeyLeft: {
      if (onNavigate) {
        const auto navigate = onNavigate;
        if (navigate(-1) || !open_) return true;
      }
      Close();
      return true;
    }
    case kKeyRight: {
      if (selected_ >= 0 && selected_ < n && !items_[static_cast<std::size_t>(selected_)].children.empty()) {
        Activate(selected_, true);
        return true;
      }
      if (onNavigate) {
        const auto navigate = onNavigate;
        return navigate(1);
      }
      return true;
    }
    default:
      return false;
  }
}

bool PopupMenu::OnChar(const KeyEvent& event) {
  if (!open_ || event.character < 32) return false;
  if ((event.modifiers & kKeyModAlt) != 0 && onAltCharacter) {
    const auto alt = onAltCharacter;
    if (alt(event.character)) return true;
  }
  const std::uint64_t now = NowMs();
  if (!typedBefore_ || now - lastTypeAheadMs_ >= kTypeAheadResetMs) typeAhead_.clear();
  typedBefore_ = true;
  lastTypeAheadMs_ = now;
  const wchar_t c = AsciiToLower(event.character);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const int index = static_cast<int>(i);
    if (!IsSelectable(index)) continue;
    const wchar_t mnemonic = Mnemonic(DisplayText(items_[i]));
    if (mnemonic != 0 && AsciiToLower(mnemonic) == c) {
      Select(index, false);
      Activate(index, true);
      return true;
    }
  }
  if (!(typeAhead_.size() == 1 && typeAhead_[0] == c)) typeAhead_.push_back(c);
  const int n = static_cast<int>(items_.size());
  for (int k = 1; k <= n; ++k) {
    const int index = (selected_ + n + k) % n;
    if (!IsSelectable(index)) continue;
    const std::wstring label = ItemLabel(items_[static_cast<std::size_t>(index)]);
    if (label.size() < typeAhead_.size()) continue;
    bool match = true;
    for (std::size_t j = 0; j < typeAhead_.size() && match; ++j) match = AsciiToLower(label[j]) == typeAhead_[j];
    if (match) {
      Select(index, false);
      break;
    }
  }
  return true;
}

Element* PopupMenu::HitTest(Point) { return open_ ? this : nullptr; }

bool PopupMenu::OnPointerDown(const PointerEvent& event) {
  if (event.button != kPointerButtonLeft) return false;
  const Point p = event.position;
  if (const int direction = ScrollDirectionAt(p); direction != 0) {
    SetScrollHover(direction, false);
    ScrollBy(static_cast<float>(direction) * ResolvedRowHeight());
    pointerPressed_ = true;
    arrowPress_ = true;
    pressedRow_ = -1;
    ClearSelection();
    return true;
  }
  if (const int row = RowAt(p); row >= 0) {
    pointerPressed_ = true;
    Select(row, true);
    pressedRow_ = selected_;
    Invalidate(kDirtyPaint);
    return true;
  }
  if (open_) Close();
  return true;
}

bool PopupMenu::OnPointerMove(const PointerEvent& event) {
  const Point p = event.position;
  if (const int direction = ScrollDirectionAt(p); direction != 0) {
    SetScrollHover(direction, true);
    ClearSelection();
    return true;
  }
  SetScrollHover(0, true);
  Select(RowAt(p), true);
  if (pointerPressed_ && !arrowPress_ && pressedRow_ != selected_) {
    pressedRow_ = selected_;
    Invalidate(kDirtyPaint);
  }
  return true;
}

bool PopupMenu::OnPointerUp(const PointerEvent& event) {
  if (event.button != kPointerButtonLeft) return false;
  const Point p = event.position;
  if (const int direction = ScrollDirectionAt(p); direction != 0 || arrowPress_) {
    scrollHover_ = direction;
    pointerPressed_ = false;
    arrowPress_ = false;
    pressedRow_ = -1;
    Invalidate(kDirtyPaint);
    return true;
  }
  const int row = RowAt(p);
  const bool candidate = row >= 0 && pointerPressed_ && IsSelectable(row);
  pointerPressed_ = false;
  pressedRow_ = -1;
  Invalidate(kDirtyPaint);
  if (candidate) {
    const MenuItem& item = items_[static_cast<std::size_t>(row)];
    if (item.swatches.empty()) {
      Activate(row, false);
      return true;
    }
    const Metrics m = CurrentMetrics();
    const Rect& rect = rows_[static_cast<std::size_t>(row)];
    const int index = static_cast<int>(std::floor((p.x - (rect.x + m.Leading())) / (m.check + m.gap)));
    if (index >= 0 && index < static_cast<int>(item.swatches.size())) {
      const std::shared_ptr<Element> hold = weak_from_this().lock();
      if (onChoose) {
        const auto choose = onChoose;
        choose(item.id + index);
      }
      Dismiss();
    }
    return true;
  }
  if (row < 0) Dismiss();
  return true;
}

bool PopupMenu::OnPointerWheel(const PointerEvent& event) {
  if (viewport_.height <= 0 || total_ <= viewport_.height + 0.5f) return false;
  const float delta = event.precise ? event.preciseY : event.wheelY;
  if (delta == 0) return false;
  if (scrollHover_ != 0) {
    scrollHover_ = 0;
    Invalidate(kDirtyPaint);
  }
  if (event.precise) {
    ScrollBy(-event.preciseY);
  } else {
    ScrollBy(-3.0f * ResolvedRowHeight() * event.wheelY);
  }
  return true;
}

bool PopupMenu::OnPointerCancel(const PointerEvent&) {
  if (!open_) return false;
  Close();
  return true;
}

std::wstring_view PopupMenu::OnQueryTooltip(Point point) const {
  const int row = RowAt(point);
  if (row < 0) return {};
  const MenuItem& item = items_[static_cast<std::size_t>(row)];
  if (item.tooltip.empty()) return {};
  tooltipText_ = item.translateText ? TranslateUiText(item.tooltip) : item.tooltip;
  return tooltipText_;
}

int PopupMenu::RowIndexOfAccessible(std::size_t n) const {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (IsSeparator(static_cast<int>(i))) continue;
    if (seen++ == n) return static_cast<int>(i);
  }
  return -1;
}

std::size_t PopupMenu::AccessibleVirtualCount() const {
  std::size_t count = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) count += IsSeparator(static_cast<int>(i)) ? 0 : 1;
  return count;
}

std::wstring PopupMenu::AccessibleVirtualName(std::size_t n) const {
  const int index = RowIndexOfAccessible(n);
  return index < 0 ? std::wstring{} : ItemLabel(items_[static_cast<std::size_t>(index)]);
}

Rect PopupMenu::AccessibleVirtualRect(std::size_t n) const {
  const int index = RowIndexOfAccessible(n);
  if (index < 0 || index >= static_cast<int>(rows_.size())) return Rect{};
  return rows_[static_cast<std::size_t>(index)].Intersect(viewport_);
}

bool PopupMenu::AccessibleVirtualSelected(std::size_t n) const {
  const int index = RowIndexOfAccessible(n);
  return index >= 0 && index == selected_;
}

bool PopupMenu::AccessibleVirtualEnabled(std::size_t n) const {
  const int index = RowIndexOfAccessible(n);
  return open_ && index >= 0 && items_[static_cast<std::size_t>(index)].enabled;
}

void PopupMenu::AccessibleActivateVirtual(std::size_t n) {
  const int index = RowIndexOfAccessible(n);
  if (index < 0) return;
  Select(index, false);
  Activate(index, true);
}

}  // namespace zo::ui
