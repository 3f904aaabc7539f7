#include "zo/ui/text_area.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "zo/core/active_theme.h"
#include "zo/core/ui_scale.h"
#include "zo/ui/constraints.h"
#include "zo/ui/drag_helpers.h"
#include "zo/ui/scroll_bar.h"
#include "zo/ui/text_measure.h"

namespace zo::ui {
namespace {

constexpr float kOneLine = 1000000;

bool IsWordCharacter(wchar_t c) {
  return c == L'_' || u_isalnum(static_cast<UChar32>(c)) != 0;
}

// White space by the Unicode tables (no-break spaces excluded), never by the
// C library's locale.
bool IsBreakSpace(wchar_t c) { return u_isWhitespace(static_cast<UChar32>(c)) != 0; }

}  // namespace

TextArea::TextArea() {
  name = L"TextArea";
  accessibleName = L"Text";
  focusable = true;
  clipChildren = true;
  style.borderWidthRole = &Theme::borderWidth;
  style.cornerRadiusRole = &Theme::cornerRadius;
  style.paddingRoles = {&Theme::spacingS, nullptr, &Theme::spacingXS, &Theme::spacingXXS};
  style.paragraphAlignment = ParagraphAlignment::Top;
  verticalScrollBar_ = std::make_shared<ScrollBar>(ScrollBar::Orientation::Vertical);
  horizontalScrollBar_ = std::make_shared<ScrollBar>(ScrollBar::Orientation::Horizontal);
  verticalScrollBar_->onScroll = [this](float) { Invalidate(kDirtyPaint); };
  horizontalScrollBar_->onScroll = [this](float v) {
    scrollX = v;
    Invalidate(kDirtyPaint);
  };
  AddChild(verticalScrollBar_);
  AddChild(horizontalScrollBar_);
}

TextArea::~TextArea() {
  verticalScrollBar_->onScroll = nullptr;
  horizontalScrollBar_->onScroll = nullptr;
}

std::int64_t TextArea::NowMs() const {
  if (clockMs) return clockMs();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// --- Text ----------------------------------------------------------------------

void TextArea::SetText(std::wstring text, bool notify) {
  if (text == text_) return;
  text_ = std::move(text);
  caret_ = anchor_ = std::min(caret_, text_.size());
  undoStack_.Clear();
  redoStack_.Clear();
  InvalidateLayout();
  if (notify) NotifyChanged();
}

void TextArea::NotifyChanged() {
  if (onChanged) onChanged(text_);
}

void TextArea::InvalidateLayout() {
  layoutValid_ = false;
  hasPendingEdit_ = false;
  Invalidate(kDirtyAll);
}

void TextArea::ClearUndoHistory() {
  undoStack_.Clear();
  redoStack_.Clear();
  lastUndoPushMs = 0;
}

const std::wstring& TextArea::Shown() const {
  if (composition.empty()) return text_;
  const std::size_t from = std::min(compositionStart, text_.size());
  const std::size_t to = std::max(from, std::min(compositionEnd, text_.size()));
  shownCache_ = text_;
  shownCache_.replace(from, to - from, composition);
  return shownCache_;
}

std::wstring TextArea::DisplayText() const { return Shown(); }

std::pair<std::size_t, std::size_t> TextArea::SelectionRange() const {
  return {std::min(anchor_, caret_), std::max(anchor_, caret_)};
}

std::wstring TextArea::SelectedText() const {
  const auto [from, to] = SelectionRange();
  return text_.substr(from, to - from);
}

// --- Settings ---------------------------------------------------------------------

void TextArea::SetPlaceholder(std::wstring value) {
  placeholder = std::move(value);
  Invalidate(kDirtyPaint);
}

void TextArea::SetReadOnly(bool on) {
  if (on == readOnly_) return;
  readOnly_ = on;
  if (on && !composition.empty()) {
    composition.clear();
    InvalidateLayout();
    ScrollCaretIntoView();
  }
  Invalidate(kDirtyPaint);
}

void TextArea::SetWordWrap(bool on) {
  if (on == wordWrap_) return;
  wordWrap_ = on;
  scrollX = 0;
  InvalidateLayout();
}

void TextArea::SetMonospace(bool on) {
  if (on == monospace_) return;
  monospace_ = on;
  InvalidateLayout();
}

void TextArea::SetBold(bool on) {
  if (on == style.bold) return;
  style.bold = on;
  InvalidateLayout();
}

void TextArea::SetItalic(bool on) {
  if (on == italic_) return;
  italic_ = on;
  InvalidateLayout();
}

void TextArea::SetFontSize(float size) {
  size = std::max(size, 1.0f);
  if (style.fontSizeRole == nullptr && std::fabs(style.fontSize - size) < 0.01f) return;
  style.fontSizeRole = nullptr;
  style.fontSize = size;
  InvalidateLayout();
}

void TextArea::SetFontFamilyName(std::wstring value) {
  if (value == fontFamilyName_) return;
  fontFamilyName_ = std::move(value);
  fontFamily_ = RegisterFontFamily(fontFamilyName_);
  InvalidateLayout();
}

void TextArea::SetTextAlignment(TextAlignment horizontal, ParagraphAlignment vertical) {
  if (horizontal == style.textAlignment && vertical == style.paragraphAlignment) return;
  style.textAlignment = horizontal;
  style.paragraphAlignment = vertical;
  InvalidateLayout();
}

void TextArea::SetLineHeight(float height) {
  height = std::max(height, 0.0f);
  if (std::fabs(height - lineHeightOverride_) < 0.01f) return;
  lineHeightOverride_ = height;
  InvalidateLayout();
}

void TextArea::SetVisibleLines(float lines) {
  visibleLines_ = std::max(lines, 1.0f);
  Invalidate(kDirtyAll);
}

void TextArea::SetTransparentBackground(bool on) {
  if (on == transparentBackground_) return;
  transparentBackground_ = on;
  Invalidate(kDirtyPaint);
}

void TextArea::SetCommittedTextVisible(bool on) {
  if (on == committedTextVisible_) return;
  committedTextVisible_ = on;
  Invalidate(kDirtyPaint);
}

void TextArea::SetTextColor(Color color) {
  if (hasTextColor_ && textColor_.r == color.r && textColor_.g == color.g && textColor_.b == color.b &&
      textColor_.a == color.a) {
    return;
  }
  textColor_ = color;
  hasTextColor_ = true;
  Invalidate(kDirtyPaint);
}

void TextArea::ClearTextColor() {
  if (!hasTextColor_) return;
  hasTextColor_ = false;
  Invalidate(kDirtyPaint);
}

float TextArea::EffectiveFontSize() const {
  const Theme& theme = GetTheme();
  if (style.fontSizeRole != nullptr) return theme.*style.fontSizeRole;
  if (style.fontSize > 0) return style.fontSize;
  return monospace_ ? theme.monoFontSize : theme.fontSize;
}

FontFamily TextArea::EffectiveFontFamily() const {
  if (IsDocumentFontFamily(fontFamily_)) return fontFamily_;
  return monospace_ ? kMonoFontFamily : kUiFontFamily;
}

float TextArea::LineHeight() const {
  if (lineHeightOverride_ > 0) return lineHeightOverride_;
  return std::max(std::ceil(UiTextLineHeight(EffectiveFontSize(), style.bold, EffectiveFontFamily(), italic_)), 1.0f);
}

// --- Caret and selection ---------------------------------------------------------------

void TextArea::SetSelection(std::size_t anchor, std::size_t caret) {
  anchor_ = std::min(anchor, text_.size());
  caret_ = std::min(caret, text_.size());
  lastUndoPushMs = 0;
  preferredX_ = -1;
  ScrollCaretIntoView();
  Invalidate(kDirtyPaint);
}

void TextArea::MoveCaret(std::size_t index, bool extend) {
  caret_ = std::min(index, text_.size());
  if (!extend) anchor_ = caret_;
  lastUndoPushMs = 0;
  ScrollCaretIntoView();
  Invalidate(kDirtyPaint);
}

void TextArea::SelectAll() {
  anchor_ = 0;
  caret_ = text_.size();
  lastUndoPushMs = 0;
  preferredX_ = -1;
  ScrollCaretIntoView();
  Invalidate(kDirtyPaint);
}

void TextArea::MoveCaretLine(int direction, bool extend) {
  EnsureLayout();
  const std::size_t line = LineForIndex(caret_);
  const float x = preferredX_ >= 0 ? preferredX_ : PointForIndex(caret_).x;
  preferredX_ = x;
  const long long target = static_cast<long long>(line) + (direction < 0 ? -1 : 1);
  if (target < 0 || target >= static_cast<long long>(lines_.size())) {
    caret_ = direction < 0 ? 0 : text_.size();
    if (!extend) anchor_ = caret_;
    lastUndoPushMs = 0;
    ScrollCaretIntoView();
    Invalidate(kDirtyPaint);
    preferredX_ = -1;
    return;
  }
  const float y = VerticalTextOffset() + (static_cast<float>(target) + 0.5f) * LineHeight();
  MoveCaret(IndexForPoint(Point{x, y}), extend);
}

// --- Layout --------------------------------------------------------------------------------

float TextArea::BorderWidth() const {
  return style.borderWidthRole != nullptr ? GetTheme().*style.borderWidthRole : style.borderWidth;
}

Rect TextArea::TextViewRect() const {
  const Thickness pad = ResolvedPadding();
  const float b = BorderWidth();
  const float lh = LineHeight();
  Rect v;
  v.x = bounds.x + b + pad.left;
  v.width = std::max(bounds.width - pad.left - pad.right - 2 * b, 0.0f);
  const float inner = std::max(bounds.height - pad.top - pad.bottom - 2 * b, 0.0f);
  if (inner >= lh) {
    v.y = bounds.y + b + pad.top;
    v.height = inner;
  } else {
    v.y = bounds.y + (bounds.height - lh) * 0.5f;
    v.height = lh;
  }
  return v;
}

float TextArea::WrapWidth() const { return std::max(TextViewRect().width - ScrollBar::Thickness(), 0.0f); }

float TextArea::MeasureRun(const std::wstring& text, std::size_t start, std::size_t count) const {
  if (count == 0) return 0;
  // User text: measured as typed, never through the interface translation.
  return MeasureUiText(std::wstring_view(text).substr(start, count), EffectiveFontSize(), style.bold, kOneLine,
                       EffectiveFontFamily(), false, italic_)
      .width;
}

void TextArea::LayoutSpan(const std::wstring& text, std::size_t from, std::size_t to, float wrap,
                          std::vector<VisualLine>& out, std::vector<float>& widths) const {
  const bool wrapping = wordWrap_ && wrap > 0;
  std::size_t l = from;
  for (;;) {
    std::size_t n = text.find(L'\n', l);
    if (n == std::wstring::npos || n > to) n = std::min(to, text.size());
    ++lastLayoutParagraphs_;
    if (!wrapping) {
      out.push_back(VisualLine{l, n - l, false});
      widths.push_back(MeasureRun(text, l, n - l));
    } else {
      bool continuation = false;
      bool done = false;
      while (l < n) {
        const std::size_t o = n - l;
        const float whole = MeasureRun(text, l, o);
        if (o == 1 || whole <= wrap) break;
        std::size_t fit = 1;
        std::size_t upper = o;
        while (fit < upper) {
          const std::size_t probe = fit + (upper - fit + 1) / 2;
          if (MeasureRun(text, l, probe) <= wrap) {
            fit = probe;
          } else {
            upper = probe - 1;
          }
        }
        std::size_t taken = fit;
        for (std::size_t k = fit; k >= 2; --k) {
          if (IsBreakSpace(text[l + k - 1])) {
            taken = k;
            break;
          }
        }
        out.push_back(VisualLine{l, taken, continuation});
        widths.push_back(MeasureRun(text, l, taken));
        l += taken;
        continuation = true;
        if (l == n) done = true;
      }
      if (!done) {
        out.push_back(VisualLine{l, n - l, continuation});
        widths.push_back(MeasureRun(text, l, n - l));
      }
    }
    if (n >= to || n >= text.size()) break;
    l = n + 1;
  }
}

void TextArea::NoteEdit(std::size_t start, std::size_t removed, std::size_t inserted) {
  if (!layoutValid_) return;
  if (hasPendingEdit_ || !composition.empty()) {
    layoutValid_ = false;
    hasPendingEdit_ = false;
    return;
  }
  pendingEdit_ = PendingEdit{start, removed, inserted};
  hasPendingEdit_ = true;
}

void TextArea::EnsureLayout() const {
  const float wrap = WrapWidth();
  const bool reusable = layoutValid_ && (!wordWrap_ || std::fabs(wrap - layoutWidth_) < 0.5f);
  if (reusable && !hasPendingEdit_) return;
  const std::wstring& text = Shown();
  lastLayoutParagraphs_ = 0;
  if (reusable) {
    // Lay out again only the paragraphs the edit touched.
    const PendingEdit e = pendingEdit_;
    hasPendingEdit_ = false;
    const std::size_t paragraphStart = e.start == 0 ? 0 : text.rfind(L'\n', e.start - 1) + 1;
    std::size_t newEnd = text.find(L'\n', e.start + e.inserted);
    if (newEnd == std::wstring::npos) newEnd = text.size();
    const std::size_t oldEnd = newEnd - e.inserted + e.removed;
    auto first = std::lower_bound(lines_.begin(), lines_.end(), paragraphStart,
                                  [](const VisualLine& line, std::size_t v) { return line.start < v; });
    auto last = std::upper_bound(first, lines_.end(), oldEnd,
                                 [](std::size_t v, const VisualLine& line) { return v < line.start; });
    std::vector<VisualLine> fresh;
    std::vector<float> freshWidths;
    LayoutSpan(text, paragraphStart, newEnd, wrap, fresh, freshWidths);
    const std::size_t firstIndex = static_cast<std::size_t>(first - lines_.begin());
    const std::size_t lastIndex = static_cast<std::size_t>(last - lines_.begin());
    const long long delta = static_cast<long long>(e.inserted) - static_cast<long long>(e.removed);
    for (std::size_t i = lastIndex; i < lines_.size(); ++i) {
      lines_[i].start = static_cast<std::size_t>(static_cast<long long>(lines_[i].start) + delta);
    }
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(firstIndex),
                 lines_.begin() + static_cast<std::ptrdiff_t>(lastIndex));
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(firstIndex), fresh.begin(), fresh.end());
    lineWidths_.erase(lineWidths_.begin() + static_cast<std::ptrdiff_t>(firstIndex),
                      lineWidths_.begin() + static_cast<std::ptrdiff_t>(lastIndex));
    lineWidths_.insert(lineWidths_.begin() + static_cast<std::ptrdiff_t>(firstIndex), freshWidths.begin(),
                       freshWidths.end());
  } else {
    hasPendingEdit_ = false;  // the whole layout covers it
    lines_.clear();
    lineWidths_.clear();
    layoutWidth_ = wrap;
    LayoutSpan(text, 0, text.size(), wrap, lines_, lineWidths_);
  }
  if (lines_.empty()) {
    lines_.push_back(VisualLine{0, 0, false});
    lineWidths_.push_back(0);
  }
  maxLineWidth_ = 0;
  for (float w : lineWidths_) maxLineWidth_ = std::max(maxLineWidth_, w);
  layoutValid_ = true;
}

