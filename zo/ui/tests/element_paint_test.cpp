#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/ui/chrome_painter.h"
#include "zo/ui/element.h"
#include "zo/ui/motion_target.h"
#include "zo/ui/presentation_motion.h"
#include "zo/ui/tests/element_test_support.h"

namespace zo::ui {
namespace {

using testing::RecordingRenderer;

// Marks its content and foreground in the renderer's log.
class Marked : public Element {
 public:
  explicit Marked(std::string tag) : tag_(std::move(tag)) {}
  void OnPaint(Renderer& r) override {
    r.FillRect(Rect{}, Color{0, 0, 0, 1});
    log("paint " + tag_, r);
  }
  void OnPaintForeground(Renderer& r) override { log("foreground " + tag_, r); }
  void OnHoverChanged(bool h) override { hoverCalls.push_back(h); }
  std::vector<bool> hoverCalls;

 private:
  void log(const std::string& line, Renderer& r) { static_cast<RecordingRenderer&>(r).calls.push_back(line); }
  std::string tag_;
};

class CapturingPainter final : public ChromePainter {
 public:
  Rect DrawPrimitive(Renderer&, ChromePrimitive primitive, const ChromeOptions& o) const override {
    primitives.push_back(primitive);
    options.push_back(o);
    return o.rect;
  }
  mutable std::vector<ChromePrimitive> primitives;
  mutable std::vector<ChromeOptions> options;
};

class PainterGuard {
 public:
  explicit PainterGuard(const ChromePainter* painter) : previous_(gChromePainter) {
    gChromePainter = painter;
  }
  ~PainterGuard() { gChromePainter = previous_; }

