#include "zo/core/command_stack.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace zo {
namespace {

// The document is a string; every edit appends its characters and its revert
// removes exactly them, failing when they are not at the end. Reverting in the
// wrong order, or twice, therefore fails or shows in the text.
struct Doc {
  std::string text;
  bool modified = false;
  std::vector<std::string> destroyed;  // labels of destroyed commands, in order
};

class Edit : public Command<Doc> {
 public:
  explicit Edit(std::string chars, Doc* owner = nullptr)
      : chars_(std::move(chars)), label_(chars_.begin(), chars_.end()), owner_(owner) {}
  ~Edit() override {
    if (owner_ != nullptr) owner_->destroyed.push_back(chars_);
  }

  const std::wstring& Label() const override { return label_; }
  bool Apply(Doc& doc) override {
    ++applies;
    if (failApply) return false;
    doc.text += chars_;
    return true;
  }
  bool Revert(Doc& doc) override {
    ++reverts;
    if (partialRevert && !doc.text.empty()) doc.text.pop_back();
    if (failRevert || partialRevert) return false;
    if (doc.text.size() < chars_.size() || doc.text.compare(doc.text.size() - chars_.size(), chars_.size(), chars_) != 0)
      return false;
    doc.text.resize(doc.text.size() - chars_.size());
    return true;
  }
  bool NothingToDo() const override { return nothingToDo; }
  bool AffectsDerivedOutput() const override { return affects; }
  bool CoalesceWith(const Command<Doc>& next) override {
    if (!coalesce) return false;
    chars_ += static_cast<const Edit&>(next).chars_;
    return true;
  }
  std::uint64_t MemoryCost() const override { return cost; }

  bool failApply = false;
  bool failRevert = false;
  bool partialRevert = false;  // changes the document, then reports failure
  bool nothingToDo = false;
  bool affects = true;
  bool coalesce = false;
  std::uint64_t cost = 16;
  int applies = 0;
  int reverts = 0;

 private:
  std::string chars_;
  std::wstring label_;
  Doc* owner_;
};

// A command that changes the document only through its two-phase mutation.
class PreparedEdit : public Command<Doc>, public TwoPhaseMutation<Doc> {
 public:
  explicit PreparedEdit(char c) : c_(c), label_(1, static_cast<wchar_t>(c)) {}

  const std::wstring& Label() const override { return label_; }
  bool Apply(Doc&) override { return false; }   // never used by the stack
  bool Revert(Doc&) override { return false; }  // never used by the stack
  std::uint64_t MemoryCost() const override { return cost; }
  TwoPhaseMutation<Doc>* PreparedMutation() override { return this; }

  int Prepare(Doc&, bool forward) override {
    forwards.push_back(forward);
    pending = prepareResult == 0;
    return prepareResult;
  }
  void Commit(Doc& doc, bool forward) override {
    ++commits;
    EXPECT_TRUE(pending) << "commit without a successful prepare";
    pending = false;
    if (forward) {
      doc.text.push_back(c_);
    } else {
      ASSERT_FALSE(doc.text.empty());
      doc.text.pop_back();
    }
  }
  void Abandon() override {
    ++abandons;
    pending = false;
  }

  int prepareResult = 0;
  std::uint64_t cost = 16;
  bool pending = false;
  int commits = 0;
  int abandons = 0;
  std::vector<bool> forwards;

 private:
  char c_;
  std::wstring label_;
};

using Stack = CommandStack<Doc>;

class CommandStackTest : public ::testing::Test {
 protected:
  void SetUp() override { Wire(stack); }

  void Wire(Stack& s) {
    s.SetIsModified([](const Doc& d) { return d.modified; });
    s.SetSetModified([](Doc& d, bool m) { d.modified = m; });
    s.SetClock([this] { return now; });
  }

