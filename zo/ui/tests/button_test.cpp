// Buttons and icon glyphs: face colours by kind and painter, the press
// gesture, keys, disabled chains, hover fading and content layout.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "zo/core/active_theme.h"
#include "zo/ui/button.h"
#include "zo/ui/constraints.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/icon_glyph.h"
#include "zo/ui/motion_target.h"
#include "zo/ui/renderer.h"
#include "zo/ui/tests/control_test_support.h"

namespace zo::ui {
namespace {

using testing::PainterScope;
using testing::RecordingChromePainter;
using testing::ShapeRecorder;

constexpr Constraints kLoose{0, 100000000.0f, 0, 100000000.0f};
constexpr const char* kIcon = "<svg viewBox='0 0 24 24'><path d='M4 4h16v16H4z'/></svg>";

// A root panel holding one button at (10, 10, 100, 30).
struct Scene {
  Scene() {
    panel->bounds = Rect{0, 0, 300, 200};
    button->bounds = Rect{10, 10, 100, 30};
    button->onClick = [this] { ++clicks; };
    panel->AddChild(button);
    host.SetRoot(panel);
  }
  std::shared_ptr<Element> panel = std::make_shared<Element>();
  std::shared_ptr<Button> button = std::make_shared<Button>(L"Render");
  HeadlessHost host;
  int clicks = 0;
};

constexpr Point kInside{50, 25};

PointerEvent Press(Point at, PointerButton button) {
  PointerEvent e;
  e.position = at;
  e.button = button;
  return e;
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
constexpr Point kOutside{200, 150};

TEST(ButtonFaceTest, ColoursFollowKindStateAndPainter) {
  const Theme& theme = GetTheme();
  RecordingChromePainter painter;
  const PainterScope scope(&painter);
  auto b = std::make_shared<Button>(L"OK");

  EXPECT_EQ(b->ResolvedFaceColor(), ControlFaceColor(theme));
  b->hovered = true;
  EXPECT_EQ(b->ResolvedFaceColor(), theme.hoverBackground);
  b->hovered = false;
  b->primary = true;
  EXPECT_EQ(b->ResolvedFaceColor(), theme.accent);
  b->pressedInside = true;
  EXPECT_EQ(b->ResolvedFaceColor(), theme.accentPressed);
  b->warning = true;
  b->destructive = true;  // warning wins
  EXPECT_EQ(b->ResolvedFaceColor(), theme.warning.Lerp(theme.windowBackground, 0.25f));
  b->pressedInside = false;
  b->primary = false;
  b->toggle = true;
  b->checked = true;
  EXPECT_EQ(b->ResolvedFaceColor(), theme.selectionBackground);
  b->SetEnabled(false);
  EXPECT_EQ(b->ResolvedFaceColor(), theme.fieldBackground);

  // A painter without filled default actions: primary looks like any button.
  painter.filled = false;
  auto p = std::make_shared<Button>(L"OK");
  p->primary = true;
  EXPECT_EQ(p->ResolvedFaceColor(), theme.windowBackground);
  p->hovered = true;
  EXPECT_EQ(p->ResolvedFaceColor(), theme.hoverBackground);
  p->pressedInside = true;
  EXPECT_EQ(p->ResolvedFaceColor(), theme.windowBackground);
  painter.inverts = true;
  EXPECT_EQ(p->ResolvedFaceColor(), theme.accent);
}

TEST(ButtonInputTest, ActivatesOnlyWhenReleasedInsideAfterAPressThere) {
  Scene s;
  s.host.PointerDown(kInside, kPointerButtonLeft, kKeyModNone);
  EXPECT_TRUE(s.button->pointerDown && s.button->pressedInside && s.button->pressed);
  s.host.PointerMove(kOutside, kKeyModNone);
  EXPECT_FALSE(s.button->pressedInside);
  s.host.PointerUp(kOutside, kPointerButtonLeft, kKeyModNone);
  EXPECT_EQ(s.clicks, 0);
  EXPECT_FALSE(s.button->pointerDown || s.button->pressed);

  s.host.PointerDown(kInside, kPointerButtonLeft, kKeyModNone);
  s.host.PointerMove(kOutside, kKeyModNone);
  s.host.PointerMove(kInside, kKeyModNone);
  EXPECT_TRUE(s.button->pressedInside);
  s.host.PointerUp(kInside, kPointerButtonLeft, kKeyModNone);
  EXPECT_EQ(s.clicks, 1);

  // A release on the button after a press elsewhere does nothing.
  s.host.PointerDown(kOutside, kPointerButtonLeft, kKeyModNone);
  s.host.PointerUp(kInside, kPointerButtonLeft, kKeyModNone);
  EXPECT_EQ(s.clicks, 1);
  // Secondary presses are not the button's.
  EXPECT_FALSE(s.button->OnPointerDown(Press(kInside, kPointerButtonRight)));
}

TEST(ButtonInputTest, CancelEndsThePressWithoutActivating) {
  Scene s;
  s.host.PointerDown(kInside, kPointerButtonLeft, kKeyModNone);
  EXPECT_TRUE(s.host.CancelPointerGesture());
  EXPECT_FALSE(s.button->pointerDown || s.button->pressedInside || s.button->pressed);
  EXPECT_FALSE(s.button->OnPointerCancel(PointerEvent{}));  // nothing left to cancel
  EXPECT_EQ(s.clicks, 0);
}

TEST(ButtonInputTest, KeysActivateAndDownOnlyOpensMenus) {
  Scene s;
  s.host.SetFocus(s.button.get());
  EXPECT_TRUE(s.host.KeyDown(13, kKeyModNone, false));
  EXPECT_TRUE(s.host.KeyDown(32, kKeyModShift, false));  // modifiers are not checked
  EXPECT_EQ(s.clicks, 2);
  EXPECT_FALSE(s.button->OnKeyDown(KeyEvent{40}));
  EXPECT_EQ(s.clicks, 2);
  s.button->opensMenu = true;
  EXPECT_TRUE(s.button->OnKeyDown(KeyEvent{40}));
  EXPECT_EQ(s.clicks, 3);
  EXPECT_FALSE(s.button->OnKeyDown(KeyEvent{65}));
}

TEST(ButtonInputTest, ToggleFlipsCheckedBeforeTheCallback) {
  Scene s;
  s.button->toggle = true;
  bool seen = false;
  s.button->onClick = [&] { seen = s.button->checked; };
  s.host.Click(kInside, kKeyModNone);
  EXPECT_TRUE(seen);
  s.button->OnKeyDown(KeyEvent{13});
  EXPECT_FALSE(s.button->checked);
}

TEST(ButtonInputTest, DisabledButtonOrPanelIgnoresInputAndShowsNoRing) {
  RecordingChromePainter painter;
  const PainterScope scope(&painter);
  const Theme& theme = GetTheme();
  for (bool disablePanel : {false, true}) {
    Scene s;
    (disablePanel ? static_cast<Element&>(*s.panel) : *s.button).SetEnabled(false);
    s.host.Click(kInside, kKeyModNone);
    EXPECT_FALSE(s.button->OnPointerDown(Press(kInside, kPointerButtonLeft)));
    EXPECT_FALSE(s.button->OnKeyDown(KeyEvent{13}));
    EXPECT_EQ(s.clicks, 0);

    s.button->showsFocusRing = true;
    painter.calls.clear();
    ShapeRecorder r;
    s.button->OnPaintBackground(r);
    s.button->OnPaint(r);
    EXPECT_TRUE(painter.Of(ChromePrimitive::FocusRing).empty());
    const auto faces = painter.Of(ChromePrimitive::Group);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].options.fill, theme.fieldBackground);
    EXPECT_EQ(faces[0].options.stroke, theme.controlBorder);
    EXPECT_NE(faces[0].options.state & kChromeStateDisabled, 0);
    EXPECT_FALSE(faces[0].options.raised);
    EXPECT_EQ(painter.Of(ChromePrimitive::Content).size(), 1u);
  }
}

TEST(ButtonPaintTest, FocusRingBorderAndFlatFaces) {
  RecordingChromePainter painter;
  const PainterScope scope(&painter);
  const Theme& theme = GetTheme();
  ShapeRecorder r;

  auto b = std::make_shared<Button>(L"Save");
  b->bounds = Rect{0, 0, 80, 30};
  b->showsFocusRing = true;
  b->OnPaintBackground(r);
  auto face = painter.Of(ChromePrimitive::Group);
  ASSERT_EQ(face.size(), 1u);
  EXPECT_EQ(face[0].options.stroke, theme.border);  // transparent style border: the theme's border
  EXPECT_FLOAT_EQ(face[0].options.strokeWidth, theme.borderWidth);
  EXPECT_TRUE(face[0].options.raised);
  auto ring = painter.Of(ChromePrimitive::FocusRing);
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_TRUE(SameRect(ring[0].options.rect, Rect{1, 1, 78, 28}));
  EXPECT_EQ(ring[0].options.stroke, theme.focusRing);
  EXPECT_FLOAT_EQ(ring[0].options.cornerRadius, theme.largeCornerRadius);

  painter.calls.clear();
  b->primary = true;
  b->OnPaintBackground(r);
  face = painter.Of(ChromePrimitive::Group);
  EXPECT_FLOAT_EQ(face[0].options.strokeWidth, 0);  // a filled primary has no border
  EXPECT_NE(face[0].options.state & kChromeStatePrimary, 0);
  EXPECT_EQ(painter.Of(ChromePrimitive::FocusRing)[0].options.stroke,
            ReadableInkOn(theme.accent, theme.textOnAccent, theme.text));

  painter.calls.clear();
  auto flat = std::make_shared<Button>(L"More");
  flat->flat = true;
  flat->OnPaintBackground(r);
  EXPECT_TRUE(painter.calls.empty());  // no face at rest
  flat->hovered = true;
  flat->OnPaintBackground(r);
  ASSERT_EQ(painter.Of(ChromePrimitive::Group).size(), 1u);
  EXPECT_EQ(painter.Of(ChromePrimitive::Group)[0].options.fill, theme.hoverBackground);
  flat->pressedInside = true;
  flat->OnPaintBackground(r);
  EXPECT_EQ(painter.Of(ChromePrimitive::Button).size(), 1u);
}

TEST(ButtonPaintTest, LongCaptionNarrowsTheSideInsetBeforeTrimming) {
  Renderer renderer;
  ASSERT_TRUE(renderer.InitializeOffscreen(200, 40, 96));
  ASSERT_TRUE(renderer.BeginDraw());
  renderer.SetTextFitDiagnostics(true);
  auto b = std::make_shared<Button>(L"A caption far too long for a narrow button");
  b->bounds = Rect{0, 0, 120, 30};
  b->OnPaint(renderer);
  renderer.EndDraw();
  const auto& overflows = renderer.TextOverflows();
  ASSERT_EQ(overflows.size(), 1u);
  const std::wstring& line = overflows[0];
  // 120 wide less the narrowed inset of 4 on each side.
  const std::wstring tail = L" dip in 112";
  ASSERT_GE(line.size(), tail.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << std::string(line.begin(), line.end());
}

TEST(ButtonMeasureTest, SizesFromCaptionIconAndSquareSide) {
  const Theme& theme = GetTheme();
  auto plain = std::make_shared<Button>(L"Export");
  const Size s = plain->OnMeasure(kLoose);
  EXPECT_FLOAT_EQ(s.height, theme.buttonHeight);
  auto withIcon = std::make_shared<Button>(L"Export");
  withIcon->icon = kIcon;
  EXPECT_FLOAT_EQ(withIcon->OnMeasure(kLoose).width,
                  s.width + theme.iconSize + theme.spacingXS + theme.spacingXXS);
  auto square = std::make_shared<IconButton>(L"", 24);
  EXPECT_FLOAT_EQ(square->OnMeasure(kLoose).width, 24 * UiScale());
  EXPECT_FLOAT_EQ(square->OnMeasure(kLoose).height, 24 * UiScale());
  square->fixedSize = Size{30, 0};
  EXPECT_FLOAT_EQ(square->OnMeasure(kLoose).width, 30);
  EXPECT_FLOAT_EQ(square->OnMeasure(Constraints{0, 20, 0, 20}).height, 20);
}

TEST(ButtonHoverTest, FadesOnlyWhenAnimated) {
  RecordingChromePainter painter;
  const PainterScope scope(&painter);
  auto still = std::make_shared<Button>(L"A");
  still->SetHovered(true);
  EXPECT_EQ(still->ResolvedFaceColor(), GetTheme().hoverBackground);
  EXPECT_FALSE(still->InMotion());

  if (!SystemMotionEnabled()) GTEST_SKIP() << "system motion is off";
  auto eased = std::make_shared<Button>(L"B");
  eased->animatesHover = true;
  eased->SetHovered(true);
  EXPECT_TRUE(eased->InMotion());
  EXPECT_FLOAT_EQ(eased->hoverMotion.DurationMs(), GetTheme().fastDurationMs);
  AdvanceThreadMotion(0.045);
  EXPECT_GT(eased->hoverMotion.Value(), 0.0f);
  EXPECT_LT(eased->hoverMotion.Value(), 1.0f);
  AdvanceThreadMotion(0.05);
  EXPECT_FLOAT_EQ(eased->hoverMotion.Value(), 1.0f);
  EXPECT_FALSE(eased->InMotion());
}

TEST(IconGlyphTest, DrawsACentredSquareInTheResolvedForeground) {
  auto glyph = std::make_shared<IconGlyph>(kIcon, 16);
  EXPECT_FLOAT_EQ(glyph->OnMeasure(kLoose).width, 16 * UiScale());
  glyph->bounds = Rect{0, 0, 40, 20};
  ShapeRecorder r;
  glyph->OnPaint(r);
  ASSERT_EQ(r.icons.size(), 1u);
  EXPECT_TRUE(SameRect(r.icons[0].rect, Rect{10, 0, 20, 20}));
  EXPECT_EQ(r.icons[0].color, GetTheme().textMuted);
  glyph->dirty = kDirtyNone;
  glyph->SetIcon(kIcon);
  EXPECT_EQ(glyph->dirty, kDirtyNone);
}

}  // namespace
}  // namespace zo::ui
