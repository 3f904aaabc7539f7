// Drag sessions: target search, enter/over/leave/drop order, and element
// handlers that end or replace the session or tear the tree apart in the
// middle of a call.

#include "zo/ui/drag_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zo/ui/drag_event.h"
#include "zo/ui/element.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/tests/element_test_support.h"

namespace zo::ui {
namespace {

using Log = std::vector<std::string>;

class Target : public Element {
 public:
  Target(Log* log, std::string tag, Rect r) : log_(log), tag_(std::move(tag)) { bounds = r; }

  bool accepts = false;
  int effect = 0;
  bool dropResult = true;
  // Each runs once, after the event is logged.
  std::function<void()> onEnter, onOver, onLeave, onDrop;
  const DragPayload* seenPayload = nullptr;

  bool OnDragEnter(const DragEvent& e) override {
    Note("enter");
    seenPayload = e.payload;
    Run(onEnter);
    return accepts;
  }
  int OnDragOver(const DragEvent&) override {
    Note("over");
    Run(onOver);
    return effect;
  }
  void OnDragLeave() override {
    Note("leave");
    Run(onLeave);
  }
  bool OnDrop(const DragEvent&) override {
    Note("drop");
    Run(onDrop);
    return dropResult;
  }

 private:
  void Note(const char* what) { log_->push_back(tag_ + ":" + what); }
  static void Run(std::function<void()>& action) {
    if (!action) return;
    std::function<void()> once = std::move(action);
    action = nullptr;
    once();
  }
  Log* log_;
  std::string tag_;
};

DragPayload Files() {
  DragPayload payload;
  payload.kind = "files";
  payload.paths = {L"/tmp/a.mov"};
  return payload;
}

// root (0,0,200,100) holds a (0,0,100,100) with a1 (10,10,20,20), and b
// (100,0,100,100). Nothing accepts until a test says so.
struct Scene {
  Scene() {
    a->AddChild(a1);
    root->AddChild(a);
    root->AddChild(b);
    session.Begin(Files(), nullptr, Point{1, 1});
  }
  DropEffect MoveTo(float x, float y) { return session.Move(root.get(), Point{x, y}, kKeyModNone); }
  bool DropAt(float x, float y, bool* ended = nullptr) {
    return session.Drop(root.get(), Point{x, y}, kKeyModNone, ended);
  }

