// The headless host's set-up, frames drawn through the off-screen renderer,
// PNG capture, cursors, inspection, recorded menus and root replacement.

#include "zo/ui/headless_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/platform/tests/test_folder.h"
#include "zo/ui/drag_payload.h"
#include "zo/ui/element.h"
#include "zo/ui/image_file.h"
#include "zo/ui/renderer.h"
#include "zo/ui/tests/input_probe.h"

namespace zo::ui {
namespace {

using testing::Filter;
using testing::InputProbe;
using testing::Log;

struct Rgba {
  int r, g, b, a;
};

Rgba PixelAt(const DecodedImage& image, int x, int y) {
  const std::uint32_t p = image.pixels[static_cast<std::size_t>(y) * image.width + x];
  return Rgba{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
              static_cast<int>(p & 0xFF), static_cast<int>(p >> 24)};
}

void ExpectColour(const Rgba& got, const Color& want) {
  EXPECT_NEAR(got.r, want.r * 255.0f, 1.0f);
  EXPECT_NEAR(got.g, want.g * 255.0f, 1.0f);
  EXPECT_NEAR(got.b, want.b * 255.0f, 1.0f);
  EXPECT_EQ(got.a, 255);
}

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

TEST(HeadlessHostSetupTest, CreateResizeAndDpiStoreTheirLimits) {
  HeadlessHost host;
  auto root = std::make_shared<Element>();
  host.SetRoot(root);
  root->dirty = kDirtyNone;
  // Before Create nothing is ready: the size is stored, nothing invalidated.
  EXPECT_FALSE(host.Resize(0, 30));
  EXPECT_EQ(host.width, 1u);
  EXPECT_EQ(host.height, 30u);
  EXPECT_EQ(root->dirty, kDirtyNone);
  EXPECT_FALSE(host.Render());

  EXPECT_TRUE(host.Create(0, 0, 72, nullptr));
  EXPECT_EQ(host.width, 1u);
  EXPECT_EQ(host.height, 1u);
  EXPECT_EQ(host.dpi, 96.0f);
  EXPECT_FALSE(host.UseGpuBackend());  // no GPU path in this build
  host.SetDpi(72);
  EXPECT_EQ(host.dpi, 72.0f);  // below 96 is kept after Create
  host.SetDpi(std::nanf(""));
  EXPECT_EQ(host.dpi, 96.0f);
  host.SetDpi(-5);
  EXPECT_EQ(host.dpi, 96.0f);

  ASSERT_TRUE(host.Create(200, 100, 192, nullptr));
  EXPECT_EQ(host.ClientSize().width, 100.0f);
  EXPECT_EQ(host.ClientSize().height, 50.0f);
  root->dirty = kDirtyNone;
  EXPECT_TRUE(host.Resize(300, 120));
  EXPECT_EQ(root->dirty, kDirtyAll);
  EXPECT_EQ(host.ClientSize().width, 150.0f);
}

TEST(HeadlessHostSetupTest, LayoutFillsTheClientAreaAndDumpsIt) {
  HeadlessHost host;
  ASSERT_TRUE(host.Create(800, 600, 96, nullptr));
  auto root = std::make_shared<Element>();
  root->name = L"Root";
  host.SetRoot(root);
  // The dump reports the last layout; it lays nothing out itself.
  EXPECT_EQ(host.DumpLayout(), L"Root  (0.0, 0.0  0.0 x 0.0)\n");
  host.Layout();
  EXPECT_EQ(host.DumpLayout(), L"Root  (0.0, 0.0  800.0 x 600.0)\n");
  host.SetRoot(nullptr);
  EXPECT_EQ(host.DumpLayout(), L"");
  EXPECT_TRUE(host.Nodes().empty());
}

TEST(HeadlessHostSetupTest, NodesNameEveryElementAndMarkHiddenOnes) {
  HeadlessHost host;
  auto root = std::make_shared<Element>();
  root->name = L"Root";
  auto panel = std::make_shared<Element>();  // unnamed: node1
  auto play = std::make_shared<Element>();
  play->accessibleName = L"Play";
  auto hidden = std::make_shared<Element>();
  hidden->name = L"Hidden";
  hidden->visible = false;
  auto inside = std::make_shared<Element>();  // unnamed, under a hidden parent: node4
  auto deep = std::make_shared<Element>();
  deep->name = L"Deep";
  deep->bounds = Rect{-1.25f, 2.05f, 10, 1e6f};
  hidden->AddChild(inside);
  panel->AddChild(play);
  root->AddChild(panel);
  root->AddChild(hidden);
  inside->AddChild(deep);
  host.SetRoot(root);

  const std::vector<HeadlessHost::NodeInfo> nodes = host.Nodes();
  ASSERT_EQ(nodes.size(), 6u);
  const wchar_t* names[] = {L"Root", L"node1", L"<Play>", L"Hidden", L"node4", L"Deep"};
  const int depths[] = {0, 1, 2, 1, 2, 3};
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_EQ(nodes[i].name, names[i]);
    EXPECT_EQ(nodes[i].depth, depths[i]);
  }
  EXPECT_FALSE(nodes[3].visible);
  EXPECT_FALSE(nodes[4].visibleInTree);
  EXPECT_TRUE(nodes[4].visible);
  EXPECT_EQ(host.DumpLayout(),
            L"Root  (0.0, 0.0  0.0 x 0.0)\n"
            L"  node1  (0.0, 0.0  0.0 x 0.0)\n"
            L"    <Play>  (0.0, 0.0  0.0 x 0.0)\n"
            L"  Hidden  (0.0, 0.0  0.0 x 0.0)  [hidden]\n"
            L"    node4  (0.0, 0.0  0.0 x 0.0)  [parent hidden]\n"
            L"      Deep  (-1.2, 2.0  10.0 x 1000000.0)  [parent hidden]\n");
  EXPECT_EQ(host.Find(L"Deep"), deep.get());
  EXPECT_EQ(host.Find(L"Nowhere"), nullptr);
  EXPECT_EQ(host.BoundsOf(L"Deep").width, 10.0f);
  EXPECT_EQ(host.BoundsOf(L"Nowhere").width, 0.0f);
  EXPECT_EQ(DescribeName(nullptr, 7), L"node7");
}

// A root that fills its bounds with one colour and a child in a corner.
struct PaintScene {
  PaintScene() {
    root = std::make_shared<InputProbe>("root", log, Rect{});
    child = std::make_shared<InputProbe>("child", log, Rect{});
    child->fill = kRed;
    child->fixedSize = Size{10, 10};
    root->AddChild(child);
  }
  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::shared_ptr<InputProbe> root;
  std::shared_ptr<InputProbe> child;
};

TEST(HeadlessHostRenderTest, FramesAreDrawnThroughTheOffscreenRendererAndSaved) {
  platform::testing::TestFolder folder;
  HeadlessHost host;
  ASSERT_TRUE(host.Create(40, 30, 192, nullptr));  // 20 x 15 dip at scale 2
  PaintScene scene;
  host.SetRoot(scene.root);
  EXPECT_TRUE(host.Render());
  EXPECT_GE(host.layoutMs, 0.0);
  EXPECT_GE(host.paintMs, 0.0);
  EXPECT_EQ(scene.child->bounds.width, 20.0f);  // stacked at the content width
  EXPECT_EQ(scene.child->bounds.height, 10.0f);

  const std::filesystem::path file = folder.work() / "made" / "by" / "host.png";
  ASSERT_TRUE(host.SavePng(file));
  const DecodedImage image = LoadImageFile(file);
  ASSERT_EQ(image.width, 40);
  ASSERT_EQ(image.height, 30);
  ExpectColour(PixelAt(image, 5, 5), kRed);  // the child, 10 dip = 20 pixels high
  ExpectColour(PixelAt(image, 5, 25), GetTheme().windowBackground);

  // A transform other than the identity applies to the whole paint.
  host.transform = Matrix3x2{1, 0, 0, 1, 0, 10};
  ASSERT_TRUE(host.SavePng(file));
  const DecodedImage moved = LoadImageFile(file);
  ExpectColour(PixelAt(moved, 5, 5), GetTheme().windowBackground);
  ExpectColour(PixelAt(moved, 5, 25), kRed);

  host.SetRoot(nullptr);
  EXPECT_FALSE(host.Render());
  EXPECT_FALSE(host.SavePng(file));
}

TEST(HeadlessHostRenderTest, AnOverlayIsPaintedOverTheTreeButUnderAModalScope) {
  platform::testing::TestFolder folder;
  HeadlessHost host;
  ASSERT_TRUE(host.Create(40, 40, 96, nullptr));
  auto log = std::make_shared<Log>();
  auto root = std::make_shared<InputProbe>("root", log, Rect{});
  auto modal = std::make_shared<InputProbe>("modal", log, Rect{});
  modal->fill = kGreen;
  modal->fixedSize = Size{0, 20};
  modal->focusScope = true;
  root->AddChild(modal);
  host.SetRoot(root);
  int overlays = 0;
  host.overlayPainter = [&](Renderer& r) {
    ++overlays;
    r.FillRect(Rect{0, 0, 40, 40}, kBlue);
  };
  const std::filesystem::path file = folder.work() / "overlay.png";
  ASSERT_TRUE(host.SavePng(file));
  EXPECT_EQ(overlays, 1);
  EXPECT_EQ(Filter(*log, "modal:paint").size(), 2u);
  const DecodedImage image = LoadImageFile(file);
  ASSERT_EQ(image.width, 40);
  ExpectColour(PixelAt(image, 5, 5), kGreen);
  ExpectColour(PixelAt(image, 5, 30), kBlue);

  // A painter that removes itself leaves the scope under it.
  host.overlayPainter = [&](Renderer& r) {
    r.FillRect(Rect{0, 0, 40, 40}, kBlue);
    host.overlayPainter = nullptr;
  };
  log->clear();
  ASSERT_TRUE(host.SavePng(file));
  EXPECT_EQ(Filter(*log, "modal:paint").size(), 1u);
  ExpectColour(PixelAt(LoadImageFile(file), 5, 5), kBlue);
}

TEST(HeadlessHostRenderTest, CursorsComeFromTheCaptureElseTheHitAndItsAncestors) {
  HeadlessHost host;
  auto log = std::make_shared<Log>();
  auto root = std::make_shared<InputProbe>("root", log, Rect{0, 0, 100, 100});
  auto left = std::make_shared<InputProbe>("left", log, Rect{0, 0, 50, 100});
  auto right = std::make_shared<InputProbe>("right", log, Rect{50, 0, 50, 100});
  root->AddChild(left);
  root->AddChild(right);
  EXPECT_EQ(host.CursorAt(Point{10, 10}, kKeyModNone), kCursorArrow);  // no root
  host.SetRoot(root);
  EXPECT_EQ(host.CursorAt(Point{10, 10}, kKeyModNone), kCursorArrow);  // nobody answers
  EXPECT_EQ(*log, (Log{"left:cursor", "root:cursor"}));
  root->cursor = kCursorCrosshair;
  right->cursor = kCursorText;
  EXPECT_EQ(host.CursorAt(Point{10, 10}, kKeyModNone), kCursorCrosshair);
  EXPECT_EQ(host.CursorAt(Point{60, 10}, kKeyModNone), kCursorText);
  host.captured = right.get();
  EXPECT_EQ(host.CursorAt(Point{10, 10}, kKeyModNone), kCursorText);
  // A capture that left the tree is not followed.
  root->RemoveChild(right.get());
  EXPECT_EQ(host.CursorAt(Point{60, 10}, kKeyModNone), kCursorCrosshair);
}

TEST(HeadlessHostRenderTest, TheCursorOverlayAsksThePointersElement) {
  HeadlessHost host;
  ASSERT_TRUE(host.Create(20, 20, 96, nullptr));
  auto log = std::make_shared<Log>();
  auto root = std::make_shared<InputProbe>("root", log, Rect{});
  host.SetRoot(root);
  host.showCursorOverlay = true;
  ASSERT_TRUE(host.Render());
  EXPECT_TRUE(Filter(*log, "cursor").empty());  // no pointer yet
  host.PointerMove(Point{5, 5}, kKeyModNone);
  ASSERT_TRUE(host.Render());
  EXPECT_EQ(Filter(*log, "cursor").size(), 1u);
}

TEST(HeadlessHostTooltipTest, TooltipsComeFromTheCaptureElseThePoint) {
  HeadlessHost host;
  EXPECT_EQ(host.TooltipAt(Point{1, 1}), L"");
  auto root = std::make_shared<Element>();
  root->bounds = Rect{0, 0, 100, 100};
  auto a = std::make_shared<Element>();
  a->bounds = Rect{0, 0, 50, 50};
  a->tooltip = L"Alpha";
  a->tooltipImage = 7;
  auto b = std::make_shared<Element>();
  b->bounds = Rect{50, 50, 50, 50};
  b->tooltip = L"Beta";
  root->AddChild(a);
  root->AddChild(b);
  host.SetRoot(root);
  EXPECT_EQ(host.TooltipAt(Point{10, 10}), L"Alpha");
  EXPECT_EQ(host.TooltipImageAt(Point{10, 10}), 7u);
  EXPECT_EQ(host.TooltipAt(Point{70, 70}), L"Beta");
  EXPECT_EQ(host.TooltipAt(Point{10, 70}), L"");
  host.captured = b.get();
  // The walk from the point finds nothing; the captured element answers.
  EXPECT_EQ(host.TooltipAt(Point{10, 70}), L"Beta");
}

std::vector<MenuItem> EditMenu() {
  MenuItem copy;
  copy.id = 1;
  copy.text = L"Copy\tCtrl+C";
  MenuItem more;
  more.id = 2;
  more.text = L"More";
  MenuItem paste;
  paste.id = 3;
  paste.text = L"Paste";
  more.children.push_back(paste);
  MenuItem off;
  off.id = 4;
  off.text = L"Off";
  off.enabled = false;
  return {copy, more, off};
}

TEST(HeadlessHostMenuTest, ItemsAreFoundAndInvokedByText) {
  HeadlessHost host;
  std::vector<int> chosen;
  int dismissed = 0;
  host.RecordMenu(
      Point{1, 2}, EditMenu(), [&](int id) { chosen.push_back(id); }, false, Rect{}, [&] { ++dismissed; });
  ASSERT_TRUE(host.shownMenu.shown);
  ASSERT_NE(host.shownMenu.Find(L"Copy"), nullptr);
  EXPECT_EQ(host.shownMenu.Find(L"Copy")->id, 1);
  EXPECT_EQ(host.shownMenu.Find(L"copy"), nullptr);
  EXPECT_EQ(host.shownMenu.Find(L"Copy\tCtrl+C")->id, 1);
  EXPECT_EQ(host.shownMenu.Find(L"Paste")->id, 3);  // inside a submenu
  EXPECT_FALSE(host.InvokeMenuItem(L"Off"));        // disabled
  EXPECT_FALSE(host.InvokeMenuItem(L"More"));       // has a submenu
  EXPECT_FALSE(host.InvokeMenuItem(L"Cut"));
  EXPECT_TRUE(host.InvokeMenuItem(L"Copy"));
  EXPECT_EQ(chosen, std::vector<int>{1});
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(host.shownMenu.shown);
  EXPECT_FALSE(host.InvokeMenuItem(L"Copy"));  // closed
}

TEST(HeadlessHostRootTest, SetRootForgetsTheOldTreeWithoutTellingIt) {
  HeadlessHost host;
  auto log = std::make_shared<Log>();
  auto oldRoot = std::make_shared<InputProbe>("old", log, Rect{0, 0, 100, 100});
  auto child = std::make_shared<InputProbe>("child", log, Rect{0, 0, 100, 100});
  child->focusable = true;
  child->handles["down"] = true;
  oldRoot->AddChild(child);
  host.SetRoot(oldRoot);
  EXPECT_EQ(oldRoot->headlessHost, &host);
  host.PointerMove(Point{5, 5}, kKeyModNone);
  host.PointerDown(Point{5, 5}, kPointerButtonLeft, kKeyModNone);
  ASSERT_EQ(host.hovered, child.get());
  ASSERT_EQ(host.captured, child.get());
  ASSERT_EQ(host.FocusElement(), child.get());
  int dismissed = 0;
  host.RecordMenu(
      Point{}, EditMenu(), [](int) {}, false, Rect{}, [&] { ++dismissed; });
  DragPayload payload;
  payload.paths = {L"/a"};
  ASSERT_TRUE(host.TryBeginDrag(payload, {}));
  const std::uint64_t input = host.inputGeneration;
  const std::uint64_t focus = host.focusGeneration;
  const std::uint64_t rootGeneration = host.rootGeneration;
  log->clear();

  auto newRoot = std::make_shared<InputProbe>("new", log, Rect{0, 0, 100, 100});
  host.SetRoot(newRoot);
  EXPECT_TRUE(log->empty());  // the old elements are not told
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(host.shownMenu.shown);
  EXPECT_FALSE(host.dragSession.Active());
  EXPECT_EQ(host.hovered, nullptr);
  EXPECT_EQ(host.captured, nullptr);
  EXPECT_EQ(host.focused, nullptr);
  EXPECT_EQ(oldRoot->headlessHost, nullptr);
  EXPECT_EQ(newRoot->headlessHost, &host);
  EXPECT_EQ(host.inputGeneration, input + 1);
  EXPECT_EQ(host.focusGeneration, focus + 1);
  EXPECT_EQ(host.rootGeneration, rootGeneration + 1);
  EXPECT_FALSE(host.replacingRoot);
}

TEST(HeadlessHostRootTest, AMenuAskedForWhileARootGoesInIsNotShown) {
  HeadlessHost host;
  host.SetRoot(std::make_shared<Element>());
  int lateDismissed = 0;
  // The old menu's dismissal asks for another menu while the root changes.
  host.RecordMenu(
      Point{}, EditMenu(), [](int) {}, false, Rect{},
      [&] {
        host.RecordMenu(
            Point{}, EditMenu(), [](int) {}, false, Rect{}, [&] { ++lateDismissed; });
      });
  host.SetRoot(std::make_shared<Element>());
  EXPECT_FALSE(host.shownMenu.shown);
  EXPECT_EQ(lateDismissed, 1);  // told at once that it never opened
}

}  // namespace
}  // namespace zo::ui
