#pragma once
// Text elements. Label shows one line, a wrapped paragraph or steady numeric
// text in its element style; CompactLabel is a small tag: a filled strip with
// an accent bar at its left, a rule under it and centred small text. Neither
// takes input, is a tab stop or has a context menu of its own.
//
// Texts are interface text, translated when measured and drawn, unless the
// label is `verbatim`. UI thread only.

#include <string>
#include <string_view>

#include "zo/core/color.h"
#include "zo/core/geometry.h"
#include "zo/core/text_alignment.h"
#include "zo/ui/element.h"

namespace zo::ui {

class Label : public Element {
 public:
  // No padding.
  explicit Label(std::wstring text);
  ~Label() override;

  // Nothing for an equal text. With a fixed width only a wrapping label is
  // measured again (a one-line label just repaints); without one the label
  // is measured again.
  void SetText(std::wstring text);

  Size OnMeasure(const Constraints& constraints) override;
  void OnPaint(Renderer& renderer) override;

  // Owners that write the flags directly invalidate the label themselves.
  std::wstring text;
  bool wrap = false;      // measure and draw as a wrapped paragraph
  bool verbatim = false;  // shown as it is, never translated (file names, user content)
  bool numeric = false;   // digits keep a steady position as the value changes

 private:
  float FontSize() const;
};

class CompactLabel : public Element {
 public:
  // No padding; the text is also the accessible name.
  explicit CompactLabel(std::wstring text);
  ~CompactLabel() override;

  void SetText(std::wstring text);
  // Repaints when any channel changed.
  void SetAccent(Color accent);
  // Sets the style's font size and clears its size role.
  void SetFontSize(float size);
  // Weight does not change the measured size: only repaints.
  void SetBold(bool on);

  // The size a compact label needs for `text`: measured on one line, not
  // bold, at `size` (the theme's small text size when not positive), plus
  // the theme's large spacing in width.
  static Size MeasureWidth(std::wstring_view text, float size, bool verbatim);
  // Paints a compact label into `rect`; nothing for an empty rectangle. An
  // accent with alpha 0.01 or less is drawn in the theme's muted text colour.
  static void Draw(Renderer& renderer, const Rect& rect, std::wstring_view text, Color accent, bool bold,
                   TextAlignment alignment, float size, bool accentBar, bool verbatim);

  Size OnMeasure(const Constraints& constraints) override;
  void OnPaint(Renderer& renderer) override;

  std::wstring text;
  Color accent{0, 0, 0, 1};
  bool bold = false;
};

}  // namespace zo::ui
