// Handlers that do the worst thing: remove their own element, tear down the
// tree around them, move elements between hosts or replace the host's root in
// the middle of the operation that called them. Run under the sanitize preset
// these also prove that nothing touches freed memory.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/ui/constraints.h"
#include "zo/ui/element.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/motion_target.h"
#include "zo/ui/presentation_motion.h"
#include "zo/ui/tests/element_test_support.h"

namespace zo::ui {
namespace {

using testing::FakeWindow;
using testing::RecordingRenderer;

// Every hook runs a test-supplied action (once, unless told otherwise).
class Hook : public Element {
 public:
  std::function<void()> onEnabled, onHover, onHost, onMeasure, onArrange, onPaint, onHit;

  void OnEnabledChanged() override { Run(onEnabled); }
  void OnHoverChanged(bool) override { Run(onHover); }
  void OnHostWindowChanged(Window*) override { Run(onHost); }
  Size OnMeasure(const Constraints& c) override {
    Run(onMeasure);
    return Element::OnMeasure(c);
  }
  void OnArrange(const Rect& content) override {
    Run(onArrange);
    Element::OnArrange(content);
  }
  void OnPaint(Renderer&) override { Run(onPaint); }
  Element* HitTest(Point p) override {
    Run(onHit);
    return Element::HitTest(p);
  }