const std::vector<TextArea::VisualLine>& TextArea::Lines() const {
  EnsureLayout();
  return lines_;
}

float TextArea::MaxLineWidth() const {
  EnsureLayout();
  return maxLineWidth_;
}

std::size_t TextArea::LineForIndex(std::size_t index) const {
  EnsureLayout();
  if (lines_.empty()) return 0;
  auto after = std::upper_bound(lines_.begin(), lines_.end(), index,
                                [](std::size_t v, const VisualLine& line) { return v < line.start; });
  if (after == lines_.begin()) return 0;
  const std::size_t j = static_cast<std::size_t>(after - lines_.begin()) - 1;
  const VisualLine& line = lines_[j];
  if (index <= line.start + line.length) return j;
  return lines_.size() - 1;
}

float TextArea::LineWidth(std::size_t line) const {
  EnsureLayout();
  return line < lineWidths_.size() ? lineWidths_[line] : 0.0f;
}

float TextArea::HorizontalTextOffset(std::size_t line) const {
  const float t = verticalScrollBar_->Scrollable() ? ScrollBar::Thickness() : 0.0f;
  const float slack = std::max(std::max(TextViewRect().width - t, 0.0f) - LineWidth(line), 0.0f);
  switch (style.textAlignment) {
    case TextAlignment::Center:
      return slack * 0.5f;
    case TextAlignment::Trailing:
      return slack;
    default:
      return 0;
  }
}

