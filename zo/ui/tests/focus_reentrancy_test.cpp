// Focus handlers that do the worst thing: remove and release their own
// element, destroy the host, replace its root or move focus elsewhere while a
// focus change is under way. Run under the sanitize preset these also prove
// that nothing touches freed memory.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zo/ui/cursors.h"
#include "zo/ui/focus_arrival.h"
#include "zo/ui/motion_target.h"
#include "zo/ui/tests/focus_test_support.h"

namespace zo::ui {
namespace {

using testing::AnyHost;
using testing::FocusProbe;
using testing::HostKind;
using testing::HostName;
using Log = std::vector<std::string>;

constexpr HostKind kBothHosts[] = {HostKind::kWindow, HostKind::kHeadless};

// A root with three focusable children. The tree is owned by the host only,
// so that a handler which removes an element or drops the host frees it; the
// test keeps raw pointers.
struct Scene {
  explicit Scene(HostKind kind) {
    auto root = std::make_shared<Element>();
    rootRaw = root.get();
    FocusProbe* probes[3];
    const char* tags[3] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
      auto p = std::make_shared<FocusProbe>(tags[i], log);
      probes[i] = p.get();
      root->AddChild(std::move(p));
    }
    a = probes[0];
    b = probes[1];
    c = probes[2];
    host = std::make_unique<AnyHost>(kind, std::move(root));
  }

