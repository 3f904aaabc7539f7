// Handlers that do the worst thing in the middle of the headless host's
// dispatch: destroy the host, replace its root, remove or move their own
// element, hide or disable it, move focus, open a menu, start a drag or
// dispatch input of their own. Run under the sanitize preset these also prove
// that nothing touches freed memory.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zo/ui/drag_payload.h"
#include "zo/ui/element.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/menu_item.h"
#include "zo/ui/tests/input_probe.h"

namespace zo::ui {
namespace {

using testing::Filter;
using testing::InputProbe;
using testing::Log;

constexpr Point kInner{20, 20};
constexpr Point kSide{50, 10};

// A host-owned tree: the test keeps raw pointers only, so a handler that
// removes an element or drops the host frees it.
struct Scene {
  explicit Scene(bool handleAll) : handleAll(handleAll) {
    host = std::make_unique<HeadlessHost>();
    host->SetRoot(MakeTree());
  }

  std::shared_ptr<Element> MakeTree() {
    auto r = Make("root", Rect{0, 0, 64, 64});
    auto o = Make("outer", Rect{0, 0, 40, 40});
    auto i = Make("inner", Rect{10, 10, 20, 20});
    auto sd = Make("side", Rect{40, 0, 24, 40});
    root = r.get();
    outer = o.get();
    inner = i.get();
    side = sd.get();
    o->AddChild(std::move(i));
    r->AddChild(std::move(o));
    r->AddChild(std::move(sd));
    return r;
  }

  std::shared_ptr<InputProbe> Make(const char* tag, Rect r) {
    auto probe = std::make_shared<InputProbe>(tag, log, r);
    probe->focusable = true;
    probe->fixedSize = Size{r.width, r.height};
    if (handleAll) {
      for (const char* event : {"down", "up", "move", "wheel", "cancel", "click2", "click3", "keydown",
                                "keyup", "char", "menu", "dragenter", "dragover", "drop", "mods"}) {
        probe->handles[event] = true;
      }
    }
    return probe;
  }

  bool Alive() const { return host != nullptr; }

