#pragma once
// A panel that lines its visible children up along one axis with a gap
// between neighbours, lets children with a grow factor take spare room and
// shrinks children with a shrink factor when room is short, never below their
// minimum size plus margins. Across the axis each child is placed by
// `crossAlignment`. Nothing is rounded and nothing is clipped: children that
// cannot shrink further run past the panel's end.
//
// Runs on the UI thread only.

#include <cstdint>

#include "zo/ui/element.h"
#include "zo/ui/orientation.h"
#include "zo/ui/style.h"

namespace zo::ui {

class StackPanel : public Element {
 public:
  // Placement across the main axis. Values other than Start, Center and End
  // behave as Stretch.
  enum class CrossAlignment : std::int32_t {
    Start = 0,
    Center = 1,
    End = 2,
    Stretch = 3,
  };

  // Spacing 0, no spacing roles, Stretch, no clipping.
  explicit StackPanel(Orientation orientation);

  // Each setter invalidates measure, arrange and paint, even when nothing
  // changes.
  void SetOrientation(Orientation orientation);
  // A fixed gap in dip (multiplied by the interface scale at layout); clears
  // both spacing roles.
  void SetSpacing(float spacing);
  // The gap becomes the theme metric `role` (already scaled); clears the
  // second role and keeps the fixed spacing for when the role is cleared.
  void SetSpacingRole(MetricRole role);
  // The gap becomes `first` plus `second` (when set).
  void SetSpacingRoles(MetricRole first, MetricRole second);

  Orientation GetOrientation() const { return orientation_; }
  float Spacing() const { return spacing_; }
  // The gap between neighbours in pixels, as layout uses it now.
  float EffectiveSpacing() const;

  Size OnMeasure(const Constraints& constraints) override;
  void OnArrange(const Rect& content) override;

  CrossAlignment crossAlignment = CrossAlignment::Stretch;

 private:
  Orientation orientation_;
  float spacing_ = 0;
  MetricRole spacingRole_ = nullptr;
  MetricRole secondSpacingRole_ = nullptr;
};

}  // namespace zo::ui
