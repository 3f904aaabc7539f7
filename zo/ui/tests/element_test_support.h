#pragma once
// Test doubles for element tests: a window that records what the tree asks
// of it, and a renderer that records what is drawn.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zo/core/geometry.h"
#include "zo/ui/drag_session.h"
#include "zo/ui/element.h"
#include "zo/ui/menu_item.h"
#include "zo/ui/renderer.h"
#include "zo/ui/window.h"

namespace zo::ui::testing {

class FakeWindow final : public Window {
 public:
  FakeWindow() = default;
  // Detaches the root as a real window does before it goes away.
  ~FakeWindow() override {
    lifeToken.reset();
    dragSession.End();
    CloseMenu();
    if (std::shared_ptr<Element> root = std::move(hostedRoot)) {
      root->ForgetSubtreeFromHost(this);
      root->SetHostWindow(nullptr);
    }
  }

  void SetRoot(std::shared_ptr<Element> root) {
    if (hostedRoot) {
      hostedRoot->ForgetSubtreeFromHost(this);
      hostedRoot->SetHostWindow(nullptr);
    }
    hostedRoot = std::move(root);
    if (hostedRoot) hostedRoot->SetHostWindow(this);
  }

  void RequestRedraw(const Element* origin) override {
    ++redraws;
    redrawOrigins.push_back(origin);
  }
  void RequestBackdropRedraw() override { ++backdropRedraws; }
  void Announce(const std::wstring& text) override { announcements.push_back(text); }
  void SetMenuChecked(int command, bool checked) override { menuChecked.push_back({command, checked}); }
  void SetMenuEnabled(int command, bool enabled) override { menuEnabled.push_back({command, enabled}); }
  Renderer* GetRenderer() override { return renderer; }
  std::shared_ptr<Element> HostedRoot() const override { return hostedRoot; }
  std::weak_ptr<void> LifeToken() const override { return lifeToken; }
  void ForgetElement(const Element* element) override {
    if (focusedElement == element) focusedElement = nullptr;
    if (hoveredElement == element) hoveredElement = nullptr;
    if (captureElement == element) {
      captureElement = nullptr;
      captureButton = 0;
    }
    if (pressedElement == element) pressedElement = nullptr;
  }

  // As a real window: the open menu closes (its dismissal runs) before the
  // next one opens, and a menu without items closes at once.
  void ShowContextMenu(Point point, const std::vector<MenuItem>& items, std::function<void(int)> onChoose,
                       bool keyboard, Rect anchor, std::function<void()> onDismiss) override {
    ++menuRequests;
    CloseMenu();
    if (items.empty()) {
      if (onDismiss) onDismiss();
      return;
    }
    menuOpen = true;
    menu = OpenMenu{point, items, std::move(onChoose), keyboard, anchor, std::move(onDismiss)};
  }
  void BeginDrag(DragPayload payload, std::function<void(Renderer&, Point)> ghost) override {
    ++dragRequests;
    if (dragSession.Active()) dragSession.Cancel(hostedRoot.get());
    payload.inProgram = true;
    dragSession.Begin(std::move(payload), std::move(ghost), pointer);
  }

  // Closes the open menu as the user's choice of `id` would: the choice, then
  // the dismissal. False when no menu is open.
  bool Choose(int id) {
    if (!menuOpen) return false;
    menuOpen = false;
    std::function<void(int)> choose = std::move(menu.onChoose);
    std::function<void()> dismiss = std::move(menu.onDismiss);
    menu.onChoose = nullptr;
    menu.onDismiss = nullptr;
    if (choose) choose(id);
    if (dismiss) dismiss();
    return true;
  }
  // Closes the open menu without a choice.
  void CloseMenu() {
    if (!menuOpen) return;
    menuOpen = false;
    std::function<void()> dismiss = std::move(menu.onDismiss);
    menu.onDismiss = nullptr;
    menu.onChoose = nullptr;
    if (dismiss) dismiss();
  }