float TextArea::VerticalTextOffset() const {
  EnsureLayout();
  const float slack =
      std::max(TextViewRect().height - static_cast<float>(lines_.size()) * LineHeight(), 0.0f);
  switch (style.paragraphAlignment) {
    case ParagraphAlignment::Center:
      return slack * 0.5f;
    case ParagraphAlignment::Bottom:
      return slack;
    default:
      return 0;
  }
}

Point TextArea::PointForIndex(std::size_t index) const {
  const std::size_t i = LineForIndex(index);
  const VisualLine& line = lines_[i];
  const std::size_t end = std::min(index, line.start + line.length);
  const float x = (end > line.start ? MeasureRun(Shown(), line.start, end - line.start) : 0.0f) + HorizontalTextOffset(i);
  return Point{x, static_cast<float>(i) * LineHeight() + VerticalTextOffset()};
}

std::size_t TextArea::IndexForPoint(Point p) const {
  EnsureLayout();
  const float lh = LineHeight();
  const double raw = std::floor((p.y - VerticalTextOffset()) / lh);
  const std::size_t i =
      static_cast<std::size_t>(std::clamp(raw, 0.0, static_cast<double>(lines_.size() - 1)));
  const float x = p.x - HorizontalTextOffset(i);
  const VisualLine line = lines_[i];
  const std::wstring& text = Shown();
  // Prefix widths grow with the prefix, so the nearest boundary is found by
  // bisection: the first prefix at least x wide, or the one before it.
  std::size_t lo = 0;
  std::size_t hi = line.length;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (MeasureRun(text, line.start, mid) < x) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  std::size_t k = lo;
  if (k > 0) {
    const float right = MeasureRun(text, line.start, k);
    const float left = MeasureRun(text, line.start, k - 1);
    if (x - left <= right - x) k -= 1;
  }
  return std::min(line.start + k, text.size());
}

