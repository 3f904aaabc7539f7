// The native window over a fake platform half: creation and placement, the
// frame clock and painting, worker wakes, input routing, injection gates,
// the cursor and the metrics file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "zo/core/app_info.h"
#include "zo/core/text.h"
#include "zo/ui/native_cursor_image.h"
#include "zo/ui/native_event_loop.h"
#include "zo/ui/tests/native_window_test_support.h"

namespace zo::ui {
namespace {

using testing::FakeBackend;
using testing::FakePlatform;
using testing::Filter;
using testing::FixedProbe;
using testing::InputProbe;
using testing::Log;

// A window of 200 x 200 whose root holds `button` (10,10 80x40) and `field`
// (10,100 80x40).
struct Scene {
  explicit Scene(bool testMode = true) {
    AutomationTestModeStorage() = testMode;
    EXPECT_TRUE(window.Create(L"Test", 200, 200));
    fake = platform.last;
    root = std::make_shared<FixedProbe>("root", log, Rect{0, 0, 200, 200});
    button = std::make_shared<InputProbe>("button", log, Rect{10, 10, 80, 40});
    field = std::make_shared<InputProbe>("field", log, Rect{10, 100, 80, 40});
    field->focusable = true;
    button->name = L"button";
    root->AddChild(button);
    root->AddChild(field);
    window.SetRoot(root);
    window.Show();
    log->clear();
  }
  PointerEvent At(Point p, PointerButton button = kPointerButtonNone) const {
    PointerEvent e;
    e.position = p;
    e.button = button;
    return e;
  }

