#include "zo/ui/dialog_card.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/ui/chrome_painter.h"
#include "zo/ui/dialog_chrome.h"
#include "zo/ui/dialog_chrome_overlay.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/tests/element_test_support.h"

namespace zo::ui {
namespace {

// Records primitives; optionally draws dialogs as small windows.
class RecordingPainter final : public ChromePainter {
 public:
  Rect DrawPrimitive(Renderer&, ChromePrimitive primitive, const ChromeOptions& options) const override {
    drawn.push_back({primitive, options.rect});
    return Rect{options.rect.x + 1, options.rect.y + 1, options.rect.width - 2, options.rect.height - 2};
  }
  bool UsesWindowChrome() const override { return windowChrome; }
  Thickness WindowFrameInsets() const override { return {3, 5, 3, 2}; }
  Thickness OverlayShadowInsets() const override { return shadow; }

  struct Drawn {
    ChromePrimitive primitive;
    Rect rect;
  };
  mutable std::vector<Drawn> drawn;
  bool windowChrome = false;
  Thickness shadow;
};

class PainterGuard {
 public:
  explicit PainterGuard(const ChromePainter* painter) : saved_(gChromePainter) { gChromePainter = painter; }
  ~PainterGuard() { gChromePainter = saved_; }

 private:
  const ChromePainter* saved_;
};

TEST(DialogCardTest, PlainChromeShowsTheTitleLabelAndPlacesContentBelowIt) {
  const Theme& theme = GetTheme();
  EXPECT_EQ(DialogCaptionBandHeight(), 0);
  EXPECT_EQ(DialogContentFrameInset(), 0);
  auto card = std::make_shared<DialogCard>();
  auto label = std::make_shared<Element>();
  auto content = std::make_shared<Element>();
  label->visible = false;
  card->BindStandardTitleLabel(label, 20);
  card->BindContentTopInset(content, 4);
  EXPECT_TRUE(label->visible);
  EXPECT_TRUE(label->anchors.anchored);
  EXPECT_EQ(label->anchors.top, theme.spacingM);
  EXPECT_EQ(label->anchors.height, theme.titleFontSize + theme.spacingXS);
  EXPECT_FLOAT_EQ(card->ContentTopInset(), theme.spacingM + theme.titleFontSize + theme.spacingS);
  EXPECT_FLOAT_EQ(content->anchors.top, card->ContentTopInset() + 4 * UiScale());

  // A plain binding stops the card from placing the label; its placement stays.
  card->BindTitleLabel(label);
  label->anchors.top = 99;
  card->SyncThemeLayout();
  EXPECT_EQ(label->anchors.top, 99);
}

TEST(DialogCardTest, WindowChromeHidesTheLabelAndPaintsACaptionBand) {
  RecordingPainter painter;
  painter.windowChrome = true;
  PainterGuard guard(&painter);
  auto card = std::make_shared<DialogCard>();
  auto label = std::make_shared<Element>();
  card->BindStandardTitleLabel(label, 20);
  EXPECT_FALSE(label->visible);
  EXPECT_FLOAT_EQ(card->ContentTopInset(), GetTheme().captionHeight + 5 + GetTheme().spacingXS);

  card->SetTitle(L"Export");
  card->bounds = Rect{10, 10, 400, 300};
  testing::RecordingRenderer r;
  card->OnPaintBackground(r);
  ASSERT_GE(painter.drawn.size(), 3u);
  EXPECT_EQ(painter.drawn[0].primitive, ChromePrimitive::Window);
  EXPECT_EQ(painter.drawn[1].primitive, ChromePrimitive::CaptionBand);
  bool close = false;
  bool minimize = false;
  for (const auto& d : painter.drawn) close |= d.primitive == ChromePrimitive::CaptionClose;
  for (const auto& d : painter.drawn) minimize |= d.primitive == ChromePrimitive::CaptionMinimize;
  EXPECT_TRUE(close);
  EXPECT_FALSE(minimize);
}

TEST(DialogCardTest, CenteredSizeIsHeldToTheRoomAndNeverNegative) {
  struct Case {
    Rect bounds;
    Size wanted;
    float margin;
    Size expected;
  } cases[] = {
      {{0, 0, 500, 300}, {600, 400}, 24, {452, 252}},
      {{0, 0, 30, 20}, {600, 400}, 24, {0, 0}},  // window smaller than the margins
      {{0, 0, 500, 300}, {-5, 100}, 0, {0, 100}},
      {{0, 0, -10, 300}, {100, 100}, 0, {0, 100}},
  };
  for (const Case& c : cases) {
    auto card = std::make_shared<DialogCard>();
    card->SetCenteredSizeWithin(c.bounds, c.wanted, c.margin);
    EXPECT_EQ(card->anchors.width, c.expected.width);
    EXPECT_EQ(card->anchors.height, c.expected.height);
    EXPECT_EQ(card->anchors.pivotX, 0.5f);
  }
  auto card = std::make_shared<DialogCard>();
  card->SetCenteredSizeWithin({0, 0, 500, 300}, {600, 400}, 24);
  card->dirty = kDirtyNone;
  card->SetCenteredSizeWithin({0, 0, 500, 300}, {600, 400}, 24);
  EXPECT_EQ(card->dirty, kDirtyNone);
  card->SetTitle(L"");
  EXPECT_EQ(card->dirty, kDirtyNone);
}

TEST(DialogCardTest, OverlayCardGrowsByTheShadowInsets) {
  RecordingPainter painter;
  painter.shadow = {4, 2, 4, 6};
  PainterGuard guard(&painter);
  testing::RecordingRenderer r;
  DrawOverlayCard(r, Rect{100, 100, 200, 100}, L"ignored");
  ASSERT_EQ(painter.drawn.size(), 1u);
  EXPECT_EQ(painter.drawn[0].primitive, ChromePrimitive::Popup);
  EXPECT_TRUE(testing::SameRect(painter.drawn[0].rect, Rect{96, 98, 208, 108}));
}

TEST(DialogCardTest, OnlyAScrimParentGetsPresentationMotion) {
  for (bool scrim : {true, false}) {
    testing::FakeWindow window;
    auto root = std::make_shared<Element>();
    auto overlay = std::make_shared<Element>();
    if (scrim) {
      overlay->style.backgroundRole = &Theme::scrim;
    } else {
      overlay->style.background = Color{0, 0, 0, 0.5f};
    }
    overlay->AddChild(std::make_shared<DialogCard>());
    root->AddChild(overlay);
    window.SetRoot(root);
    EXPECT_EQ(overlay->presentationMotion != nullptr, scrim);
  }
}

// Root with a focusable field and an overlay holding a focusable button.
struct OverlayTree {
  OverlayTree() {
    root = std::make_shared<Element>();
    field = std::make_shared<Element>();
    overlay = std::make_shared<Element>();
    inside = std::make_shared<Element>();
    for (Element* e : {field.get(), inside.get()}) e->focusable = true;
    overlay->AddChild(inside);
    overlay->visible = false;
    root->AddChild(field);
    root->AddChild(overlay);
    host.SetRoot(root);
  }
  HeadlessHost host;
  std::shared_ptr<Element> root, field, overlay, inside;
  bool shown = false;
};

TEST(DialogCardTest, OverlayGivesFocusBackOnHide) {
  OverlayTree t;
  t.host.SetFocus(t.field.get());
  ShowOverlay(*t.overlay, t.shown);
  EXPECT_TRUE(t.shown);
  EXPECT_TRUE(t.overlay->visible);
  t.host.SetFocus(t.inside.get());
  ShowOverlay(*t.overlay, t.shown);  // again while shown: keeps the first
  EXPECT_TRUE(HideOverlay(*t.overlay, t.shown));
  EXPECT_FALSE(t.overlay->visible);
  EXPECT_EQ(t.host.FocusElement(), t.field.get());
  EXPECT_FALSE(HideOverlay(*t.overlay, t.shown));
}

TEST(DialogCardTest, OverlayRestoresNothingFromInsideOrForADestroyedElement) {
  {
    OverlayTree t;
    t.overlay->visible = true;
    t.host.SetFocus(t.inside.get());
    ShowOverlay(*t.overlay, t.shown);
    t.host.SetFocus(nullptr);
    EXPECT_TRUE(HideOverlay(*t.overlay, t.shown));
    EXPECT_EQ(t.host.FocusElement(), nullptr);
  }
  {
    OverlayTree t;
    t.host.SetFocus(t.field.get());
    ShowOverlay(*t.overlay, t.shown);
    t.root->RemoveChild(t.field.get());
    t.field.reset();
    EXPECT_TRUE(HideOverlay(*t.overlay, t.shown));
    EXPECT_EQ(t.host.FocusElement(), nullptr);
  }
  {
    OverlayTree t;
    t.host.SetFocus(t.field.get());
    ShowOverlay(*t.overlay, t.shown);
    auto elsewhere = std::make_shared<Element>();
    elsewhere->AddChild(t.field);  // another tree now
    EXPECT_TRUE(HideOverlay(*t.overlay, t.shown));
    EXPECT_EQ(t.host.FocusElement(), nullptr);
  }
}

}  // namespace
}  // namespace zo::ui
