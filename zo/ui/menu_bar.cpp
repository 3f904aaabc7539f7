#include "zo/ui/key_codes.h"
#include "zo/ui/menu_bar.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "zo/core/active_theme.h"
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

bool MenuItemsEqual(const MenuItem& a, const MenuItem& b) {
  if (a.id != b.id || a.text != b.text || a.checked != b.checked || a.swatches != b.swatches ||
      a.selectedSwatch != b.selectedSwatch || a.enabled != b.enabled || a.translateText != b.translateText ||
      a.children.size() != b.children.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.children.size(); ++i) {
    if (!MenuItemsEqual(a.children[i], b.children[i])) return false;
  }
  return true;
}

bool MenusEqual(const std::vector<MenuSpec>& a, const std::vector<MenuSpec>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t m = 0; m < a.size(); ++m) {
    if (a[m].title != b[m].title || a[m].items.size() != b[m].items.size()) return false;
    for (std::size_t i = 0; i < a[m].items.size(); ++i) {
      if (!MenuItemsEqual(a[m].items[i], b[m].items[i])) return false;
    }
  }
  return true;
}

bool Contains(const Rect& r, Point p) {
  return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

bool IsLetterOrDigit(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c > 127;
}

// The character after the first single "&", else the first letter or digit;
// 0 when none.
wchar_t TitleMnemonic(std::wstring_view title) {
  for (std::size_t i = 0; i + 1 < title.size(); ++i) {
    if (title[i] != L'&') continue;
    if (title[i + 1] == L'&') {
      ++i;
      continue;
    }
    return title[i + 1];
  }
  for (wchar_t c : title) {
    if (c != L'&' && IsLetterOrDigit(c)) return c;
  }
  return 0;
}

}  // namespace

MenuBar::MenuBar() {
  focusable = true;
  accessibleName = L"Menu bar";
}

void MenuBar::SetMenus(std::vector<MenuSpec> newMenus, std::function<void(int)> onCommand) {
  onCommand_ = std::move(onCommand);
  if (MenusEqual(menus_, newMenus)) return;
  bool titlesChanged = menus_.size() != newMenus.size();
  for (std::size_t i = 0; !titlesChanged && i < menus_.size(); ++i) {
    titlesChanged = menus_[i].title != newMenus[i].title;
  }
  menus_ = std::move(newMenus);
  if (open_ >= static_cast<int>(menus_.size())) Close();
  if (titlesChanged) {
    RebuildTitles();
    Invalidate(kDirtyMeasure);
  }
}

void MenuBar::SaveFocus() {
  if (focusSaved_) return;
  savedFocus_ = hostWindow != nullptr ? hostWindow->FocusElement() : nullptr;
  focusSaved_ = true;
}

void MenuBar::Close() {
  open_ = -1;
  pressed_ = false;
  pressIndex_ = -1;
  Invalidate(kDirtyPaint);
  if (!focusSaved_) return;
  Element* restore = savedFocus_;
  savedFocus_ = nullptr;
  focusSaved_ = false;
  if (hostWindow == nullptr) return;
  // The saved element is only followed once the window's tree is known to
  // still hold it.
  const std::shared_ptr<Element> root = hostWindow->HostedRoot();
  if (restore == nullptr || (root && root->TreeContains(restore))) hostWindow->SetFocusElement(restore);
}

void MenuBar::CloseMenu() {
  if (open_ < 0 && !pressed_ && !focusSaved_) return;
  Close();
}

void MenuBar::ShowTarget(int target, bool fromPointer) {
  SaveFocus();
  if (open_ != target) {
    open_ = target;
    Invalidate(kDirtyPaint);
  }
  if (showPopup) {
    const auto show = showPopup;
    show(*this, target, fromPointer);
  }
}

bool MenuBar::OpenMenu(int index, bool fromPointer) {
  if (index < 0 || index >= static_cast<int>(menus_.size())) return false;
  ShowTarget(index, fromPointer);
  return true;
}

void MenuBar::SetTrackingIndex(int index) {
  if (index < 0 || index >= static_cast<int>(menus_.size()) || index == open_) return;
  open_ = index;
  Invalidate(kDirtyPaint);
}

void MenuBar::SetHotIndex(int index) {
  if (index < -1 || index >= static_cast<int>(titles_.size())) index = -1;
  if (index == hot_) return;
  hot_ = index;
  Invalidate(kDirtyPaint);
}