  struct OpenMenu {
    Point point;
    std::vector<MenuItem> items;
    std::function<void(int)> onChoose;
    bool keyboard = false;
    Rect anchor;
    std::function<void()> onDismiss;
  };
  OpenMenu menu;
  bool menuOpen = false;
  int menuRequests = 0;
  DragSession dragSession;
  Point pointer;
  int dragRequests = 0;

  // Focus as a native window moves it: only an element of this window whose
  // chain is enabled and that is focusable takes focus; anything else clears
  // it. A newer request made by a focus handler wins over the one running.
  void SetFocusElement(Element* element) override {
    focusRequests.push_back(element);
    const std::weak_ptr<void> token = lifeToken;
    if (!CanTakeFocus(element)) element = nullptr;
    if (element == nullptr || element != focusedElement) ++focusGeneration;
    const std::uint64_t generation = focusGeneration;
    const std::shared_ptr<Element> keep = element ? element->weak_from_this().lock() : nullptr;
    if (element == focusedElement) return;
    if (Element* old = focusedElement) {
      const std::shared_ptr<Element> keepOld = old->weak_from_this().lock();
      focusedElement = nullptr;
      old->SetFocused(false);
    }
    if (token.expired() || element == nullptr || focusGeneration != generation) return;
    if (!CanTakeFocus(element)) return;
    focusedElement = element;
    element->SetFocused(true);
    if (token.expired()) return;
    if (focusGeneration == generation && focusedElement == element && CanTakeFocus(element)) return;
    if (focusedElement == element) focusedElement = nullptr;
    element->SetFocused(false);
  }
  Element* FocusElement() const override { return focusedElement; }
  bool KeyboardFocusVisible() const override { return focusVisible; }

  // Looked up from the root down, so a stale pointer is never followed.
  bool Contains(const Element* element) const {
    if (element == nullptr || !hostedRoot) return false;
    std::vector<const Element*> pending{hostedRoot.get()};
    while (!pending.empty()) {
      const Element* e = pending.back();
      pending.pop_back();
      if (e == element) return true;
      for (const auto& child : e->children) {
        if (child) pending.push_back(child.get());
      }
    }
    return false;
  }
  bool CanTakeFocus(const Element* element) const {
    if (!Contains(element) || !element->focusable) return false;
    for (const Element* e = element; e != nullptr; e = e->parent) {
      if (!e->enabled) return false;
    }
    return true;
  }

  std::shared_ptr<unsigned char> lifeToken = std::make_shared<unsigned char>(0);
  std::shared_ptr<Element> hostedRoot;
  Renderer* renderer = nullptr;
  int redraws = 0;
  std::vector<const Element*> redrawOrigins;
  int backdropRedraws = 0;
  std::vector<std::wstring> announcements;
  std::vector<std::pair<int, bool>> menuChecked;
  std::vector<std::pair<int, bool>> menuEnabled;
  Element* focusedElement = nullptr;
  Element* hoveredElement = nullptr;
  Element* captureElement = nullptr;
  int captureButton = 0;
  Element* pressedElement = nullptr;
  std::vector<Element*> focusRequests;  // every SetFocusElement argument, in order
  std::uint64_t focusGeneration = 0;
  bool focusVisible = true;
};

// Records every call as one line of text, and tracks the cumulative opacity
// and translation so tests can check what a draw saw.
class RecordingRenderer final : public Renderer {
 public:
  void PushOpacity(float opacity) override {
    opacities.push_back(CurrentOpacity() * opacity);
    Log("PushOpacity " + Num(opacity));
  }
  void PopOpacity() override {
    if (!opacities.empty()) opacities.pop_back();
    Log("PopOpacity");
  }
  void PushTransform(float dx, float dy) override {
    Log("PushTransform " + Num(dx) + " " + Num(dy));
    ++transformDepth;
  }
  void PopTransform() override {
    Log("PopTransform");
    --transformDepth;
  }
  void PushClip(const Rect& rect, bool exact) override {
    Log("PushClip " + RectText(rect) + (exact ? " exact" : ""));
    ++clipDepth;
  }
  void PopClip() override {
    Log("PopClip");
    --clipDepth;
  }
  void FillRect(const Rect& rect, const Color& color) override {
    Log("FillRect " + RectText(rect) + " a=" + Num(color.a));
    drawOpacities.push_back(CurrentOpacity());
  }
  void DrawRect(const Rect& rect, const Color& color, float width) override {
    Log("DrawRect " + RectText(rect) + " a=" + Num(color.a) + " w=" + Num(width));
    drawOpacities.push_back(CurrentOpacity());
  }
  void FillRoundedRect(const Rect& rect, const Color& color, float radius) override {
    Log("FillRoundedRect " + RectText(rect) + " a=" + Num(color.a) + " r=" + Num(radius));
    drawOpacities.push_back(CurrentOpacity());
  }
  void DrawRoundedRect(const Rect& rect, const Color& color, float radius, float width) override {
    Log("DrawRoundedRect " + RectText(rect) + " a=" + Num(color.a) + " r=" + Num(radius) +
        " w=" + Num(width));
    drawOpacities.push_back(CurrentOpacity());
  }