std::size_t TextArea::WordStart(std::size_t index) const {
  std::size_t i = std::min(index, text_.size());
  while (i > 0 && !IsWordCharacter(text_[i - 1])) --i;
  while (i > 0 && IsWordCharacter(text_[i - 1])) --i;
  return i;
}

std::size_t TextArea::WordEnd(std::size_t index) const {
  std::size_t i = std::min(index, text_.size());
  while (i < text_.size() && !IsWordCharacter(text_[i])) ++i;
  while (i < text_.size() && IsWordCharacter(text_[i])) ++i;
  return i;
}

// --- Scrolling --------------------------------------------------------------------------------

float TextArea::VerticalOffset() const { return verticalScrollBar_->Offset(); }

void TextArea::SyncScrollBars() {
  EnsureLayout();
  const Rect view = TextViewRect();
  const float lh = LineHeight();
  verticalScrollBar_->SetRange(static_cast<float>(lines_.size()) * lh, view.height);
  verticalScrollBar_->lineStep = std::max(lh, 1.0f);
  const float content = wordWrap_ ? 0.0f : maxLineWidth_ + 4;
  horizontalScrollBar_->SetRange(content, std::max(view.width - ScrollBar::Thickness(), 0.0f));
  horizontalScrollBar_->lineStep = 24;
  horizontalScrollBar_->SetOffset(scrollX, false);
  scrollX = horizontalScrollBar_->Offset();
}

