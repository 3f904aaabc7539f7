#include "zo/ui/list_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "zo/core/active_theme.h"
#include "zo/core/ui_scale.h"
#include "zo/core/ui_text.h"
#include "zo/ui/constraints.h"
#include "zo/ui/pointer_event.h"
#include "zo/ui/scroll_bar.h"
#include "zo/ui/text_measure.h"

namespace zo::ui {
namespace {

constexpr float kUnbounded = 1e8f;
constexpr std::size_t kAutoSizeSamples = 256;

ListColumn MakeColumn(const wchar_t* id, const wchar_t* title, float width, float minWidth, bool stretch,
                      bool elideStart) {
  ListColumn c;
  c.id = id;
  c.title = title;
  c.width = width;
  c.minWidth = minWidth;
  c.stretch = stretch;
  c.elideStart = elideStart;
  return c;
}

// The smallest float not below `v`.
float FloatAtLeast(double v) {
  float f = static_cast<float>(v);
  if (static_cast<double>(f) < v) f = std::nextafter(f, std::numeric_limits<float>::infinity());
  return f;
}

// The largest float not above `v`.
float FloatAtMost(double v) {
  float f = static_cast<float>(v);
  if (static_cast<double>(f) > v) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}

}  // namespace

ListView::ListView() {
  name = L"ListView";
  columns_ = {
      MakeColumn(L"name", L"Name", 280, 80, true, false),    MakeColumn(L"duration", L"Time", 64, 48, false, false),
      MakeColumn(L"format", L"Format", 110, 48, false, false), MakeColumn(L"sampleRate", L"SR", 72, 48, false, false),
      MakeColumn(L"path", L"Path", 200, 60, true, true),
  };
  style.backgroundRole = &Theme::insetBackground;
  focusable = true;
  vbar_ = std::make_shared<ScrollBar>(ScrollBar::Orientation::Vertical);
  hbar_ = std::make_shared<ScrollBar>(ScrollBar::Orientation::Horizontal);
  vbar_->visible = false;
  hbar_->visible = false;
  vbar_->onScroll = [this](float v) {
    StopWheelEase();
    scrollY_ = v;
    Invalidate(kDirtyPaint);
  };
  hbar_->onScroll = [this](float v) {
    scrollX_ = v;
    Invalidate(kDirtyPaint);
  };
  AddChild(vbar_);
  AddChild(hbar_);
}

ListView::~ListView() {
  vbar_->onScroll = nullptr;
  hbar_->onScroll = nullptr;
}

float ListView::Dip(float v) const { return v * UiScale(); }

float ListView::RowPixelHeight() const { return rowHeight > 0 ? rowHeight * UiScale() : GetTheme().rowHeight; }

float ListView::HeaderPixelHeight() const { return headerHeight * UiScale(); }

Rect ListView::ContentRect() const {
  const Thickness p = ResolvedPadding();
  const float b = style.borderWidthRole != nullptr ? GetTheme().*style.borderWidthRole : style.borderWidth;
  return Rect{bounds.x + p.left + b, bounds.y + p.top + b, std::max(bounds.width - p.left - p.right - 2 * b, 0.0f),
              std::max(bounds.height - p.top - p.bottom - 2 * b, 0.0f)};
}

float ListView::ScrollGutter() const { return ScrollBar::Thickness(); }

Rect ListView::RowViewport() const {
  const Rect c = ContentRect();
  const float h = HeaderPixelHeight();
  const float t = ScrollGutter();
  return Rect{c.x, c.y + h, std::max(c.width - (needV_ ? t : 0.0f), 0.0f),
              std::max(c.height - h - (needH_ ? t : 0.0f), 0.0f)};
}

// --- Columns -------------------------------------------------------------------

void ListView::SetColumns(std::vector<ListColumn> columns) {
  if (resizeColumn_ >= 0 || headerPressed_ >= 0) OnPointerCancel(PointerEvent{});
  undoColumns_.clear();
  columns_ = std::move(columns);
  if (!columns_.empty() && std::none_of(columns_.begin(), columns_.end(), [](const ListColumn& c) { return c.visible; })) {
    columns_.front().visible = true;
  }
  defaultColumns_ = columns_;
  // Deferred requests (context menus) recorded before the client rebuilt
  // the list see a new revision and are dropped.
  ++detachCount;
  Invalidate(kDirtyAll);
}

bool ListView::SetColumnVisible(std::wstring_view id, bool visible) {
  auto it = std::find_if(columns_.begin(), columns_.end(), [&](const ListColumn& c) { return c.id == id; });
  if (it == columns_.end() || it->visible == visible) return false;
  if (!visible) {
    if (!it->hideable) return false;
    const auto shown = std::count_if(columns_.begin(), columns_.end(), [](const ListColumn& c) { return c.visible; });
    if (shown <= 1) return false;
  }
  undoColumns_ = columns_;
  it->visible = visible;
  const std::wstring key = it->id;
  Invalidate(kDirtyAll);
  if (onColumnVisibilityChanged) onColumnVisibilityChanged(key, visible);
  return true;
}

bool ListView::IsColumnVisible(std::wstring_view id) const {
  for (const ListColumn& c : columns_) {
    if (c.id == id) return c.visible;
  }
  return false;
}

int ListView::TreeColumnIndex() const {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (!columns_[i].visible) continue;
    if (treeColumnId.empty() || columns_[i].id == treeColumnId) return static_cast<int>(i);
  }
  return -1;
}

