#include "zo/ui/tooltip.h"

#include <memory>

#include "zo/ui/element.h"

namespace zo::ui {
namespace {

bool Contains(const Rect& r, Point p) {
  return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

// The deepest element under `p`, enabled or not; null when `element` itself
// does not qualify.
Element* DeepestUnder(Element* element, Point p) {
  if (element == nullptr || !element->visible || !element->hitTestVisible || !Contains(element->bounds, p)) {
    return nullptr;
  }
  for (std::size_t i = element->children.size(); i-- > 0;) {
    if (Element* hit = DeepestUnder(element->children[i].get(), p)) return hit;
  }
  return element;
}

bool EnabledInChain(const Element* element) {
  for (const Element* e = element; e != nullptr; e = e->parent) {
    if (!e->enabled) return false;
  }
  return true;
}

// The walk from `start` up to `stop` (inclusive; the top of the tree when
// `stop` is not on the way). Empty when nothing on it has a tooltip.
TooltipQueryResult SearchChain(Element* start, const Element* stop, Point p) {
  TooltipQueryResult result;
  if (start == nullptr) return result;
  // Overrides are asked below; the start is held so the walk cannot outlive
  // it.
  const std::shared_ptr<Element> hold = start->weak_from_this().lock();
  for (const Element* e = start; e != nullptr; e = e == stop ? nullptr : e->parent) {
    if (!e->disabledReason.empty() && !EnabledInChain(e)) {
      result.text = e->disabledReason;
      return result;
    }
  }
  for (const Element* e = start; e != nullptr; e = e == stop ? nullptr : e->parent) {
    const std::wstring_view text = e->OnQueryTooltip(p);
    if (text.empty()) continue;
    result.text = std::wstring(text);
    result.image = e->OnQueryTooltipImage(p);
    return result;
  }
  return result;
}

}  // namespace

TooltipQueryResult ResolveTooltipQuery(Element* root, Element* fallback, Point point) {
  TooltipQueryResult result = SearchChain(DeepestUnder(root, point), root, point);
  if (result.text.empty()) result = SearchChain(fallback, root, point);
  return result;
}

std::wstring ResolveTooltip(Element* root, Element* fallback, Point point) {
  return ResolveTooltipQuery(root, fallback, point).text;
}

}  // namespace zo::ui