void TextArea::ScrollCaretIntoView() {
  SyncScrollBars();
  const std::size_t target =
      composition.empty() ? caret_ : compositionStart + compositionSelectionStart + compositionSelectionLength;
  const Point p = PointForIndex(target);
  const float lh = LineHeight();
  const float v = verticalScrollBar_->Offset();
  const float h = TextViewRect().height;
  float next = v;
  if (p.y < v) {
    next = p.y;
  } else if (v + h < p.y + lh) {
    next = p.y + lh - h;
  }
  verticalScrollBar_->SetOffset(next, false);
  if (!wordWrap_) {
    const float avail = std::max(TextViewRect().width - ScrollBar::Thickness(), 0.0f);
    if (p.x < scrollX) {
      scrollX = p.x;
    } else if (p.x > scrollX + avail - 2) {
      scrollX = p.x - avail + 2;
    }
    scrollX = std::max(scrollX, 0.0f);
    horizontalScrollBar_->SetOffset(scrollX, false);
  }
  Invalidate(kDirtyPaint);
}

void TextArea::ScrollToEnd() {
  EnsureLayout();
  SyncScrollBars();
  verticalScrollBar_->SetOffset(verticalScrollBar_->MaxOffset(), false);
  Invalidate(kDirtyPaint);
}

bool TextArea::TickSelectionAutoScroll(double seconds) {
  if (!(seconds > 0) || !selecting) return false;
  SyncScrollBars();
  const Rect view = TextViewRect();
  const ScrollStep step =
      ComputeEdgeScroll(view, lastPointerPosition, seconds, wordWrap_ ? kEdgeScrollVertical : kEdgeScrollBoth);
  bool moved = false;
  if (verticalScrollBar_->Scrollable() && step.dy != 0) {
    const float before = verticalScrollBar_->Offset();
    verticalScrollBar_->SetOffset(before + step.dy, false);
    moved = verticalScrollBar_->Offset() != before;
  }
  if (!wordWrap_ && horizontalScrollBar_->Scrollable() && step.dx != 0) {
    const float before = horizontalScrollBar_->Offset();
    horizontalScrollBar_->SetOffset(before + step.dx, false);
    scrollX = horizontalScrollBar_->Offset();
    moved = moved || scrollX != before;
  }
  if (!moved) return false;
  const Point content{lastPointerPosition.x - view.x + scrollX, lastPointerPosition.y - view.y + VerticalOffset()};
  caret_ = IndexForPoint(content);
  lastUndoPushMs = 0;
  ScrollCaretIntoView();
  Invalidate(kDirtyPaint);
  return true;
}

