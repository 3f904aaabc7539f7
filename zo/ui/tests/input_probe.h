#pragma once
// An element that logs every input it receives as "tag:event" lines, answers
// as the test sets, and runs a test action (once) from inside a handler, so
// that tests can make handlers do the worst thing mid-dispatch.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zo/ui/cursor_style.h"
#include "zo/ui/drag_event.h"
#include "zo/ui/element.h"
#include "zo/ui/pointer_event.h"
#include "zo/ui/renderer.h"

namespace zo::ui::testing {

using Log = std::vector<std::string>;

class InputProbe : public Element {
 public:
  InputProbe(std::string tag, std::shared_ptr<Log> log, Rect r) : tag(std::move(tag)), log(std::move(log)) {
    bounds = r;
  }

  // Events the element answers true to ("down", "up", "keydown", ...).
  std::map<std::string, bool> handles;
  // Actions run once, after the event is logged ("down", "hover-", ...).
  std::map<std::string, std::function<void()>> actions;
  PointerEvent lastPointer;
  KeyEvent lastKey;
  KeyMod lastMods = kKeyModNone;
  CursorStyle cursor = kCursorNoPreference;
  bool textInput = false;
  Color fill{0, 0, 0, 0};  // painted over the bounds when visible

  bool OnPointerEnter(const PointerEvent& e) override { return Pointer("enter", e); }
  bool OnPointerLeave(const PointerEvent& e) override { return Pointer("leave", e); }
  bool OnPointerMove(const PointerEvent& e) override { return Pointer("move", e); }
  bool OnPointerDown(const PointerEvent& e) override { return Pointer("down", e); }
  bool OnPointerUp(const PointerEvent& e) override { return Pointer("up", e); }
  bool OnPointerWheel(const PointerEvent& e) override { return Pointer("wheel", e); }
  bool OnPointerCancel(const PointerEvent& e) override { return Pointer("cancel", e); }
  bool OnDoubleClick(const PointerEvent& e) override {
    return Pointer("click" + std::to_string(e.clickCount), e);
  }
  bool OnPointerModifiersChanged(Point, KeyMod mods) override {
    lastMods = mods;
    return Note("mods");
  }
  bool OnKeyDown(const KeyEvent& e) override { return Key("keydown", e); }
  bool OnKeyUp(const KeyEvent& e) override { return Key("keyup", e); }
  bool OnChar(const KeyEvent& e) override { return Key("char", e); }
  bool WantsTextInput() const override { return textInput; }
  void OnFocusGained() override { Note("focus+"); }
  void OnFocusLost() override { Note("focus-"); }
  void OnHoverChanged(bool on) override { Note(on ? "hover+" : "hover-"); }
  bool OnContextMenu(Point) override { return Note("menu"); }
  CursorStyle OnQueryCursor(Point) override {
    Note("cursor");
    return cursor;
  }
  bool OnDragEnter(const DragEvent&) override { return Note("dragenter"); }
  int OnDragOver(const DragEvent&) override { return Note("dragover") ? 1 : 0; }
  void OnDragLeave() override { Note("dragleave"); }
  bool OnDrop(const DragEvent&) override { return Note("drop"); }
  void OnPaint(Renderer& r) override {
    if (fill.a > 0) r.FillRect(bounds, fill);
    Note("paint");
  }

  std::string tag;
  std::shared_ptr<Log> log;

 private:
  bool Pointer(const std::string& what, const PointerEvent& e) {
    lastPointer = e;
    return Note(what);
  }
  bool Key(const std::string& what, const KeyEvent& e) {
    lastKey = e;
    return Note(what);
  }
  // Logs, runs the action and answers. The element may be gone after the
  // action, so everything it needs is read first.
  bool Note(const std::string& what) {
    const auto found = handles.find(what);
    const bool answer = found != handles.end() && found->second;
    if (log) log->push_back(tag + ":" + what);
    const auto action = actions.find(what);
    if (action != actions.end() && action->second) {
      std::function<void()> once = std::move(action->second);
      actions.erase(action);
      once();
    }
    return answer;
  }
};

// Lines of `log` that contain `part`.
inline Log Filter(const Log& log, const std::string& part) {
  Log out;
  for (const std::string& line : log) {
    if (line.find(part) != std::string::npos) out.push_back(line);
  }
  return out;
}

}  // namespace zo::ui::testing