float ListView::TitleFloorOf(std::size_t column) {
  if (column >= columns_.size()) return 0;
  const ListColumn& c = columns_[column];
  if (c.title.empty()) return 0;
  if (titleFloors_.size() != columns_.size()) titleFloors_.assign(columns_.size(), TitleFloor{});
  TitleFloor& f = titleFloors_[column];
  const Theme& theme = GetTheme();
  const bool sort = !sortColumnId.empty() && c.id == sortColumnId;
  if (f.valid && f.title == c.title && f.translationGeneration == UiTranslationGeneration() &&
      f.themeGeneration == ThemeGeneration() && f.textSize == theme.smallFontSize && f.sortColumn == sort) {
    return f.floor;
  }
  std::wstring shown = TranslateUiText(c.title);
  if (sort) shown += L" \u25B2";
  f.title = c.title;
  f.translationGeneration = UiTranslationGeneration();
  f.themeGeneration = ThemeGeneration();
  f.textSize = theme.smallFontSize;
  f.sortColumn = sort;
  f.floor = MeasureUiText(shown, theme.smallFontSize, true, 1000000, kUiFontFamily, false, false).width + Dip(9);
  f.valid = true;
  return f.floor;
}

std::vector<float> ListView::ColWidths() const {
  auto* self = const_cast<ListView*>(this);  // the title floor cache is a cache
  const Rect c = ContentRect();
  const float scale = UiScale();
  const float available = std::max(c.width - Dip(8) - (needV_ ? ScrollGutter() : 0.0f), 0.0f);
  std::vector<float> widths(columns_.size(), 0.0f);
  float total = 0;
  float weights = 0;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const ListColumn& col = columns_[i];
    if (!col.visible) continue;
    const float base = col.stretch ? scale * col.minWidth : scale * std::max(col.minWidth, col.width);
    widths[i] = std::max(base, self->TitleFloorOf(i));
    total += widths[i];
    if (col.stretch) weights += std::max(col.width, 1.0f);
  }
  if (weights > 0) {
    const float leftover = std::max(available - total, 0.0f);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (columns_[i].visible && columns_[i].stretch) widths[i] += leftover * std::max(columns_[i].width, 1.0f) / weights;
    }
  }
  return widths;
}

float ListView::ColumnOrigin() const { return ContentRect().x + Dip(8) - scrollX_; }

float ListView::ColumnLeft(const std::vector<float>& widths, int column) const {
  float x = ColumnOrigin();
  for (int i = 0; i < column && i < static_cast<int>(widths.size()); ++i) x += widths[i];
  return x;
}