  void DrawRectDashed(const Rect& rect, const Color& color, float width, float dash, float phase) override {
    Log("DrawRectDashed " + RectText(rect) + " a=" + Num(color.a) + " w=" + Num(width) +
        " dash=" + Num(dash) + " phase=" + Num(phase));
    drawOpacities.push_back(CurrentOpacity());
  }
  struct SvgIcon {
    const char* svg;
    Rect rect;
    Color color;
  };
  void DrawSvgIcon(const char* svg, const Rect& rect, const Color& tint) override {
    Log("DrawSvgIcon " + RectText(rect) + " a=" + Num(tint.a) + (svg != nullptr ? " svg" : " null"));
    drawOpacities.push_back(CurrentOpacity());
    icons.push_back({svg, rect, tint});
  }
  // Every character is `charWidth` wide and the line is `size` high.
  Size MeasureText(std::wstring_view text, float size, bool bold, float maxWidth) override {
    Log("MeasureText " + Num(size) + (bold ? " bold" : ""));
    const float width = charWidth * static_cast<float>(text.size());
    return Size{width < maxWidth ? width : maxWidth, size};
  }
  void DrawText(std::wstring_view text, const Rect& rect, const Color& color, float size, bool bold,
                TextAlignment horizontal, ParagraphAlignment vertical, bool trim) override {
    Log("DrawText " + RectText(rect) + " a=" + Num(color.a) + " size=" + Num(size) + (bold ? " bold" : "") +
        " h=" + std::to_string(static_cast<int>(horizontal)) +
        " v=" + std::to_string(static_cast<int>(vertical)) + (trim ? " trim" : ""));
    texts.emplace_back(text);
    drawOpacities.push_back(CurrentOpacity());
  }

  float CurrentOpacity() const { return opacities.empty() ? 1.0f : opacities.back(); }
  // Lines that start with `prefix`.
  std::vector<std::string> Matching(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : calls) {
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
  }

  static std::string Num(float v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
  static std::string RectText(const Rect& r) {
    return "(" + Num(r.x) + "," + Num(r.y) + "," + Num(r.width) + "," + Num(r.height) + ")";
  }

  std::vector<std::string> calls;
  std::vector<float> opacities;
  std::vector<float> drawOpacities;
  std::vector<SvgIcon> icons;
  int transformDepth = 0;
  int clipDepth = 0;
  float charWidth = 6;
  std::vector<std::wstring> texts;

 private:
  void Log(std::string line) { calls.push_back(std::move(line)); }
};

inline bool SameRect(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace zo::ui::testing