void MenuBar::EnterKeyboardMode() {
  if (hostWindow == nullptr) return;
  SaveFocus();
  hostWindow->SetFocusElement(this);
}

bool MenuBar::OpenMnemonic(wchar_t c) {
  const wchar_t wanted = AsciiToLower(c);
  for (std::size_t i = 0; i < menus_.size(); ++i) {
    const wchar_t mnemonic = TitleMnemonic(TranslateUiText(menus_[i].title));
    if (mnemonic != 0 && AsciiToLower(mnemonic) == wanted) return OpenMenu(static_cast<int>(i));
  }
  return false;
}

int MenuBar::TitleAt(Point point) const {
  for (std::size_t i = 0; i < titles_.size(); ++i) {
    if (Contains(titles_[i].rect, point)) return static_cast<int>(i);
  }
  return -1;
}

void MenuBar::SetInlineContent(std::shared_ptr<Element> content) {
  if (content == inlineContent_) return;
  if (inlineContent_) RemoveChild(inlineContent_.get());
  inlineContent_ = std::move(content);
  if (inlineContent_) AddChild(inlineContent_);
}

void MenuBar::RebuildTitles() {
  titlesGeneration_ = UiTranslationGeneration();
  titles_.clear();
  titleWidths_.clear();
  for (const MenuSpec& menu : menus_) titles_.push_back(Title{MenuLabel(TranslateUiText(menu.title)), Rect{}});
  if (hot_ >= static_cast<int>(titles_.size())) hot_ = -1;
}

void MenuBar::RebuildTitlesIfStale() {
  if (titles_.size() != menus_.size() || titlesGeneration_ != UiTranslationGeneration()) RebuildTitles();
  if (titleWidths_.size() != titles_.size()) {
    titleWidths_.clear();
    for (const Title& title : titles_) {
      titleWidths_.push_back(MeasureUiText(title.text, GetTheme().fontSize, false, 100000.0f, kUiFontFamily,
                                           false, false)
                                 .width);
    }
  }
}

float MenuBar::InlineGap() const {
  return inlineContent_ && inlineContent_->visible ? GetTheme().spacingXS * UiScale() : 0.0f;
}

Size MenuBar::OnMeasure(const Constraints& constraints) {
  RebuildTitlesIfStale();
  const Theme& theme = GetTheme();
  const float pad = theme.spacingM * UiScale();
  const float height = theme.menuRowHeight > 0 ? theme.menuRowHeight : theme.toolbarHeight;
  const float gap = InlineGap();
  float contentWidth = 0;
  if (gap > 0) contentWidth = inlineContent_->Measure(Constraints{0, constraints.maxWidth, 0, height}).width;
  float width = gap + contentWidth;
  for (float w : titleWidths_) width += w + 2 * pad;
  return Size{std::min(constraints.maxWidth, width), height};
}

void MenuBar::OnArrange(const Rect& rect) {
  RebuildTitlesIfStale();
  const float gap = InlineGap();
  const float contentWidth = gap > 0 ? inlineContent_->desiredSize.width : 0.0f;
  float textTotal = 0;
  for (float w : titleWidths_) textTotal += w;
  float pad = GetTheme().spacingM * UiScale();
  if (!titles_.empty()) {
    const float room = std::max(rect.width - gap - contentWidth, 0.0f);
    pad = std::min(pad, std::max((room - textTotal) / (2.0f * static_cast<float>(titles_.size())), 0.0f));
  }
  float x = rect.x;
  for (std::size_t i = 0; i < titles_.size(); ++i) {
    titles_[i].rect = Rect{x, rect.y, titleWidths_[i] + 2 * pad, rect.height};
    x += titles_[i].rect.width;
  }
  if (gap > 0) {
    const float cx = x + gap;
    inlineContent_->Arrange(
        Rect{cx, rect.y, std::min(std::max(rect.x + rect.width - cx, 0.0f), contentWidth), rect.height});
  }
}

void MenuBar::OnPaint(Renderer& renderer) {
  const Theme& theme = GetTheme();
  renderer.FillRect(bounds, theme.panelBackground);
  const float line = std::max(std::round(theme.borderWidth), 1.0f);
  renderer.FillRect(Rect{bounds.x, bounds.y + bounds.height - line, bounds.width, line}, theme.border);
  for (std::size_t i = 0; i < titles_.size(); ++i) {
    const int index = static_cast<int>(i);
    const Title& title = titles_[i];
    if (index == open_) {
      renderer.FillRoundedRect(title.rect, theme.cornerRadius, theme.selectionBackground);
    } else if (index == hot_) {
      renderer.FillRoundedRect(title.rect, theme.cornerRadius, theme.hoverBackground);
    }
    renderer.DrawText(title.text, title.rect, index == open_ ? theme.selectionText : theme.text, theme.fontSize,
                      false, TextAlignment::Center, ParagraphAlignment::Center, true, kUiFontFamily, false,
                      TextKind::Verbatim);
  }
}

