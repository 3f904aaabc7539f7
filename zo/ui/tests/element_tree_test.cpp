#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zo/ui/element.h"
#include "zo/ui/tests/element_test_support.h"

namespace zo::ui {
namespace {

using testing::FakeWindow;

// Logs its host-window changes, focus losses and destruction by name.
class Probe : public Element {
 public:
  Probe(std::wstring n, std::vector<std::wstring>* log) : log_(log) { name = std::move(n); }
  ~Probe() override {
    if (log_) log_->push_back(L"~" + name);
  }
  void OnHostWindowChanged(Window*) override {
    if (log_) log_->push_back(L"host " + name);
  }
  void OnFocusLost() override {
    if (log_) log_->push_back(L"focus lost " + name);
  }

 private:
  std::vector<std::wstring>* log_;
};

std::shared_ptr<Element> Named(const wchar_t* name) {
  auto e = std::make_shared<Element>();
  e->name = name;
  return e;
}

TEST(ElementTreeTest, AddingAChildOfAnotherParentMovesIt) {
  auto oldParent = Named(L"old");
  auto newParent = Named(L"new");
  auto child = Named(L"child");
  oldParent->AddChild(child);
  oldParent->dirty = kDirtyNone;
  ASSERT_EQ(child->detachCount, 0u);

  newParent->AddChild(child);
  EXPECT_TRUE(oldParent->children.empty());
  EXPECT_EQ(oldParent->dirty, kDirtyAll);
  EXPECT_EQ(child->parent, newParent.get());
  ASSERT_EQ(newParent->children.size(), 1u);
  EXPECT_EQ(child->detachCount, 1u);
}

TEST(ElementTreeTest, ReAddingAChildMovesItToTheEnd) {
  auto parent = Named(L"p");
  auto a = Named(L"a");
  auto b = Named(L"b");
  parent->AddChild(a);
  parent->AddChild(b);
  parent->AddChild(a);
  ASSERT_EQ(parent->children.size(), 2u);
  EXPECT_EQ(parent->children[0], b);
  EXPECT_EQ(parent->children[1], a);
  EXPECT_EQ(a->detachCount, 1u);
  EXPECT_EQ(a->parent, parent.get());
}

TEST(ElementTreeTest, InsertChildClampsTheIndex) {
  auto parent = Named(L"p");
  auto a = Named(L"a");
  auto b = Named(L"b");
  auto c = Named(L"c");
  auto d = Named(L"d");
  parent->AddChild(a);
  parent->AddChild(b);
  parent->InsertChild(100, c);
  parent->InsertChild(0, d);
  ASSERT_EQ(parent->children.size(), 4u);
  EXPECT_EQ(parent->children[0], d);
  EXPECT_EQ(parent->children[1], a);
  EXPECT_EQ(parent->children[2], b);
  EXPECT_EQ(parent->children[3], c);
}

TEST(ElementTreeTest, IgnoredAdditionsAndRemovals) {
  auto root = Named(L"root");
  auto mid = Named(L"mid");
  auto leaf = Named(L"leaf");
  auto stranger = Named(L"stranger");
  root->AddChild(mid);
  mid->AddChild(leaf);
  root->dirty = mid->dirty = leaf->dirty = kDirtyNone;

  mid->AddChild(nullptr);
  mid->RemoveChild(nullptr);
  mid->RemoveChild(stranger.get());
  mid->RemoveChild(root.get());
  leaf->AddChild(root);  // an ancestor would close a cycle
  leaf->AddChild(leaf);
  mid->AddChild(mid);

  EXPECT_EQ(root->parent, nullptr);
  EXPECT_EQ(root->children.size(), 1u);
  EXPECT_EQ(mid->children.size(), 1u);
  EXPECT_TRUE(leaf->children.empty());
  EXPECT_EQ(root->dirty, kDirtyNone);
  EXPECT_EQ(mid->dirty, kDirtyNone);
  EXPECT_EQ(leaf->dirty, kDirtyNone);
}

TEST(ElementTreeTest, RemovingASubtreeMakesTheWindowForgetItWithoutCallbacks) {
  std::vector<std::wstring> log;
  FakeWindow window;
  auto root = Named(L"root");
  auto panel = std::make_shared<Probe>(L"panel", &log);
  auto field = std::make_shared<Probe>(L"field", &log);
  auto keep = Named(L"keep");
  root->AddChild(panel);
  root->AddChild(keep);
  panel->AddChild(field);
  window.SetRoot(root);
  window.focusedElement = field.get();
  window.hoveredElement = panel.get();
  window.captureElement = field.get();
  window.captureButton = 1;
  window.pressedElement = keep.get();
  log.clear();

  root->RemoveChild(panel.get());

  EXPECT_EQ(window.focusedElement, nullptr);
  EXPECT_EQ(window.hoveredElement, nullptr);
  EXPECT_EQ(window.captureElement, nullptr);
  EXPECT_EQ(window.captureButton, 0);
  EXPECT_EQ(window.pressedElement, keep.get());  // outside the removed subtree
  EXPECT_EQ(panel->hostWindow, nullptr);
  EXPECT_EQ(field->hostWindow, nullptr);
  EXPECT_EQ(keep->hostWindow, &window);
  EXPECT_EQ(panel->detachCount, 1u);
  EXPECT_EQ(field->detachCount, 0u);
  EXPECT_EQ(field->parent, panel.get());
  // Children are told before their parent; no focus-lost callback.
  EXPECT_EQ(log, (std::vector<std::wstring>{L"host field", L"host panel"}));
}

TEST(ElementTreeTest, HostWindowReachesTheDeepestElementsFirstAndOnlyOnce) {
  std::vector<std::wstring> log;
  FakeWindow window;
  auto top = std::make_shared<Probe>(L"top", &log);
  auto a = std::make_shared<Probe>(L"a", &log);
  auto a1 = std::make_shared<Probe>(L"a1", &log);
  auto b = std::make_shared<Probe>(L"b", &log);
  top->AddChild(a);
  top->AddChild(b);
  a->AddChild(a1);
  log.clear();

  top->SetHostWindow(&window);
  EXPECT_EQ(log, (std::vector<std::wstring>{L"host a1", L"host a", L"host b", L"host top"}));
  log.clear();
  top->SetHostWindow(&window);
  EXPECT_TRUE(log.empty());

  // A subtree added under a hosted element takes the window.
  auto late = std::make_shared<Probe>(L"late", &log);
  b->AddChild(late);
  EXPECT_EQ(late->hostWindow, &window);
  EXPECT_EQ(late->headlessHost, nullptr);
  top->SetHostWindow(nullptr);
}

TEST(ElementTreeTest, TreeContainsSearchesTheWholeTreeFromAnyElement) {
  auto root = Named(L"root");
  auto a = Named(L"a");
  auto b = Named(L"b");
  auto b1 = Named(L"b1");
  auto other = Named(L"other");
  root->AddChild(a);
  root->AddChild(b);
  b->AddChild(b1);
  EXPECT_TRUE(a->TreeContains(b1.get()));
  EXPECT_TRUE(b1->TreeContains(root.get()));
  EXPECT_TRUE(b1->TreeContains(a.get()));
  EXPECT_TRUE(a->TreeContains(a.get()));
  EXPECT_FALSE(a->TreeContains(other.get()));
  EXPECT_FALSE(a->TreeContains(nullptr));
}

TEST(ElementTreeTest, FindByNameReturnsTheFirstInPreOrder) {
  auto root = Named(L"root");
  auto a = Named(L"a");
  auto deep = Named(L"twin");
  auto later = Named(L"twin");
  root->AddChild(a);
  a->AddChild(deep);
  root->AddChild(later);
  EXPECT_EQ(root->FindByName(L"twin"), deep);
  EXPECT_EQ(root->FindByName(L"root"), root);
  EXPECT_EQ(root->FindByName(L"twi"), nullptr);
  EXPECT_EQ(root->FindByName(L"twins"), nullptr);
  EXPECT_EQ(a->FindByName(L"root"), nullptr);  // searches the subtree only
}

TEST(ElementTreeTest, DestructionDetachesChildrenAndReleasesThemLastToFirst) {
  std::vector<std::wstring> log;
  FakeWindow window;
  auto root = Named(L"root");
  auto panel = std::make_shared<Probe>(L"panel", &log);
  auto first = std::make_shared<Probe>(L"first", &log);
  auto second = std::make_shared<Probe>(L"second", &log);
  std::weak_ptr<Element> firstRef = first;
  panel->AddChild(first);
  panel->AddChild(second);
  root->AddChild(panel);
  window.SetRoot(root);
  window.focusedElement = second.get();
  std::shared_ptr<Element> survivor = second;  // outlives its parent
  first.reset();
  second.reset();
  log.clear();

  // Drop the panel without removing it from the tree first: only the tree
  // and the local reference own it, so release both at once.
  panel.reset();
  root->children.clear();

  EXPECT_EQ(window.focusedElement, nullptr);
  EXPECT_TRUE(firstRef.expired());
  EXPECT_EQ(survivor->parent, nullptr);
  EXPECT_EQ(survivor->hostWindow, nullptr);
  EXPECT_EQ(survivor->detachCount, 0u);
  EXPECT_EQ(log, (std::vector<std::wstring>{L"~panel", L"host first", L"host second", L"~first"}));
}

TEST(ElementTreeTest, ClearChildrenDetachesEveryChild) {
  FakeWindow window;
  auto root = Named(L"root");
  auto a = Named(L"a");
  auto b = Named(L"b");
  root->AddChild(a);
  root->AddChild(b);
  window.SetRoot(root);
  window.hoveredElement = b.get();
  root->dirty = kDirtyNone;

  root->ClearChildren();
  EXPECT_TRUE(root->children.empty());
  EXPECT_EQ(window.hoveredElement, nullptr);
  for (const auto& e : {a, b}) {
    EXPECT_EQ(e->parent, nullptr);
    EXPECT_EQ(e->hostWindow, nullptr);
    EXPECT_EQ(e->detachCount, 1u);
  }
  EXPECT_EQ(root->dirty, kDirtyAll);
}

}  // namespace
}  // namespace zo::ui