int ListView::ColIndexAt(float x, const std::vector<float>& widths) const {
  float left = ColumnOrigin();
  for (std::size_t i = 0; i < widths.size() && i < columns_.size(); ++i) {
    if (!columns_[i].visible || widths[i] <= 0) continue;
    if (x >= left && x < left + widths[i]) return static_cast<int>(i);
    left += widths[i];
  }
  return -1;
}

int ListView::ColIndexAtRow(float x, const std::vector<float>& widths, int row) const {
  if (rowTree && row >= 0 && static_cast<std::size_t>(row) < rowCount_ && rowTree(static_cast<std::size_t>(row)).spanColumns) {
    return 0;
  }
  return ColIndexAt(x, widths);
}

int ListView::BoundaryAt(float x, const std::vector<float>& widths) const {
  const Rect c = ContentRect();
  if (x < c.x || x >= c.x + c.width - (needV_ ? ScrollGutter() : 0.0f)) return -1;
  float right = ColumnOrigin();
  for (std::size_t i = 0; i < widths.size() && i < columns_.size(); ++i) {
    if (!columns_[i].visible || widths[i] <= 0) continue;
    right += widths[i];
    if (std::fabs(x - right) <= Dip(5)) return static_cast<int>(i);
  }
  return -1;
}

int ListView::ColumnInsertionGap(float x, const std::vector<float>& widths) const {
  float left = ColumnOrigin();
  int last = -1;
  for (std::size_t i = 0; i < widths.size() && i < columns_.size(); ++i) {
    if (!columns_[i].visible || widths[i] <= 0) continue;
    if (left + widths[i] * 0.5f > x) return static_cast<int>(i);
    left += widths[i];
    last = static_cast<int>(i);
  }
  return last + 1;
}

void ListView::FreezeColumnWidths() {
  const std::vector<float> widths = ColWidths();
  const float scale = std::max(UiScale(), 0.01f);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (widths[i] <= 0) continue;
    columns_[i].width = widths[i] / scale;
    columns_[i].stretch = false;
  }
}

bool ListView::AutoSizeColumn(std::wstring_view id) {
  int index = -1;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].id == id) index = static_cast<int>(i);
  }
  if (index < 0 || !columns_[static_cast<std::size_t>(index)].visible) return false;
  const Theme& theme = GetTheme();
  const std::wstring key = columns_[static_cast<std::size_t>(index)].id;
  float widest = MeasureUiText(columns_[static_cast<std::size_t>(index)].title, theme.smallFontSize, true, 1000000,
                               kUiFontFamily, true, false).width +
                 Dip(32);
  const bool treeColumn = index == TreeColumnIndex();
  const bool firstColumn = index == 0;
  auto measureRow = [&](std::size_t row) {
    if (row >= rowCount_) return;
    float need = Dip(16);
    bool bold = firstColumn;
    if (rowTree) {
      const RowTree tree = rowTree(row);
      if (treeColumn) need += Dip(tree.toggleWidth + tree.indent);
      bold = bold || tree.bold;
    }
    if (cellLeadingIcon) {
      const CellLeadingIcon icon = cellLeadingIcon(row, key);
      if (icon.svg != nullptr && icon.svg[0] != 0) need += Dip(32);
    }
    const bool translate = !cellTextKind || cellTextKind(row, key) == TextKind::Interface;
    need += MeasureUiText(cellText(row, key), theme.fontSize, bold, 1000000, kUiFontFamily, translate, false).width;
    widest = std::max(widest, need);
  };
  if (cellText) {
    for (std::size_t r = 0; r < std::min(rowCount_, kAutoSizeSamples); ++r) measureRow(r);
    const auto [first, end] = VisibleRowRange();
    for (std::size_t r = first; r < end && r < first + kAutoSizeSamples; ++r) measureRow(r);
    if (rowCount_ > kAutoSizeSamples) {
      for (std::size_t i = 0; i < kAutoSizeSamples; ++i) measureRow(i * (rowCount_ - 1) / (kAutoSizeSamples - 1));
    }
  }
  if (index >= static_cast<int>(columns_.size())) return false;  // a callback replaced the columns
  const float scale = std::max(UiScale(), 0.01f);
  ListColumn& col = columns_[static_cast<std::size_t>(index)];
  const float wanted = std::max(col.minWidth, widest / scale);
  const float current = ColWidths()[static_cast<std::size_t>(index)] / scale;
  if (std::fabs(wanted - current) < 0.01f && !col.stretch) return false;
  undoColumns_ = columns_;
  FreezeColumnWidths();
  columns_[static_cast<std::size_t>(index)].width = wanted;
  ArrangeAtBounds();
  Invalidate(kDirtyAll);
  if (onColumnsChanged) onColumnsChanged();
  return true;
}

