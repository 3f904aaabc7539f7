#include "zo/ui/focus.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "zo/ui/element.h"
#include "zo/ui/focus_arrival.h"
#include "zo/ui/text_input_client.h"
#include "zo/ui/window.h"

namespace zo::ui {
namespace {

bool EnabledUpTheChain(const Element* element) {
  for (const Element* e = element; e != nullptr; e = e->parent) {
    if (!e->enabled) return false;
  }
  return true;
}

// Pre-order; `scope` is the walk's root. Reads fields only, so no element
// code runs while the walk holds raw pointers.
void CollectStops(Element* element, const Element* scope, std::vector<Element*>& out) {
  if (element == nullptr || !element->visible || !element->enabled) return;
  if (element != scope) {
    if (element->bounds.width > 0 && element->bounds.height > 0 && element->focusable && element->tabStop) {
      out.push_back(element);
    }
    if (element->focusScope) return;
  }
  for (const std::shared_ptr<Element>& child : element->children) CollectStops(child.get(), scope, out);
}

bool IsPrintable(wchar_t c) { return c >= 32 && c != 127; }

bool InRange(std::int32_t key, std::int32_t low, std::int32_t high) { return key >= low && key <= high; }

}  // namespace

void NoteFocusArrived(Element& element) {
  Window* window = element.hostWindow;
  if (window == nullptr || !element.focused || !window->KeyboardFocusVisible()) return;
  const std::weak_ptr<Element> weak = element.weak_from_this();
  StartFocusArrival(weak, [weak] {
    if (const std::shared_ptr<Element> e = weak.lock()) e->InvalidateFrom(kDirtyPaint, e.get());
  });
}

void CollectTabStops(Element* root, std::vector<Element*>& out) {
  if (root == nullptr || !EnabledUpTheChain(root)) return;
  CollectStops(root, root, out);
}

Element* TopmostFocusScope(Element* element) {
  if (element == nullptr || !element->visible) return nullptr;
  Element* found = nullptr;
  for (const std::shared_ptr<Element>& child : element->children) {
    if (Element* scope = TopmostFocusScope(child.get())) found = scope;
  }
  if (found != nullptr) return found;
  return element->focusScope ? element : nullptr;
}

Element* NextTabStop(Element* root, Element* current, bool backwards) {
  if (root == nullptr) return nullptr;
  Element* scope = nullptr;
  for (Element* e = current; e != nullptr; e = e->parent) {
    if (e->focusScope) {
      scope = e;
      break;
    }
  }
  if (scope == nullptr) scope = TopmostFocusScope(root);
  if (scope == nullptr) scope = root;
  std::vector<Element*> stops;
  CollectTabStops(scope, stops);
  if (stops.empty()) return nullptr;
  const auto it = std::find(stops.begin(), stops.end(), current);
  if (current == nullptr || it == stops.end()) return backwards ? stops.back() : stops.front();
  const std::size_t index = static_cast<std::size_t>(it - stops.begin());
  if (backwards) return stops[index == 0 ? stops.size() - 1 : index - 1];
  return stops[index + 1 == stops.size() ? 0 : index + 1];
}

bool FocusedElementOwnsPrintableKey(Element* focused, const KeyEvent& event) {
  if (focused == nullptr || !focused->WantsTypeAheadKeys()) return false;
  if ((event.modifiers & (kKeyModPrimary | kKeyModAlt)) != kKeyModNone) return false;
  return InRange(event.key, 0x30, 0x39) || InRange(event.key, 0x41, 0x5A);
}

bool FocusedTextInputOwnsKey(Element* focused, const KeyEvent& event) {
  if (focused == nullptr) return false;
  if (!focused->WantsTextInput() && dynamic_cast<TextInputClient*>(focused) == nullptr) return false;
  if (event.key == 0x1B || (event.modifiers & kKeyModPrimary) != kKeyModNone) return false;
  if (IsPrintable(event.character)) return true;
  return event.key == 0 || event.key == 0x20 || InRange(event.key, 0x30, 0x5A) ||
         InRange(event.key, 0x60, 0x6F) || InRange(event.key, 0xBA, 0xE2);
}

}  // namespace zo::ui
