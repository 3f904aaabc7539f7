// Synthetic input through the headless host: hover, capture, bubbling, focus
// on press, context-menu requests, wheel and pinch, whole gestures, keys and
// drag and drop.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "zo/ui/drag_payload.h"
#include "zo/ui/element.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/tests/input_probe.h"

namespace zo::ui {
namespace {

using testing::Filter;
using testing::InputProbe;
using testing::Log;

// root (0,0 200x200) holds `outer` (0,0 100x100), which holds `inner`
// (10,10 50x50), and `side` (100,0 100x100).
struct Scene {
  Scene() {
    root = Make("root", Rect{0, 0, 200, 200});
    outer = Make("outer", Rect{0, 0, 100, 100});
    inner = Make("inner", Rect{10, 10, 50, 50});
    side = Make("side", Rect{100, 0, 100, 100});
    outer->AddChild(inner);
    root->AddChild(outer);
    root->AddChild(side);
    host.SetRoot(root);
  }
  std::shared_ptr<InputProbe> Make(const char* tag, Rect r) {
    return std::make_shared<InputProbe>(tag, log, r);
  }

  std::shared_ptr<Log> log = std::make_shared<Log>();
  HeadlessHost host;
  std::shared_ptr<InputProbe> root, outer, inner, side;
};

constexpr Point kInner{20, 20};
constexpr Point kOuter{80, 80};
constexpr Point kSide{150, 50};
constexpr Point kEmpty{150, 150};  // the root only

TEST(HeadlessHostPointerTest, MovesHoverTheElementUnderThePointer) {
  Scene s;
  EXPECT_FALSE(s.host.PointerMove(kInner, kKeyModNone));
  EXPECT_EQ(*s.log, (Log{"inner:hover+", "inner:enter", "inner:move"}));
  EXPECT_EQ(s.inner->lastPointer.local.x, 10.0f);
  s.log->clear();
  s.inner->handles["move"] = true;
  EXPECT_TRUE(s.host.PointerMove(kInner, kKeyModNone));  // same element: a move only
  EXPECT_EQ(*s.log, (Log{"inner:move"}));
  s.log->clear();
  s.host.PointerMove(kSide, kKeyModShift);
  EXPECT_EQ(*s.log, (Log{"inner:hover-", "inner:leave", "side:hover+", "side:enter", "side:move"}));
  EXPECT_EQ(s.host.hovered, s.side.get());
  EXPECT_TRUE(s.host.hasPointer);
  EXPECT_EQ(s.host.pointerModifiers, kKeyModShift);

  // Disabled while hovered: hover ends at the next input, which tells it.
  s.side->SetEnabled(false);
  EXPECT_EQ(s.host.hovered, s.side.get());
  s.log->clear();
  s.host.Wheel(kInner, 1, kKeyModNone);  // the wheel does not clean up
  EXPECT_TRUE(Filter(*s.log, "hover").empty());
  s.host.PointerDown(kEmpty, kPointerButtonRight, kKeyModNone);
  EXPECT_EQ(Filter(*s.log, "side:"), (Log{"side:hover-"}));
  EXPECT_EQ(s.host.hovered, nullptr);
}

TEST(HeadlessHostPointerTest, PressesBubbleAndTheHandlerTakesCaptureAndFocus) {
  Scene s;
  s.outer->focusable = true;
  s.outer->handles["down"] = true;
  EXPECT_TRUE(s.host.PointerDown(kInner, kPointerButtonLeft, kKeyModNone));
  EXPECT_EQ(*s.log, (Log{"inner:down", "outer:down", "outer:focus+"}));
  EXPECT_EQ(s.outer->lastPointer.local.x, 20.0f);  // relative to the parent
  EXPECT_EQ(s.host.captured, s.outer.get());
  EXPECT_EQ(s.host.capturedButton, kPointerButtonLeft);
  EXPECT_FALSE(s.host.pressPoint.has_value());

  // Moves and a release of another button keep to the capture rules.
  s.log->clear();
  s.host.PointerMove(kSide, kKeyModNone);
  EXPECT_EQ(Filter(*s.log, "side:"), Log{});
  s.host.PointerUp(kSide, kPointerButtonRight, kKeyModNone);
  EXPECT_EQ(Filter(*s.log, ":up"), (Log{"side:up"}));
  EXPECT_EQ(s.host.captured, s.outer.get());
  s.host.PointerUp(kSide, kPointerButtonLeft, kKeyModNone);
  EXPECT_EQ(Filter(*s.log, ":up"), (Log{"side:up", "outer:up"}));
  EXPECT_EQ(s.host.captured, nullptr);
}

TEST(HeadlessHostPointerTest, FocusFollowsOnlyALeftPressThatLeftFocusAlone) {
  Scene s;
  s.outer->focusable = true;
  s.side->focusable = true;
  s.inner->handles["down"] = true;
  s.host.PointerDown(kInner, kPointerButtonRight, kKeyModNone);
  EXPECT_EQ(s.host.FocusElement(), nullptr);
  s.host.PointerUp(kInner, kPointerButtonRight, kKeyModNone);
  // The handler moves focus itself; the press does not override it.
  s.inner->actions["down"] = [&] { s.host.SetFocus(s.side.get()); };
  s.host.PointerDown(kInner, kPointerButtonLeft, kKeyModNone);
  EXPECT_EQ(s.host.FocusElement(), s.side.get());
  s.host.PointerUp(kInner, kPointerButtonLeft, kKeyModNone);
  s.host.PointerDown(kInner, kPointerButtonLeft, kKeyModNone);
  EXPECT_EQ(s.host.FocusElement(), s.outer.get());  // nearest focusable ancestor
}

TEST(HeadlessHostPointerTest, AHeldButtonCapturesBeforeThePress) {
  Scene s;
  s.inner->pressed = true;
  EXPECT_FALSE(s.host.PointerDown(kInner, kPointerButtonLeft, kKeyModNone));
  // Unhandled, it bubbled, but the element that still holds a button keeps
  // the capture.
  EXPECT_EQ(s.host.captured, s.inner.get());
  // A release of any button ends a capture taken with button 0.
  s.host.capturedButton = kPointerButtonNone;
  s.host.PointerUp(kSide, kPointerButtonMiddle, kKeyModNone);
  EXPECT_EQ(s.host.captured, nullptr);
  EXPECT_EQ(Filter(*s.log, ":up"), (Log{"inner:up"}));
}

TEST(HeadlessHostPointerTest, ARightReleaseAsksForAContextMenu) {
  Scene s;
  // Over the root alone: the request finds nothing that answers.
  EXPECT_FALSE(s.host.PointerUp(kEmpty, kPointerButtonRight, kKeyModNone));
  EXPECT_EQ(*s.log, (Log{"root:up", "root:menu"}));
  s.log->clear();
  s.outer->handles["menu"] = true;
  EXPECT_TRUE(s.host.PointerUp(kInner, kPointerButtonRight, kKeyModNone));
  EXPECT_EQ(*s.log, (Log{"inner:up", "inner:menu", "outer:menu"}));
  s.log->clear();
  EXPECT_TRUE(s.host.ContextMenu(kInner));
  EXPECT_EQ(*s.log, (Log{"inner:menu", "outer:menu"}));
  // A disabled element is neither asked nor bubbled through.
  s.log->clear();
  s.outer->SetEnabled(false);
  EXPECT_FALSE(s.host.ContextMenu(kOuter));
  EXPECT_EQ(*s.log, (Log{"root:menu"}));
}

TEST(HeadlessHostPointerTest, CancelTellsTheCapturedElement) {
  Scene s;
  EXPECT_FALSE(s.host.CancelPointerGesture());
  s.inner->handles["down"] = true;
  s.inner->handles["cancel"] = true;
  s.host.PointerDown(kInner, kPointerButtonLeft, kKeyModNone);
  s.log->clear();
  EXPECT_TRUE(s.host.CancelPointerGesture());
  EXPECT_EQ(*s.log, (Log{"inner:cancel"}));
  EXPECT_EQ(s.inner->lastPointer.pinchScale, 1.0f);
  EXPECT_EQ(s.host.captured, nullptr);

  // A captured element that is disabled is cancelled at the next input.
  s.host.PointerDown(kInner, kPointerButtonLeft, kKeyModNone);
  s.outer->SetEnabled(false);
  s.log->clear();
  s.host.PointerMove(kSide, kKeyModNone);
  EXPECT_EQ(Filter(*s.log, "inner:"), (Log{"inner:cancel"}));
  EXPECT_EQ(s.host.captured, nullptr);
}

TEST(HeadlessHostWheelTest, WheelsBubbleWithTheFirstLocalPosition) {
  Scene s;
  s.outer->handles["wheel"] = true;
  s.host.captured = s.side.get();  // ignored by the wheel
  EXPECT_TRUE(s.host.Wheel(kInner, 3, kKeyModAlt));
  EXPECT_EQ(*s.log, (Log{"inner:wheel", "outer:wheel"}));
  EXPECT_EQ(s.outer->lastPointer.local.x, 10.0f);  // the inner element's
  EXPECT_EQ(s.outer->lastPointer.wheelY, 3.0f);
  EXPECT_EQ(s.outer->lastPointer.modifiers, kKeyModAlt);
  EXPECT_FALSE(s.host.hasPointer);

  struct Case {
    const char* name;
    bool (HeadlessHost::*one)(Point, float, KeyMod);
    float wheelX, wheelY, preciseX, preciseY, pinchScale;
    bool precise, pinch;
  };
  const Case cases[] = {
      {"horizontal", &HeadlessHost::WheelHorizontal, 106, 0, 0, 0, 1, false, false},
      {"precise", &HeadlessHost::WheelPrecise, 0, 0, 0, 106, 1, true, false},
      {"horizontal precise", &HeadlessHost::WheelHorizontalPrecise, 2, 0, 106, 0, 1, true, false},
      {"pinch", &HeadlessHost::Pinch, 0, 0, 0, 0, 106, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE((s.host.*c.one)(kInner, 106, kKeyModNone));
    const PointerEvent& e = s.outer->lastPointer;
    EXPECT_EQ(e.wheelX, c.wheelX);
    EXPECT_EQ(e.wheelY, c.wheelY);
    EXPECT_EQ(e.preciseX, c.preciseX);
    EXPECT_EQ(e.preciseY, c.preciseY);
    EXPECT_EQ(e.pinchScale, c.pinchScale);
    EXPECT_EQ(e.precise, c.precise);
    EXPECT_EQ(e.pinch, c.pinch);
    EXPECT_EQ(e.pinchCenter.x, c.pinch ? kInner.x : 0.0f);
    EXPECT_EQ(e.button, kPointerButtonNone);
  }
  EXPECT_TRUE(s.host.WheelPrecise2D(kInner, 4, 5, kKeyModNone));
  EXPECT_EQ(s.outer->lastPointer.preciseX, 4.0f);
  EXPECT_EQ(s.outer->lastPointer.preciseY, 5.0f);
  EXPECT_FALSE(s.host.Wheel(kSide, 1, kKeyModNone));  // nobody handles it there
}

TEST(HeadlessHostGestureTest, ClicksDoubleAndTripleClicks) {
  Scene s;
  s.inner->handles["down"] = true;
  s.inner->handles["click2"] = true;
  s.inner->handles["click3"] = true;
  EXPECT_TRUE(s.host.Click(kInner, kKeyModNone));
  EXPECT_EQ(*s.log, (Log{"inner:hover+", "inner:enter", "inner:move", "inner:down", "inner:up"}));

  // The release after the double click is not handled; the answer stands.
  s.log->clear();
  EXPECT_TRUE(s.host.DoubleClick(kInner, kKeyModNone));
  EXPECT_EQ(*s.log, (Log{"inner:move", "inner:down", "inner:up", "inner:click2", "inner:up"}));
  EXPECT_EQ(s.host.captured, nullptr);
  s.log->clear();
  EXPECT_TRUE(s.host.DoubleClickPress(kInner, kKeyModNone));
  EXPECT_EQ(s.host.captured, s.inner.get());  // the second press is held
  s.host.PointerUp(kInner, kPointerButtonLeft, kKeyModNone);

  s.log->clear();
  EXPECT_TRUE(s.host.TripleClick(kInner, kKeyModNone));
  EXPECT_EQ(Filter(*s.log, "click"), (Log{"inner:click2", "inner:click3"}));
  EXPECT_EQ(Filter(*s.log, "down").size(), 2u);
  EXPECT_EQ(s.inner->lastPointer.clickCount, 3);

  // Nothing handles a double click on the side: no release follows.
  s.log->clear();
  EXPECT_FALSE(s.host.DoubleClick(kSide, kKeyModNone));
  EXPECT_EQ(Filter(*s.log, ":up").size(), 1u);
}

TEST(HeadlessHostGestureTest, DragMovesOnlyWhenThePressIsHandled) {
  Scene s;
  s.root->handles["down"] = true;
  s.log->clear();
  EXPECT_TRUE(s.host.Drag(Point{110, 110}, Point{190, 150}, 0, kKeyModNone));
  // One intermediate move, landing on the end point.
  EXPECT_EQ(Filter(*s.log, "root:move").size(), 2u);
  EXPECT_EQ(s.root->lastPointer.position.x, 190.0f);
  EXPECT_EQ(s.host.pointer.y, 150.0f);
  EXPECT_EQ(s.host.captured, nullptr);

  s.log->clear();
  EXPECT_TRUE(s.host.Drag(Point{110, 110}, Point{190, 150}, 4, kKeyModNone));
  EXPECT_EQ(Filter(*s.log, "root:move").size(), 5u);

  s.root->handles["down"] = false;
  s.log->clear();
  EXPECT_FALSE(s.host.Drag(Point{110, 110}, Point{190, 150}, 4, kKeyModNone));
  EXPECT_EQ(Filter(*s.log, "root:move").size(), 1u);
  EXPECT_EQ(s.root->lastPointer.position.x, 110.0f);  // released at the start
}

TEST(HeadlessHostDragDropTest, DragAndDropReachesTheTargetAndEscapeCancels) {
  Scene s;
  s.side->handles["dragover"] = true;
  s.side->handles["drop"] = true;
  DragPayload payload;
  payload.paths = {L"/clip.mov"};
  EXPECT_TRUE(s.host.DragAndDrop(payload, kInner, kSide, kKeyModNone));
  EXPECT_FALSE(s.host.dragSession.Active());
  EXPECT_EQ(Filter(*s.log, "side:").back(), "side:dragleave");
  EXPECT_EQ(Filter(*s.log, "side:drop").size(), 1u);

  // Escape during a drag cancels it and reaches no element.
  ASSERT_TRUE(s.host.TryBeginDrag(payload, {}));
  EXPECT_TRUE(s.host.dragSession.Payload().inProgram);
  EXPECT_TRUE(s.host.PointerMove(kSide, kKeyModNone));
  EXPECT_EQ(s.host.DragTo(kSide, kKeyModNone), 1u);
  s.log->clear();
  EXPECT_TRUE(s.host.KeyDown(27, kKeyModNone, false));
  EXPECT_FALSE(s.host.dragSession.Active());
  EXPECT_EQ(*s.log, (Log{"side:dragleave"}));

  // A left release drops.
  ASSERT_TRUE(s.host.TryBeginDrag(payload, {}));
  s.host.PointerMove(kSide, kKeyModNone);
  s.log->clear();
  EXPECT_TRUE(s.host.PointerUp(kSide, kPointerButtonLeft, kKeyModNone));
  EXPECT_EQ(Filter(*s.log, "side:drop").size(), 1u);
  EXPECT_FALSE(s.host.dragSession.Active());
}

TEST(HeadlessHostKeyTest, KeysGoToTheFocusThenItsAncestorsThenTheRoot) {
  Scene s;
  s.inner->focusable = true;
  s.host.SetFocus(s.inner.get());
  s.log->clear();
  EXPECT_FALSE(s.host.KeyDown('A', kKeyModNone, false));
  EXPECT_EQ(*s.log, (Log{"inner:keydown", "outer:keydown", "root:keydown"}));
  s.log->clear();
  EXPECT_FALSE(s.host.KeyUp('A', kKeyModNone));
  EXPECT_EQ(*s.log, (Log{"inner:keyup", "root:keyup"}));  // not bubbled
  s.log->clear();
  EXPECT_FALSE(s.host.Char(L'a', kKeyModNone));
  EXPECT_EQ(*s.log, (Log{"inner:char", "root:char"}));
  EXPECT_EQ(s.root->lastKey.character, L'a');

  // A text input keeps its keys from its ancestors.
  s.inner->textInput = true;
  s.log->clear();
  EXPECT_FALSE(s.host.KeyDown('A', kKeyModNone, false));
  EXPECT_FALSE(s.host.Char(L'a', kKeyModNone));
  EXPECT_FALSE(s.host.KeyUp('A', kKeyModNone));
  EXPECT_EQ(*s.log, (Log{"inner:keydown", "inner:char", "inner:keyup"}));
  // Not Ctrl shortcuts.
  s.log->clear();
  s.host.KeyDown('A', kKeyModPrimary, false);
  EXPECT_EQ(*s.log, (Log{"inner:keydown", "outer:keydown", "root:keydown"}));
}

// Each element hears a key-down at most once, however many routes lead to it.
TEST(HeadlessHostKeyTest, UnhandledEscapeAndSpaceReachTheRootOnce) {
  struct Case {
    const char* name;
    int key;
    bool focusInner;
    bool modal;
    Log expected;
  };
  const Case cases[] = {
      {"space, focus", 32, true, false, {"root:keydown", "inner:keydown", "outer:keydown"}},
      {"space, no focus", 32, false, false, {"root:keydown"}},
      {"escape, no focus", 27, false, false, {"root:keydown"}},
      {"escape, modal, focus outside",
       27,
       true,
       true,
       {"modal:keydown", "side:keydown", "root:keydown", "inner:keydown", "outer:keydown"}},
      {"escape, modal, no focus", 27, false, true, {"modal:keydown", "side:keydown", "root:keydown"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.inner->focusable = true;
    if (c.focusInner) s.host.SetFocus(s.inner.get());
    if (c.modal) {
      auto modal = s.Make("modal", Rect{100, 0, 50, 50});
      modal->focusScope = true;
      s.side->AddChild(modal);
    }
    s.log->clear();
    EXPECT_FALSE(s.host.KeyDown(c.key, kKeyModNone, false));
    EXPECT_EQ(*s.log, c.expected);
  }

  // A focused root hears every kind of key once.
  Scene s;
  s.root->focusable = true;
  s.host.SetFocus(s.root.get());
  s.log->clear();
  s.host.KeyDown(32, kKeyModNone, false);
  s.host.KeyDown('A', kKeyModNone, false);
  s.host.KeyUp('A', kKeyModNone);
  s.host.Char(L'a', kKeyModNone);
  EXPECT_EQ(*s.log, (Log{"root:keydown", "root:keydown", "root:keyup", "root:char"}));
}

TEST(HeadlessHostKeyTest, SpaceReachesTheRootFirstUnlessATextFieldOwnsIt) {
  Scene s;
  s.inner->focusable = true;
  s.host.SetFocus(s.inner.get());
  s.root->handles["keydown"] = true;
  s.log->clear();
  EXPECT_TRUE(s.host.KeyDown(32, kKeyModNone, false));
  EXPECT_EQ(*s.log, (Log{"root:keydown"}));
  s.inner->textInput = true;
  s.inner->handles["keydown"] = true;
  s.log->clear();
  EXPECT_TRUE(s.host.KeyDown(32, kKeyModNone, false));
  EXPECT_EQ(*s.log, (Log{"inner:keydown"}));
}

TEST(HeadlessHostKeyTest, ShiftF10AndTheApplicationsKeyOpenTheContextMenu) {
  Scene s;
  s.inner->focusable = true;
  s.inner->handles["menu"] = true;
  s.host.SetFocus(s.inner.get());
  s.log->clear();
  EXPECT_TRUE(s.host.KeyDown(121, kKeyModShift, false));
  EXPECT_TRUE(s.host.KeyDown(93, kKeyModNone, false));
  EXPECT_EQ(Filter(*s.log, "menu"), (Log{"inner:menu", "inner:menu"}));
  s.log->clear();
  EXPECT_FALSE(s.host.KeyDown(121, kKeyModShift | kKeyModPrimary, false));
  EXPECT_FALSE(s.host.KeyDown(93, kKeyModShift, false));
  EXPECT_TRUE(Filter(*s.log, "menu").empty());
}

TEST(HeadlessHostKeyTest, TabMovesFocusButCtrlTabDoesNot) {
  Scene s;
  // Tab order follows a fresh layout: give the stops a size.
  s.host.Resize(200, 200);
  for (InputProbe* e : {s.outer.get(), s.inner.get(), s.side.get()}) {
    e->focusable = true;
    e->fixedSize = Size{20, 20};
  }
  EXPECT_TRUE(s.host.KeyDown(9, kKeyModNone, false));
  EXPECT_EQ(s.host.FocusElement(), s.outer.get());
  EXPECT_TRUE(s.host.KeyDown(9, kKeyModNone, false));
  EXPECT_EQ(s.host.FocusElement(), s.inner.get());
  EXPECT_FALSE(s.host.KeyDown(9, kKeyModPrimary, false));
  EXPECT_EQ(s.host.FocusElement(), s.inner.get());
  EXPECT_TRUE(s.host.KeyDown(9, kKeyModShift, false));
  EXPECT_EQ(s.host.FocusElement(), s.outer.get());
  EXPECT_TRUE(s.host.KeyDown(9, kKeyModShift, false));
  EXPECT_EQ(s.host.FocusElement(), s.side.get());  // wraps around
}

TEST(HeadlessHostKeyTest, ChordRestartSwallowsTheKeyUntilItIsReleased) {
  Scene s;
  s.log->clear();
  s.host.KeyDown('K', kKeyModPrimary, true);  // a held Ctrl+K repeats
  EXPECT_EQ(s.host.chordRestartKey, 'K');
  s.log->clear();
  EXPECT_TRUE(s.host.KeyDown('K', kKeyModNone, false));
  EXPECT_TRUE(s.log->empty());
  s.host.KeyUp('K', kKeyModNone);
  EXPECT_EQ(*s.log, (Log{"root:keyup"}));
  EXPECT_EQ(s.host.chordRestartKey, 0);
  s.log->clear();
  EXPECT_FALSE(s.host.KeyDown('K', kKeyModNone, false));
  EXPECT_EQ(*s.log, (Log{"root:keydown"}));
}

TEST(HeadlessHostKeyTest, ModifierKeysReachTheCaptureAndEscapeEndsIt) {
  Scene s;
  s.inner->handles["down"] = true;
  s.inner->handles["cancel"] = true;
  s.host.PointerDown(kInner, kPointerButtonLeft, kKeyModNone);
  s.log->clear();
  s.host.KeyDown(16, kKeyModShift, false);
  EXPECT_EQ(s.inner->lastMods, kKeyModShift);
  s.host.KeyUp(16, kKeyModNone);
  EXPECT_EQ(s.inner->lastMods, kKeyModNone);
  EXPECT_EQ(Filter(*s.log, "mods"), (Log{"inner:mods", "inner:mods"}));
  s.log->clear();
  EXPECT_TRUE(s.host.KeyDown(27, kKeyModNone, false));
  EXPECT_EQ(*s.log, (Log{"inner:cancel"}));
  EXPECT_EQ(s.host.captured, nullptr);
}

}  // namespace
}  // namespace zo::ui