void ListView::AutoSizeColumns() {
  const std::vector<ListColumn> before = columns_;
  std::function<void()> saved = std::move(onColumnsChanged);
  onColumnsChanged = nullptr;
  bool changed = false;
  std::vector<std::wstring> ids;
  for (const ListColumn& c : columns_) ids.push_back(c.id);
  for (const std::wstring& id : ids) changed = AutoSizeColumn(id) || changed;
  onColumnsChanged = std::move(saved);
  if (!changed) return;
  undoColumns_ = before;
  if (onColumnsChanged) onColumnsChanged();
}

// --- Rows and selection ------------------------------------------------------------

void ListView::RecountSelection() {
  selectedCount_ = static_cast<std::size_t>(std::count(selection_.begin(), selection_.end(), true));
}

void ListView::NotifySelection() {
  if (onSelectionChanged) onSelectionChanged(current_);
}

void ListView::SetRowCount(std::size_t count) {
  ++detachCount;
  if (count != rowCount_) flashes_.clear();
  rowCount_ = count;
  const int n = static_cast<int>(std::min<std::size_t>(count, static_cast<std::size_t>(std::numeric_limits<int>::max())));
  if (current_ >= n) current_ = n - 1;
  if (selection_.size() > count) {
    selection_.resize(count);
    RecountSelection();
  } else {
    selection_.resize(count, false);
  }
  if (current_ >= 0 && selectedCount_ == 0) SetRowSelected(current_, true);
  if (count > 0) {
    if (anchor_ >= n) anchor_ = current_;
    if (hovered_ >= n) hovered_ = -1;
  } else {
    anchor_ = -1;
    hovered_ = -1;
    current_ = -1;
  }
  ClampScroll();
  Invalidate(kDirtyAll);
}

void ListView::SelectSingle(int row, bool notify, int marginRows) {
  if (row < -1 || row >= static_cast<int>(std::min<std::size_t>(rowCount_, std::numeric_limits<int>::max()))) row = -1;
  const bool same = row == current_ && (row < 0 ? selectedCount_ == 0 : selectedCount_ == 1 && IsRowSelected(static_cast<std::size_t>(row)));
  current_ = row;
  anchor_ = row;
  ClearSelectedRows();
  if (row >= 0) {
    SetRowSelected(row, true);
    ScrollToIndex(static_cast<std::size_t>(row), marginRows);
  }
  if (same) return;
  Invalidate(kDirtyPaint);
  if (notify) NotifySelection();
}

void ListView::SelectRange(int from, int to, bool notify) {
  if (rowCount_ == 0) return;
  const int last = static_cast<int>(std::min<std::size_t>(rowCount_ - 1, std::numeric_limits<int>::max()));
  from = std::clamp(from, 0, last);
  to = std::clamp(to, 0, last);
  ClearSelectedRows();
  for (int r = std::min(from, to); r <= std::max(from, to); ++r) selection_[static_cast<std::size_t>(r)] = true;
  selectedCount_ = static_cast<std::size_t>(std::abs(to - from)) + 1;
  current_ = to;
  ScrollToIndex(static_cast<std::size_t>(to), 4);
  Invalidate(kDirtyPaint);
  if (notify) NotifySelection();
}

