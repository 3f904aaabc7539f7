#pragma once
// Animated showing and hiding of an element: a fade of its opacity and, for
// elements that rise with motion, a short rise into place. Owned by the
// element (Element::SetPresentationMotion); hiding fades out in place before
// the element stops painting.
//
// UI thread only.

#include "zo/ui/motion_target.h"
#include "zo/ui/motion_value.h"

namespace zo::ui {

class Element;

class PresentationMotion final : public MotionTarget {
 public:
  explicit PresentationMotion(Element* owner) : owner(owner) {}

  // Starts showing: from transparent and lowered, unless a fade-out is under
  // way, which is then reversed from where it stands.
  void Present();
  // Advances both values; true while the opacity or, once it settled, the rise
  // still moves. Requests a repaint of the owner every call.
  bool AdvanceMotion(double seconds) override;

  Element* owner;             // not owning; the owner owns this
  MotionValue opacity{1.0f};  // 0 transparent .. 1 opaque
  MotionValue rise{0.0f};     // 1 fully lowered .. 0 in place
  bool dismissing = false;    // hidden and still fading out
};

}  // namespace zo::ui
