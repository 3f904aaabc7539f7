#pragma once
// A non-interactive element showing one SVG icon in its style's foreground
// colour (the theme's muted text colour when none is set), centred as a
// square in its bounds. UI thread only.

#include "zo/ui/element.h"

namespace zo::ui {

class IconGlyph : public Element {
 public:
  // `icon` is SVG markup that outlives the element; `size` is the side in dip.
  IconGlyph(const char* icon, float size);
  ~IconGlyph() override;

  // Compares the pointer; repaints when it differs.
  void SetIcon(const char* markup);

  Size OnMeasure(const Constraints& constraints) override;
  void OnPaint(Renderer& renderer) override;

  const char* icon = nullptr;  // not owned
  float size = 0;
};

}  // namespace zo::ui
