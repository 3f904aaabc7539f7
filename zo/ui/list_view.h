#pragma once
// The virtualised multi-column list. It stores no rows: the client states a
// row count and answers per-row and per-cell callbacks; the list keeps one
// selection bit per row and touches only the rows on screen when it paints,
// hit-tests or scrolls. It owns the columns (order, widths, visibility), the
// selection, scrolling, hover and pointer gestures (row presses with the
// selection modifiers, row drags, a marquee with edge auto-scroll, column
// resize and reorder, middle-button panning, eased wheel scrolling).
//
// Invariants: the selection vector is as long as the row count and
// `selectedCount_` counts its set bits; current, anchor and hovered rows are
// -1 or below the row count; the vertical offset lies in [0, largest offset]
// after every operation that clamps.
//
// Time moves only through AdvanceMotion, so tests drive easing and
// auto-scroll frame by frame. Callbacks may change the list; handlers read
// the row count and columns again after each one.
//
// UI thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zo/core/color.h"
#include "zo/ui/element.h"
#include "zo/ui/motion_target.h"
#include "zo/ui/motion_value.h"
#include "zo/ui/text_kind.h"

namespace zo::ui {

class ScrollBar;

// The left end of a band `band` wide that sweeps across `span` once per
// `period`, entering from the left; 0 when the period is not positive.
float RowSweepBandStart(float time, float period, float span, float band);

struct ListColumn {
  std::wstring id;
  std::wstring title;  // English; translated when drawn and measured
  float width = 100;   // dip; the weight of a stretch column
  float minWidth = 40;
  bool stretch = false;
  bool elideStart = false;
  std::int32_t tag = 0;
  bool visible = true;
  bool hideable = true;
  bool rightAligned = false;
};

class ListView : public Element, public MotionTarget {
 public:
  struct ColumnLayout {
    std::wstring id;
    float width = 0;
    bool visible = true;
    bool stretch = false;
  };
  struct CellLeadingIcon {
    const char* svg = nullptr;
    bool framed = false;
    Color tint{0, 0, 0, 0};
    std::wstring label;
  };
  struct RowActivity {
    bool animating = false;
    float progress = -1;
    Color color{0, 0, 0, 0};
  };
  struct RowTree {
    std::int32_t state = 0;  // 0 none, 1 collapsed, 2 expanded
    float indent = 0;
    std::uint8_t guide = 0;  // 0 none, 1 continues below, 2 last child
    bool spanColumns = false;
    float toggleWidth = 16;
    Color guideColor{0, 0, 0, 0};
    bool bold = false;
    int parentRow = -1;
    int firstChildRow = -1;
  };
  struct RowBadge {
    std::wstring text;
    Color color{0, 0, 0, 0};
    bool accentBar = false;
    bool verbatim = false;
  };
  struct TitleFloor {
    std::wstring title;
    std::uint64_t translationGeneration = 0;
    std::uint64_t themeGeneration = 0;
    float textSize = 0;
    bool sortColumn = false;
    float floor = 0;
    bool valid = false;
  };
  struct RowFlash {
    int row = -1;
    MotionValue intensity;
  };
  // What lies under a point: 0 outside, 1 a scroll gutter, 2 the header, 3 a
  // cell, 4 a row outside any column, 5 the body below the last row.
  struct HitContext {
    int kind = 0;
    int row = -1;
    std::wstring columnId;
  };

  ListView();
  ~ListView() override;

  // --- Row data callbacks (empty: no value) ---------------------------------
  std::function<std::wstring(std::size_t, const std::wstring&)> cellText;
  std::function<TextKind(std::size_t, const std::wstring&)> cellTextKind;
  std::function<std::wstring(std::size_t, const std::wstring&)> cellTooltip;
  std::function<bool(std::size_t, const std::wstring&)> cellEmphasis;
  std::function<Color(std::size_t, const std::wstring&)> cellTextColor;
  std::function<CellLeadingIcon(std::size_t, const std::wstring&)> cellLeadingIcon;
  std::function<Color(std::size_t)> rowBackground;
  std::function<Color(std::size_t)> rowMarkerColor;
  std::function<bool(std::size_t)> rowDimmed;
  std::function<Color(std::size_t)> rowTextColor;
  std::function<RowActivity(std::size_t)> rowActivity;
  std::function<bool(std::size_t)> rowBusy;
  std::function<RowTree(std::size_t)> rowTree;
  std::function<std::vector<RowBadge>(std::size_t)> rowBadges;

  // --- Events ----------------------------------------------------------------
  std::function<void()> onColumnsChanged;
  std::function<void(int)> onToggleRow;
  std::function<void(int)> onSelectionChanged;
  std::function<void(int)> onActivate;
  std::function<void(int, KeyMod)> onActivateWithModifiers;
  std::function<void(int, const std::wstring&)> onCellClick;
  std::function<void(int, const std::wstring&)> onCellDoubleClick;
  std::function<void(int)> onKeyboardSelect;
  std::function<void(int)> onRowPressed;
  std::function<void(const std::wstring&)> onHeaderClick;
  std::function<void(const std::wstring&, bool)> onColumnVisibilityChanged;
  std::function<void(int, Point)> onRowContextMenu;
  std::function<void(int, Point)> onBeginRowDrag;
  std::function<void(int, int)> onMoveRow;