void ListView::SetSelectedIndices(const std::vector<int>& rows, int current, bool notify) {
  ClearSelectedRows();
  for (int r : rows) SetRowSelected(r, true);
  if (current >= 0 && IsRowSelected(static_cast<std::size_t>(current))) {
    current_ = anchor_ = current;
    ScrollToIndex(static_cast<std::size_t>(current), 0);
  } else if (selectedCount_ == 0) {
    current_ = anchor_ = -1;
  } else {
    current_ = anchor_ = FirstSelectedRow();
    ScrollToIndex(static_cast<std::size_t>(current_), 0);
  }
  Invalidate(kDirtyPaint);
  if (notify) NotifySelection();
}

void ListView::SelectAll() {
  std::fill(selection_.begin(), selection_.end(), true);
  selectedCount_ = rowCount_;
  if (current_ < 0 && rowCount_ > 0) current_ = 0;
  if (anchor_ < 0) anchor_ = current_;
  Invalidate(kDirtyPaint);
  NotifySelection();
}

void ListView::ClearSelection() {
  ClearSelectedRows();
  current_ = anchor_ = -1;
  Invalidate(kDirtyPaint);
  NotifySelection();
}

void ListView::ClearSelectedRows() {
  if (selectedCount_ == 0) return;
  std::fill(selection_.begin(), selection_.end(), false);
  selectedCount_ = 0;
}

void ListView::TrimSelectionToRowCount() {
  if (selection_.size() <= rowCount_) return;
  selection_.resize(rowCount_);
  RecountSelection();
}

void ListView::SetRowSelected(int row, bool on) {
  if (row < 0 || static_cast<std::size_t>(row) >= selection_.size()) return;
  const std::size_t r = static_cast<std::size_t>(row);
  if (selection_[r] == on) return;
  selection_[r] = on;
  if (on) {
    ++selectedCount_;
  } else {
    --selectedCount_;
  }
}

void ListView::SetSelectionAnchor(int row) {
  anchor_ = row >= 0 && static_cast<std::size_t>(row) < rowCount_ ? row : -1;
}

void ListView::SetHoveredRow(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= rowCount_) row = -1;
  if (row == hovered_) return;
  hovered_ = row;
  Invalidate(kDirtyPaint);
}

int ListView::FirstSelectedRow() const {
  if (selectedCount_ == 0) return -1;
  for (std::size_t i = 0; i < selection_.size(); ++i) {
    if (selection_[i]) return static_cast<int>(i);
  }
  return -1;
}

std::vector<int> ListView::SelectedIndices() const {
  std::vector<int> out;
  out.reserve(selectedCount_);
  for (std::size_t i = 0; i < selection_.size() && out.size() < selectedCount_; ++i) {
    if (selection_[i]) out.push_back(static_cast<int>(i));
  }
  return out;
}

void ListView::SetEmptyText(std::wstring text) {
  if (text == emptyText_) return;
  emptyText_ = std::move(text);
  Invalidate(kDirtyPaint);
}

// --- Scrolling and geometry ----------------------------------------------------------

float ListView::LargestScrollOffset() const {
  const double largest = std::max(static_cast<double>(rowCount_) * RowPixelHeight() - RowViewport().height, 0.0);
  return FloatAtLeast(largest);
}

void ListView::SetVerticalOffset(float y) {
  scrollY_ = std::clamp(y, 0.0f, LargestScrollOffset());
  vbar_->SetOffset(scrollY_, false);
}

void ListView::ClampScroll() { SetVerticalOffset(scrollY_); }

void ListView::StopWheelEase() {
  if (!wheelEase_.IsRunning()) return;
  wheelEase_.Snap(scrollY_);
}

void ListView::SetScrollOffsetY(float y) {
  StopWheelEase();
  SetVerticalOffset(y);
  Invalidate(kDirtyPaint);
}

void ListView::SetScrollOffsetX(float x) {
  hbar_->SetOffset(x, false);
  const float moved = hbar_->Offset();
  if (moved == scrollX_) return;
  scrollX_ = moved;
  Invalidate(kDirtyPaint);
}

