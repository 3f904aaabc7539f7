#pragma once
// Test doubles for the controls: a chrome painter that records each primitive
// it is asked for, and a renderer that records plain fills, lines and icons
// with their colours.

#include <memory>
#include <vector>

#include "zo/ui/chrome_painter.h"
#include "zo/ui/renderer.h"

namespace zo::ui::testing {

class RecordingChromePainter final : public ChromePainter {
 public:
  struct Call {
    ChromePrimitive primitive;
    ChromeOptions options;
  };

  Rect DrawPrimitive(Renderer&, ChromePrimitive primitive, const ChromeOptions& options) const override {
    calls.push_back({primitive, options});
    return options.rect;
  }
  bool UsesFilledDefaultAction() const override { return filled; }
  bool InvertsPressedChrome() const override { return inverts; }

  // The calls for one primitive, in order.
  std::vector<Call> Of(ChromePrimitive primitive) const {
    std::vector<Call> out;
    for (const Call& c : calls) {
      if (c.primitive == primitive) out.push_back(c);
    }
    return out;
  }

  bool filled = true;
  bool inverts = false;
  mutable std::vector<Call> calls;
};

// Publishes a painter for the scope of a test.
class PainterScope {
 public:
  explicit PainterScope(const ChromePainter* painter) : saved_(gChromePainter) { gChromePainter = painter; }
  ~PainterScope() { gChromePainter = saved_; }
  PainterScope(const PainterScope&) = delete;
  PainterScope& operator=(const PainterScope&) = delete;

 private:
  const ChromePainter* saved_;
};

class ShapeRecorder final : public Renderer {
 public:
  struct Fill {
    Rect rect;
    Color color;
  };
  struct Line {
    Point a, b;
    Color color;
    float width;
  };
  struct Icon {
    const char* svg;
    Rect rect;
    Color color;
  };
  void FillRect(const Rect& rect, const Color& color) override { fills.push_back({rect, color}); }
  void FillRoundedRect(const Rect& rect, const Color& color, float) override {
    fills.push_back({rect, color});
  }
  void DrawLine(Point a, Point b, const Color& color, float width) override {
    lines.push_back({a, b, color, width});
  }
  void DrawSvgIcon(const char* svg, const Rect& rect, const Color& tint) override {
    icons.push_back({svg, rect, tint});
  }

  std::vector<Fill> fills;
  std::vector<Line> lines;
  std::vector<Icon> icons;
};

}  // namespace zo::ui::testing