  Element* Focus() const { return host->Alive() ? host->Focus() : nullptr; }

  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::unique_ptr<AnyHost> host;
  Element* rootRaw = nullptr;
  FocusProbe* a = nullptr;
  FocusProbe* b = nullptr;
  FocusProbe* c = nullptr;
};

TEST(FocusReentrancyTest, GainedHandlerThatRemovesAndReleasesItsElement) {
  for (HostKind kind : kBothHosts) {
    SCOPED_TRACE(HostName(kind));
    Scene s(kind);
    std::weak_ptr<Element> watch = s.a->weak_from_this();
    s.a->onGained = [&] { s.rootRaw->RemoveChild(s.a); };
    EXPECT_FALSE(s.a->RequestFocus());
    EXPECT_TRUE(watch.expired());  // released once the request let go of it
    EXPECT_EQ(s.Focus(), nullptr);
    EXPECT_EQ(*s.log, (Log{"a+", "a-"}));  // it gave the focus back before it went
  }
}

TEST(FocusReentrancyTest, GainedHandlerThatDestroysTheHostAndTree) {
  for (HostKind kind : kBothHosts) {
    SCOPED_TRACE(HostName(kind));
    Scene s(kind);
    std::weak_ptr<Element> watch = s.a->weak_from_this();
    s.a->onGained = [&] { s.host->Destroy(); };
    EXPECT_FALSE(s.a->RequestFocus());
    EXPECT_TRUE(watch.expired());
  }
}

TEST(FocusReentrancyTest, GainedHandlerThatReplacesTheRoot) {
  for (HostKind kind : kBothHosts) {
    SCOPED_TRACE(HostName(kind));
    Scene s(kind);
    std::weak_ptr<Element> watch = s.a->weak_from_this();
    auto replacement = std::make_shared<FocusProbe>("r", s.log);
    s.a->onGained = [&] { s.host->ReplaceRoot(replacement); };
    EXPECT_FALSE(s.a->RequestFocus());
    EXPECT_TRUE(watch.expired());  // the old tree went with the old root
    EXPECT_EQ(s.Focus(), nullptr);
    EXPECT_TRUE(replacement->RequestFocus());
  }
}

TEST(FocusReentrancyTest, NewerRequestFromALostHandlerWins) {
  for (HostKind kind : kBothHosts) {
    SCOPED_TRACE(HostName(kind));
    Scene s(kind);
    ASSERT_TRUE(s.a->RequestFocus());
    s.log->clear();
    s.a->onLost = [&] { EXPECT_TRUE(s.c->RequestFocus()); };
    EXPECT_FALSE(s.b->RequestFocus());
    EXPECT_EQ(s.Focus(), s.c);
    EXPECT_FALSE(s.b->focused);
    EXPECT_EQ(*s.log, (Log{"a-", "c+"}));
  }
}

TEST(FocusReentrancyTest, LostHandlerThatRemovesTheNewTarget) {
  for (HostKind kind : kBothHosts) {
    SCOPED_TRACE(HostName(kind));
    Scene s(kind);
    ASSERT_TRUE(s.a->RequestFocus());
    s.log->clear();
    std::weak_ptr<Element> watch = s.b->weak_from_this();
    s.a->onLost = [&] { s.rootRaw->RemoveChild(s.b); };
    EXPECT_FALSE(s.b->RequestFocus());
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(s.Focus(), nullptr);
    EXPECT_EQ(*s.log, (Log{"a-"}));
  }
}

TEST(FocusReentrancyTest, ElementThatDisablesItselfWhileGainingLosesFocusAgain) {
  for (HostKind kind : kBothHosts) {
    SCOPED_TRACE(HostName(kind));
    Scene s(kind);
    s.a->onGained = [&] { s.a->SetEnabled(false); };
    EXPECT_FALSE(s.a->RequestFocus());
    EXPECT_FALSE(s.a->focused);
    EXPECT_EQ(s.Focus(), nullptr);
    EXPECT_EQ(*s.log, (Log{"a+", "a-"}));
  }
}

TEST(FocusReentrancyTest, LostHandlerThatDestroysTheHostDuringRelease) {
  for (HostKind kind : kBothHosts) {
    SCOPED_TRACE(HostName(kind));
    Scene s(kind);
    ASSERT_TRUE(s.a->RequestFocus());
    std::weak_ptr<Element> watch = s.a->weak_from_this();
    s.a->onLost = [&] { s.host->Destroy(); };
    EXPECT_TRUE(s.a->ReleaseFocus());
    EXPECT_TRUE(watch.expired());
  }
}

TEST(FocusReentrancyTest, HeadlessForgetsAReleasedFocusElementWithoutTouchingIt) {
  Scene s(HostKind::kHeadless);
  ASSERT_TRUE(s.a->RequestFocus());
  std::weak_ptr<Element> watch = s.a->weak_from_this();
  s.rootRaw->RemoveChild(s.a);  // no callbacks; the element is freed
  ASSERT_TRUE(watch.expired());
  EXPECT_EQ(s.Focus(), nullptr);
  s.log->clear();
  EXPECT_TRUE(s.b->RequestFocus());
  EXPECT_EQ(*s.log, (Log{"b+"}));
}

TEST(FocusReentrancyTest, HeadlessDiscardOfAHiddenFocusThatMovesFocusStopsTheRequest) {
  Scene s(HostKind::kHeadless);
  ASSERT_TRUE(s.a->RequestFocus());
  s.log->clear();
  s.a->SetVisible(false);
  s.a->onLost = [&] { EXPECT_TRUE(s.c->RequestFocus()); };
  EXPECT_FALSE(s.b->RequestFocus());
  EXPECT_EQ(s.Focus(), s.c);
  EXPECT_EQ(*s.log, (Log{"a-", "c+"}));
}

TEST(FocusReentrancyTest, HeadlessHiddenParentWhileGainingGivesFocusBack) {
  Scene s(HostKind::kHeadless);
  s.a->onGained = [&] { s.rootRaw->SetVisible(false); };
  EXPECT_FALSE(s.a->RequestFocus());
  EXPECT_FALSE(s.a->focused);
  EXPECT_EQ(s.Focus(), nullptr);
}

TEST(FocusReentrancyTest, ArrivalOutlivedByNothing) {
  for (int i = 0; i < 20; ++i) AdvanceThreadMotion(0.1);
  Scene s(HostKind::kWindow);
  ASSERT_TRUE(s.a->RequestFocus());
  ASSERT_LT(FocusArrivalProgress(s.a), 1.0f);
  const int motions = RunningMotionCount();
  s.host->Destroy();  // the tree goes with the window
  AdvanceThreadMotion(0.01);
  EXPECT_EQ(RunningMotionCount(), motions - 1);

  // A repaint callback that starts a new arrival replaces the running one,
  // which keeps going.
  auto e = std::make_shared<Element>();
  int steps = 0;
  StartFocusArrival(e, [&] {
    if (++steps == 1) StartFocusArrival(e, [&] { ++steps; });
  });
  AdvanceThreadMotion(0.01);
  EXPECT_EQ(steps, 1);
  EXPECT_LT(FocusArrivalProgress(e.get()), 0.1f);  // restarted from 0
  AdvanceThreadMotion(0.01);
  EXPECT_EQ(steps, 2);
  for (int i = 0; i < 20; ++i) AdvanceThreadMotion(0.1);
  EXPECT_EQ(FocusArrivalProgress(e.get()), 1.0f);
}

TEST(FocusReentrancyTest, CursorWalkSurvivesHandlersThatChangeTheTree) {
  auto root = std::make_shared<FocusProbe>("root");
  auto mid = std::make_shared<FocusProbe>("mid");
  auto leaf = std::make_shared<FocusProbe>("leaf");
  root->AddChild(mid);
  mid->AddChild(leaf);
  root->cursor = kCursorResizeUpDown;
  EXPECT_EQ(QueryCursorFrom(leaf.get(), {}, kKeyModNone), kCursorResizeUpDown);
  mid->cursor = kCursorMove;
  EXPECT_EQ(QueryCursorFrom(leaf.get(), {}, kKeyModNone), kCursorMove);
  EXPECT_EQ(QueryCursorFrom(nullptr, {}, kKeyModNone), kCursorArrow);

  // The leaf takes itself out and is freed: the walk stops with the arrow.
  FocusProbe* leafRaw = leaf.get();
  leaf.reset();
  leafRaw->onCursor = [&] { mid->RemoveChild(leafRaw); };
  EXPECT_EQ(QueryCursorFrom(leafRaw, {}, kKeyModNone), kCursorArrow);
  EXPECT_TRUE(mid->children.empty());

  // The middle element drops the last outside reference to the tree while
  // answering: the walk keeps the parent it goes on to alive, asks it, and
  // the tree is freed afterwards.
  FocusProbe* midRaw = mid.get();
  std::weak_ptr<Element> watch = root;
  mid.reset();
  midRaw->cursor = kCursorNoPreference;
  midRaw->onCursor = [&] { root.reset(); };
  EXPECT_EQ(QueryCursorFrom(midRaw, {}, kKeyModNone), kCursorResizeUpDown);
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace zo::ui