void ListView::ScrollToIndex(std::size_t row, int marginRows) {
  const double r = RowPixelHeight();
  const double view = std::max(static_cast<double>(RowViewport().height), r);
  const double margin = std::min(std::max((view - r) / 2, 0.0), std::max(marginRows, 0) * r);
  StopWheelEase();
  const double top = static_cast<double>(row) * r;
  if (top < scrollY_ + margin) {
    SetVerticalOffset(FloatAtMost(top - margin));
  } else if (top + r > scrollY_ + view - margin) {
    SetVerticalOffset(FloatAtLeast(top + r + margin - view));
  } else {
    ClampScroll();
  }
  Invalidate(kDirtyPaint);
}

int ListView::MoveSelectionPage(int direction) {
  if (rowCount_ == 0) return -1;
  const float r = RowPixelHeight();
  const int page = std::max(static_cast<int>(RowViewport().height / r) - 2, 1);
  const long long last = static_cast<long long>(rowCount_) - 1;
  const long long target =
      std::clamp<long long>(static_cast<long long>(std::max(current_, 0)) + (direction > 0 ? page : -page), 0, last);
  SelectSingle(static_cast<int>(target), true, 4);
  return static_cast<int>(target);
}

Rect ListView::RowRect(std::size_t row) const {
  const Rect c = ContentRect();
  const float r = RowPixelHeight();
  const double y = static_cast<double>(c.y + HeaderPixelHeight()) + static_cast<double>(row) * r - scrollY_;
  return Rect{c.x, static_cast<float>(y), c.width, r};
}

int ListView::RowAtY(float y) const {
  const Rect c = ContentRect();
  const float h = HeaderPixelHeight();
  if (y < c.y + h || y > c.y + c.height) return -1;
  const float r = RowPixelHeight();
  if (r <= 0) return -1;
  const double index = std::floor((static_cast<double>(y) - c.y - h + scrollY_) / r);
  if (index < 0 || index >= static_cast<double>(rowCount_)) return -1;
  return static_cast<int>(index);
}

bool ListView::InScrollGutter(Point p) const {
  const Rect c = ContentRect();
  const float t = ScrollGutter();
  if (needV_ && p.x >= c.x + c.width - t && p.x < c.x + c.width && p.y >= c.y && p.y < c.y + c.height) return true;
  if (needH_ && p.y >= c.y + c.height - t && p.y < c.y + c.height && p.x >= c.x && p.x < c.x + c.width) return true;
  return false;
}

int ListView::RowAtPoint(Point p) const {
  const Rect c = ContentRect();
  if (p.x < c.x || p.x >= c.x + c.width || p.y < c.y || p.y >= c.y + c.height) return -1;
  if (InScrollGutter(p)) return -1;
  return RowAtY(p.y);
}

int ListView::InsertionRowAtY(float y) const {
  const float r = RowPixelHeight();
  if (r <= 0 || rowCount_ == 0) return 0;
  const double v = std::floor((static_cast<double>(y) - RowViewport().y + scrollY_) / r + 0.5);
  return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(rowCount_)));
}

std::pair<std::size_t, std::size_t> ListView::VisibleRowRange() const {
  const float r = RowPixelHeight();
  const Rect body = RowViewport();
  if (r <= 0 || rowCount_ == 0 || body.height <= 0) return {0, 0};
  const double scroll = std::max(static_cast<double>(scrollY_), 0.0);
  const std::size_t first = static_cast<std::size_t>(scroll / r);
  if (first >= rowCount_) return {0, 0};
  const std::size_t end = std::max(
      first, std::min(rowCount_, static_cast<std::size_t>(std::ceil((body.height + scroll) / r))));
  return {first, end};
}

Size ListView::OnMeasure(const Constraints& constraints) {
  const float w = constraints.maxWidth >= kUnbounded ? Dip(400) : constraints.maxWidth;
  const float h = constraints.maxHeight >= kUnbounded ? Dip(300) : constraints.maxHeight;
  return Size{w, h};
}