 private:
  // The action is moved out before it runs: it may destroy this element.
  static void Run(std::function<void()>& action) {
    if (!action) return;
    std::function<void()> once = std::move(action);
    action = nullptr;
    once();
  }
};

std::shared_ptr<Hook> MakeHook() { return std::make_shared<Hook>(); }

// Checks the tree invariants from `root`: parent links, single membership, no
// cycles, and the window on every element.
void ExpectConsistent(const Element& root, const Window* window) {
  std::set<const Element*> seen;
  std::vector<const Element*> pending{&root};
  while (!pending.empty()) {
    const Element* e = pending.back();
    pending.pop_back();
    ASSERT_TRUE(seen.insert(e).second) << "an element is reachable twice";
    EXPECT_EQ(e->hostWindow, window);
    for (const auto& child : e->children) {
      ASSERT_TRUE(child);
      EXPECT_EQ(child->parent, e);
      pending.push_back(child.get());
    }
  }
}

TEST(ElementReentrancyTest, HandlersThatRemoveAndReleaseTheirOwnElement) {
  struct Case {
    const char* what;
    std::function<void(Hook&)> trigger;
    std::function<std::function<void()>&(Hook&)> slot;
  } cases[] = {
      {"enabled changed", [](Hook& h) { h.SetEnabled(false, L"Busy"); },
       [](Hook& h) -> std::function<void()>& { return h.onEnabled; }},
      {"hover changed", [](Hook& h) { h.SetHovered(true); },
       [](Hook& h) -> std::function<void()>& { return h.onHover; }},
      {"measure",
       [](Hook& h) {
         h.Measure(Constraints{0, 100, 0, 100});
       },
       [](Hook& h) -> std::function<void()>& { return h.onMeasure; }},
      {"arrange",
       [](Hook& h) {
         h.Arrange(Rect{0, 0, 100, 100});
       },
       [](Hook& h) -> std::function<void()>& { return h.onArrange; }},
      {"paint",
       [](Hook& h) {
         RecordingRenderer r;
         h.Paint(r);
         EXPECT_EQ(r.opacities.size(), 0u);  // every push was popped
       },
       [](Hook& h) -> std::function<void()>& { return h.onPaint; }},
  };
  for (const Case& c : cases) {
    FakeWindow window;
    auto root = std::make_shared<Element>();
    auto doomed = MakeHook();
    doomed->bounds = Rect{0, 0, 10, 10};
    doomed->AddChild(std::make_shared<Element>());
    root->AddChild(doomed);
    window.SetRoot(root);
    window.hoveredElement = doomed.get();
    std::weak_ptr<Element> watch = doomed;
    Hook* raw = doomed.get();
    c.slot(*raw) = [root, raw] { root->RemoveChild(raw); };
    doomed.reset();  // the tree holds the only reference now

    c.trigger(*raw);  // raw stays valid for the call: the operation keeps it alive
    EXPECT_TRUE(watch.expired()) << c.what;
    EXPECT_TRUE(root->children.empty()) << c.what;
    EXPECT_EQ(window.hoveredElement, nullptr) << c.what;
    ExpectConsistent(*root, &window);
  }
}

TEST(ElementReentrancyTest, ChildHandlersChangingTheTreeDuringLayoutAndPaint) {
  // Every child's hook removes a sibling, the parent from its own parent, and
  // clears the parent's children: the passes must finish without touching
  // anything freed.
  auto top = std::make_shared<Element>();
  auto parent = std::make_shared<Element>();
  top->AddChild(parent);
  std::vector<std::shared_ptr<Hook>> kids;
  for (int i = 0; i < 4; ++i) {
    kids.push_back(MakeHook());
    parent->AddChild(kids.back());
  }
  Element* p = parent.get();
  Element* t = top.get();
  Hook* k0 = kids[0].get();
  Hook* k1 = kids[1].get();
  kids[0]->onMeasure = [p, k1] { p->RemoveChild(k1); };
  kids[2]->onArrange = [t, p] { t->RemoveChild(p); };
  kids[3]->onArrange = [p] { p->ClearChildren(); };
  kids[2]->onPaint = [p, k0] { p->RemoveChild(k0); };
  kids.clear();
  std::weak_ptr<Element> parentWatch = parent;
  parent.reset();

  top->Measure(Constraints{0, 200, 0, 200});
  // The parent measured its children; kid 1 went away during kid 0's measure.
  ASSERT_FALSE(parentWatch.expired());
  top->Arrange(Rect{0, 0, 200, 200});
  EXPECT_TRUE(parentWatch.expired());  // removed from top by kid 2 and released
  EXPECT_TRUE(top->children.empty());

  // Paint: a child that removes a sibling it already painted past.
  auto panel = std::make_shared<Element>();
  panel->bounds = Rect{0, 0, 50, 50};
  auto a = MakeHook();
  auto b = MakeHook();
  a->bounds = b->bounds = Rect{0, 0, 10, 10};
  panel->AddChild(a);
  panel->AddChild(b);
  Element* pp = panel.get();
  Hook* ra = a.get();
  b->onPaint = [pp, ra] { pp->RemoveChild(ra); };
  a->onPaint = [pp] {
    auto late = std::make_shared<Element>();
    late->bounds = Rect{0, 0, 1, 1};
    pp->AddChild(late);
  };
  std::weak_ptr<Element> aWatch = a;
  a.reset();
  b.reset();
  RecordingRenderer r;
  panel->Paint(r);
  EXPECT_TRUE(aWatch.expired());
  EXPECT_TRUE(r.opacities.empty());
  ExpectConsistent(*panel, nullptr);
}

TEST(ElementReentrancyTest, HitTestOverrideThatEmptiesItsParent) {
  auto root = std::make_shared<Element>();
  root->bounds = Rect{0, 0, 100, 100};
  auto first = MakeHook();
  auto second = MakeHook();
  first->bounds = second->bounds = Rect{0, 0, 100, 100};
  root->AddChild(first);
  root->AddChild(second);
  Element* r = root.get();
  second->onHit = [r] { r->ClearChildren(); };
  first.reset();
  second.reset();
  // The topmost child emptied the tree while being asked; the walk survives
  // and the answer is whatever still stands.
  Element* hit = root->HitTest(Point{5, 5});
  EXPECT_TRUE(hit == nullptr || hit == root.get());
  EXPECT_TRUE(root->children.empty());
}

TEST(ElementReentrancyTest, HostChangeHandlersThatMoveElementsBetweenWindows) {
  FakeWindow first;
  FakeWindow second;
  auto rootA = std::make_shared<Element>();
  auto rootB = std::make_shared<Element>();
  first.SetRoot(rootA);
  second.SetRoot(rootB);

  // A child that, on losing its window, moves itself under the other window's
  // root; its parent is being removed from the first window meanwhile.
  auto panel = std::make_shared<Element>();
  auto fleeing = MakeHook();
  auto sibling = MakeHook();
  panel->AddChild(fleeing);
  panel->AddChild(sibling);
  rootA->AddChild(panel);
  Element* b = rootB.get();
  Hook* f = fleeing.get();
  fleeing->onHost = [b, f] { b->AddChild(f->shared_from_this()); };
  // The sibling, told next, removes the first-window root's whole content.
  Element* a = rootA.get();
  sibling->onHost = [a] { a->ClearChildren(); };
  fleeing.reset();
  sibling.reset();

  rootA->RemoveChild(panel.get());
  ExpectConsistent(*rootA, &first);
  ExpectConsistent(*rootB, &second);
  ExpectConsistent(*panel, nullptr);
  ASSERT_EQ(rootB->children.size(), 1u);
  EXPECT_EQ(rootB->children[0].get(), f);
  EXPECT_EQ(panel->children.size(), 1u);

  // Adding a child whose detach handler places it elsewhere: the newer
  // placement stands and the child is in one tree only.
  auto wanderer = MakeHook();
  rootA->AddChild(wanderer);
  wanderer->onHost = [b, w = wanderer.get()] { b->AddChild(w->shared_from_this()); };
  panel->AddChild(wanderer);
  EXPECT_EQ(wanderer->parent, rootB.get());
  ExpectConsistent(*rootA, &first);
  ExpectConsistent(*rootB, &second);
  ExpectConsistent(*panel, nullptr);
}

TEST(ElementReentrancyTest, HandlerThatReplacesTheWindowRootDuringAttach) {
  FakeWindow window;
  auto oldRoot = std::make_shared<Element>();
  auto newRoot = std::make_shared<Element>();
  auto deep = MakeHook();
  auto mid = std::make_shared<Element>();
  mid->AddChild(deep);
  newRoot->AddChild(mid);
  newRoot->AddChild(std::make_shared<Element>());
  window.SetRoot(oldRoot);
  FakeWindow* w = &window;
  deep->onHost = [w, oldRoot] { w->SetRoot(oldRoot); };  // swaps back while newRoot is being attached
  const Element::HostOwnerCheckpoint before = oldRoot->CaptureHostOwner();

  window.SetRoot(newRoot);
  EXPECT_EQ(window.hostedRoot, oldRoot);
  ExpectConsistent(*oldRoot, &window);
  ExpectConsistent(*newRoot, nullptr);
  EXPECT_TRUE(oldRoot->IsHostOwnerCurrent(before));  // back where it was
}

TEST(ElementReentrancyTest, ClearChildrenWhileAChildReAddsItsSibling) {
  FakeWindow window;
  auto root = std::make_shared<Element>();
  auto a = MakeHook();
  auto b = MakeHook();
  root->AddChild(a);
  root->AddChild(b);
  window.SetRoot(root);
  Element* r = root.get();
  a->onHost = [r, b] { r->AddChild(b); };
  root->ClearChildren();
  // b came back during the clear; it ends in the tree with the window.
  ASSERT_EQ(root->children.size(), 1u);
  EXPECT_EQ(root->children[0], b);
  EXPECT_EQ(a->parent, nullptr);
  ExpectConsistent(*root, &window);
  EXPECT_EQ(a->hostWindow, nullptr);
}

TEST(ElementReentrancyTest, DeferredWorkChecksTheCheckpointAfterTheRootIsSwapped) {
  auto host = std::make_unique<HeadlessHost>();
  auto root = std::make_shared<Element>();
  auto button = MakeHook();
  root->AddChild(button);
  host->root = root;
  root->headlessHost = host.get();

  // The "deferred work": captured now, run after a handler replaced the root.
  const Element::HostOwnerCheckpoint cp = button->CaptureHostOwner();
  const std::uint64_t detachBefore = button->detachCount;
  HeadlessHost* h = host.get();
  button->onEnabled = [h] {
    auto replacement = std::make_shared<Element>();
    h->root->headlessHost = nullptr;
    h->root = replacement;
    replacement->headlessHost = h;
  };
  button->SetEnabled(false);
  EXPECT_FALSE(button->IsHostOwnerCurrent(cp));
  EXPECT_EQ(button->detachCount, detachBefore);  // still in its (old) tree

  // A handler that destroys the host itself.
  const Element::HostOwnerCheckpoint cp2 = host->root->CaptureHostOwner();
  auto victim = MakeHook();
  host->root->AddChild(victim);
  victim->onHover = [&host] { host.reset(); };
  victim->SetHovered(true);
  EXPECT_FALSE(victim->IsHostOwnerCurrent(cp2));
  EXPECT_EQ(victim->HostHeadlessHost(), nullptr);
  EXPECT_FALSE(victim->RequestHostRedraw());
}

// Ends the motion of other targets, or destroys their owners, mid-step.
class Saboteur final : public MotionTarget {
 public:
  std::function<void()> action;
  int steps = 0;
  bool AdvanceMotion(double) override {
    ++steps;
    if (action) {
      auto once = std::move(action);
      action = nullptr;
      once();
    }
    return true;
  }
};

TEST(ElementReentrancyTest, MotionTargetsDestroyedOrRestartedDuringAStep) {
  const bool motionWas = SystemMotionEnabled();
  SetSystemAccessibilityState(SystemHighContrast(), true);
  const int before = RunningMotionCount();
  {
    auto early = std::make_shared<Element>();
    early->SetPresentationMotion(true);
    early->SetVisible(false);  // registered before the saboteur
    Saboteur saboteur;
    saboteur.BeginMotion();
    auto late = std::make_shared<Element>();
    late->SetPresentationMotion(true);
    late->SetVisible(false);  // registered after it
    Saboteur restarted;
    restarted.BeginMotion();
    ASSERT_EQ(RunningMotionCount(), before + 4);

    Saboteur* r = &restarted;
    saboteur.action = [&early, &late, r] {
      early.reset();  // already advanced this step
      late.reset();   // not yet advanced: must be skipped
      r->EndMotion();
      r->BeginMotion();  // first advanced at the next step
    };
    AdvanceThreadMotion(0.01);
    EXPECT_EQ(saboteur.steps, 1);
    EXPECT_EQ(restarted.steps, 0);
    EXPECT_EQ(RunningMotionCount(), before + 2);
    AdvanceThreadMotion(0.01);
    EXPECT_EQ(restarted.steps, 1);
    saboteur.EndMotion();
  }
  EXPECT_EQ(RunningMotionCount(), before);
  SetSystemAccessibilityState(SystemHighContrast(), motionWas);
}

TEST(ElementReentrancyTest, FadingElementRemovedByTheWindowDuringItsOwnAdvance) {
  const bool motionWas = SystemMotionEnabled();
  SetSystemAccessibilityState(SystemHighContrast(), true);
  auto root = std::make_shared<Element>();
  auto fading = std::make_shared<Element>();
  root->AddChild(fading);
  fading->SetPresentationMotion(true);
  fading->SetVisible(false);
  std::weak_ptr<Element> watch = fading;
  fading.reset();
  // A sibling animation that, at its step, removes the fading element.
  Saboteur remover;
  remover.BeginMotion();
  Element* r = root.get();
  remover.action = [r] { r->ClearChildren(); };
  AdvanceThreadMotion(0.01);
  AdvanceThreadMotion(0.01);
  EXPECT_TRUE(watch.expired());
  remover.EndMotion();
  SetSystemAccessibilityState(SystemHighContrast(), motionWas);
}

}  // namespace
}  // namespace zo::ui
