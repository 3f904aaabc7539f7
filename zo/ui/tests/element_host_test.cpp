#include <gtest/gtest.h>

#include <memory>

#include "zo/ui/element.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/tests/element_test_support.h"

namespace zo::ui {
namespace {

using testing::FakeWindow;
using testing::RecordingRenderer;

void AttachRoot(HeadlessHost& host, std::shared_ptr<Element> root) {
  if (host.root) host.root->headlessHost = nullptr;
  host.root = std::move(root);
  if (host.root) host.root->headlessHost = &host;
}

struct Tree {
  std::shared_ptr<Element> root = std::make_shared<Element>();
  std::shared_ptr<Element> leaf = std::make_shared<Element>();
  Tree() { root->AddChild(leaf); }
};

TEST(ElementHostTest, WindowHostTakesEveryRequest) {
  FakeWindow window;
  RecordingRenderer renderer;
  window.renderer = &renderer;
  Tree tree;
  window.SetRoot(tree.root);
  window.redraws = 0;
  window.redrawOrigins.clear();
  Element& e = *tree.leaf;

  EXPECT_EQ(e.HostHeadlessHost(), nullptr);
  EXPECT_TRUE(e.RequestHostRedraw());
  EXPECT_EQ(window.redrawOrigins, (std::vector<const Element*>{nullptr}));
  EXPECT_TRUE(e.RequestHostBackdropRedraw());
  EXPECT_EQ(window.backdropRedraws, 1);
  EXPECT_TRUE(e.AnnounceToHost(L"Clip split"));
  EXPECT_FALSE(e.AnnounceToHost(L""));
  EXPECT_EQ(window.announcements, (std::vector<std::wstring>{L"Clip split"}));
  EXPECT_TRUE(e.SetHostMenuChecked(12, true));
  EXPECT_TRUE(e.SetHostMenuEnabled(13, false));
  EXPECT_EQ(window.menuChecked, (std::vector<std::pair<int, bool>>{{12, true}}));
  EXPECT_EQ(window.menuEnabled, (std::vector<std::pair<int, bool>>{{13, false}}));
  EXPECT_EQ(e.HostRenderer(), &renderer);
}

TEST(ElementHostTest, HeadlessHostIsFoundUpTheTreeAndRecords) {
  HeadlessHost host;
  auto* renderer = new RecordingRenderer;
  host.renderer.reset(renderer);
  Tree tree;
  AttachRoot(host, tree.root);
  Element& e = *tree.leaf;

  EXPECT_EQ(e.headlessHost, nullptr);  // only the root carries it
  EXPECT_EQ(e.HostHeadlessHost(), &host);
  EXPECT_TRUE(e.RequestHostRedraw());
  EXPECT_TRUE(e.RequestHostRedraw());
  EXPECT_EQ(host.redrawRequests, 2u);
  EXPECT_TRUE(e.RequestHostBackdropRedraw());
  EXPECT_FALSE(e.AnnounceToHost(L""));
  EXPECT_TRUE(e.AnnounceToHost(L"Saved"));
  EXPECT_EQ(host.announcements, (std::vector<std::wstring>{L"Saved"}));
  EXPECT_FALSE(host.MenuChecked(5).has_value());
  EXPECT_TRUE(e.SetHostMenuChecked(5, false));
  EXPECT_EQ(host.MenuChecked(5), std::optional<bool>(false));
  EXPECT_TRUE(e.SetHostMenuEnabled(5, true));
  EXPECT_EQ(host.MenuEnabled(5), std::optional<bool>(true));
  EXPECT_EQ(e.HostRenderer(), renderer);
}

TEST(ElementHostTest, WithoutAHostEveryRequestReportsFailure) {
  Tree tree;
  Element& e = *tree.leaf;
  EXPECT_FALSE(e.RequestHostRedraw());
  EXPECT_FALSE(e.RequestHostBackdropRedraw());
  EXPECT_FALSE(e.AnnounceToHost(L"Hello"));
  EXPECT_FALSE(e.SetHostMenuChecked(1, true));
  EXPECT_FALSE(e.SetHostMenuEnabled(1, true));
  EXPECT_EQ(e.HostRenderer(), nullptr);
  const Element::HostOwnerCheckpoint cp = e.CaptureHostOwner();
  EXPECT_EQ(cp.window, nullptr);
  EXPECT_EQ(cp.headless, nullptr);
  EXPECT_FALSE(e.IsHostOwnerCurrent(cp));
}

TEST(ElementHostTest, WindowCheckpointFollowsRootLifetimeAndPlacement) {
  Tree tree;
  auto window = std::make_unique<FakeWindow>();
  window->SetRoot(tree.root);
  const Element::HostOwnerCheckpoint cp = tree.leaf->CaptureHostOwner();
  EXPECT_EQ(cp.window, window.get());
  EXPECT_EQ(cp.headless, nullptr);
  EXPECT_EQ(cp.root, tree.root);
  EXPECT_TRUE(tree.leaf->IsHostOwnerCurrent(cp));

  // The root replaced by one that still holds the element.
  auto newRoot = std::make_shared<Element>();
  newRoot->AddChild(tree.leaf);
  window->SetRoot(newRoot);
  EXPECT_EQ(tree.leaf->hostWindow, window.get());
  EXPECT_FALSE(tree.leaf->IsHostOwnerCurrent(cp));

  // Moved to another window.
  const Element::HostOwnerCheckpoint again = tree.leaf->CaptureHostOwner();
  FakeWindow other;
  other.SetRoot(newRoot);
  EXPECT_FALSE(tree.leaf->IsHostOwnerCurrent(again));
  other.SetRoot(nullptr);

  // The window destroyed: the checkpoint must not touch it.
  window->SetRoot(newRoot);
  const Element::HostOwnerCheckpoint last = tree.leaf->CaptureHostOwner();
  window.reset();
  EXPECT_FALSE(tree.leaf->IsHostOwnerCurrent(last));
}

TEST(ElementHostTest, HeadlessCheckpointFollowsRootLifetimeAndPlacement) {
  Tree tree;
  auto host = std::make_unique<HeadlessHost>();
  AttachRoot(*host, tree.root);
  const Element::HostOwnerCheckpoint cp = tree.leaf->CaptureHostOwner();
  EXPECT_EQ(cp.headless, host.get());
  EXPECT_EQ(cp.root, tree.root);
  EXPECT_TRUE(tree.leaf->IsHostOwnerCurrent(cp));

  tree.root->RemoveChild(tree.leaf.get());
  EXPECT_FALSE(tree.leaf->IsHostOwnerCurrent(cp));
  tree.root->AddChild(tree.leaf);
  EXPECT_TRUE(tree.leaf->IsHostOwnerCurrent(cp));

  auto replacement = std::make_shared<Element>();
  AttachRoot(*host, replacement);
  EXPECT_FALSE(tree.leaf->IsHostOwnerCurrent(cp));

  AttachRoot(*host, tree.root);
  const Element::HostOwnerCheckpoint last = tree.leaf->CaptureHostOwner();
  host.reset();
  EXPECT_FALSE(tree.leaf->IsHostOwnerCurrent(last));
  EXPECT_EQ(tree.root->headlessHost, nullptr);  // the host let go of its root
  EXPECT_EQ(tree.leaf->HostHeadlessHost(), nullptr);
}

TEST(ElementHostTest, WindowWinsOverAHeadlessHostUpTheTree) {
  HeadlessHost host;
  FakeWindow window;
  Tree tree;
  AttachRoot(host, tree.root);
  tree.leaf->SetHostWindow(&window);
  EXPECT_TRUE(tree.leaf->RequestHostRedraw());
  EXPECT_EQ(window.redraws, 1);
  EXPECT_EQ(host.redrawRequests, 0u);
  EXPECT_EQ(tree.leaf->CaptureHostOwner().window, &window);
  tree.leaf->SetHostWindow(nullptr);
}

}  // namespace
}  // namespace zo::ui