void ListView::UpdateBars() {
  const Rect c = ContentRect();
  const float h = HeaderPixelHeight();
  const float t = ScrollGutter();
  const float bodyHeight = std::max(c.height - h, 0.0f);
  const double rowsHeight = static_cast<double>(rowCount_) * RowPixelHeight();
  needV_ = false;
  needH_ = false;
  for (int round = 0; round < 3; ++round) {
    const std::vector<float> widths = ColWidths();
    float sum = Dip(8);
    for (float w : widths) sum += w;
    contentExtentX_ = sum;
    needH_ = sum > std::max(c.width - (needV_ ? t : 0.0f), 0.0f) + 0.5f;
    needV_ = rowsHeight > std::max(bodyHeight - (needH_ ? t : 0.0f), 0.0f) + 0.5;
  }
  const Rect body = RowViewport();
  vbar_->lineStep = RowPixelHeight();
  hbar_->lineStep = Dip(40);
  vbar_->SetRange(static_cast<float>(rowsHeight), body.height);
  hbar_->SetRange(contentExtentX_, body.width);
  vbar_->visible = needV_;
  hbar_->visible = needH_;
}

void ListView::OnArrange(const Rect&) {
  const float keepX = scrollX_;
  UpdateBars();
  const Rect c = ContentRect();
  const Rect body = RowViewport();
  const float t = ScrollGutter();
  vbar_->Arrange(needV_ ? Rect{c.x + c.width - t, body.y, t, body.height} : Rect{});
  hbar_->Arrange(needH_ ? Rect{c.x, c.y + c.height - t, body.width, t} : Rect{});
  hbar_->SetOffset(keepX, false);
  scrollX_ = hbar_->Offset();
  ClampScroll();
}

void ListView::ArrangeAtBounds() {
  OnArrange(ContentRect());
  Invalidate(kDirtyPaint);
}

// --- Accessibility ------------------------------------------------------------------

std::wstring ListView::AccessibleRowName(std::size_t row) const {
  if (row >= rowCount_ || !cellText) return {};
  std::vector<std::wstring> parts;
  if (rowBadges) {
    for (const RowBadge& b : rowBadges(row)) parts.push_back(b.verbatim ? b.text : TranslateUiText(b.text));
  }
  for (const ListColumn& col : columns_) {
    if (cellLeadingIcon) {
      const CellLeadingIcon icon = cellLeadingIcon(row, col.id);
      if (icon.svg != nullptr && !icon.label.empty()) parts.push_back(TranslateUiText(icon.label));
    }
    const std::wstring text = cellText(row, col.id);
    if (text.empty()) continue;
    const bool translate = !cellTextKind || cellTextKind(row, col.id) == TextKind::Interface;
    std::wstring part = col.title.empty() ? std::wstring{} : TranslateUiText(col.title) + L": ";
    part += translate ? TranslateUiText(text) : text;
    parts.push_back(std::move(part));
  }
  if (rowTree) {
    const int state = rowTree(row).state;
    if (state == 1) parts.push_back(TranslateUiText(L"Collapsed"));
    if (state == 2) parts.push_back(TranslateUiText(L"Expanded"));
  }
  std::wstring out;
  for (const std::wstring& p : parts) {
    if (!out.empty()) out += L", ";
    out += p;
  }
  return out;
}

Rect ListView::AccessibleRowRect(std::size_t row) const { return row < rowCount_ ? RowRect(row) : Rect{}; }

void ListView::AccessibleSelectRow(std::size_t row, bool extend, bool deselect) {
  if (row >= rowCount_) return;
  const int r = static_cast<int>(row);
  if (deselect) {
    SetRowSelected(r, false);
    if (current_ == r) current_ = FirstSelectedRow();
    Invalidate(kDirtyPaint);
    NotifySelection();
  } else if (!extend) {
    SelectSingle(r, true, 4);
  } else {
    SetRowSelected(r, true);
    current_ = anchor_ = r;
    ScrollToIndex(row, 2);
    Invalidate(kDirtyPaint);
    NotifySelection();
  }
}

void ListView::AccessibleActivateRow(std::size_t row) {
  if (row >= rowCount_) return;
  SelectSingle(static_cast<int>(row), true, 4);
  if (onActivateWithModifiers) {
    onActivateWithModifiers(static_cast<int>(row), kKeyModNone);
  } else if (onActivate) {
    onActivate(static_cast<int>(row));
  }
}

}  // namespace zo::ui