  // Pushes an edit one second after the previous one, so nothing coalesces by
  // accident; returns the edit (owned by the stack) for later scripting.
  Edit* Push(const std::string& chars, PushOutcome expected = PushOutcome::Applied) {
    return PushTo(stack, chars, expected);
  }
  Edit* PushTo(Stack& s, const std::string& chars, PushOutcome expected = PushOutcome::Applied) {
    now += 1000;
    auto edit = std::make_unique<Edit>(chars, &doc);
    Edit* raw = edit.get();
    EXPECT_EQ(s.Push(doc, std::move(edit)), expected) << chars;
    return raw;
  }

  std::vector<std::wstring> L(std::initializer_list<const wchar_t*> labels) {
    return {labels.begin(), labels.end()};
  }

  Doc doc;
  std::uint64_t now = 1'000'000;
  Stack stack;
};

TEST_F(CommandStackTest, PushUndoRedoAndMove) {
  Push("a");
  Push("b");
  Push("c");
  EXPECT_EQ(doc.text, "abc");
  EXPECT_EQ(stack.Position(), 3u);
  EXPECT_EQ(stack.Labels(), L({L"a", L"b", L"c"}));
  EXPECT_FALSE(stack.Redo(doc));

  EXPECT_TRUE(stack.Undo(doc));
  EXPECT_EQ(doc.text, "ab");
  EXPECT_TRUE(stack.MoveTo(doc, 0));
  EXPECT_EQ(doc.text, "");
  EXPECT_FALSE(stack.Undo(doc));
  EXPECT_TRUE(stack.MoveTo(doc, 3));
  EXPECT_EQ(doc.text, "abc");

  // Out of range: nothing happens. Current position: true at once.
  EXPECT_TRUE(stack.MoveTo(doc, 1));
  EXPECT_FALSE(stack.MoveTo(doc, 4));
  EXPECT_EQ(stack.Position(), 1u);
  EXPECT_EQ(doc.text, "a");
  EXPECT_TRUE(stack.MoveTo(doc, 1));
  EXPECT_EQ(stack.Labels().size(), 3u);  // redo entries are listed too
}

TEST_F(CommandStackTest, FailedApplyRecordsNothingAndKeepsRedo) {
  Push("a");
  Push("b");
  ASSERT_TRUE(stack.Undo(doc));

  struct Case {
    bool nothingToDo;
    PushOutcome outcome;
  } cases[] = {{true, PushOutcome::NoChange}, {false, PushOutcome::Refused}};
  for (const auto& c : cases) {
    auto edit = std::make_unique<Edit>("x");
    edit->failApply = true;
    edit->nothingToDo = c.nothingToDo;
    EXPECT_EQ(stack.Push(doc, std::move(edit)), c.outcome);
    EXPECT_EQ(stack.EntryCount(), 2u);
    EXPECT_EQ(stack.Position(), 1u);
  }
  EXPECT_EQ(stack.Push(doc, nullptr), PushOutcome::Refused);
  EXPECT_TRUE(stack.Redo(doc));
  EXPECT_EQ(doc.text, "ab");
}

TEST_F(CommandStackTest, PushDropsRedoEntriesThroughRetire) {
  std::vector<std::wstring> retired;
  stack.SetRetire([&](Stack::CommandList list) {
    for (auto& c : list) retired.push_back(c->Label());
  });
  Push("a");
  Push("b");
  Push("c");
  ASSERT_TRUE(stack.MoveTo(doc, 1));
  Push("d");
  EXPECT_EQ(retired, L({L"b", L"c"}));
  EXPECT_EQ(stack.Labels(), L({L"a", L"d"}));

  // A receiver that throws does not disturb the stack; the list is destroyed.
  stack.SetRetire([](Stack::CommandList) { throw std::runtime_error("busy"); });
  ASSERT_TRUE(stack.Undo(doc));
  doc.destroyed.clear();
  Push("e");
  EXPECT_EQ(doc.destroyed, std::vector<std::string>{"d"});
  EXPECT_EQ(stack.Labels(), L({L"a", L"e"}));
}

TEST_F(CommandStackTest, CoalescesOnlyWithinTheStampWindow) {
  struct Case {
    long long delta;  // ms from the first push to the second
    bool coalesces;
  } cases[] = {{0, true}, {400, true}, {401, false}, {-1, false}};
  for (const auto& c : cases) {
    Doc d;
    Stack s;
    std::uint64_t t = 10'000;
    s.SetClock([&] { return t; });
    auto first = std::make_unique<Edit>("a");
    first->coalesce = true;
    ASSERT_EQ(s.Push(d, std::move(first)), PushOutcome::Applied);
    t = static_cast<std::uint64_t>(10'000 + c.delta);
    ASSERT_EQ(s.Push(d, std::make_unique<Edit>("b")), PushOutcome::Applied);
    EXPECT_EQ(s.LastPushCoalesced(), c.coalesces) << c.delta;
    EXPECT_EQ(s.EntryCount(), c.coalesces ? 1u : 2u) << c.delta;
    // Undo takes back everything the top step absorbed.
    ASSERT_TRUE(s.Undo(d));
    EXPECT_EQ(d.text, c.coalesces ? "" : "a") << c.delta;
  }
}

TEST_F(CommandStackTest, CoalescingWindowSlidesAndWorksWithoutClock) {
  Edit* top = Push("a");
  top->coalesce = true;
  for (const char* chars : {"b", "c", "d"}) {
    now += 300;  // each step is within 400 ms of the previous, not of the first
    stack.Push(doc, std::make_unique<Edit>(chars));
    EXPECT_TRUE(stack.LastPushCoalesced());
  }
  EXPECT_EQ(stack.EntryCount(), 1u);

  // Without a clock every stamp is 0, so coalescing never depends on time.
  stack.SetClock(nullptr);
  now += 1'000'000;
  Push("e")->coalesce = true;
  now += 1'000'000;
  stack.Push(doc, std::make_unique<Edit>("f"));
  EXPECT_TRUE(stack.LastPushCoalesced());
  EXPECT_EQ(stack.EntryCount(), 2u);
  EXPECT_EQ(doc.text, "abcdef");
}

TEST_F(CommandStackTest, CoalescingIntoTheSavedStepMakesItUnreachable) {
  Push("a")->coalesce = true;
  stack.MarkSavedPosition(doc);
  EXPECT_FALSE(doc.modified);
  stack.Push(doc, std::make_unique<Edit>("b"));  // same stamp: coalesces
  ASSERT_TRUE(stack.LastPushCoalesced());
  ASSERT_TRUE(stack.Undo(doc));
  EXPECT_TRUE(doc.modified);
  ASSERT_TRUE(stack.Redo(doc));
  EXPECT_TRUE(doc.modified);  // "ab" is not what was saved
}

TEST_F(CommandStackTest, EntryLimitTrimsOldestAndMovesSavedPosition) {
  Stack limited(200);
  Wire(limited);
  for (int i = 0; i < 200; ++i) PushTo(limited, "x");
  EXPECT_EQ(limited.LastTrimmedCount(), 0u);
  PushTo(limited, "y");
  EXPECT_EQ(limited.LastTrimmedCount(), 1u);
  EXPECT_EQ(limited.Position(), 200u);
  EXPECT_EQ(limited.EntryCount(), 200u);

  // Saved after the first step; trimming that step moves the saved position to
  // 0, which is the same document state.
  doc = Doc{};
  Stack s(3);
  Wire(s);
  PushTo(s, "a");
  s.MarkSavedPosition(doc);
  PushTo(s, "b");
  PushTo(s, "c");
  PushTo(s, "d");
  EXPECT_EQ(s.LastTrimmedCount(), 1u);
  EXPECT_EQ(s.Labels(), L({L"b", L"c", L"d"}));
  ASSERT_TRUE(s.MoveTo(doc, 0));
  EXPECT_EQ(doc.text, "a");
  EXPECT_FALSE(doc.modified);

  // Trimming past the saved state makes it unreachable for good.
  ASSERT_TRUE(s.MoveTo(doc, 3));
  PushTo(s, "e");
  ASSERT_TRUE(s.MoveTo(doc, 0));
  EXPECT_EQ(doc.text, "ab");
  EXPECT_TRUE(doc.modified);
}

TEST_F(CommandStackTest, MemoryLimitTrimsOldestAndSumsSaturate) {
  stack.SetMaxMemory(100);
  for (const char* chars : {"a", "b", "c"}) {
    auto edit = std::make_unique<Edit>(chars);
    edit->cost = 40;
    stack.Push(doc, std::move(edit));
  }
  EXPECT_EQ(stack.LastTrimmedCount(), 1u);
  EXPECT_EQ(stack.MemoryUsed(), 80u);
  EXPECT_EQ(stack.Labels(), L({L"b", L"c"}));

  // Every step counts at least 1; sums saturate instead of wrapping.
  Stack unlimited;
  auto zero = std::make_unique<Edit>("z");
  zero->cost = 0;
  unlimited.Push(doc, std::move(zero));
  EXPECT_EQ(unlimited.MemoryUsed(), 1u);
  for (int i = 0; i < 2; ++i) {
    auto huge = std::make_unique<Edit>("h");
    huge->cost = std::numeric_limits<std::uint64_t>::max() / 2 + 1;
    unlimited.Push(doc, std::move(huge));
  }
  EXPECT_EQ(unlimited.MemoryUsed(), std::numeric_limits<std::uint64_t>::max());
}

TEST_F(CommandStackTest, OversizedCommandIsRevertedAndRefused) {
  stack.SetMaxMemory(100);
  Push("a");
  for (bool wasModified : {false, true}) {
    doc.modified = wasModified;
    auto big = std::make_unique<Edit>("B");
    big->cost = 101;
    EXPECT_EQ(stack.Push(doc, std::move(big)), PushOutcome::Refused);
    EXPECT_EQ(doc.text, "a");
    EXPECT_EQ(doc.modified, wasModified);
    EXPECT_FALSE(stack.LastAffectsDerivedOutput());
    EXPECT_EQ(stack.EntryCount(), 1u);
  }
}

TEST_F(CommandStackTest, OversizedCommandWhoseRevertFailsLeavesDocumentModified) {
  stack.SetMaxMemory(100);
  Push("a");
  stack.MarkSavedPosition(doc);
  ASSERT_FALSE(doc.modified);

  auto big = std::make_unique<Edit>("B");
  big->cost = 101;
  big->failRevert = true;
  EXPECT_EQ(stack.Push(doc, std::move(big)), PushOutcome::Refused);
  EXPECT_EQ(doc.text, "aB");  // the change stuck
  EXPECT_EQ(stack.EntryCount(), 0u);
  EXPECT_TRUE(doc.modified);  // never "unmodified" after a failed take-back
  EXPECT_TRUE(stack.LastAffectsDerivedOutput());
}

TEST_F(CommandStackTest, PushAfterUndoMakesSavedStateUnreachable) {
  Push("a");
  Push("b");
  Push("c");
  stack.MarkSavedPosition(doc);
  ASSERT_TRUE(stack.MoveTo(doc, 1));
  EXPECT_TRUE(doc.modified);
  Push("d");
  for (std::size_t index : {0u, 1u, 2u, 1u}) {
    ASSERT_TRUE(stack.MoveTo(doc, index));
    EXPECT_TRUE(doc.modified) << index;
  }
}

TEST_F(CommandStackTest, SavedPositionFollowsUndoAndRedo) {
  Push("a");
  Push("b");
  stack.MarkSavedPosition(doc);
  ASSERT_TRUE(stack.Undo(doc));
  EXPECT_TRUE(doc.modified);
  ASSERT_TRUE(stack.Redo(doc));
  EXPECT_FALSE(doc.modified);
  Push("c");
  EXPECT_TRUE(doc.modified);
  ASSERT_TRUE(stack.Undo(doc));
  EXPECT_FALSE(doc.modified);
}

TEST_F(CommandStackTest, TransactionsFoldIntoOneStep) {
  Push("0");

  stack.BeginTransaction(L"empty");
  stack.EndTransaction(doc);
  EXPECT_EQ(stack.Labels(), L({L"0"}));

  stack.BeginTransaction(L"single");
  Push("a");
  stack.EndTransaction(doc);
  EXPECT_EQ(stack.Labels(), L({L"0", L"a"}));

  // Nested: the outer label wins; nothing coalesces inside.
  stack.BeginTransaction(L"Move Clips");
  Push("b")->coalesce = true;
  stack.BeginTransaction(L"inner");
  now -= 1000;  // same stamp as "b"
  Push("c");
  stack.EndTransaction(doc);
  EXPECT_EQ(stack.TransactionDepth(), 1);
  EXPECT_EQ(stack.EntryCount(), 4u);  // not folded while a level is open
  Push("d");
  stack.EndTransaction(doc);
  EXPECT_EQ(stack.TransactionDepth(), 0);
  EXPECT_EQ(stack.Labels(), L({L"0", L"a", L"Move Clips"}));
  EXPECT_EQ(stack.Position(), 3u);

  // One undo reverts the three, newest first (out of order would fail).
  ASSERT_TRUE(stack.Undo(doc));
  EXPECT_EQ(doc.text, "0a");
  ASSERT_TRUE(stack.Redo(doc));
  EXPECT_EQ(doc.text, "0abcd");

  // Closing with nothing open does nothing.
  stack.EndTransaction(doc);
  EXPECT_EQ(stack.TransactionDepth(), 0);
}

TEST_F(CommandStackTest, AbortedTransactionsLeaveHistoryAlone) {
  Push("a");
  Push("b");
  ASSERT_TRUE(stack.Undo(doc));  // "b" is a redo entry

  // The caller backs out of its own steps before closing.
  stack.BeginTransaction(L"drag");
  Push("x");
  Push("y");
  ASSERT_TRUE(stack.MoveTo(doc, 1));
  stack.EndTransaction(doc);
  EXPECT_EQ(stack.Position(), 1u);
  EXPECT_EQ(doc.text, "a");

  // Undoing part of the transaction: the rest folds, the undone steps go.
  stack.BeginTransaction(L"edit");
  Push("p");
  Push("q");
  Push("r");
  ASSERT_TRUE(stack.Undo(doc));
  stack.EndTransaction(doc);
  EXPECT_EQ(stack.Labels(), L({L"a", L"edit"}));
  EXPECT_EQ(stack.Position(), 2u);
  EXPECT_FALSE(stack.Redo(doc));

  // Clear closes every level; a stray close afterwards is harmless.
  stack.BeginTransaction(L"outer");
  stack.BeginTransaction(L"inner");
  Push("z");
  stack.Clear();
  EXPECT_EQ(stack.TransactionDepth(), 0);
  stack.EndTransaction(doc);
  EXPECT_EQ(stack.EntryCount(), 0u);
  EXPECT_EQ(stack.DiscardFrom(doc, 0), false);
}

TEST_F(CommandStackTest, CompositeFailingMidwayIsRolledBack) {
  Push("0");
  stack.BeginTransaction(L"group");
  Edit* a = Push("a");
  Edit* b = Push("b");
  Edit* c = Push("c");
  stack.EndTransaction(doc);
  stack.MarkSavedPosition(doc);

  // Revert fails at the middle child: "c" is put back, nothing moves.
  b->failRevert = true;
  EXPECT_FALSE(stack.Undo(doc));
  EXPECT_EQ(doc.text, "0abc");
  EXPECT_EQ(stack.Position(), 2u);
  EXPECT_EQ(c->applies, 2);
  EXPECT_EQ(a->reverts, 0);
  EXPECT_TRUE(doc.modified);  // a failed step may have changed the document

  // Retrying once the child can revert works and reverts each child once.
  b->failRevert = false;
  ASSERT_TRUE(stack.Undo(doc));
  EXPECT_EQ(doc.text, "0");

  // Apply fails at the middle child: "a" is reverted, nothing moves.
  b->failApply = true;
  EXPECT_FALSE(stack.Redo(doc));
  EXPECT_EQ(doc.text, "0");
  EXPECT_EQ(stack.Position(), 1u);
  EXPECT_EQ(c->applies, 2);  // never reached
  b->failApply = false;
  ASSERT_TRUE(stack.Redo(doc));
  EXPECT_EQ(doc.text, "0abc");
  EXPECT_FALSE(doc.modified);
}

TEST_F(CommandStackTest, FailedStepStopsTheMoveAndLeavesDocumentModified) {
  Push("a");
  Edit* b = Push("b");
  stack.MarkSavedPosition(doc);
  b->partialRevert = true;  // removes its character, then reports failure
  EXPECT_FALSE(stack.Undo(doc));
  EXPECT_EQ(stack.Position(), 2u);
  EXPECT_EQ(doc.text, "a");
  EXPECT_TRUE(doc.modified);  // the document differs from what was saved

  // A move stops at the failing step, after the steps that succeeded.
  doc = Doc{};
  Stack s;
  Wire(s);
  PushTo(s, "a");
  PushTo(s, "b")->failRevert = true;
  PushTo(s, "c");
  EXPECT_FALSE(s.MoveTo(doc, 0));
  EXPECT_EQ(s.Position(), 2u);
  EXPECT_EQ(doc.text, "ab");
  EXPECT_TRUE(s.LastAffectsDerivedOutput());  // from "c", which did undo
}

TEST_F(CommandStackTest, SavedStateInsideAFoldedTransaction) {
  // Saved between two steps of a transaction: that state no longer exists.
  stack.BeginTransaction(L"t");
  Push("a");
  stack.MarkSavedPosition(doc);
  Push("b");
  stack.EndTransaction(doc);
  ASSERT_TRUE(stack.Undo(doc));
  ASSERT_TRUE(stack.Redo(doc));
  EXPECT_EQ(stack.Position(), 1u);
  EXPECT_TRUE(doc.modified);

  // Saved at the end of a transaction: that is the folded step's state.
  stack.BeginTransaction(L"u");
  Push("c");
  Push("d");
  stack.MarkSavedPosition(doc);
  stack.EndTransaction(doc);
  ASSERT_TRUE(stack.Undo(doc));
  EXPECT_TRUE(doc.modified);
  ASSERT_TRUE(stack.Redo(doc));
  EXPECT_FALSE(doc.modified);
}

TEST_F(CommandStackTest, DiscardFromAndClear) {
  std::vector<std::wstring> retired;
  stack.SetRetire([&](Stack::CommandList list) {
    for (auto& c : list) retired.push_back(c->Label());
  });
  Push("a");
  Push("b");
  Push("c");
  stack.MarkSavedPosition(doc);
  EXPECT_FALSE(stack.DiscardFrom(doc, 3));
  stack.BeginTransaction(L"t");
  EXPECT_FALSE(stack.DiscardFrom(doc, 1));
  stack.EndTransaction(doc);

  EXPECT_TRUE(stack.DiscardFrom(doc, 1));
  EXPECT_EQ(doc.text, "a");
  EXPECT_EQ(stack.Labels(), L({L"a"}));
  EXPECT_EQ(retired, L({L"b", L"c"}));
  EXPECT_EQ(stack.MemoryUsed(), 16u);
  ASSERT_TRUE(stack.Undo(doc));
  ASSERT_TRUE(stack.Redo(doc));
  EXPECT_TRUE(doc.modified);  // the saved state was among the discarded steps

  stack.MarkSavedPosition(doc);
  stack.Clear();
  EXPECT_FALSE(doc.modified);  // Clear does not report
  EXPECT_EQ(stack.Position(), 0u);
  EXPECT_EQ(stack.MemoryUsed(), 0u);
  Push("d");
  ASSERT_TRUE(stack.Undo(doc));
  EXPECT_TRUE(doc.modified);  // unknown until the next save
}

TEST_F(CommandStackTest, DerivedOutputFlagFollowsTheSteps) {
  Push("a")->affects = false;
  Push("b")->affects = true;
  Push("c")->affects = false;
  ASSERT_TRUE(stack.Undo(doc));
  EXPECT_FALSE(stack.LastAffectsDerivedOutput());
  ASSERT_TRUE(stack.MoveTo(doc, 0));
  EXPECT_TRUE(stack.LastAffectsDerivedOutput());
  EXPECT_FALSE(stack.Undo(doc));
  EXPECT_FALSE(stack.LastAffectsDerivedOutput());

  auto quiet = std::make_unique<Edit>("q");
  quiet->affects = false;
  stack.Push(doc, std::move(quiet));
  EXPECT_FALSE(stack.LastAffectsDerivedOutput());
}

TEST_F(CommandStackTest, CompositeReportsItsChildren) {
  Stack::CommandList children;
  for (std::uint64_t cost : {0u, 10u}) {
    auto child = std::make_unique<Edit>("x");
    child->cost = cost;
    child->affects = false;
    children.push_back(std::move(child));
  }
  Stack::CompositeCommand composite(L"Group", std::move(children));
  EXPECT_EQ(composite.MemoryCost(), sizeof(Stack::CompositeCommand) +
                                        composite.Label().capacity() * sizeof(wchar_t) + 1 + 10);
  EXPECT_FALSE(composite.AffectsDerivedOutput());
  EXPECT_FALSE(composite.CoalesceWith(composite));
  EXPECT_EQ(composite.PreparedMutation(), nullptr);

  Stack::CompositeCommand empty(L"", {});
  Doc d;
  EXPECT_TRUE(empty.Apply(d));
  EXPECT_TRUE(empty.Revert(d));
  EXPECT_FALSE(empty.AffectsDerivedOutput());
}

TEST_F(CommandStackTest, DestroysEntriesNewestFirst) {
  Doc d;
  auto s = std::make_unique<Stack>();
  for (const char* chars : {"a", "b", "c"}) s->Push(d, std::make_unique<Edit>(chars, &d));
  s->SetRetire([](Stack::CommandList) { ADD_FAILURE() << "retire used on destruction"; });
  s.reset();
  EXPECT_EQ(d.destroyed, (std::vector<std::string>{"c", "b", "a"}));
}

// Two-phase pushes.

// What a refused prepared command looked like when the stack let go of it.
struct FinalState {
  int prepares = -1;
  int commits = -1;
  int abandons = -1;
  bool pending = true;
};

class ProbedEdit : public PreparedEdit {
 public:
  explicit ProbedEdit(FinalState* out) : PreparedEdit('p'), out_(out) {}
  ~ProbedEdit() override { *out_ = {static_cast<int>(forwards.size()), commits, abandons, pending}; }

 private:
  FinalState* out_;
};

TEST_F(CommandStackTest, PreparedPushCommitsAndRunsBothWays) {
  auto edit = std::make_unique<PreparedEdit>('p');
  PreparedEdit* p = edit.get();
  EXPECT_EQ(stack.Push(doc, std::move(edit)), PushOutcome::Applied);
  EXPECT_EQ(doc.text, "p");
  EXPECT_EQ(p->stamp, now);
  EXPECT_TRUE(doc.modified);
  EXPECT_TRUE(stack.LastAffectsDerivedOutput());
  ASSERT_TRUE(stack.Undo(doc));
  ASSERT_TRUE(stack.Redo(doc));
  EXPECT_EQ(p->forwards, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(p->commits, 3);

  // A declined undo abandons the preparation and changes nothing.
  stack.MarkSavedPosition(doc);
  p->prepareResult = 5;
  EXPECT_FALSE(stack.Undo(doc));
  EXPECT_EQ(p->abandons, 1);
  EXPECT_FALSE(p->pending);
  EXPECT_EQ(doc.text, "p");
  EXPECT_FALSE(doc.modified);
  EXPECT_EQ(stack.Position(), 1u);
}

TEST_F(CommandStackTest, RefusedPreparedPushIsAbandonedAndNeverCommitted) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    const char* name;
    int prepareResult;
    std::uint64_t cost;
    std::uint64_t earlierCost;  // cost of the step already in the history
    bool inTransaction;
    PushOutcome outcome;
    int prepares;
    int abandons;
  } cases[] = {
      {"declined", 7, 16, 16, false, static_cast<PushOutcome>(7), 1, 1},
      {"over the memory limit", 0, 101, 16, false, PushOutcome::Refused, 1, 1},
      {"memory sum overflows", 0, 16, kMax, false, PushOutcome::Refused, 1, 1},
      {"inside a transaction", 0, 16, 16, true, PushOutcome::Refused, 0, 0},
  };
  for (const auto& c : cases) {
    Doc d;
    Stack s;
    if (c.earlierCost != kMax) s.SetMaxMemory(100);
    auto first = std::make_unique<Edit>("a");
    first->cost = c.earlierCost;
    ASSERT_EQ(s.Push(d, std::move(first)), PushOutcome::Applied);
    if (c.inTransaction) s.BeginTransaction(L"t");

    FinalState final;
    auto probe = std::make_unique<ProbedEdit>(&final);
    probe->prepareResult = c.prepareResult;
    probe->cost = c.cost;
    EXPECT_EQ(s.Push(d, std::move(probe)), c.outcome) << c.name;
    EXPECT_EQ(final.prepares, c.prepares) << c.name;
    EXPECT_EQ(final.abandons, c.abandons) << c.name;
    EXPECT_FALSE(final.pending) << c.name;
    EXPECT_EQ(final.commits, 0) << c.name;
    EXPECT_EQ(d.text, "a") << c.name;
    EXPECT_EQ(s.EntryCount(), 1u) << c.name;
  }

  // A command without a two-phase mutation cannot take this path.
  EXPECT_EQ(stack.PushPrepared(doc, std::make_unique<Edit>("plain")), PushOutcome::Refused);
  EXPECT_EQ(stack.PushPrepared(doc, nullptr), PushOutcome::Refused);
  EXPECT_EQ(doc.text, "");
}

TEST_F(CommandStackTest, PreparedPushTrimsByPlanAndDropsRedo) {
  Stack s;
  Wire(s);
  std::vector<std::wstring> retired;
  s.SetRetire([&](Stack::CommandList list) {
    for (auto& c : list) retired.push_back(c->Label());
  });
  PushTo(s, "a");
  PushTo(s, "b");
  s.MarkSavedPosition(doc);
  PushTo(s, "c");
  ASSERT_TRUE(s.Undo(doc));  // "c" becomes a redo entry; position 2 is saved
  s.SetMaxEntries(2);
  EXPECT_EQ(s.Push(doc, std::make_unique<PreparedEdit>('p')), PushOutcome::Applied);
  EXPECT_EQ(s.LastTrimmedCount(), 1u);
  EXPECT_FALSE(s.LastPushCoalesced());
  EXPECT_EQ(s.Labels(), L({L"b", L"p"}));
  EXPECT_EQ(retired, L({L"c", L"a"}));
  EXPECT_EQ(s.MemoryUsed(), 32u);
  ASSERT_TRUE(s.Undo(doc));
  EXPECT_EQ(doc.text, "ab");
  EXPECT_FALSE(doc.modified);  // the saved position moved with the trim
}

}  // namespace
}  // namespace zo