// --- Editing ---------------------------------------------------------------------------------------

void TextArea::PushUndo(bool merge) {
  const std::int64_t now = NowMs();
  if (editHistory.push) {
    editHistory.push(merge && lastUndoPushMs != 0 && now - lastUndoPushMs < kUndoMergeMs);
  } else if (!(merge && !undoStack_.Empty() && now - lastUndoPushMs <= kUndoMergeMs - 1)) {
    undoStack_.Push(EditSnapshot{text_, caret_, anchor_});
    if (undoStack_.Size() > kUndoLimit) undoStack_.DropOldest();
    redoStack_.Clear();
  }
  lastUndoPushMs = now;
}

void TextArea::ApplySnapshot(EditSnapshot snapshot) {
  // The span that differs, so that the layout redoes only its paragraphs.
  const std::wstring& next = snapshot.text;
  const std::size_t shortest = std::min(text_.size(), next.size());
  std::size_t prefix = 0;
  while (prefix < shortest && text_[prefix] == next[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < shortest - prefix && text_[text_.size() - 1 - suffix] == next[next.size() - 1 - suffix]) ++suffix;
  const std::size_t removed = text_.size() - prefix - suffix;
  const std::size_t inserted = next.size() - prefix - suffix;
  text_ = std::move(snapshot.text);
  caret_ = std::min(snapshot.caret, text_.size());
  anchor_ = std::min(snapshot.anchor, text_.size());
  lastUndoPushMs = 0;
  NoteEdit(prefix, removed, inserted);
  Invalidate(kDirtyAll);
  ScrollCaretIntoView();
  NotifyChanged();
}

void TextArea::Undo() {
  if (editHistory.apply) {
    editHistory.apply(false);
    return;
  }
  if (undoStack_.Empty()) return;
  redoStack_.Push(EditSnapshot{text_, caret_, anchor_});
  ApplySnapshot(undoStack_.Pop());
}

void TextArea::Redo() {
  if (editHistory.apply) {
    editHistory.apply(true);
    return;
  }
  if (redoStack_.Empty()) return;
  undoStack_.Push(EditSnapshot{text_, caret_, anchor_});
  ApplySnapshot(redoStack_.Pop());
}

bool TextArea::DeleteSelection() {
  const auto [from, to] = SelectionRange();
  if (from == to) return false;
  text_.erase(from, to - from);
  caret_ = anchor_ = from;
  NoteEdit(from, to - from, 0);
  Invalidate(kDirtyAll);
  return true;
}

void TextArea::Insert(std::wstring_view chars) {
  if (readOnly_) return;
  const auto [from, to] = SelectionRange();
  text_.replace(from, to - from, chars);
  caret_ = anchor_ = from + chars.size();
  preferredX_ = -1;
  NoteEdit(from, to - from, chars.size());
  Invalidate(kDirtyAll);
  ScrollCaretIntoView();
  NotifyChanged();
}

// --- Measure and arrange ------------------------------------------------------------------------------

Size TextArea::OnMeasure(const Constraints& constraints) {
  const Thickness pad = ResolvedPadding();
  const float width = std::min(240 * UiScale(), constraints.maxWidth);
  const float height =
      std::min(LineHeight() * visibleLines_ + pad.top + pad.bottom + 2 * BorderWidth(), constraints.maxHeight);
  return Size{width, height};
}

void TextArea::OnArrange(const Rect&) {
  SyncScrollBars();
  const float t = ScrollBar::Thickness();
  const Rect b = bounds;
  const bool vertical = verticalScrollBar_->Scrollable();
  const bool horizontal = horizontalScrollBar_->Scrollable();
  verticalScrollBar_->Arrange(vertical ? Rect{b.x + b.width - t, b.y, t, horizontal ? b.height - t : b.height} : Rect{});
  horizontalScrollBar_->Arrange(horizontal ? Rect{b.x, b.y + b.height - t, b.width - t, t} : Rect{});
}

}  // namespace zo::ui
