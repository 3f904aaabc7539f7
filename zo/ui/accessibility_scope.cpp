#include "zo/ui/accessibility_scope.h"

#include "zo/ui/element.h"
#include "zo/ui/focus.h"

namespace zo::ui {
namespace {

// The walk shared by both questions: visible up to `root`, through the
// topmost scope, and (when asked) enabled up the whole chain.
bool ReachesRootThroughScope(Element* root, const Element* element, bool requireEnabled) {
  if (root == nullptr || element == nullptr || !root->visible) return false;
  const Element* scope = TopmostFocusScope(root);
  if (scope == nullptr) scope = root;
  bool throughScope = false;
  const Element* e = element;
  for (;; e = e->parent) {
    if (e == nullptr || !e->visible) return false;
    if (requireEnabled && !e->enabled) return false;
    if (e == scope) throughScope = true;
    if (e == root) break;
  }
  if (!throughScope) return false;
  if (requireEnabled) {
    for (e = root->parent; e != nullptr; e = e->parent) {
      if (!e->enabled) return false;
    }
  }
  return true;
}

}  // namespace

bool CanInteractAccessibly(Element* root, const Element* element) {
  return ReachesRootThroughScope(root, element, true);
}

bool IsInAccessibleInputScope(Element* root, const Element* element) {
  return ReachesRootThroughScope(root, element, false);
}

}  // namespace zo::ui
