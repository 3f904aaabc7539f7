#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/ui/focus.h"
#include "zo/ui/focus_arrival.h"
#include "zo/ui/motion_target.h"
#include "zo/ui/tests/focus_test_support.h"
#include "zo/ui/text_input_client.h"

namespace zo::ui {
namespace {

using testing::AnyHost;
using testing::FakeWindow;
using testing::FocusProbe;
using testing::HostKind;
using testing::HostName;
using Log = std::vector<std::string>;

constexpr HostKind kBothHosts[] = {HostKind::kWindow, HostKind::kHeadless};

struct Trio {
  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::shared_ptr<Element> root = std::make_shared<Element>();
  std::shared_ptr<FocusProbe> a = std::make_shared<FocusProbe>("a", log);
  std::shared_ptr<FocusProbe> b = std::make_shared<FocusProbe>("b", log);
  std::shared_ptr<FocusProbe> c = std::make_shared<FocusProbe>("c", log);
  Trio() {
    root->bounds = Rect{0, 0, 100, 100};
    for (const auto& e : {a, b, c}) root->AddChild(e);
  }
};

TEST(FocusTest, RequestAndReleaseUnderEitherHost) {
  for (HostKind kind : kBothHosts) {
    SCOPED_TRACE(HostName(kind));
    Trio t;
    AnyHost host(kind, t.root);

    EXPECT_TRUE(t.a->RequestFocus());
    EXPECT_TRUE(t.a->focused);
    EXPECT_TRUE(t.a->HasHostFocus());
    EXPECT_EQ(t.b->HostFocusElement(), t.a.get());
    EXPECT_TRUE(t.b->RequestFocus());
    EXPECT_FALSE(t.a->focused);
    EXPECT_EQ(*t.log, (Log{"a+", "a-", "b+"}));

    // Not the focus element: nothing happens.
    EXPECT_FALSE(t.a->ReleaseFocus());
    EXPECT_EQ(host.Focus(), t.b.get());
    EXPECT_TRUE(t.b->ReleaseFocus());
    EXPECT_EQ(host.Focus(), nullptr);
    EXPECT_FALSE(t.b->focused);
    EXPECT_EQ(t.log->back(), "b-");

    // Asking again for the focused element sends nothing.
    EXPECT_TRUE(t.c->RequestFocus());
    t.log->clear();
    EXPECT_TRUE(t.c->RequestFocus());
    EXPECT_TRUE(t.log->empty());
  }
}

TEST(FocusTest, WithoutHostNothingHappens) {
  FocusProbe loose;
  EXPECT_FALSE(loose.RequestFocus());
  EXPECT_FALSE(loose.ReleaseFocus());
  EXPECT_FALSE(loose.focused);
  EXPECT_FALSE(loose.HasHostFocus());
  EXPECT_EQ(loose.HostFocusElement(), nullptr);
  EXPECT_TRUE(loose.log == nullptr);
}

TEST(FocusTest, RequestIsFalseWhenTheGainedHandlerMovesFocusOn) {
  for (HostKind kind : kBothHosts) {
    SCOPED_TRACE(HostName(kind));
    Trio t;
    AnyHost host(kind, t.root);
    t.a->onGained = [&] { t.b->RequestFocus(); };
    EXPECT_FALSE(t.a->RequestFocus());
    EXPECT_EQ(host.Focus(), t.b.get());
    EXPECT_FALSE(t.a->focused);
    EXPECT_TRUE(t.b->focused);
    EXPECT_EQ(*t.log, (Log{"a+", "a-", "b+"}));
  }
}

TEST(FocusTest, HostsRefuseElementsThatCannotHoldFocus) {
  // The headless host leaves focusability to its callers; both refuse
  // disabled, hidden and foreign elements and clear the focus instead.
  for (HostKind kind : kBothHosts) {
    SCOPED_TRACE(HostName(kind));
    Trio t;
    AnyHost host(kind, t.root);
    auto foreign = std::make_shared<FocusProbe>("x", t.log);
    ASSERT_TRUE(t.a->RequestFocus());
    t.b->SetEnabled(false);
    EXPECT_FALSE(t.b->RequestFocus());
    EXPECT_EQ(host.Focus(), nullptr);
    ASSERT_TRUE(t.a->RequestFocus());
    host.SetFocus(foreign.get());  // not in this host's tree
    EXPECT_EQ(host.Focus(), nullptr);
    EXPECT_FALSE(foreign->focused);
    if (kind == HostKind::kHeadless) {
      ASSERT_TRUE(t.a->RequestFocus());
      t.c->SetVisible(false);
      EXPECT_FALSE(t.c->RequestFocus());
      EXPECT_EQ(host.Focus(), nullptr);
    }
  }
}

TEST(FocusTest, HeadlessFocusGenerationMovesOnlyWhenFocusMayChange) {
  Trio t;
  AnyHost host(HostKind::kHeadless, t.root);
  HeadlessHost& h = *host.headless;
  h.SetFocus(t.a.get());
  const std::uint64_t g = h.focusGeneration;
  h.SetFocus(t.a.get());
  EXPECT_EQ(h.focusGeneration, g);
  h.SetFocus(nullptr);
  EXPECT_EQ(h.focusGeneration, g + 1);
  h.SetFocus(nullptr);
  EXPECT_EQ(h.focusGeneration, g + 2);
}

TEST(FocusTest, HeadlessDropsFocusOfElementsThatLeftOrCannotHoldIt) {
  Trio t;
  AnyHost host(HostKind::kHeadless, t.root);
  HeadlessHost& h = *host.headless;
  ASSERT_TRUE(t.a->RequestFocus());
  t.root->RemoveChild(t.a.get());
  EXPECT_EQ(h.FocusElement(), nullptr);  // left the tree: no longer reported
  ASSERT_TRUE(h.DiscardDetachedInputTargets());
  EXPECT_EQ(h.focused, nullptr);
  EXPECT_TRUE(t.a->focused);  // removal tells nobody

  ASSERT_TRUE(t.b->RequestFocus());
  t.log->clear();
  t.root->SetVisible(false);
  ASSERT_TRUE(h.DiscardDetachedInputTargets());
  EXPECT_EQ(h.focused, nullptr);
  EXPECT_EQ(*t.log, (Log{"b-"}));
}

TEST(FocusTest, FocusVisibilityAndArrival) {
  struct Case {
    const char* name;
    HostKind kind;
    bool keyboardFocusVisible;
    bool arrival;
    bool focusVisible;
  };
  const Case cases[] = {
      {"keyboard navigation in a window", HostKind::kWindow, true, true, true},
      {"pointer focus in a window", HostKind::kWindow, false, false, false},
      {"headless host", HostKind::kHeadless, true, false, true},
  };
  // Settles what earlier tests left running.
  for (int i = 0; i < 20; ++i) AdvanceThreadMotion(0.1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trio t;
    AnyHost host(c.kind, t.root);
    if (host.window) host.window->focusVisible = c.keyboardFocusVisible;
    const int motions = RunningMotionCount();
    ASSERT_TRUE(t.a->RequestFocus());
    EXPECT_EQ(*t.log, (Log{"a+"}));
    EXPECT_EQ(t.a->IsFocusVisible(), c.focusVisible);
    EXPECT_EQ(FocusArrivalProgress(t.a.get()) < 1.0f, c.arrival);
    if (c.arrival) {
      EXPECT_EQ(RunningMotionCount(), motions + 1);
      const int redraws = host.window->redraws;
      AdvanceThreadMotion(0.05);
      EXPECT_GT(host.window->redraws, redraws);  // the arrival repaints its element
      EXPECT_GT(FocusArrivalProgress(t.a.get()), 0.0f);
      EXPECT_EQ(FocusArrivalProgress(t.b.get()), 1.0f);
      for (int i = 0; i < 10; ++i) AdvanceThreadMotion(0.05);
      EXPECT_EQ(FocusArrivalProgress(t.a.get()), 1.0f);
    }
    EXPECT_EQ(RunningMotionCount(), motions);
  }
  EXPECT_FALSE(FocusProbe().IsFocusVisible());  // not focused
}

TEST(FocusTest, NoArrivalWithoutSystemMotion) {
  const bool wasEnabled = SystemMotionEnabled();
  SetSystemAccessibilityState(SystemHighContrast(), false);
  Trio t;
  AnyHost host(HostKind::kWindow, t.root);
  const int motions = RunningMotionCount();
  ASSERT_TRUE(t.a->RequestFocus());
  EXPECT_EQ(RunningMotionCount(), motions);
  EXPECT_EQ(FocusArrivalProgress(t.a.get()), 1.0f);
  SetSystemAccessibilityState(SystemHighContrast(), wasEnabled);
}

// --- Tab order ----------------------------------------------------------------

std::shared_ptr<FocusProbe> Stop(Element& parent, const char* tag) {
  auto e = std::make_shared<FocusProbe>(tag);
  parent.AddChild(e);
  return e;
}

std::vector<std::string> Tags(const std::vector<Element*>& elements) {
  std::vector<std::string> tags;
  for (Element* e : elements) {
    auto* probe = dynamic_cast<FocusProbe*>(e);
    tags.push_back(probe != nullptr ? probe->tag : "?");
  }
  return tags;
}

TEST(TabOrderTest, CollectsOnlyStopsThatCanTakeFocus) {
  auto root = std::make_shared<FocusProbe>("root");  // focusable, yet never its own stop
  auto a = Stop(*root, "a");
  auto flat = Stop(*root, "flat");
  flat->bounds.height = 0;
  auto noTab = Stop(*root, "noTab");
  noTab->tabStop = false;
  auto plain = Stop(*root, "plain");
  plain->focusable = false;
  auto disabledBox = Stop(*root, "disabledBox");
  disabledBox->focusable = false;
  disabledBox->SetEnabled(false);
  Stop(*disabledBox, "inDisabled");
  auto hiddenBox = Stop(*root, "hiddenBox");
  hiddenBox->SetVisible(false);
  Stop(*hiddenBox, "inHidden");
  auto box = Stop(*root, "box");
  box->focusable = false;
  Stop(*box, "b1");
  auto scope = Stop(*root, "scope");
  scope->focusScope = true;
  Stop(*scope, "inScope");
  Stop(*root, "z");

  std::vector<Element*> stops;
  CollectTabStops(root.get(), stops);
  EXPECT_EQ(Tags(stops), (std::vector<std::string>{"a", "b1", "scope", "z"}));

  // From the scope: its contents, not itself.
  stops.clear();
  CollectTabStops(scope.get(), stops);
  EXPECT_EQ(Tags(stops), (std::vector<std::string>{"inScope"}));

  // A disabled element above the walk's root ends the whole walk.
  stops.clear();
  root->SetEnabled(false);
  CollectTabStops(box.get(), stops);
  EXPECT_TRUE(stops.empty());
  CollectTabStops(nullptr, stops);
  EXPECT_TRUE(stops.empty());
}

TEST(TabOrderTest, NextStopWrapsInsideTheScope) {
  auto root = std::make_shared<Element>();
  auto a = Stop(*root, "a");
  auto b = Stop(*root, "b");
  auto c = Stop(*root, "c");
  auto outside = std::make_shared<FocusProbe>("outside");

  struct Case {
    Element* current;
    bool backwards;
    Element* expected;
  };
  const Case cases[] = {
      {a.get(), false, b.get()},       {c.get(), false, a.get()},      {a.get(), true, c.get()},
      {b.get(), true, a.get()},        {nullptr, false, a.get()},      {nullptr, true, c.get()},
      {outside.get(), false, a.get()}, {outside.get(), true, c.get()},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(NextTabStop(root.get(), k.current, k.backwards), k.expected);
  }
  EXPECT_EQ(NextTabStop(nullptr, a.get(), false), nullptr);

  // A single stop returns itself; none gives null.
  b->tabStop = false;
  c->tabStop = false;
  EXPECT_EQ(NextTabStop(root.get(), a.get(), false), a.get());
  EXPECT_EQ(NextTabStop(root.get(), a.get(), true), a.get());
  a->SetEnabled(false);
  EXPECT_EQ(NextTabStop(root.get(), a.get(), false), nullptr);
}

TEST(TabOrderTest, ModalScopeAddedLastCapturesTabbing) {
  auto root = std::make_shared<Element>();
  auto field = Stop(*root, "field");
  auto oldDialog = Stop(*root, "oldDialog");
  oldDialog->focusScope = true;
  oldDialog->focusable = false;
  Stop(*oldDialog, "old1");
  auto dialog = Stop(*root, "dialog");
  dialog->focusScope = true;
  dialog->focusable = false;
  auto ok = Stop(*dialog, "ok");
  auto cancel = Stop(*dialog, "cancel");

  EXPECT_EQ(TopmostFocusScope(root.get()), dialog.get());
  EXPECT_EQ(NextTabStop(root.get(), field.get(), false), ok.get());
  EXPECT_EQ(NextTabStop(root.get(), ok.get(), false), cancel.get());
  EXPECT_EQ(NextTabStop(root.get(), cancel.get(), false), ok.get());

  // A nested scope is a stop of the dialog; from it or inside it, tabbing
  // stays in there. Being deepest and last, it is now the topmost scope.
  auto nested = Stop(*dialog, "nested");
  nested->focusScope = true;
  auto inner = Stop(*nested, "inner");
  EXPECT_EQ(NextTabStop(root.get(), cancel.get(), false), nested.get());
  EXPECT_EQ(NextTabStop(root.get(), nested.get(), false), inner.get());
  EXPECT_EQ(NextTabStop(root.get(), inner.get(), true), inner.get());
  EXPECT_EQ(TopmostFocusScope(root.get()), nested.get());
  EXPECT_EQ(NextTabStop(root.get(), field.get(), false), inner.get());

  // Hidden scopes no longer lie on top.
  dialog->SetVisible(false);
  EXPECT_EQ(TopmostFocusScope(root.get()), oldDialog.get());
  oldDialog->SetVisible(false);
  EXPECT_EQ(TopmostFocusScope(root.get()), nullptr);
  EXPECT_EQ(NextTabStop(root.get(), nullptr, false), field.get());
  root->focusScope = true;
  EXPECT_EQ(TopmostFocusScope(root.get()), root.get());
  EXPECT_EQ(TopmostFocusScope(nullptr), nullptr);
}

// --- Key ownership --------------------------------------------------------------

class TextBox final : public FocusProbe, public TextInputClient {
 public:
  void SetComposition(std::wstring, std::size_t, std::size_t, std::size_t, std::size_t) override {}
  void CommitText(std::wstring) override {}
  void ClearComposition() override {}
  bool HasComposition() const override { return false; }
  void ReplaceTextInputRange(std::size_t, std::size_t, std::wstring) override {}
  std::wstring TextForTextInput() const override { return {}; }
  Range TextInputSelectionRange() const override { return {}; }
  void SetTextInputSelectionRange(std::size_t, std::size_t) override {}
  Range CompositionRange() const override { return {}; }
  Range CompositionReplacementRange() const override { return {}; }
  Rect TextInputCaretRect() const override { return {}; }
  std::size_t TextInputIndexFromX(float) const override { return 0; }
  Rect TextInputRectForIndex(std::size_t) const override { return {}; }
  std::size_t TextInputIndexFromPoint(Point) const override { return 0; }
  std::vector<Rect> TextInputRectsForRange(std::size_t, std::size_t) const override { return {}; }
};

KeyEvent Key(std::int32_t key, wchar_t character = 0, KeyMod modifiers = kKeyModNone) {
  KeyEvent e;
  e.key = key;
  e.character = character;
  e.modifiers = modifiers;
  return e;
}

TEST(KeyOwnershipTest, TypeAheadOwnsDigitsAndLettersByKeyCode) {
  FocusProbe list;
  list.typeAhead = true;
  FocusProbe plain;
  struct Case {
    KeyEvent event;
    bool owned;
  };
  const Case cases[] = {
      {Key(0x41, L'a'), true},
      {Key(0x41, L'A', kKeyModShift), true},
      {Key(0x30), true},  // the key code decides, even without a character
      {Key(0x5A, L'z'), true},
      {Key(0x41, L'a', kKeyModPrimary), false},
      {Key(0x41, L'a', kKeyModAlt), false},
      {Key(0x20, L' '), false},
      {Key(0xBA, L'a'), false},  // a letter character on a punctuation key
      {Key(0x60), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event.key);
    EXPECT_EQ(FocusedElementOwnsPrintableKey(&list, c.event), c.owned);
    EXPECT_FALSE(FocusedElementOwnsPrintableKey(&plain, c.event));
  }
  EXPECT_FALSE(FocusedElementOwnsPrintableKey(nullptr, Key(0x41, L'a')));
}

TEST(KeyOwnershipTest, TextInputOwnsTheKeysItTypesAndEditsWith) {
  FocusProbe field;
  field.wantsText = true;
  auto box = std::make_shared<TextBox>();  // a text input by its base class alone
  FocusProbe plain;
  struct Case {
    const char* name;
    KeyEvent event;
    bool owned;
  };
  const Case cases[] = {
      {"space", Key(0x20, L' '), true},
      {"keypad 5", Key(0x65), true},
      {"keypad divide", Key(0x6F), true},
      {"letter", Key(0x41, L'a'), true},
      {"digit with shift", Key(0x31, L'!', kKeyModShift), true},
      {"punctuation code", Key(0xBA), true},
      {"punctuation code end", Key(0xE2), true},
      {"no key code", Key(0), true},
      {"printable character on any key", Key(0x70, L'q'), true},
      {"alt character", Key(0x45, L'\u00e9', kKeyModAlt), true},
      {"escape", Key(0x1B), false},
      {"escape with a character", Key(0x1B, L'x'), false},
      {"primary letter", Key(0x41, L'a', kKeyModPrimary), false},
      {"primary space", Key(0x20, L' ', kKeyModPrimary), false},
      {"tab", Key(0x09, L'\t'), false},
      {"delete character", Key(0x2E, 127), false},
      {"F1", Key(0x70), false},
      {"arrow left", Key(0x25), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FocusedTextInputOwnsKey(&field, c.event), c.owned);
    EXPECT_EQ(FocusedTextInputOwnsKey(box.get(), c.event), c.owned);
    EXPECT_FALSE(FocusedTextInputOwnsKey(&plain, c.event));
  }
  EXPECT_FALSE(FocusedTextInputOwnsKey(nullptr, Key(0x20, L' ')));
}

}  // namespace
}  // namespace zo::ui