  float rowHeight = 0;  // dip; 0 or less: the theme's row height
  float headerHeight = 26;
  std::wstring sortColumnId;
  bool sortAscending = true;
  std::wstring treeColumnId;
  bool typeAheadEnabled = true;

  // --- Columns -----------------------------------------------------------------
  void SetColumns(std::vector<ListColumn> columns);
  const std::vector<ListColumn>& Columns() const { return columns_; }
  bool HasColumnUndo() const { return !undoColumns_.empty(); }
  bool SetColumnVisible(std::wstring_view id, bool visible);
  bool IsColumnVisible(std::wstring_view id) const;
  void FreezeColumnWidths();
  bool AutoSizeColumn(std::wstring_view id);
  void AutoSizeColumns();
  int TreeColumnIndex() const;
  std::vector<float> ColWidths() const;
  float TitleFloorOf(std::size_t column);
  int ColIndexAt(float x, const std::vector<float>& widths) const;
  int ColIndexAtRow(float x, const std::vector<float>& widths, int row) const;
  int BoundaryAt(float x, const std::vector<float>& widths) const;
  int ColumnInsertionGap(float x, const std::vector<float>& widths) const;

  // --- Rows and selection ------------------------------------------------------
  void SetRowCount(std::size_t count);
  std::size_t RowCount() const { return rowCount_; }
  void SelectSingle(int row, bool notify, int marginRows);
  void SetSelectedIndex(int row, bool notify) { SelectSingle(row, notify, 0); }
  void SetSelectedIndexWithMargin(int row, bool notify) { SelectSingle(row, notify, 4); }
  void SelectRange(int from, int to, bool notify);
  void SetSelectedIndices(const std::vector<int>& rows, int current, bool notify);
  void SelectAll();
  void ClearSelection();
  void ClearSelectedRows();
  void TrimSelectionToRowCount();
  void SetRowSelected(int row, bool on);
  void SetSelectionAnchor(int row);
  void SetHoveredRow(int row);
  bool IsRowSelected(std::size_t row) const { return row < selection_.size() && selection_[row]; }
  std::size_t SelectedCount() const { return selectedCount_; }
  int CurrentRow() const { return current_; }
  int AnchorRow() const { return anchor_; }
  int HoveredRow() const { return hovered_; }
  int FirstSelectedRow() const;
  std::vector<int> SelectedIndices() const;
  void SetEmptyText(std::wstring text);

  // --- Scrolling and geometry --------------------------------------------------
  void ScrollToIndex(std::size_t row, int marginRows);
  void SetScrollOffsetY(float y);
  void SetScrollOffsetX(float x);
  float ScrollOffsetY() const { return scrollY_; }
  float ScrollOffsetX() const { return scrollX_; }
  float LargestScrollOffset() const;
  void StopWheelEase();
  bool WheelEaseRunning() const { return wheelEase_.IsRunning(); }
  void ClampScroll();
  int MoveSelectionPage(int direction);
  Rect ContentRect() const;
  Rect RowViewport() const;
  Rect RowRect(std::size_t row) const;
  int RowAtY(float y) const;
  int RowAtPoint(Point p) const;
  int InsertionRowAtY(float y) const;
  std::pair<std::size_t, std::size_t> VisibleRowRange() const;
  bool InScrollGutter(Point p) const;
  float ScrollGutter() const;
  bool ScrollbarVisible() const { return needV_; }
  bool HorizontalScrollbarVisible() const { return needH_; }
  float RowPixelHeight() const;
  float HeaderPixelHeight() const;

  // --- Accessibility -------------------------------------------------------------
  std::wstring AccessibleRowName(std::size_t row) const;
  Rect AccessibleRowRect(std::size_t row) const;
  bool AccessibleRowSelected(std::size_t row) const { return IsRowSelected(row); }
  void AccessibleSelectRow(std::size_t row, bool extend, bool deselect);
  void AccessibleActivateRow(std::size_t row);

  // --- Painting overlays --------------------------------------------------------
  void FlashRow(int row);
  std::size_t FlashCount() const { return flashes_.size(); }
  int FlashRowAt(std::size_t index) const { return flashes_[index].row; }
  void SetDropTargetRow(int row);
  void SetDropInsertionGap(int gap);
  void PaintMarquee(Renderer& renderer);