  FakePlatform platform;
  std::shared_ptr<Log> log = std::make_shared<Log>();
  NativeWindow window;
  FakeBackend* fake = nullptr;
  std::shared_ptr<FixedProbe> root;
  std::shared_ptr<InputProbe> button, field;
};

NativeKeyFacts KeyFacts(std::uint32_t keysym, unsigned state = 0) {
  NativeKeyFacts facts;
  facts.unshiftedKeysym = facts.effectiveKeysym = keysym;
  facts.state = state;
  return facts;
}

// --- Creation and placement -----------------------------------------------------

TEST(NativeWindowTest, CreateOnceWithTheApplicationNameForANullTitle) {
  FakePlatform platform;
  NativeWindow window;
  EXPECT_FALSE(window.HasNativeWindow());
  EXPECT_EQ(window.OuterSizeDips().width, 1400.0f);
  ASSERT_TRUE(window.Create(nullptr, 300, 200));
  FakeBackend* first = platform.last;
  EXPECT_EQ(first->title, ToUtf8(GetAppInfo().displayName));
  EXPECT_TRUE(first->params.minimumSize);
  EXPECT_FALSE(window.Create(L"Again", 10, 10));
  EXPECT_EQ(platform.last, first);
  EXPECT_EQ(window.pixelWidth, 300);
  EXPECT_EQ(window.ClientSizeDips().height, 200.0f);
  EXPECT_EQ(first->clockRates, (std::vector<double>{60}));
}

TEST(NativeWindowTest, CreateFailsWithoutAPlatformHalfAndCanBeRetried) {
  FakePlatform platform;
  NativeWindow::SetBackendFactoryForTesting([](NativeWindow&, const NativeWindowCreateParams&) {
    return std::unique_ptr<NativeWindowBackend>();
  });
  NativeWindow window;
  EXPECT_FALSE(window.Create(L"x", 10, 10));
  EXPECT_FALSE(window.HasNativeWindow());
  window.Show();  // nothing happens without a native half
  EXPECT_FALSE(window.IsHidden());
  EXPECT_EQ(window.GetPlacement().width, 0);
}

TEST(NativeWindowTest, SavedPlacementAtTheOriginIsARealPlacement) {
  const auto origin = NativeWindow::RestorablePlacement(0, 0, 800, 600, false);
  ASSERT_TRUE(origin.has_value());
  EXPECT_EQ(origin->x, 0);
  EXPECT_EQ(origin->width, 800);
  const auto zoomed = NativeWindow::RestorablePlacement(0, 12, 800, 600, true);
  ASSERT_TRUE(zoomed.has_value());
  EXPECT_TRUE(zoomed->maximized);
  EXPECT_FALSE(NativeWindow::RestorablePlacement(10, 10, 0, 600, false).has_value());
  EXPECT_FALSE(NativeWindow::RestorablePlacement(10, 10, 800, -1, false).has_value());

  FakePlatform platform;
  AutomationTestModeStorage() = false;
  NativeWindow window;
  ASSERT_TRUE(window.Create(L"x", 100, 100));
  NativeWindow::Placement placement{0, 0, 640, 480, false};
  window.ShowPrimaryAtStartup(900, 700, &placement);
  EXPECT_EQ(platform.last->frame.x, 0.0f);
  EXPECT_EQ(platform.last->frame.width, 640.0f);
  EXPECT_FALSE(platform.last->maximized);
}

TEST(NativeWindowTest, PlacementRulesAndTheWindowedFrameOfAMaximisedWindow) {
  FakePlatform platform;
  AutomationTestModeStorage() = false;
  NativeWindow window;
  ASSERT_TRUE(window.Create(L"x", 100, 100));
  FakeBackend& fake = *platform.last;
  window.ApplyPlacement({5, 6, 0, 300, false});  // no size: ignored
  EXPECT_EQ(fake.frame.x, 50.0f);
  window.ApplyPlacement({5, 6, 400, 300, true});  // maximized is not applied here
  EXPECT_FALSE(fake.maximized);
  EXPECT_EQ(fake.frame.x, 5.0f);
  window.ShowMaximized();
  EXPECT_TRUE(fake.maximized);
  const NativeWindow::Placement saved = window.GetPlacement();
  EXPECT_TRUE(saved.maximized);
  EXPECT_EQ(saved.x, 5);
  EXPECT_EQ(saved.width, 400);

  window.SetFullscreen(true);
  window.SetFullscreen(true);
  EXPECT_EQ(fake.fullscreenToggles, 1);
}

TEST(NativeWindowTest, TestModeStartsCentredAtTheGivenSize) {
  FakePlatform platform;
  AutomationTestModeStorage() = true;
  NativeWindow window;
  ASSERT_TRUE(window.Create(L"x", 100, 100));
  NativeWindow::Placement placement{20, 30, 640, 480, true};
  window.ShowPrimaryAtStartup(900, 700, &placement);
  EXPECT_EQ(platform.last->centred, (std::vector<std::pair<int, int>>{{900, 700}}));
  EXPECT_FALSE(platform.last->maximized);
  EXPECT_TRUE(platform.last->visible);
}

TEST(NativeWindowTest, ModalBlockerKeepsTheWindowOpenAndRaisesTheBlocker) {
  Scene s;
  FakeBackend* blocked = s.fake;
  NativeWindow blocker;
  ASSERT_TRUE(blocker.Create(L"modal", 50, 50));
  s.window.modalBlocker = &blocker;
  int asked = 0;
  s.window.onCloseRequested = [&] { return ++asked, true; };
  EXPECT_FALSE(s.window.HostShouldClose());
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(s.platform.last->raises, 1);
  EXPECT_TRUE(s.window.HostKey(KeyEvent{'A', 0, kKeyModNone, false}, true));  // swallowed
  EXPECT_TRUE(s.log->empty());
  s.window.modalBlocker = nullptr;
  EXPECT_TRUE(s.window.HostShouldClose());
  EXPECT_EQ(asked, 1);
  (void)blocked;
}

TEST(NativeWindowTest, DestroyingTheBlockerClearsTheBlockedWindowsPointer) {
  Scene s;
  {
    NativeWindow blocker;
    s.window.modalBlocker = &blocker;
  }
  EXPECT_EQ(s.window.modalBlocker, nullptr);
}

TEST(NativeWindowTest, NativeCursorHidingStaysBalanced) {
  Scene s;
  s.window.SetNativeCursorHidden(true);
  s.window.SetNativeCursorHidden(true);
  EXPECT_EQ(s.fake->hiddenCalls, (std::vector<bool>{true}));
}

// --- Frame clock and painting -----------------------------------------------------

TEST(NativeWindowFrameTest, RequestsCoalesceUntilTheNextTick) {
  Scene s;
  s.window.ResetAutomationMetrics();
  s.fake->presentAttempts = 0;
  s.window.HostClockFired(10.0);  // the Show request
  EXPECT_EQ(s.fake->presentAttempts, 1);
  s.window.RequestRedraw(s.button.get());
  s.window.RequestRedraw(s.field.get());
  EXPECT_EQ(s.fake->presentAttempts, 1);  // nothing paints between ticks
  s.window.HostClockFired(10.016);
  EXPECT_EQ(s.fake->presentAttempts, 2);
  s.window.HostClockFired(10.032);
  EXPECT_EQ(s.fake->presentAttempts, 2);  // nothing asked
  EXPECT_EQ(s.window.metrics.redrawRequesters, (std::map<std::string, std::uint64_t>{{"button", 1}}));
}

TEST(NativeWindowFrameTest, AFailedPaintRetriesAtTheNextTickInsteadOfSpinning) {
  Scene s;
  s.fake->failPresent = true;
  s.fake->presentAttempts = 0;
  s.window.HostClockFired(1.0);
  EXPECT_EQ(s.fake->presentAttempts, 1);
  EXPECT_TRUE(s.window.redrawScheduled);
  EXPECT_TRUE(s.window.redrawRequested);
  s.window.PumpMessages(0);
  EXPECT_EQ(s.fake->presentAttempts, 1);  // no retry outside the clock
  s.window.HostClockFired(1.016);
  EXPECT_EQ(s.fake->presentAttempts, 2);
  s.fake->failPresent = false;
  s.window.HostClockFired(1.032);
  EXPECT_EQ(s.fake->presentAttempts, 3);
  EXPECT_FALSE(s.window.redrawScheduled);
  s.window.HostClockFired(1.048);
  EXPECT_EQ(s.fake->presentAttempts, 3);
  EXPECT_EQ(s.window.presentedFrames, 1u);
}

TEST(NativeWindowFrameTest, TheFirstWindowRunsTheThreadFrameAndOthersOnlyDrawThemselves) {
  FakePlatform platform;
  AutomationTestModeStorage() = false;
  NativeWindow unused;  // never created: skipped when the owner is chosen
  NativeWindow first;
  NativeWindow second;
  ASSERT_TRUE(first.Create(L"1", 50, 50));
  FakeBackend* a = platform.last;
  ASSERT_TRUE(second.Create(L"2", 50, 50));
  FakeBackend* b = platform.last;
  first.Show();
  second.Show();
  EXPECT_TRUE(first.OwnsThreadFrameClock());
  EXPECT_FALSE(unused.OwnsThreadFrameClock());
  std::vector<std::string> ticks;
  first.onTick = [&](double dt) { ticks.push_back("1:" + std::to_string(dt)); };
  second.onTick = [&](double) { ticks.push_back("2"); };
  second.HostClockFired(5.0);
  EXPECT_TRUE(ticks.empty());
  EXPECT_EQ(b->presentAttempts, 1);
  EXPECT_EQ(a->presentAttempts, 0);
  first.RequestRedraw(nullptr);
  second.RequestRedraw(nullptr);
  first.HostClockFired(5.0);   // first tick: one tick interval
  first.HostClockFired(7.0);   // a 2 s stall advances 0.1 s
  ASSERT_EQ(ticks.size(), 4u);
  EXPECT_EQ(ticks[2], "1:" + std::to_string(0.1));
  EXPECT_EQ(a->presentAttempts, 1);
  EXPECT_EQ(b->presentAttempts, 2);
}

TEST(NativeWindowFrameTest, TickRateLimits) {
  Scene s;
  const struct {
    double in;
    double out;
  } cases[] = {{0, 60}, {-3, 60}, {std::nan(""), 60}, {5000, 1000}, {0.2, 1}, {120, 120}};
  for (const auto& c : cases) {
    s.window.SetTickRateHz(c.in);
    EXPECT_EQ(s.window.tickRateHz, c.out) << c.in;
  }
  s.window.SetTickRateHz(60);
  const std::size_t rates = s.fake->clockRates.size();
  s.window.SetTickRateHz(60.0004);
  EXPECT_EQ(s.fake->clockRates.size(), rates);
}

TEST(NativeWindowFrameTest, DisplayRatesOutsideTwoTo999AreUnknown) {
  Scene s;
  for (double hz : {1.0, 1000.0, 0.0}) {
    s.fake->refreshHz = hz;
    s.window.RefreshDisplayRate();
    EXPECT_EQ(s.window.displayRefreshHz, 0.0) << hz;
  }
  s.fake->refreshHz = 120;
  s.window.RefreshDisplayRate();
  EXPECT_EQ(s.window.displayRefreshHz, 120.0);
}

TEST(NativeWindowFrameTest, WorkerWakeFromAnotherThreadRunsTheTickOnTheUiThread) {
  Scene s;
  int ticks = 0;
  double step = -1;
  s.window.onTick = [&](double dt) {
    ++ticks;
    step = dt;
  };
  s.window.redrawScheduled = false;
  std::thread worker([&] {
    s.window.wake.Request();
    s.window.wake.Request();  // coalesced
  });
  worker.join();
  s.window.PumpMessages(0);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(step, 0.0);
  EXPECT_TRUE(s.window.redrawScheduled);
  s.window.PumpMessages(0);
  EXPECT_EQ(ticks, 1);  // nothing pending
}

TEST(NativeWindowFrameTest, AWakeQueuedForADestroyedWindowDoesNothing) {
  FakePlatform platform;
  int ticks = 0;
  {
    NativeWindow window;
    ASSERT_TRUE(window.Create(L"x", 10, 10));
    window.onTick = [&](double) { ++ticks; };
    window.wake.Request();
  }
  RunPostedUiTasks();
  EXPECT_EQ(ticks, 0);
}

// --- Pointer and keys ------------------------------------------------------------

TEST(NativeWindowInputTest, PressCapturesAndReleaseEnds) {
  Scene s;
  s.button->handles["down"] = true;
  s.window.HostPointer(NativePointerAction::kDown, s.At({20, 20}, kPointerButtonLeft));
  s.window.HostPointer(NativePointerAction::kMove, s.At({20, 120}));  // over the field, captured
  s.window.HostPointer(NativePointerAction::kUp, s.At({20, 120}, kPointerButtonLeft));
  // The capture also takes the hover.
  EXPECT_EQ(Filter(*s.log, "button:"),
            (Log{"button:down", "button:hover+", "button:enter", "button:move", "button:up"}));
  EXPECT_TRUE(Filter(*s.log, "field:").empty());
  EXPECT_EQ(s.window.userInputCount, 3u);
}

TEST(NativeWindowInputTest, DoubleClickDeliversOnlyTheDoubleClick) {
  Scene s;
  s.window.HostPointer(NativePointerAction::kDoubleClick, s.At({20, 120}, kPointerButtonLeft));
  EXPECT_EQ(*s.log, (Log{"field:click2"}));
  EXPECT_EQ(s.window.FocusElement(), nullptr);  // no focus, no capture
  EXPECT_EQ(s.window.routing.captured, nullptr);
}

TEST(NativeWindowInputTest, LeaveEndsTheHover) {
  Scene s;
  s.window.HostPointer(NativePointerAction::kMove, s.At({20, 20}));
  s.log->clear();
  PointerEvent leave = s.At({-5, 20});
  leave.clickCount = 0;
  s.window.HostPointer(NativePointerAction::kLeave, leave);
  EXPECT_EQ(*s.log, (Log{"button:hover-", "button:leave"}));
  EXPECT_FALSE(s.window.pointerInside);
  EXPECT_EQ(s.button->lastPointer.clickCount, 0);
}

TEST(NativeWindowInputTest, KeypadEnterReachesTheTreeOnce) {
  Scene s;
  s.window.SetFocusElement(s.field.get());
  s.log->clear();
  s.window.HostNativeKey(KeyFacts(0xff8d), true, false);
  EXPECT_EQ(*s.log, (Log{"field:keydown", "root:keydown"}));
  EXPECT_EQ(s.field->lastKey.key, 13);
}

TEST(NativeWindowInputTest, UnhandledPrintableKeysTypeTheirCharacterButCtrlShortcutsDoNot) {
  Scene s;
  s.window.SetFocusElement(s.field.get());
  s.log->clear();
  s.window.HostNativeKey(KeyFacts('a'), true, false);
  EXPECT_EQ(Filter(*s.log, "field:"), (Log{"field:keydown", "field:char"}));
  EXPECT_EQ(s.field->lastKey.character, L'a');
  s.log->clear();
  s.window.HostNativeKey(KeyFacts('c', kXStateControl), true, false);
  EXPECT_EQ(Filter(*s.log, "field:"), (Log{"field:keydown"}));
  EXPECT_EQ(s.field->lastKey.key, 'C');
  EXPECT_EQ(s.field->lastKey.modifiers, kKeyModPrimary);
}

TEST(NativeWindowInputTest, SyntheticEventsAreIgnoredOutsideTestMode) {
  Scene s(false);
  s.window.SetFocusElement(s.field.get());
  s.log->clear();
  s.window.HostNativeKey(KeyFacts('a'), true, true);
  s.window.HostNativePointer(NativePointerAction::kDown, s.At({20, 20}, kPointerButtonLeft), {}, true);
  EXPECT_TRUE(s.log->empty());
  AutomationTestModeStorage() = true;
  s.window.HostNativeKey(KeyFacts('a'), true, true);
  EXPECT_FALSE(s.log->empty());
}

TEST(NativeWindowInputTest, AChordKeyHeldAfterCtrlIsReleasedReachesNoElement) {
  Scene s;
  s.window.SetFocusElement(s.field.get());
  s.log->clear();
  EXPECT_FALSE(s.window.HostKey(KeyEvent{'S', 0, kKeyModPrimary, false}, true));
  EXPECT_EQ(s.log->size(), 2u);
  s.log->clear();
  EXPECT_TRUE(s.window.HostKey(KeyEvent{'S', 0, kKeyModNone, true}, true));  // auto-repeat, Ctrl up
  EXPECT_TRUE(s.log->empty());
  s.window.HostKey(KeyEvent{'S', 0, kKeyModNone, false}, false);
  s.log->clear();
  s.window.HostKey(KeyEvent{'S', 0, kKeyModNone, false}, true);
  EXPECT_EQ(Filter(*s.log, "keydown").size(), 2u);
  // Shift alone arms nothing.
  s.window.HostKey(KeyEvent{'A', 0, kKeyModShift, false}, true);
  s.log->clear();
  s.window.HostKey(KeyEvent{'A', 0, kKeyModNone, false}, true);
  EXPECT_EQ(Filter(*s.log, "keydown").size(), 2u);
}

TEST(NativeWindowInputTest, UnhandledKeysReachTheFallbackAndTabShowsFocus) {
  Scene s;
  std::vector<int> fallback;
  s.window.keyFallback = [&](const KeyEvent& e, bool down) {
    if (down) fallback.push_back(e.key);
    return e.key == 'Q';
  };
  EXPECT_TRUE(s.window.HostKey(KeyEvent{'Q', 0, kKeyModNone, false}, true));
  EXPECT_EQ(fallback, (std::vector<int>{'Q'}));
  s.window.focusVisible = false;
  s.window.HostKey(KeyEvent{9, 0, kKeyModNone, false}, true);
  EXPECT_TRUE(s.window.focusVisible);
  EXPECT_EQ(s.window.FocusElement(), s.field.get());
}

TEST(NativeWindowInputTest, ActivationLossClearsTheChord) {
  Scene s;
  s.window.HostKey(KeyEvent{'S', 0, kKeyModPrimary, false}, true);
  std::vector<bool> changes;
  s.window.onActiveChanged = [&](bool on) { changes.push_back(on); };
  s.window.HostActivated(false);
  EXPECT_EQ(s.window.chordKey, 0);
  EXPECT_EQ(changes, (std::vector<bool>{false}));
}

// --- Cursor -------------------------------------------------------------------------

TEST(NativeWindowCursorTest, TheElementUnderThePointerOrTheCaptureChoosesTheCursor) {
  Scene s;
  s.field->cursor = kCursorText;
  s.fake->pointer = Point{20, 120};
  s.window.RefreshCursor();
  EXPECT_EQ(s.fake->cursors.back(), kCursorText);
  s.fake->pointer = Point{150, 150};  // the root answers 0 all the way up: arrow
  s.window.RefreshCursor();
  EXPECT_EQ(s.fake->cursors.back(), kCursorArrow);
  s.button->cursor = kCursorPointingHand;
  s.button->handles["down"] = true;
  s.window.HostPointer(NativePointerAction::kDown, s.At({20, 20}, kPointerButtonLeft));
  s.fake->pointer = Point{20, 120};
  s.window.RefreshCursor();
  EXPECT_EQ(s.fake->cursors.back(), kCursorPointingHand);
}

TEST(NativeWindowCursorTest, LargePointerHidesTheCursorInsideAndShowsItOutside) {
  Scene s;
  s.window.largePointer = true;
  s.fake->pointer = Point{20, 20};
  s.window.RefreshCursor();
  s.window.RefreshCursor();
  EXPECT_EQ(s.fake->hiddenCalls, (std::vector<bool>{true}));
  const std::size_t cursorsSet = s.fake->cursors.size();
  s.fake->pointer = Point{-10, 20};
  s.window.RefreshCursor();
  EXPECT_EQ(s.fake->hiddenCalls, (std::vector<bool>{true, false}));
  EXPECT_EQ(s.fake->cursors.size(), cursorsSet);  // left as it is outside
}

TEST(NativeWindowCursorTest, DrawnCursorsAreVisibleOrNothing) {
  // Either a visible image of the scaled size with the scaled hot spot, or
  // nothing (the window then shows the arrow); never an invisible cursor.
  for (float scale : {1.0f, 2.0f}) {
    const CursorImage pen = RasterizeCursorImage(kCursorPenPlus, scale);
    if (pen.pixels.empty()) {
      EXPECT_EQ(pen.width, 0);
      continue;
    }
    EXPECT_EQ(pen.width, static_cast<int>(32 * scale));
    EXPECT_EQ(pen.hotX, static_cast<int>(5 * scale));
    ASSERT_EQ(pen.pixels.size(), static_cast<std::size_t>(pen.width * pen.height * 4));
    bool visible = false;
    for (std::size_t i = 3; i < pen.pixels.size(); i += 4) visible = visible || pen.pixels[i] != 0;
    EXPECT_TRUE(visible);
  }
  EXPECT_TRUE(RasterizeCursorImage(kCursorArrow, 1.0f).pixels.empty());
  EXPECT_TRUE(RasterizeCursorImage(kCursorBlank29, 1.0f).pixels.empty());
}

// --- Injection ----------------------------------------------------------------------

TEST(NativeWindowInjectionTest, InjectionNeedsTestModeAndRefusesTheAutomationLink) {
  Scene s(false);
  EXPECT_FALSE(s.window.InjectPointer(1, {20, 20}));
  EXPECT_FALSE(s.window.InjectKey('A', kKeyModNone, true, false));
  EXPECT_FALSE(s.window.InjectCharacter(L'a', kKeyModNone));
  EXPECT_FALSE(s.window.InjectWheel({20, 20}, 1, kKeyModNone));
  EXPECT_TRUE(s.log->empty());
  s.window.NativePointerClickForTests({20, 20}, false, false, false);  // not gated
  EXPECT_EQ(Filter(*s.log, "button:"), (Log{"button:down", "button:up"}));

  AutomationTestModeStorage() = true;
  s.log->clear();
  {
    AutomationLinkScope link;
    EXPECT_FALSE(s.window.InjectPointer(1, {20, 20}));
  }
  EXPECT_TRUE(s.log->empty());
  EXPECT_TRUE(s.window.InjectPointer(3, {20, 20}));
  EXPECT_EQ(*s.log, (Log{"button:click2"}));
  s.log->clear();
  EXPECT_TRUE(s.window.InjectPointer(8, {20, 120}));  // anything else moves
  EXPECT_EQ(*s.log, (Log{"field:hover+", "field:enter", "field:move"}));
  s.log->clear();
  EXPECT_TRUE(s.window.InjectWheel({20, 120}, 2, kKeyModShift));
  EXPECT_EQ(s.field->lastPointer.wheelY, 2.0f);
  EXPECT_FALSE(s.field->lastPointer.precise);
}

// --- Metrics --------------------------------------------------------------------------

TEST(AutomationMetricsTest, SummariesAndTheRing) {
  AutomationMetrics metrics;
  EXPECT_EQ(metrics.Summarize(metrics.frameMsRing).p99, 0.0);
  metrics.RecordFrame(7, 7, 0, 1, 1);
  MetricSummary one = metrics.Summarize(metrics.frameMsRing);
  EXPECT_EQ(one.p50, 7.0);
  EXPECT_EQ(one.max, 7.0);
  metrics = AutomationMetrics{};
  for (double v : {3.0, 1.0, 2.0}) metrics.RecordFrame(v, v, 0, 0, 0);
  const MetricSummary three = metrics.Summarize(metrics.frameMsRing);
  EXPECT_EQ(three.count, 3u);
  EXPECT_EQ(three.p50, 2.0);
  EXPECT_EQ(three.p95, 3.0);
  EXPECT_EQ(three.p99, 3.0);
  for (int i = 0; i < 600; ++i) metrics.RecordFrame(100 + i, 0, 0, 0, 0);
  EXPECT_EQ(metrics.sampleCount, 512u);
  EXPECT_EQ(metrics.Summarize(metrics.frameMsRing).max, 699.0);
  EXPECT_EQ(*std::min_element(metrics.frameMsRing.begin(), metrics.frameMsRing.end()), 188.0);
}

TEST(AutomationMetricsTest, NamedMetricsOnlyInTestModeInFirstSetOrder) {
  FakePlatform platform;  // restores the mode
  AutomationMetrics metrics;
  AutomationTestModeStorage() = false;
  metrics.Set("a", 1);
  EXPECT_TRUE(metrics.appMetrics.empty());
  AutomationTestModeStorage() = true;
  metrics.Set("", 1);
  EXPECT_TRUE(metrics.appMetrics.empty());
  metrics.Set("b", 1);
  metrics.Set("a", 2);
  metrics.Set("b", 3);
  metrics.RecordMax("m", 5);
  metrics.RecordMax("m", 3);
  metrics.RecordMax("n", 3);
  metrics.RecordMax("n", 5);
  using Pairs = std::vector<std::pair<std::string, double>>;
  EXPECT_EQ(metrics.appMetrics, (Pairs{{"b", 3}, {"a", 2}, {"m", 5}, {"n", 5}}));
}

TEST(AutomationMetricsTest, SourceLabels) {
  EXPECT_EQ(AutomationSourceLabel(nullptr), "(no source)");
  Element named;
  named.name = L"Play";
  EXPECT_EQ(AutomationSourceLabel(&named), "Play");
  Element accessible;
  accessible.accessibleName = L"Caf\u00e9";
  EXPECT_EQ(AutomationSourceLabel(&accessible), "Caf?");
  Element plain;
  EXPECT_FALSE(AutomationSourceLabel(&plain).empty());
}

TEST(AutomationMetricsTest, TheFileFormat) {
  FakePlatform platform;
  AutomationTestModeStorage() = false;  // outside test mode: empty objects
  AutomationMetrics metrics;
  metrics.RecordFrame(1, 1, 0, 0.5, 0.25);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zo_metrics_format_test";
  std::filesystem::remove_all(dir);
  const std::filesystem::path file = dir / "sub" / "metrics.json";
  AutomationWindowFacts facts;
  facts.presentedFrames = 4;
  facts.pixelWidth = 200;
  facts.pixelHeight = 100;
  ASSERT_TRUE(metrics.Write(file, facts, nullptr));
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "{\n  \"frame_samples\": 1,\n  \"presented_frames_lifetime\": 4,\n  \"frame_p50_ms\": 1,\n"
            "  \"frame_p95_ms\": 1,\n  \"frame_p99_ms\": 1,\n  \"frame_max_ms\": 1,\n"
            "  \"frame_work_p50_ms\": 1,\n  \"frame_work_p95_ms\": 1,\n  \"frame_work_p99_ms\": 1,\n"
            "  \"frame_work_max_ms\": 1,\n  \"present_wait_p50_ms\": 0,\n  \"present_wait_p95_ms\": 0,\n"
            "  \"present_wait_p99_ms\": 0,\n  \"present_wait_max_ms\": 0,\n  \"paint_p99_ms\": 0.5,\n"
            "  \"paint_max_ms\": 0.5,\n  \"end_work_p99_ms\": 0.25,\n  \"end_work_max_ms\": 0.25,\n"
            "  \"client_width_px\": 200,\n  \"client_height_px\": 100,\n  \"dpi_scale\": 1,\n"
            "  \"display_refresh_hz\": 0,\n  \"tick_rate_hz\": 60,\n  \"app\": {  },\n"
            "  \"redraw_requesters\": {  },\n  \"playback_stale_requesters\": {  }\n}\n");
  EXPECT_FALSE(metrics.Write("", facts, nullptr));
  std::filesystem::remove_all(dir);
}

TEST(AutomationMetricsTest, AppMetricsComeFirstAndResetKeepsThePresentedCount) {
  Scene s;
  s.window.SetAutomationMetric("app_tick_ms", 2.5);
  s.window.HostClockFired(1.0);
  const std::uint64_t presented = s.window.presentedFrames;
  ASSERT_GT(presented, 0u);
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "zo_metrics_window_test.json";
  ASSERT_TRUE(s.window.WriteAutomationMetrics(file));
  EXPECT_EQ(s.window.metrics.appMetrics.front().first, "app_tick_ms");
  EXPECT_EQ(s.window.metrics.appMetrics[1].first, "renderer_clip_imbalance");
  s.window.SetAutomationMetric("app_tick_ms", 3);  // keeps its place
  EXPECT_EQ(s.window.metrics.appMetrics.front().second, 3.0);
  s.window.ResetAutomationMetrics();
  EXPECT_TRUE(s.window.metrics.appMetrics.empty());
  EXPECT_EQ(s.window.metrics.framesRendered, 0u);
  EXPECT_EQ(s.window.presentedFrames, presented);
  EXPECT_EQ(s.window.metrics.metricsResets, 1u);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace zo::ui