  bool handleAll;
  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::unique_ptr<HeadlessHost> host;
  InputProbe* root = nullptr;
  InputProbe* outer = nullptr;
  InputProbe* inner = nullptr;
  InputProbe* side = nullptr;
};

// What a handler does, given the scene and its own element.
struct Worst {
  const char* name;
  std::function<void(Scene&, InputProbe*)> act;
};

DragPayload SomePayload() {
  DragPayload payload;
  payload.paths = {L"/media/clip.mov"};
  return payload;
}

const std::vector<Worst>& WorstThings() {
  static const std::vector<Worst> things = {
      {"destroy the host", [](Scene& s, InputProbe*) { s.host.reset(); }},
      {"replace the root", [](Scene& s, InputProbe*) { s.host->SetRoot(s.MakeTree()); }},
      {"remove itself",
       [](Scene&, InputProbe* self) {
         if (Element* parent = self->parent) parent->RemoveChild(self);
       }},
      {"clear the tree",
       [](Scene& s, InputProbe*) {
         if (s.host->root) s.host->root->ClearChildren();
       }},
      {"move itself",
       [](Scene& s, InputProbe* self) {
         if (self->parent == nullptr || s.side == self) return;
         std::shared_ptr<Element> keep = self->weak_from_this().lock();
         if (s.host->ContainsElement(s.side)) s.side->AddChild(std::move(keep));
       }},
      {"disable itself", [](Scene&, InputProbe* self) { self->SetEnabled(false); }},
      {"hide itself", [](Scene&, InputProbe* self) { self->SetVisible(false); }},
      {"move focus",
       [](Scene& s, InputProbe*) {
         if (s.host->ContainsElement(s.side)) s.host->SetFocus(s.side);
       }},
      {"open a menu",
       [](Scene& s, InputProbe* self) {
         self->ShowHostContextMenu(
             Point{1, 1}, {{1, L"Again"}}, [&s](int) { s.host->PointerMove(kSide, kKeyModNone); },
             [&s] {
               if (s.host) s.host->KeyDown(27, kKeyModNone, false);
             });
       }},
      {"start a drag", [](Scene&, InputProbe* self) { self->BeginHostDrag(SomePayload(), {}); }},
      {"dispatch input",
       [](Scene& s, InputProbe*) { s.host->PointerDown(kSide, kPointerButtonLeft, kKeyModNone); }},
  };
  return things;
}

// Every kind of operation the host offers, in an order that reaches every
// handler; stops once the host is gone.
void RunScript(Scene& s) {
  const std::vector<std::function<void(HeadlessHost&)>> steps = {
      [](HeadlessHost& h) { h.Create(64, 64, 96, nullptr); },
      [](HeadlessHost& h) { h.Render(); },
      [](HeadlessHost& h) { h.PointerMove(kInner, kKeyModNone); },
      [](HeadlessHost& h) { h.PointerMove(kSide, kKeyModNone); },
      [](HeadlessHost& h) { h.PointerDown(kInner, kPointerButtonLeft, kKeyModNone); },
      [](HeadlessHost& h) { h.PointerMove(kSide, kKeyModShift); },
      [](HeadlessHost& h) { h.KeyDown(16, kKeyModShift, false); },
      [](HeadlessHost& h) { h.PointerUp(kSide, kPointerButtonLeft, kKeyModNone); },
      [](HeadlessHost& h) { h.PointerDown(kInner, kPointerButtonRight, kKeyModNone); },
      [](HeadlessHost& h) { h.PointerUp(kInner, kPointerButtonRight, kKeyModNone); },
      [](HeadlessHost& h) { h.InvokeMenuCommand(1); },
      [](HeadlessHost& h) { h.Wheel(kInner, 1, kKeyModNone); },
      [](HeadlessHost& h) { h.Pinch(kInner, 1.5f, kKeyModNone); },
      [](HeadlessHost& h) { h.DoubleClick(kInner, kKeyModNone); },
      [](HeadlessHost& h) { h.TripleClick(kInner, kKeyModNone); },
      [](HeadlessHost& h) { h.SetFocus(h.HitTest(kInner)); },
      [](HeadlessHost& h) { h.KeyDown('A', kKeyModNone, false); },
      [](HeadlessHost& h) { h.KeyDown(32, kKeyModNone, false); },
      [](HeadlessHost& h) { h.KeyDown(121, kKeyModShift, false); },
      [](HeadlessHost& h) { h.InvokeMenuCommand(1); },
      [](HeadlessHost& h) { h.KeyUp('A', kKeyModNone); },
      [](HeadlessHost& h) { h.Char(L'a', kKeyModNone); },
      [](HeadlessHost& h) { h.KeyDown(9, kKeyModNone, false); },
      [](HeadlessHost& h) { h.PointerDown(kInner, kPointerButtonLeft, kKeyModNone); },
      [](HeadlessHost& h) { h.KeyDown(27, kKeyModNone, false); },
      [](HeadlessHost& h) { h.ContextMenu(kInner); },
      [](HeadlessHost& h) { h.ClearMenu(); },
      [](HeadlessHost& h) { h.DragAndDrop(SomePayload(), kInner, kSide, kKeyModNone); },
      [](HeadlessHost& h) { h.TryBeginDrag(SomePayload(), {}); },
      [](HeadlessHost& h) { h.PointerMove(kInner, kKeyModNone); },
      [](HeadlessHost& h) { h.KeyDown(17, kKeyModPrimary, false); },
      [](HeadlessHost& h) { h.PointerUp(kInner, kPointerButtonLeft, kKeyModNone); },
      [](HeadlessHost& h) {
        h.showCursorOverlay = true;
        h.overlayPainter = [](Renderer&) {};
        h.Render();
      },
      [](HeadlessHost& h) { h.CursorAt(kInner, kKeyModNone); },
      [](HeadlessHost& h) { h.TooltipAt(kInner); },
      [](HeadlessHost& h) { h.FocusNext(true); },
      [](HeadlessHost& h) { h.Drag(kInner, kSide, 3, kKeyModNone); },
      [](HeadlessHost& h) { h.SetRoot(std::make_shared<Element>()); },
  };
  for (const auto& step : steps) {
    if (!s.Alive()) return;
    step(*s.host);
  }
}

// One suite per worst thing, each running it from every handler.
class WorstHandlerTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(WorstHandlerTest, AnyHandlerMayDoIt) {
  const Worst& worst = WorstThings()[GetParam()];
  const char* events[] = {"hover+",  "hover-", "enter",     "leave",    "move",      "down",
                          "up",      "wheel",  "cancel",    "click2",   "click3",    "mods",
                          "keydown", "keyup",  "char",      "menu",     "focus+",    "focus-",
                          "paint",   "cursor", "dragenter", "dragover", "dragleave", "drop"};
  for (bool handleAll : {false, true}) {
    for (const char* event : events) {
      SCOPED_TRACE(std::string(event) + ": " + worst.name + (handleAll ? ", handled" : ""));
      int fired = 0;
      Scene s(handleAll);
      for (InputProbe* probe : {s.root, s.outer, s.inner, s.side}) {
        probe->actions[event] = [&s, &fired, probe, act = worst.act] {
          ++fired;
          act(s, probe);
        };
      }
      RunScript(s);
      // With every event handled the script reaches each handler, so the
      // worst thing really ran.
      if (handleAll) {
        EXPECT_GE(fired, 1);
      }
      if (!s.Alive()) continue;
      // Whatever happened, the host ends consistent: after the clean-up no
      // stale element is hovered, captured or focused.
      if (s.host->DiscardDetachedInputTargets()) {
        for (Element* e : {s.host->hovered, s.host->captured, s.host->focused}) {
          EXPECT_TRUE(e == nullptr || s.host->ContainsElement(e));
        }
      }
      s.host.reset();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(HeadlessHostReentrancy, WorstHandlerTest,
                         ::testing::Range<std::size_t>(0, WorstThings().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name;
                           for (const char* c = WorstThings()[info.param].name; *c != 0; ++c) {
                             if (*c != ' ') name += *c;
                           }
                           return name;
                         });

TEST(HeadlessHostReentrancyTest, APressHandlerThatDestroysTheHostEndsThePress) {
  Scene s(true);
  s.inner->actions["down"] = [&] { s.host.reset(); };
  EXPECT_TRUE(s.host->PointerDown(kInner, kPointerButtonLeft, kKeyModNone));
  EXPECT_FALSE(s.Alive());
}

TEST(HeadlessHostReentrancyTest, AnEnterHandlerThatReplacesTheRootLeavesNothingHovered) {
  Scene s(false);
  Element* oldInner = s.inner;
  s.inner->actions["enter"] = [&] { s.host->SetRoot(s.MakeTree()); };
  EXPECT_FALSE(s.host->PointerMove(kInner, kKeyModNone));
  EXPECT_EQ(s.host->hovered, nullptr);
  EXPECT_NE(s.inner, oldInner);
  EXPECT_EQ(Filter(*s.log, "move"), Log{});  // the old element got no move
  s.host->PointerMove(kInner, kKeyModNone);
  EXPECT_EQ(s.host->hovered, s.inner);
}

TEST(HeadlessHostReentrancyTest, AClickInterruptedByNestedInputSaysSo) {
  Scene s(true);
  s.inner->actions["down"] = [&] { s.host->PointerMove(kSide, kKeyModNone); };
  bool interrupted = false;
  EXPECT_TRUE(s.host->ClickSequence(kInner, kPointerButtonLeft, kKeyModNone, interrupted));
  EXPECT_TRUE(interrupted);
  EXPECT_EQ(Filter(*s.log, "inner:up"), Log{});  // the release was not sent

  s.inner->actions["click2"] = [&] { s.outer->RemoveChild(s.inner); };
  s.host->PointerUp(kInner, kPointerButtonLeft, kKeyModNone);
  interrupted = false;
  EXPECT_TRUE(s.host->DoubleClickPressSequence(kInner, kPointerButtonLeft, kKeyModNone, interrupted));
  EXPECT_TRUE(interrupted);  // the element can no longer take the press
  EXPECT_EQ(s.host->captured, nullptr);
}

TEST(HeadlessHostReentrancyTest, AKeyHandlerThatMovesItsElementEndsTheBubble) {
  Scene s(false);
  s.host->SetFocus(s.inner);
  s.inner->actions["keydown"] = [&] { s.side->AddChild(s.inner->weak_from_this().lock()); };
  s.log->clear();
  EXPECT_FALSE(s.host->KeyDown('A', kKeyModNone, false));
  EXPECT_EQ(*s.log, (Log{"inner:keydown"}));
}

TEST(HeadlessHostReentrancyTest, APainterThatDestroysTheHostFailsTheFrame) {
  Scene s(false);
  ASSERT_TRUE(s.host->Create(32, 32, 96, nullptr));
  s.outer->actions["paint"] = [&] { s.host.reset(); };
  EXPECT_FALSE(s.host->Render());
  EXPECT_FALSE(s.Alive());
  // The rest of the tree went with the host; the frame was closed on a
  // renderer that outlived it.
}

TEST(HeadlessHostReentrancyTest, ADropHandlerThatDestroysTheHostEndsTheRelease) {
  Scene s(true);
  s.side->actions["drop"] = [&] { s.host.reset(); };
  ASSERT_TRUE(s.host->TryBeginDrag(SomePayload(), {}));
  s.host->PointerMove(kSide, kKeyModNone);
  EXPECT_TRUE(s.host->PointerUp(kSide, kPointerButtonLeft, kKeyModNone));
  EXPECT_FALSE(s.Alive());
}

}  // namespace
}  // namespace zo::ui