bool MenuBar::OnKeyDown(const KeyEvent& event) {
  if (menus_.empty()) return false;
  const int count = static_cast<int>(menus_.size());
  switch (event.key) {
    case kKeyReturn:
    case kKeySpace:
    case kKeyDown:
      ShowTarget(open_ >= 0 ? open_ : 0, false);
      return true;
    case kKeyEscape:
      if (open_ < 0 && !focusSaved_) return false;
      Close();
      return true;
    case kKeyHome:
      ShowTarget(0, false);
      return true;
    case kKeyEnd:
      ShowTarget(count - 1, false);
      return true;
    case kKeyLeft:
      ShowTarget(open_ > 0 ? open_ - 1 : count - 1, false);
      return true;
    case kKeyRight:
      ShowTarget(open_ < 0 || open_ >= count - 1 ? 0 : open_ + 1, false);
      return true;
    default:
      return false;
  }
}

bool MenuBar::OnPointerDown(const PointerEvent& event) {
  if (event.button != kPointerButtonLeft) return false;
  const int title = TitleAt(event.position);
  if (title < 0) return false;
  SetHotIndex(title);
  pressed_ = true;
  pressIndex_ = open_ >= 0 ? title : -1;
  const bool valid = title < static_cast<int>(menus_.size());
  if (open_ >= 0) {
    if (valid && title != open_) {
      open_ = title;
      Invalidate(kDirtyPaint);
    }
    return valid;
  }
  if (!valid) return false;
  SaveFocus();
  open_ = title;
  Invalidate(kDirtyPaint);
  if (showPopup) {
    // The window's menu session takes the press over from here.
    pressed_ = false;
    pressIndex_ = -1;
    const auto show = showPopup;
    show(*this, title, true);
  }
  return true;
}

bool MenuBar::OnPointerMove(const PointerEvent& event) {
  const int title = TitleAt(event.position);
  const bool hotChanged = title != hot_;
  SetHotIndex(title);
  bool switched = false;
  if (open_ >= 0 && title >= 0 && title != open_ && title < static_cast<int>(menus_.size())) {
    open_ = title;
    pressIndex_ = -1;
    Invalidate(kDirtyPaint);
    switched = true;
  }
  return hotChanged || switched;
}

bool MenuBar::OnPointerUp(const PointerEvent& event) {
  if (event.button != kPointerButtonLeft || !pressed_) return false;
  const int pressIndex = pressIndex_;
  pressed_ = false;
  pressIndex_ = -1;
  if (pressIndex >= 0 && TitleAt(event.position) == pressIndex && pressIndex == open_) Close();
  return true;
}

bool MenuBar::OnPointerCancel(const PointerEvent&) {
  if (pressed_) {
    pressed_ = false;
    pressIndex_ = -1;
    if (open_ < 0 && !focusSaved_) return true;
    Close();
    return true;
  }
  if (open_ < 0) return false;
  Close();
  return true;
}

bool MenuBar::OnPointerLeave(const PointerEvent&) {
  pressIndex_ = -1;
  if (hot_ < 0) return false;
  SetHotIndex(-1);
  return true;
}

void MenuBar::OnFocusLost() {
  if (open_ < 0) {
    savedFocus_ = nullptr;
    focusSaved_ = false;
  }
}

std::size_t MenuBar::AccessibleVirtualCount() const { return titles_.size(); }

std::wstring MenuBar::AccessibleVirtualName(std::size_t index) const {
  return index < titles_.size() ? titles_[index].text : std::wstring{};
}

Rect MenuBar::AccessibleVirtualRect(std::size_t index) const {
  return index < titles_.size() ? titles_[index].rect : Rect{};
}

bool MenuBar::AccessibleVirtualSelected(std::size_t index) const { return static_cast<int>(index) == open_; }

void MenuBar::AccessibleActivateVirtual(std::size_t index) {
  if (index < titles_.size()) OpenMenu(static_cast<int>(index));
}

}  // namespace zo::ui