  Log log;
  std::shared_ptr<Target> root = std::make_shared<Target>(&log, "root", Rect{0, 0, 200, 100});
  std::shared_ptr<Target> a = std::make_shared<Target>(&log, "a", Rect{0, 0, 100, 100});
  std::shared_ptr<Target> a1 = std::make_shared<Target>(&log, "a1", Rect{10, 10, 20, 20});
  std::shared_ptr<Target> b = std::make_shared<Target>(&log, "b", Rect{100, 0, 100, 100});
  DragSession session;
};

TEST(DragSessionTest, RefusingElementsGetALeaveAndTheParentIsOffered) {
  Scene s;
  s.a->accepts = true;
  s.a->effect = 2;
  EXPECT_EQ(s.MoveTo(15, 15), 2u);
  EXPECT_EQ(s.log, (Log{"a1:enter", "a1:over", "a1:leave", "a:enter", "a:over"}));
  EXPECT_EQ(s.session.Target(), s.a.get());
  EXPECT_EQ(s.a1->seenPayload, &s.session.Payload());

  // An element that answers an effect without accepting is a target too.
  Scene t;
  t.a1->effect = 5;
  EXPECT_EQ(t.MoveTo(15, 15), 5u);
  EXPECT_EQ(t.session.Target(), t.a1.get());

  // Nobody accepts: no target, effect 0.
  Scene u;
  EXPECT_EQ(u.MoveTo(150, 50), 0u);
  EXPECT_EQ(u.session.Target(), nullptr);
  EXPECT_EQ(u.log, (Log{"b:enter", "b:over", "b:leave", "root:enter", "root:over", "root:leave"}));
}

TEST(DragSessionTest, TheCurrentTargetIsOnlyAskedOverAndMayAnswerZero) {
  Scene s;
  s.a->accepts = true;
  s.a->effect = 2;
  s.MoveTo(50, 50);
  s.log.clear();
  s.a->effect = 0;
  EXPECT_EQ(s.MoveTo(60, 60), 0u);
  EXPECT_EQ(s.log, (Log{"a:over"}));
  EXPECT_EQ(s.session.Target(), s.a.get());
  EXPECT_EQ(s.session.LastEffect(), 0u);
  EXPECT_EQ(s.session.LastPoint(), (Point{60, 60}));
}

TEST(DragSessionTest, TheNewTargetEntersBeforeTheOldOneLeaves) {
  Scene s;
  s.a->accepts = true;
  s.b->accepts = true;
  s.MoveTo(50, 50);
  s.log.clear();
  s.MoveTo(150, 50);
  EXPECT_EQ(s.log, (Log{"b:enter", "b:over", "a:leave"}));
  EXPECT_EQ(s.session.Target(), s.b.get());
}

TEST(DragSessionTest, DropGoesToTheTargetThenItLeavesAndTheSessionEnds) {
  for (const bool dropResult : {true, false}) {
    Scene s;
    s.a->accepts = true;
    s.a->dropResult = dropResult;
    s.MoveTo(50, 50);
    s.log.clear();
    bool ended = true;
    EXPECT_EQ(s.DropAt(55, 45, &ended), dropResult);
    EXPECT_FALSE(ended);
    EXPECT_EQ(s.log, (Log{"a:over", "a:drop", "a:leave"}));
    EXPECT_FALSE(s.session.Active());
    EXPECT_EQ(s.session.LastPoint(), (Point{55, 45}));
    EXPECT_EQ(s.session.Target(), nullptr);
  }
  // Without a target the drop fails and still ends the session.
  Scene s;
  EXPECT_FALSE(s.DropAt(150, 50));
  EXPECT_FALSE(s.session.Active());
  // Idle sessions answer nothing.
  EXPECT_EQ(s.MoveTo(1, 1), 0u);
  bool ended = true;
  EXPECT_FALSE(s.DropAt(1, 1, &ended));
  EXPECT_FALSE(ended);
}

TEST(DragSessionTest, ADropHandlerThatStartsANewDragKeepsIt) {
  Scene s;
  s.a->accepts = true;
  s.MoveTo(50, 50);
  s.a->onDrop = [&s] { s.session.Begin(Files(), nullptr, Point{7, 7}); };
  const std::uint64_t generation = s.session.generation;
  bool ended = false;
  EXPECT_TRUE(s.DropAt(50, 50, &ended));
  EXPECT_TRUE(ended);
  EXPECT_TRUE(s.session.Active());
  EXPECT_EQ(s.session.generation, generation + 1);
  EXPECT_EQ(s.session.LastPoint(), (Point{7, 7}));
  EXPECT_EQ(s.log.back(), "a:drop") << "the replaced session's target gets no leave";
}

TEST(DragSessionTest, CancelTellsTheTargetAfterTheSessionEnded) {
  Scene s;
  s.a->accepts = true;
  s.MoveTo(50, 50);
  bool activeInLeave = true;
  s.a->onLeave = [&s, &activeInLeave] { activeInLeave = s.session.Active(); };
  s.session.Cancel(s.root.get());
  EXPECT_FALSE(activeInLeave);
  EXPECT_EQ(s.log.back(), "a:leave");
  EXPECT_FALSE(s.session.Active());
  EXPECT_EQ(s.session.LastPoint(), (Point{50, 50}));
}

TEST(DragSessionTest, ATargetThatLeftTheTreeIsForgottenWithoutALeave) {
  Scene s;
  s.a->accepts = true;
  s.b->accepts = true;
  s.MoveTo(50, 50);
  s.root->RemoveChild(s.a.get());
  s.log.clear();
  s.MoveTo(150, 50);
  EXPECT_EQ(s.log, (Log{"b:enter", "b:over"}));
  // Validate alone forgets a target that died.
  s.root->RemoveChild(s.b.get());
  s.b.reset();
  s.session.Validate(s.root.get());
  EXPECT_EQ(s.session.Target(), nullptr);
  EXPECT_EQ(s.session.LastEffect(), 0u);
}

TEST(DragSessionTest, BeginEndsTheRunningSessionQuietly) {
  Scene s;
  s.a->accepts = true;
  s.MoveTo(50, 50);
  const std::shared_ptr<DragSession::State> old = s.session.state;
  s.log.clear();
  s.session.Begin(Files(), nullptr, Point{3, 3});
  EXPECT_TRUE(s.log.empty());
  EXPECT_EQ(old->owner, nullptr);
  EXPECT_EQ(old->target, nullptr);
  EXPECT_EQ(s.session.Target(), nullptr);
  s.session.End();
  EXPECT_FALSE(s.session.Active());
  EXPECT_TRUE(s.session.Payload().Empty());
  EXPECT_EQ(s.session.LastPoint(), (Point{3, 3}));
}

TEST(DragSessionTest, GhostPaintsAtTheLastPointWhileRunning) {
  Scene s;
  testing::RecordingRenderer r;
  std::vector<Point> points;
  s.session.Begin(
      Files(),
      [&points, &s](Renderer&, Point p) {
        points.push_back(p);
        s.session.End();  // the worst a painter can do
      },
      Point{4, 5});
  s.session.PaintGhost(r);
  s.session.PaintGhost(r);
  EXPECT_EQ(points, (std::vector<Point>{Point{4, 5}}));
}

// --- Handlers that do the worst thing ---------------------------------------

TEST(DragSessionReentrancyTest, HandlersThatEndTheSessionOrTearTheTreeApart) {
  enum Hook { kEnter, kOver, kLeave, kDrop };
  enum Act { kCancel, kBeginNew, kRemoveSelf, kDropRoot, kClearRoot, kMoveAgain };
  for (const Hook hook : {kEnter, kOver, kLeave, kDrop}) {
    for (const Act act : {kCancel, kBeginNew, kRemoveSelf, kDropRoot, kClearRoot, kMoveAgain}) {
      SCOPED_TRACE("hook " + std::to_string(hook) + " act " + std::to_string(act));
      auto s = std::make_unique<Scene>();
      s->a->accepts = true;
      s->b->accepts = true;
      Scene* raw = s.get();
      Element* rootRaw = raw->root.get();
      // The handler acts on a1 (which refuses, so it gets a leave) for enter,
      // over and leave, and on a (the target) for drop.
      std::weak_ptr<Target> victim = hook == kDrop ? raw->a : raw->a1;
      std::function<void()> action = [raw, act, victim] {
        const std::shared_ptr<Target> self = victim.lock();
        switch (act) {
          case kCancel:
            raw->session.Cancel(raw->root.get());
            break;
          case kBeginNew:
            raw->session.Begin(Files(), nullptr, Point{});
            break;
          case kRemoveSelf:
            if (self && self->parent) self->parent->RemoveChild(self.get());
            raw->a1.reset();
            raw->a.reset();
            break;
          case kDropRoot:
            raw->root.reset();
            break;  // the session holds it for the call
          case kClearRoot:
            raw->root->ClearChildren();
            raw->a.reset();
            raw->a1.reset();
            break;
          case kMoveAgain:
            raw->session.Move(raw->root.get(), Point{150, 50}, kKeyModNone);
            break;
        }
      };
      Target* t = victim.lock().get();
      switch (hook) {
        case kEnter:
          t->onEnter = action;
          break;
        case kOver:
          t->onOver = action;
          break;
        case kLeave:
          t->onLeave = action;
          break;
        case kDrop:
          t->onDrop = action;
          break;
      }
      bool ended = false;
      if (hook == kDrop) {
        s->MoveTo(50, 50);
        s->session.Drop(rootRaw, Point{50, 50}, kKeyModNone, &ended);
        EXPECT_FALSE(s->session.Active() && !ended) << "a drop always ends the session it started with";
      } else {
        s->session.Move(rootRaw, Point{15, 15}, kKeyModNone);
      }
      // Once the host validates, whatever is left is consistent: a target is
      // alive and in the tree.
      s->session.Validate(s->root.get());
      if (Element* target = s->session.Target()) {
        ASSERT_TRUE(s->root);
        EXPECT_TRUE(s->root->TreeContains(target));
      }
      if (act == kCancel) {
        EXPECT_FALSE(s->session.Active());
      }
      if (act == kBeginNew) {
        EXPECT_TRUE(s->session.Active());
        EXPECT_EQ(s->session.Target(), nullptr);
      }
      if (s->root) s->session.Move(s->root.get(), Point{150, 50}, kKeyModNone);
      s->session.Cancel(s->root.get());
      EXPECT_FALSE(s->session.Active());
    }
  }
}

TEST(DragSessionReentrancyTest, NoElementIsAskedAfterTheSessionEnded) {
  Scene s;
  s.a->accepts = true;
  const std::shared_ptr<DragSession::State> state = s.session.state;
  s.a1->onEnter = [&s] { s.session.Cancel(s.root.get()); };
  EXPECT_EQ(s.MoveTo(15, 15), 0u);
  EXPECT_EQ(s.log, (Log{"a1:enter"}));
  EXPECT_EQ(state->owner, nullptr);
  EXPECT_EQ(state->target, nullptr);
}

TEST(DragSessionReentrancyTest, TheOldTargetsLeaveRemovesTheNewCandidate) {
  Scene s;
  s.a->accepts = true;
  s.b->accepts = true;
  s.MoveTo(50, 50);
  s.a->onLeave = [&s] { s.root->RemoveChild(s.b.get()); };
  EXPECT_EQ(s.MoveTo(150, 50), 0u);
  EXPECT_EQ(s.session.Target(), nullptr);
  EXPECT_EQ(s.log.back(), "a:leave");
}

// --- Starting drags through the host ------------------------------------------

TEST(DragSessionHostTest, BeginHostDragGoesToTheWindowElseTheHeadlessHost) {
  auto lone = std::make_shared<Element>();
  EXPECT_FALSE(lone->BeginHostDrag(Files(), nullptr)) << "no host";

  testing::FakeWindow window;
  auto root = std::make_shared<Element>();
  window.SetRoot(root);
  window.pointer = Point{12, 34};
  DragPayload textOnly;
  textOnly.kind = "text";
  EXPECT_FALSE(root->BeginHostDrag(textOnly, nullptr)) << "neither data nor paths";
  EXPECT_EQ(window.dragRequests, 0);
  EXPECT_TRUE(root->BeginHostDrag(Files(), nullptr));
  EXPECT_TRUE(window.dragSession.Active());
  EXPECT_TRUE(window.dragSession.Payload().inProgram);
  EXPECT_EQ(window.dragSession.LastPoint(), (Point{12, 34}));

  HeadlessHost host;
  auto headlessRoot = std::make_shared<Element>();
  auto child = std::make_shared<Element>();
  headlessRoot->AddChild(child);
  host.root = headlessRoot;
  headlessRoot->headlessHost = &host;
  host.pointer = Point{5, 6};
  DragPayload data;
  data.data = std::make_shared<int>(3);
  EXPECT_TRUE(child->BeginHostDrag(data, nullptr));
  EXPECT_TRUE(host.dragSession.Active());
  EXPECT_TRUE(host.dragSession.Payload().inProgram);
  EXPECT_EQ(host.dragSession.LastPoint(), (Point{5, 6}));
}

TEST(DragSessionHostTest, HeadlessBeginCancelsTheRunningDragAndYieldsToItsHandlers) {
  Log log;
  HeadlessHost host;
  auto root = std::make_shared<Target>(&log, "root", Rect{0, 0, 100, 100});
  root->accepts = true;
  host.root = root;
  root->headlessHost = &host;
  EXPECT_TRUE(host.TryBeginDrag(Files(), nullptr));
  host.dragSession.Move(root.get(), Point{5, 5}, kKeyModNone);
  log.clear();
  EXPECT_TRUE(host.TryBeginDrag(Files(), nullptr));
  EXPECT_EQ(log, (Log{"root:leave"}));
  EXPECT_TRUE(host.dragSession.Active());

  // A leave handler that starts its own drag wins; the requested one is
  // dropped.
  host.dragSession.Move(root.get(), Point{5, 5}, kKeyModNone);
  root->onLeave = [&host] { host.BeginDrag(Files(), nullptr); };
  const std::uint64_t before = host.dragSession.generation;
  EXPECT_FALSE(host.TryBeginDrag(Files(), nullptr));
  EXPECT_EQ(host.dragSession.generation, before + 1);
  EXPECT_TRUE(host.dragSession.Active());
}

}  // namespace
}  // namespace zo::ui