  // --- Pointer helpers ------------------------------------------------------------
  HitContext HitTestContext(Point p) const;
  void ApplyLiveColumnResize(float x);
  void FinishColumnResize(bool commit);
  void BeginMarquee(const PointerEvent& event);
  void UpdateMarquee(Point p);
  void ApplyMarqueeSelection();
  bool AdvanceMarquee(double seconds);
  void FinishMarquee(bool restore);
  void CapturePressSelection();
  bool RestorePressSelection();
  void ClearPressSelection();
  bool MarqueeActive() const { return marqueeActive_; }
  bool MarqueePressed() const { return marqueePressed_; }
  int DraggedRow() const { return dragRow_; }
  int DragInsertionRow() const { return dragInsertion_; }
  int DeferredRow() const { return deferredRow_; }
  int ResizingColumn() const { return resizeColumn_; }
  bool HeaderDragActive() const { return headerDragActive_; }
  bool Panning() const { return panning_; }
  // True while a press, resize, header press or pan holds the pointer.
  bool HoldsPointer() const { return holdsPointer_; }
  // Rows whose cell callbacks the last paint asked (painted rows only).
  std::size_t LastPaintedRowCount() const { return lastPaintedRows_; }

  // --- Element -----------------------------------------------------------------------
  bool OnPointerLeave(const PointerEvent& event) override;
  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerWheel(const PointerEvent& event) override;
  bool OnPointerCancel(const PointerEvent& event) override;
  bool OnDoubleClick(const PointerEvent& event) override;
  CursorStyle OnQueryCursor(Point point) override;
  std::wstring_view OnQueryTooltip(Point point) const override;
  Size OnMeasure(const Constraints& constraints) override;
  void OnArrange(const Rect& content) override;
  void OnPaint(Renderer& renderer) override;
  bool AdvanceMotion(double seconds) override;
  std::size_t AccessibleVirtualCount() const override { return rowCount_; }
  std::wstring AccessibleVirtualName(std::size_t index) const override { return AccessibleRowName(index); }
  bool AccessibleVirtualNameAlreadyTranslated(std::size_t) const override { return true; }
  Rect AccessibleVirtualRect(std::size_t index) const override { return AccessibleRowRect(index); }
  bool AccessibleVirtualSelected(std::size_t index) const override { return IsRowSelected(index); }
  void AccessibleActivateVirtual(std::size_t index) override { AccessibleActivateRow(index); }

 private:
  float Dip(float v) const;
  float ColumnOrigin() const;
  float ColumnLeft(const std::vector<float>& widths, int column) const;
  void NotifySelection();
  void RecountSelection();
  void ArrangeAtBounds();
  void SetVerticalOffset(float y);
  void UpdateBars();
  void PaintHeader(Renderer& r, const Rect& content, const std::vector<float>& widths);
  void PaintRow(Renderer& r, std::size_t row, const std::vector<float>& widths, int treeColumn);
  void PaintOverlays(Renderer& r);
  bool InDisclosure(int row, int column, float x, const std::vector<float>& widths) const;
  void EndPress();
  // The marquee between the press corner (kept in row coordinates, so that
  // auto-scrolling extends it) and the current corner, in window coordinates.
  Rect MarqueeRect() const;

  std::vector<ListColumn> columns_;
  std::vector<ListColumn> defaultColumns_;
  std::vector<ListColumn> undoColumns_;
  std::vector<TitleFloor> titleFloors_;
  std::size_t rowCount_ = 0;
  std::vector<bool> selection_;
  std::size_t selectedCount_ = 0;
  int current_ = -1;
  int anchor_ = -1;
  int hovered_ = -1;
  float scrollY_ = 0;
  float scrollX_ = 0;
  MotionValue wheelEase_;
  std::shared_ptr<ScrollBar> vbar_;
  std::shared_ptr<ScrollBar> hbar_;
  bool needV_ = false;
  bool needH_ = false;
  float contentExtentX_ = 0;
  std::wstring emptyText_;
  mutable std::wstring tooltipText_;

  // Press and gestures.
  bool pressed_ = false;
  bool holdsPointer_ = false;
  int pressedRow_ = -1;
  int pressedColumn_ = -1;
  Point pressPoint_;
  int deferredRow_ = -1;
  struct PressSelection {
    std::vector<bool> bits;
    std::size_t count = 0;
    int current = -1;
    int anchor = -1;
    bool held = false;
  } pressSelection_;
  bool marqueePressed_ = false;
  bool marqueeActive_ = false;
  Point marqueeStart_;
  float marqueeStartContentY_ = 0;  // the press corner moves with the rows
  Point marqueeCorner_;
  std::vector<int> marqueeBase_;
  int dragRow_ = -1;
  int dragInsertion_ = -1;
  int resizeColumn_ = -1;
  float resizeStartX_ = 0;
  float resizeStartWidth_ = 0;
  float resizeStartOffsetX_ = 0;
  bool resizeMoved_ = false;
  std::vector<ListColumn> resizeColumns_;
  int headerPressed_ = -1;
  Point headerPressPoint_;
  bool headerDragActive_ = false;
  float headerDragX_ = 0;
  bool panning_ = false;
  float panStartY_ = 0;
  float panStartOffset_ = 0;

  // Painting.
  std::vector<RowFlash> flashes_;
  int dropTargetRow_ = -1;
  int dropInsertionGap_ = -1;
  bool rowAnimating_ = false;
  std::size_t lastPaintedRows_ = 0;
};

}  // namespace zo::ui
