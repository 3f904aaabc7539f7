#pragma once
// Elements that log their focus changes and run test actions from their
// handlers, and one host of either kind (fake native window or headless
// host) for tests that must hold under both.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zo/ui/cursor_style.h"
#include "zo/ui/element.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/tests/element_test_support.h"

namespace zo::ui::testing {

class FocusProbe : public Element {
 public:
  explicit FocusProbe(std::string tag = {}, std::shared_ptr<std::vector<std::string>> log = nullptr)
      : tag(std::move(tag)), log(std::move(log)) {
    focusable = true;
    bounds = Rect{0, 0, 10, 10};
  }

  void OnFocusGained() override {
    if (log) log->push_back(tag + "+");
    Run(onGained);
  }
  void OnFocusLost() override {
    if (log) log->push_back(tag + "-");
    Run(onLost);
  }
  bool WantsTextInput() const override { return wantsText; }
  bool WantsTypeAheadKeys() const override { return typeAhead; }
  CursorStyle OnQueryCursor(Point) override {
    Run(onCursor);
    return cursor;
  }

  std::string tag;
  std::shared_ptr<std::vector<std::string>> log;
  std::function<void()> onGained, onLost, onCursor;
  bool wantsText = false;
  bool typeAhead = false;
  CursorStyle cursor = kCursorNoPreference;

 private:
  // Moved out before it runs: the action may destroy this element.
  static void Run(std::function<void()>& action) {
    if (!action) return;
    std::function<void()> once = std::move(action);
    action = nullptr;
    once();
  }
};

enum class HostKind { kWindow, kHeadless };

inline const char* HostName(HostKind kind) { return kind == HostKind::kWindow ? "window" : "headless"; }

// Hosts `root` in a fake window or a headless host.
class AnyHost {
 public:
  AnyHost(HostKind kind, std::shared_ptr<Element> root) {
    if (kind == HostKind::kWindow) {
      window = std::make_unique<FakeWindow>();
      window->SetRoot(std::move(root));
    } else {
      headless = std::make_unique<HeadlessHost>();
      SetHeadlessRoot(std::move(root));
    }
  }

  Element* Focus() const {
    return window ? window->FocusElement() : headless ? headless->FocusElement() : nullptr;
  }
  void SetFocus(Element* e) {
    if (window) window->SetFocusElement(e);
    if (headless) headless->SetFocus(e);
  }
  void ReplaceRoot(std::shared_ptr<Element> root) {
    if (window) window->SetRoot(std::move(root));
    if (headless) SetHeadlessRoot(std::move(root));
  }
  void Destroy() {
    window.reset();
    headless.reset();
  }
  bool Alive() const { return window || headless; }

  std::unique_ptr<FakeWindow> window;
  std::unique_ptr<HeadlessHost> headless;

 private:
  void SetHeadlessRoot(std::shared_ptr<Element> root) {
    if (headless->root) headless->root->headlessHost = nullptr;
    headless->root = std::move(root);
    if (headless->root) headless->root->headlessHost = headless.get();
  }
};

}  // namespace zo::ui::testing
