#pragma once
// Whether an element can take part in interaction with the user right now:
// shown, enabled and not covered by a modal focus scope. Hosts ask this
// before they hover, press or bubble input to an element, and again after
// each handler, since a handler may hide, disable or move its element.
//
// Both walk the element's ancestors and look up the topmost focus scope of
// `root` (TopmostFocusScope in zo/ui/focus.h). They read fields only and run
// no element code. UI thread only.

namespace zo::ui {

class Element;

// True when `root` is visible, `element` and its ancestors up to `root` are
// visible, `element` lies inside the topmost focus scope of `root` (or
// `root` when there is none), and `element` and all its ancestors are
// enabled. False for a null root or element, and for an element outside
// `root`.
bool CanInteractAccessibly(Element* root, const Element* element);

// True when `root` is visible and the chain of visible elements from
// `element` upwards reaches `root` through the topmost focus scope of `root`
// (or `root` when there is none). Enabled flags do not matter.
bool IsInAccessibleInputScope(Element* root, const Element* element);

}  // namespace zo::ui
