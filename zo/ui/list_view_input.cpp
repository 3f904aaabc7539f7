// Pointer input of the list (row presses with the selection modifiers, row
// drags, marquee, column resize and reorder, panning, wheel) and its
// per-frame motion (flashes, wheel easing, marquee and header auto-scroll).

#include <algorithm>
#include <cmath>

#include "zo/core/active_theme.h"
#include "zo/core/ui_scale.h"
#include "zo/ui/cursor_style.h"
#include "zo/ui/drag_helpers.h"
#include "zo/ui/list_view.h"
#include "zo/ui/pointer_event.h"
#include "zo/ui/scroll_bar.h"
#include "zo/ui/text_measure.h"

namespace zo::ui {

ListView::HitContext ListView::HitTestContext(Point p) const {
  HitContext hit;
  const Rect c = ContentRect();
  if (p.x < c.x || p.x >= c.x + c.width || p.y < c.y || p.y >= c.y + c.height) return hit;
  if (InScrollGutter(p)) {
    hit.kind = 1;
    return hit;
  }
  const std::vector<float> widths = ColWidths();
  if (p.y < c.y + HeaderPixelHeight()) {
    hit.kind = 2;
    const int col = ColIndexAt(p.x, widths);
    if (col >= 0) hit.columnId = columns_[static_cast<std::size_t>(col)].id;
    return hit;
  }
  const int row = RowAtY(p.y);
  if (row < 0) {
    hit.kind = 5;
    return hit;
  }
  hit.row = row;
  const int col = ColIndexAtRow(p.x, widths, row);
  if (col >= 0 && static_cast<std::size_t>(col) < columns_.size()) {
    hit.kind = 3;
    hit.columnId = columns_[static_cast<std::size_t>(col)].id;
  } else {
    hit.kind = 4;
  }
  return hit;
}

// --- Press selection ---------------------------------------------------------------

void ListView::CapturePressSelection() {
  pressSelection_.bits = selection_;
  pressSelection_.count = selectedCount_;
  pressSelection_.current = current_;
  pressSelection_.anchor = anchor_;
  pressSelection_.held = true;
}

void ListView::ClearPressSelection() {
  pressSelection_.held = false;
  pressSelection_.bits.clear();
  pressSelection_.bits.shrink_to_fit();
}

bool ListView::RestorePressSelection() {
  if (!pressSelection_.held) return false;
  std::vector<bool> bits = std::move(pressSelection_.bits);
  const bool resized = bits.size() != rowCount_;
  bits.resize(rowCount_, false);
  const int n = static_cast<int>(std::min<std::size_t>(rowCount_, 0x7fffffff));
  const int current = pressSelection_.current < n ? pressSelection_.current : -1;
  const int anchor = pressSelection_.anchor < n ? pressSelection_.anchor : current;
  const bool same = current == current_ && bits == selection_;
  selection_ = std::move(bits);
  if (resized) {
    RecountSelection();
  } else {
    selectedCount_ = pressSelection_.count;
  }
  current_ = current;
  anchor_ = anchor;
  ClearPressSelection();
  if (!same) {
    Invalidate(kDirtyPaint);
    NotifySelection();
  }
  return true;
}

// --- Marquee -------------------------------------------------------------------------

void ListView::BeginMarquee(const PointerEvent& event) {
  if ((event.modifiers & kKeyModPrimary) != 0) {
    marqueeBase_ = SelectedIndices();
  } else {
    marqueeBase_.clear();
    ClearSelection();
  }
  marqueeStart_ = marqueeCorner_ = event.position;
  marqueeStartContentY_ = event.position.y + scrollY_;
  marqueePressed_ = true;
  marqueeActive_ = false;
  holdsPointer_ = true;
}

Rect ListView::MarqueeRect() const {
  return RectFromCorners(Point{marqueeStart_.x, marqueeStartContentY_ - scrollY_}, marqueeCorner_);
}

void ListView::UpdateMarquee(Point p) {
  marqueeCorner_ = p;
  if (!marqueeActive_ && DragThresholdPassed(marqueeStart_, p, Dip(4))) {
    marqueeActive_ = true;
    BeginMotion();
  }
  if (marqueeActive_) ApplyMarqueeSelection();
  Invalidate(kDirtyPaint);
}

void ListView::ApplyMarqueeSelection() {
  std::vector<int> rows = marqueeBase_;
  const float rh = RowPixelHeight();
  if (rowCount_ > 0 && rh > 0) {
    const Rect m = MarqueeRect();
    const Rect c = ContentRect();
    const double rowsTop = static_cast<double>(c.y) + HeaderPixelHeight() - scrollY_;
    const double firstD = std::max(std::floor((m.y - rowsTop) / rh), 0.0);
    const double lastD = std::min(static_cast<double>(rowCount_) - 1, std::floor((m.y + m.height - rowsTop) / rh));
    if (lastD >= firstD) {
      const std::vector<int> base = marqueeBase_;
      for (std::size_t row = static_cast<std::size_t>(firstD); row <= static_cast<std::size_t>(lastD); ++row) {
        const Rect r = RowRect(row);
        const bool overlaps = m.x < r.x + r.width && m.x + m.width > r.x && m.y < r.y + r.height && m.y + m.height > r.y;
        if (!overlaps) continue;
        const int value = static_cast<int>(row);
        if (std::find(base.begin(), base.end(), value) == base.end()) rows.push_back(value);
      }
    }
  }
  SetSelectedIndices(rows, rows.empty() ? -1 : rows.back(), true);
}

bool ListView::AdvanceMarquee(double seconds) {
  if (!marqueeActive_) return false;
  const Rect c = ContentRect();
  const float h = HeaderPixelHeight();
  const ScrollStep step =
      ComputeEdgeScroll(Rect{c.x, c.y + h, c.width, std::max(c.height - h, 0.0f)}, marqueeCorner_, seconds, kEdgeScrollVertical);
  if (step.dy != 0) {
    StopWheelEase();
    const float before = scrollY_;
    SetVerticalOffset(scrollY_ + step.dy);
    if (scrollY_ != before) ApplyMarqueeSelection();
  }
  Invalidate(kDirtyPaint);
  return marqueeActive_;
}

void ListView::FinishMarquee(bool restore) {
  if (restore) RestorePressSelection();
  marqueePressed_ = false;
  marqueeActive_ = false;
  marqueeBase_.clear();
  ClearPressSelection();
  Invalidate(kDirtyPaint);
}

// --- Column resize ---------------------------------------------------------------------

void ListView::ApplyLiveColumnResize(float x) {
  if (resizeColumn_ < 0 || static_cast<std::size_t>(resizeColumn_) >= columns_.size()) return;
  if (!resizeMoved_) {
    if (std::fabs(x - resizeStartX_) < Dip(0.5f)) return;
    resizeMoved_ = true;
    FreezeColumnWidths();
  }
  ListColumn& col = columns_[static_cast<std::size_t>(resizeColumn_)];
  col.width = std::max(col.minWidth, (x - resizeStartX_ + resizeStartWidth_) / std::max(UiScale(), 0.01f));
  ArrangeAtBounds();
}

void ListView::FinishColumnResize(bool commit) {
  const int column = resizeColumn_;
  const bool valid = column >= 0 && static_cast<std::size_t>(column) < columns_.size();
  const bool changed = valid && resizeMoved_ && commit &&
                       std::fabs(columns_[static_cast<std::size_t>(column)].width * UiScale() - resizeStartWidth_) > 0.01f;
  if (changed) {
    undoColumns_ = resizeColumns_;
  } else if (!resizeColumns_.empty()) {
    columns_ = resizeColumns_;
  }
  resizeColumn_ = -1;
  resizeMoved_ = false;
  resizeColumns_.clear();
  ArrangeAtBounds();
  if (!commit) SetScrollOffsetX(resizeStartOffsetX_);
  holdsPointer_ = false;
  if (changed && onColumnsChanged) onColumnsChanged();
  Invalidate(kDirtyAll);
}

// --- Pointer ------------------------------------------------------------------------------

bool ListView::OnPointerDown(const PointerEvent& event) {
  const Point p = event.position;
  if (event.button == kPointerButtonMiddle) {
    const Rect c = ContentRect();
    if (static_cast<double>(rowCount_) * RowPixelHeight() <= c.height - HeaderPixelHeight()) return false;
    StopWheelEase();
    panning_ = true;
    panStartY_ = p.y;
    panStartOffset_ = scrollY_;
    holdsPointer_ = true;
    return true;
  }
  if (event.button != kPointerButtonLeft) return false;
  const HitContext hit = HitTestContext(p);
  if (hit.kind == 0 || hit.kind == 1) return false;
  RequestFocus();
  const std::vector<float> widths = ColWidths();

  if (hit.kind == 2) {
    const int boundary = BoundaryAt(p.x, widths);
    if (boundary >= 0) {
      resizeColumn_ = boundary;
      resizeStartX_ = p.x;
      resizeStartWidth_ = widths[static_cast<std::size_t>(boundary)];
      resizeStartOffsetX_ = scrollX_;
      resizeColumns_ = columns_;
      resizeMoved_ = false;
      holdsPointer_ = true;
      return true;
    }
    headerPressed_ = ColIndexAt(p.x, widths);
    headerPressPoint_ = p;
    headerDragActive_ = false;
    pressed_ = true;
    holdsPointer_ = true;
    return true;
  }

  if (hit.kind == 5) {
    CapturePressSelection();
    BeginMarquee(event);
    return true;
  }

  const int row = hit.row;
  pressedRow_ = row;
  pressedColumn_ = ColIndexAtRow(p.x, widths, row);
  if (InDisclosure(row, pressedColumn_, p.x, widths)) {
    pressedRow_ = pressedColumn_ = -1;
    onToggleRow(row);
    return true;
  }
  CapturePressSelection();
  deferredRow_ = -1;
  if ((event.modifiers & kKeyModShift) != 0) {
    if (anchor_ < 0) anchor_ = current_ >= 0 ? current_ : row;
    SelectRange(anchor_, row, true);
  } else if ((event.modifiers & kKeyModPrimary) != 0) {
    current_ = anchor_ = row;
    SetRowSelected(row, !IsRowSelected(static_cast<std::size_t>(row)));
    if (selectedCount_ == 0) SetRowSelected(row, true);
    ScrollToIndex(static_cast<std::size_t>(row), 0);
    Invalidate(kDirtyPaint);
    NotifySelection();
  } else if (IsRowSelected(static_cast<std::size_t>(row)) && selectedCount_ > 1) {
    current_ = row;
    deferredRow_ = row;
    Invalidate(kDirtyPaint);
  } else {
    SelectSingle(row, true, 0);
  }
  if (onRowPressed) onRowPressed(row);
  pressed_ = true;
  pressPoint_ = p;
  holdsPointer_ = true;
  return true;
}

bool ListView::OnPointerMove(const PointerEvent& event) {
  const Point p = event.position;
  if (marqueePressed_) {
    UpdateMarquee(p);
    return true;
  }
  if (panning_) {
    StopWheelEase();
    SetVerticalOffset(panStartOffset_ - (p.y - panStartY_));
    Invalidate(kDirtyPaint);
    return true;
  }
  if (resizeColumn_ >= 0) {
    ApplyLiveColumnResize(p.x);
    return true;
  }
  if (headerPressed_ < 0) {
    SetHoveredRow(RowAtPoint(p));
    if (dragRow_ < 0) {
      if (!pressed_ || current_ < 0 || !DragThresholdPassed(pressPoint_, p, Dip(6))) return pressed_;
      if (onMoveRow) {
        dragRow_ = current_;
        dragInsertion_ = InsertionRowAtY(p.y);
        pressed_ = false;
        deferredRow_ = -1;
        Invalidate(kDirtyPaint);
      } else if (onBeginRowDrag) {
        const int row = current_;
        pressed_ = false;
        deferredRow_ = -1;
        ClearPressSelection();
        onBeginRowDrag(row, p);
      }
      return true;
    }
    const int insertion = InsertionRowAtY(p.y);
    if (insertion != dragInsertion_) {
      dragInsertion_ = insertion;
      Invalidate(kDirtyPaint);
    }
    return true;
  }
  if (!headerDragActive_ && std::fabs(p.x - headerPressPoint_.x) > Dip(6)) {
    headerDragActive_ = true;
    BeginMotion();
  }
  if (headerDragActive_) {
    headerDragX_ = p.x;
    Invalidate(kDirtyPaint);
  }
  return true;
}

void ListView::EndPress() {
  pressed_ = false;
  pressedRow_ = -1;
  pressedColumn_ = -1;
  holdsPointer_ = false;
}

bool ListView::OnPointerUp(const PointerEvent& event) {
  const Point p = event.position;
  if (panning_ && event.button == kPointerButtonMiddle) {
    panning_ = false;
    holdsPointer_ = false;
    ClearPressSelection();
    return true;
  }
  ClearPressSelection();
  if (dragRow_ >= 0) {
    const int from = dragRow_;
    const int gap = dragInsertion_;
    dragRow_ = dragInsertion_ = -1;
    deferredRow_ = -1;
    EndPress();
    Invalidate(kDirtyPaint);
    if (gap >= 0 && gap != from && gap != from + 1 && onMoveRow) onMoveRow(from, gap > from ? gap - 1 : gap);
    return true;
  }
  if (event.button != kPointerButtonLeft) return false;
  if (marqueePressed_) {
    FinishMarquee(false);
    holdsPointer_ = false;
    return true;
  }
  const bool wasHeld = holdsPointer_ || pressed_ || resizeColumn_ >= 0 || headerPressed_ >= 0;
  const int row = pressedRow_;
  const int column = pressedColumn_;
  const bool bodyPress = pressed_ && row >= 0;
  pressed_ = false;
  if (deferredRow_ >= 0) {
    const int deferred = deferredRow_;
    deferredRow_ = -1;
    SelectSingle(deferred, true, 0);
  }
  if (resizeColumn_ >= 0) FinishColumnResize(true);
  std::vector<float> widths = ColWidths();
  if (bodyPress && onCellClick && RowAtPoint(p) == row && column >= 0 &&
      ColIndexAtRow(p.x, widths, row) == column && static_cast<std::size_t>(column) < columns_.size()) {
    onCellClick(row, columns_[static_cast<std::size_t>(column)].id);
  }
  const int header = headerPressed_;
  const bool dragged = headerDragActive_;
  headerPressed_ = -1;
  headerDragActive_ = false;
  widths = ColWidths();
  if (header >= 0 && static_cast<std::size_t>(header) < columns_.size()) {
    if (dragged) {
      const int gap = ColumnInsertionGap(p.x, widths);
      const int target = gap > header ? gap - 1 : gap;
      if (target >= 0 && static_cast<std::size_t>(target) < columns_.size() && target != header) {
        undoColumns_ = columns_;
        ListColumn moved = columns_[static_cast<std::size_t>(header)];
        columns_.erase(columns_.begin() + header);
        columns_.insert(columns_.begin() + target, std::move(moved));
        Invalidate(kDirtyAll);
        if (onColumnsChanged) onColumnsChanged();
      }
    } else {
      const Rect c = ContentRect();
      const bool inHeader = p.y >= c.y && p.y < c.y + HeaderPixelHeight();
      if (inHeader && ColIndexAt(p.x, widths) == header && onHeaderClick) {
        onHeaderClick(columns_[static_cast<std::size_t>(header)].id);
      }
    }
  }
  EndPress();
  Invalidate(kDirtyPaint);
  return wasHeld;
}

bool ListView::OnPointerCancel(const PointerEvent&) {
  bool any = false;
  if (panning_) {
    panning_ = false;
    SetVerticalOffset(panStartOffset_);
    any = true;
  }
  if (dragRow_ >= 0) {
    dragRow_ = dragInsertion_ = -1;
    any = true;
  }
  if (resizeColumn_ >= 0) {
    FinishColumnResize(false);
    any = true;
  }
  if (headerPressed_ >= 0 || headerDragActive_) {
    headerPressed_ = -1;
    headerDragActive_ = false;
    any = true;
  }
  if (marqueePressed_) {
    FinishMarquee(true);
    any = true;
  }
  if (RestorePressSelection()) any = true;
  EndPress();
  deferredRow_ = -1;
  if (any) Invalidate(kDirtyPaint);
  return any;
}

bool ListView::OnPointerLeave(const PointerEvent&) {
  SetHoveredRow(-1);
  return false;
}

bool ListView::OnDoubleClick(const PointerEvent& event) {
  const Point p = event.position;
  const HitContext hit = HitTestContext(p);
  const std::vector<float> widths = ColWidths();
  if (event.button == kPointerButtonLeft && hit.kind == 2) {
    int column = resizeColumn_;
    if (column >= 0) {
      FinishColumnResize(false);
    } else {
      column = BoundaryAt(p.x, widths);
    }
    headerPressed_ = -1;
    headerDragActive_ = false;
    EndPress();
    if (column >= 0 && static_cast<std::size_t>(column) < columns_.size()) {
      AutoSizeColumn(std::wstring(columns_[static_cast<std::size_t>(column)].id));
    }
    return true;
  }
  const int row = RowAtPoint(p);
  if (row < 0) return false;
  const int column = ColIndexAtRow(p.x, widths, row);
  if (InDisclosure(row, column, p.x, widths)) return true;
  SelectSingle(row, true, 0);
  if (onCellDoubleClick && column >= 0 && static_cast<std::size_t>(column) < columns_.size()) {
    onCellDoubleClick(row, columns_[static_cast<std::size_t>(column)].id);
  }
  if (onActivateWithModifiers) {
    onActivateWithModifiers(row, event.modifiers);
  } else if (onActivate) {
    onActivate(row);
  }
  return true;
}

// --- Wheel and motion ------------------------------------------------------------------------

bool ListView::OnPointerWheel(const PointerEvent& event) {
  const bool shift = (event.modifiers & kKeyModShift) != 0;
  float horizontal = 0;
  if (event.precise) {
    horizontal = event.preciseX != 0 ? event.preciseX : (shift ? event.preciseY : 0.0f);
  } else {
    horizontal = (event.wheelX != 0 ? event.wheelX : (shift ? event.wheelY : 0.0f)) * Dip(120);
  }
  if (horizontal != 0 && needH_) {
    SetScrollOffsetX(scrollX_ - horizontal);
    const float dy = event.precise ? event.preciseY : event.wheelY;
    if (shift || dy == 0) return true;
  }
  const float largest = LargestScrollOffset();
  if (event.precise) {
    const float target = std::clamp(scrollY_ - event.preciseY, 0.0f, largest);
    if (target == scrollY_) {
      wheelEase_.Snap(target);
    } else {
      scrollY_ = target;
      wheelEase_.Snap(target);
      ClampScroll();
    }
  } else {
    const bool running = wheelEase_.IsRunning();
    float base = scrollY_;
    if (running) {
      base = wheelEase_.Target();
    } else {
      wheelEase_.Snap(scrollY_);
    }
    const float target = std::clamp(base - event.wheelY * RowPixelHeight() * 3, 0.0f, largest);
    if (!(target == scrollY_ && !running)) {
      wheelEase_.SetDuration(GetTheme().fastDurationMs);
      wheelEase_.SetTarget(target);
      if (wheelEase_.IsRunning()) {
        BeginMotion();
      } else {
        SetVerticalOffset(target);
      }
    }
  }
  Invalidate(kDirtyPaint);
  return true;
}

bool ListView::AdvanceMotion(double seconds) {
  bool flashing = false;
  for (RowFlash& flash : flashes_) flashing = flash.intensity.Advance(seconds) || flashing;
  if (!flashing) flashes_.clear();
  if (wheelEase_.IsRunning()) {
    wheelEase_.Advance(seconds);
    SetVerticalOffset(wheelEase_.Value());
  }
  Invalidate(kDirtyPaint);
  AdvanceMarquee(seconds);
  if (headerDragActive_) {
    const Rect body = RowViewport();
    const float step = Dip(400) * static_cast<float>(std::min(seconds, 0.05));
    if (headerDragX_ < body.x + Dip(24)) {
      SetScrollOffsetX(scrollX_ - step);
    } else if (headerDragX_ > body.x + body.width - Dip(24)) {
      SetScrollOffsetX(scrollX_ + step);
    }
  }
  return flashing || wheelEase_.IsRunning() || marqueeActive_ || rowAnimating_ || headerDragActive_;
}

CursorStyle ListView::OnQueryCursor(Point point) {
  if (resizeColumn_ >= 0) return kCursorResizeLeftRight;
  const Rect c = ContentRect();
  if (point.y >= c.y && point.y < c.y + HeaderPixelHeight() && BoundaryAt(point.x, ColWidths()) >= 0) {
    return kCursorResizeLeftRight;
  }
  return kCursorArrow;
}

std::wstring_view ListView::OnQueryTooltip(Point point) const {
  if (!tooltip.empty()) return tooltip;
  tooltipText_.clear();
  const int row = RowAtPoint(point);
  if (row < 0) return tooltipText_;
  const std::vector<float> widths = ColWidths();
  const int column = ColIndexAtRow(point.x, widths, row);
  if (column < 0 || static_cast<std::size_t>(column) >= columns_.size()) return tooltipText_;
  const std::wstring& id = columns_[static_cast<std::size_t>(column)].id;
  if (cellTooltip) {
    tooltipText_ = cellTooltip(static_cast<std::size_t>(row), id);
    return tooltipText_;
  }
  if (!cellText) return tooltipText_;
  const std::wstring text = cellText(static_cast<std::size_t>(row), id);
  if (text.empty()) return tooltipText_;
  float available = 0;
  const bool span = rowTree && rowTree(static_cast<std::size_t>(row)).spanColumns;
  if (span) {
    for (float w : widths) available += w;
  } else {
    available = widths[static_cast<std::size_t>(column)];
  }
  available -= Dip(8);
  if (rowTree && column == TreeColumnIndex()) {
    const RowTree tree = rowTree(static_cast<std::size_t>(row));
    available -= Dip(tree.toggleWidth + tree.indent);
  }
  const float need = MeasureUiText(text, GetTheme().fontSize, false, 1000000, kUiFontFamily, true, false).width;
  if (need > available) tooltipText_ = text;
  return tooltipText_;
}

}  // namespace zo::ui