 private:
  const ChromePainter* previous_;
};

std::shared_ptr<Marked> At(const char* tag, Rect bounds) {
  auto e = std::make_shared<Marked>(tag);
  e->bounds = bounds;
  return e;
}

TEST(ElementPaintTest, PaintOrderAndStackBalance) {
  auto panel = At("panel", Rect{0, 0, 100, 100});
  panel->style.background = Color{1, 0, 0, 1};
  panel->clipChildren = true;
  auto child = At("child", Rect{50, 50, 100, 100});  // runs past the panel
  panel->AddChild(child);
  RecordingRenderer r;
  panel->Paint(r);
  const std::vector<std::string> expected = {
      "PushOpacity 1",
      "FillRect (0,0,100,100) a=1",  // background, before the clip
      "PushClip (0,0,100,100)",
      "FillRect (0,0,0,0) a=1",
      "paint panel",
      "PushOpacity 1",
      "FillRect (0,0,0,0) a=1",
      "paint child",
      "foreground child",
      "PopOpacity",
      "foreground panel",
      "PopClip",
      "PopOpacity",
  };
  EXPECT_EQ(r.calls, expected);
  EXPECT_EQ(panel->dirty & kDirtyPaint, kDirtyNone);
  EXPECT_EQ(child->dirty & kDirtyPaint, kDirtyNone);
}

TEST(ElementPaintTest, SkippedElementsDrawNothingAndKeepTheirPaintBit) {
  struct Case {
    const char* what;
    Rect bounds;
    bool visible;
    bool suppressed;
  } cases[] = {
      {"zero width", {0, 0, 0, 10}, true, false},
      {"zero height", {0, 0, 10, 0}, true, false},
      {"hidden", {0, 0, 10, 10}, false, false},
      {"suppressed", {0, 0, 10, 10}, true, true},
  };
  for (const Case& c : cases) {
    auto e = At("e", c.bounds);
    e->visible = c.visible;
    e->paintSuppressed = c.suppressed;
    RecordingRenderer r;
    e->Paint(r);
    EXPECT_TRUE(r.calls.empty()) << c.what;
    EXPECT_EQ(e->dirty & kDirtyPaint, kDirtyPaint) << c.what;
  }
}

TEST(ElementPaintTest, OpacityMultipliesAndOnlyTheTopmostDisabledElementDims) {
  const float dim = GetTheme().disabledOpacity;
  struct Case {
    const char* what;
    bool panelEnabled;
    bool childEnabled;
    float panelOpacity;
    float childOpacity;
    float expectedChild;  // cumulative opacity seen by the child's content
  } cases[] = {
      {"both enabled, halves multiply", true, true, 0.5f, 0.5f, 0.25f},
      {"disabled child of an enabled panel", true, false, 1, 1, dim},
      {"disabled panel and child dim once", false, false, 1, 1, dim},
      {"enabled child of a disabled panel", false, true, 1, 1, dim},
  };
  for (const Case& c : cases) {
    auto panel = At("panel", Rect{0, 0, 100, 100});
    auto child = At("child", Rect{0, 0, 10, 10});
    panel->AddChild(child);
    panel->enabled = c.panelEnabled;
    child->enabled = c.childEnabled;
    panel->style.opacity = c.panelOpacity;
    child->style.opacity = c.childOpacity;
    RecordingRenderer r;
    panel->Paint(r);
    ASSERT_EQ(r.drawOpacities.size(), 2u) << c.what;
    EXPECT_FLOAT_EQ(r.drawOpacities[1], c.expectedChild) << c.what;
  }
}

TEST(ElementPaintTest, FadingElementPaintsUntilTheFadeSettles) {
  const bool motionWas = SystemMotionEnabled();
  SetSystemAccessibilityState(SystemHighContrast(), true);
  auto parent = At("parent", Rect{0, 0, 100, 100});
  auto e = At("fading", Rect{0, 0, 50, 50});
  parent->AddChild(e);
  e->SetPresentationMotion(true);
  e->SetVisible(false);
  AdvanceThreadMotion(0.05);
  {
    RecordingRenderer r;
    parent->Paint(r);
    ASSERT_EQ(r.drawOpacities.size(), 2u);
    EXPECT_FLOAT_EQ(r.drawOpacities[1], e->PresentationOpacity());
    EXPECT_GT(r.drawOpacities[1], 0);
    EXPECT_LT(r.drawOpacities[1], 1);
  }
  for (int i = 0; i < 10; ++i) AdvanceThreadMotion(0.05);
  {
    RecordingRenderer r;
    parent->Paint(r);
    EXPECT_EQ(r.drawOpacities.size(), 1u);  // the parent only
  }
  SetSystemAccessibilityState(SystemHighContrast(), motionWas);
}

TEST(ElementPaintTest, RisingElementsShiftByTheNearestMotionsRise) {
  const bool motionWas = SystemMotionEnabled();
  SetSystemAccessibilityState(SystemHighContrast(), true);
  auto panel = At("panel", Rect{0, 0, 100, 100});
  auto riser = At("riser", Rect{0, 0, 10, 10});
  riser->risesWithMotion = true;
  panel->AddChild(riser);
  {
    RecordingRenderer r;  // no motion up the chain: no transform
    panel->Paint(r);
    EXPECT_TRUE(r.Matching("PushTransform").empty());
  }
  panel->visible = false;
  panel->SetPresentationMotion(true);
  panel->SetVisible(true);
  {
    RecordingRenderer r;
    panel->Paint(r);
    const std::vector<std::string> pushes = r.Matching("PushTransform");
    ASSERT_EQ(pushes.size(), 1u);  // the panel itself does not rise
    EXPECT_EQ(pushes[0], "PushTransform 0 " + RecordingRenderer::Num(GetTheme().presentRise));
    EXPECT_EQ(r.transformDepth, 0);
  }
  for (int i = 0; i < 10; ++i) AdvanceThreadMotion(0.1);
  {
    RecordingRenderer r;  // settled: rise 0, no transform
    panel->Paint(r);
    EXPECT_TRUE(r.Matching("PushTransform").empty());
  }
  SetSystemAccessibilityState(SystemHighContrast(), motionWas);
}

TEST(ElementPaintTest, BackgroundGoesThroughTheChromePainter) {
  struct Case {
    const char* what;
    Color background;
    float borderWidth;
    Color border;
    float radius;
    std::vector<std::string> expected;
  } cases[] = {
      {"border only", {0, 0, 0, 0}, 1, {0, 0, 0, 1}, 0, {"DrawRect (0,0,20,10) a=1 w=1"}},
      {"no border width", {0, 0, 0, 0}, 0, {0, 0, 0, 1}, 0, {}},
      {"invisible border", {0, 0, 0, 0.0005f}, 2, {0, 0, 0, 0.0005f}, 0, {}},
      {"rounded fill and border",
       {1, 1, 1, 1},
       1,
       {0, 0, 0, 1},
       4,
       {"FillRoundedRect (0,0,20,10) a=1 r=4", "DrawRoundedRect (0,0,20,10) a=1 r=4 w=1"}},
      {"radius 0.5 is square", {1, 1, 1, 0.5f}, 0, {}, 0.5f, {"FillRect (0,0,20,10) a=0.5"}},
  };
  for (const Case& c : cases) {
    auto e = std::make_shared<Element>();
    e->bounds = Rect{0, 0, 20, 10};
    e->style.background = c.background;
    e->style.borderWidth = c.borderWidth;
    e->style.border = c.border;
    e->style.cornerRadius = c.radius;
    RecordingRenderer r;
    e->Paint(r);
    std::vector<std::string> draws;
    for (const std::string& line : r.calls) {
      if (line.find("Rect") != std::string::npos && line.rfind("Push", 0) != 0) draws.push_back(line);
    }
    EXPECT_EQ(draws, c.expected) << c.what;
  }
}

TEST(ElementPaintTest, ChromeOptionsCarryRolesStateAndMaterial) {
  CapturingPainter painter;
  PainterGuard guard(&painter);
  const Theme& theme = GetTheme();
  auto panel = std::make_shared<Element>();
  auto e = std::make_shared<Element>();
  panel->AddChild(e);
  panel->bounds = Rect{0, 0, 100, 100};
  e->bounds = Rect{1, 2, 30, 40};
  e->style.background = Color{1, 0, 0, 1};
  e->style.backgroundRole = &Theme::accent;
  e->style.border = Color{0, 1, 0, 1};
  e->style.borderRole = &Theme::border;
  e->style.borderWidth = 7;
  e->style.borderWidthRole = &Theme::borderWidth;
  e->style.cornerRadius = 9;
  e->style.cornerRadiusRole = &Theme::cornerRadius;
  e->style.material = static_cast<SurfaceMaterial>(2);
  panel->enabled = false;
  RecordingRenderer r;
  panel->Paint(r);
  ASSERT_EQ(painter.options.size(), 1u);
  const ChromeOptions& o = painter.options[0];
  EXPECT_EQ(painter.primitives[0], ChromePrimitive::Panel);
  EXPECT_TRUE(testing::SameRect(o.rect, e->bounds));
  EXPECT_EQ(o.state, kChromeStateDisabled);  // an ancestor is disabled
  EXPECT_EQ(o.fill, theme.accent);
  EXPECT_EQ(o.stroke, theme.border);
  EXPECT_EQ(o.strokeWidth, theme.borderWidth);
  EXPECT_EQ(o.cornerRadius, theme.cornerRadius);
  EXPECT_EQ(o.material, static_cast<SurfaceMaterial>(2));
  EXPECT_EQ(o.variant, 0);
  EXPECT_EQ(o.inset, 0);
}

TEST(ElementHitTestTest, EdgesOrderAndExclusions) {
  auto root = At("root", Rect{0, 0, 100, 100});
  auto below = At("below", Rect{10, 10, 50, 50});
  auto above = At("above", Rect{30, 30, 50, 50});
  root->AddChild(below);
  root->AddChild(above);
  auto button = At("button", Rect{0, 80, 20, 20});
  auto icon = At("icon", Rect{0, 80, 10, 10});
  button->AddChild(icon);
  root->AddChild(button);

  EXPECT_EQ(root->HitTest(Point{0, 0}), root.get());     // left and top edges hit
  EXPECT_EQ(root->HitTest(Point{100, 50}), nullptr);     // right edge does not
  EXPECT_EQ(root->HitTest(Point{50, 100}), nullptr);     // nor the bottom edge
  EXPECT_EQ(root->HitTest(Point{40, 40}), above.get());  // the later child wins
  EXPECT_EQ(root->HitTest(Point{15, 15}), below.get());
  EXPECT_EQ(root->HitTest(Point{5, 85}), icon.get());

  button->enabled = false;  // hides itself and everything in it
  EXPECT_EQ(root->HitTest(Point{5, 85}), root.get());
  button->enabled = true;
  button->hitTestVisible = false;
  EXPECT_EQ(root->HitTest(Point{5, 85}), root.get());
  button->hitTestVisible = true;

  // A container that is not hit itself lets the pointer fall through.
  above->hitTestSelf = false;
  EXPECT_EQ(root->HitTest(Point{40, 40}), below.get());
  root->hitTestSelf = false;
  EXPECT_EQ(root->HitTest(Point{90, 20}), nullptr);
}

TEST(ElementHitTestTest, CoordinatesRoundTripAndHoverNotifiesOnce) {
  auto e = At("e", Rect{12.5f, -3, 40, 40});
  const Point p{100.25f, 7};
  EXPECT_EQ(e->ToLocal(p), (Point{87.75f, 10}));
  EXPECT_EQ(e->ToWindow(e->ToLocal(p)), p);

  e->dirty = kDirtyNone;
  e->SetHovered(true);
  e->SetHovered(true);
  EXPECT_EQ(e->hoverCalls, (std::vector<bool>{true}));
  EXPECT_EQ(e->dirty, kDirtyPaint);
  e->SetHovered(false);
  EXPECT_EQ(e->hoverCalls, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace zo::ui
