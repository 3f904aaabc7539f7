#include "zo/ui/accessibility_scope.h"

#include "zo/ui/element.h"
#include "zo/ui/focus.h"

namespace zo::ui {
namespace {

// The walk shared by both questions: visible up to `root`, through the
// topmost scope, and (when asked) enabled up the whole chain. The chain is
// checked first; the scope look-up walks the whole tree.
bool ReachesRootThroughScope(Element* root, const Element* element, bool requireEnabled) {
  if (root == nullptr || element == nullptr || !root->visible) return false;
  for (const Element* e = element;; e = e->parent) {
    if (e == nullptr || !e->visible) return false;
    if (requireEnabled && !e->enabled) return false;
    if (e == root) break;
  }
  if (requireEnabled) {
    for (const Element* e = root->parent; e != nullptr; e = e->parent) {
      if (!e->enabled) return false;
    }
  }
  const Element* scope = TopmostFocusScope(root);
  if (scope == nullptr) return true;  // the root itself
  for (const Element* e = element; e != root; e = e->parent) {
    if (e == scope) return true;
  }
  return scope == root;
}

}  // namespace

bool CanInteractAccessibly(Element* root, const Element* element) {
  return ReachesRootThroughScope(root, element, true);
}

bool IsInAccessibleInputScope(Element* root, const Element* element) {
  return ReachesRootThroughScope(root, element, false);
}

}  // namespace zo::ui
