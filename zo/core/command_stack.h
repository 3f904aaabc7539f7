#pragma once
// The undo history of one document: applies, records, coalesces, limits, undoes
// and redoes zo::Command<Doc> steps, and folds nested transactions into one
// composite step. The stack knows nothing of the document beyond what the
// commands and the owner's callbacks do with it.
//
// Invariants: position <= number of entries; entries [0, position) are applied,
// the rest are redo entries; memoryUsed is the saturating sum over the entries
// of max(MemoryCost, 1). The document is at its saved state exactly when the
// saved position is valid and equals the position.
//
// A stack belongs to the thread that owns its document and takes no locks.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "zo/core/command.h"

namespace zo {

template <typename Doc>
class CommandStack {
 public:
  using CommandPtr = std::unique_ptr<Command<Doc>>;
  using CommandList = std::vector<CommandPtr>;
  using IsModifiedCallback = std::function<bool(const Doc&)>;
  using SetModifiedCallback = std::function<void(Doc&, bool)>;
  using ClockCallback = std::function<std::uint64_t()>;
  using RetireCallback = std::function<void(CommandList)>;

  // Two pushes whose stamps lie at most this many milliseconds apart may merge.
  static constexpr std::uint64_t kCoalesceWindowMs = 400;

  // The step a closed transaction leaves behind when it recorded two or more
  // commands. Applying or reverting it is all or nothing: when a child fails,
  // the children already handled are put back.
  class CompositeCommand final : public Command<Doc> {
   public:
    CompositeCommand(std::wstring label, CommandList children)
        : label_(std::move(label)), children_(std::move(children)) {}

    const std::wstring& Label() const override { return label_; }

    // Applies the children in order; on a failure, reverts those already
    // applied, newest first.
    bool Apply(Doc& document) override {
      for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i]->Apply(document)) continue;
        while (i > 0) {
          --i;
          (void)children_[i]->Revert(document);
        }
        return false;
      }
      return true;
    }

    // Reverts the children newest first; on a failure, re-applies those already
    // reverted, oldest first, so the step stays whole and can be retried.
    bool Revert(Doc& document) override {
      for (std::size_t i = children_.size(); i > 0; --i) {
        if (children_[i - 1]->Revert(document)) continue;
        for (std::size_t k = i; k < children_.size(); ++k) (void)children_[k]->Apply(document);
        return false;
      }
      return true;
    }

    bool AffectsDerivedOutput() const override {
      for (const auto& child : children_) {
        if (child->AffectsDerivedOutput()) return true;
      }
      return false;
    }

    std::uint64_t MemoryCost() const override {
      std::uint64_t total = sizeof(CompositeCommand) + label_.capacity() * sizeof(wchar_t);
      for (const auto& child : children_) total = SaturatingAdd(total, CostOf(*child));
      return total;
    }

   private:
    std::wstring label_;
    CommandList children_;
  };

  explicit CommandStack(std::size_t maxEntries = 0, std::uint64_t maxMemory = 0)
      : maxEntries_(maxEntries), maxMemory_(maxMemory), clock_(&SteadyClockMilliseconds) {}

  CommandStack(const CommandStack&) = delete;
  CommandStack& operator=(const CommandStack&) = delete;

  // Destroys the entries newest first; the retire callback is not used.
  ~CommandStack() {
    while (!history_.empty()) history_.pop_back();
  }

  // Applies `command` and records it as a new step, dropping the redo entries.
  // A command that offers a two-phase mutation goes through PushPrepared.
  PushOutcome Push(Doc& document, CommandPtr command) {
    lastPushCoalesced_ = false;
    lastTrimmedCount_ = 0;
    lastAffectsDerivedOutput_ = false;
    if (command && command->PreparedMutation() != nullptr) return PushPrepared(document, std::move(command));

    const bool wasModified = isModified_ ? isModified_(document) : false;
    if (!command) return PushOutcome::Refused;
    if (!command->Apply(document)) {
      return command->NothingToDo() ? PushOutcome::NoChange : PushOutcome::Refused;
    }
    lastAffectsDerivedOutput_ = command->AffectsDerivedOutput();

    if (maxMemory_ != 0 && CostOf(*command) > maxMemory_) {
      // Too large to keep an undo step for: take the change back.
      if (command->Revert(document)) {
        if (isModified_ && setModified_) setModified_(document, wasModified);
        lastAffectsDerivedOutput_ = false;
      } else {
        // The document now matches no recorded state, and may well differ
        // from the saved one: drop the history and keep it marked modified.
        const bool affects = lastAffectsDerivedOutput_;
        Clear();
        if (setModified_) setModified_(document, true);
        lastAffectsDerivedOutput_ = affects;
      }
      return PushOutcome::Refused;
    }

    if (setModified_) setModified_(document, true);
    command->stamp = clock_ ? clock_() : 0;
    if (savedPosition_ > position_) savedPositionValid_ = false;
    CommandList discarded = TakeRange(position_, history_.size());

    if (transactionDepth_ >= 1) {
      history_.push_back(std::move(command));
      position_ = history_.size();
      RecalculateMemory();
      RetireDiscarded(std::move(discarded));
      return PushOutcome::Applied;
    }

    if (!history_.empty()) {
      Command<Doc>& top = *history_.back();
      if (command->stamp >= top.stamp && command->stamp - top.stamp <= kCoalesceWindowMs &&
          top.CoalesceWith(*command)) {
        lastPushCoalesced_ = true;
        if (savedPosition_ == history_.size()) savedPositionValid_ = false;
        top.stamp = command->stamp;
        RecalculateMemory();
        lastTrimmedCount_ = TrimToLimits(&discarded);
        RetireDiscarded(std::move(discarded));
        return PushOutcome::Applied;
      }
    }

    history_.push_back(std::move(command));
    position_ = history_.size();
    RecalculateMemory();
    lastTrimmedCount_ = TrimToLimits(&discarded);
    RetireDiscarded(std::move(discarded));
    return PushOutcome::Applied;
  }

  // Pushes a command through its two-phase mutation. Everything that can fail
  // (limits, sums, room for the entry) is settled before Commit touches the
  // document; a refusal after a successful Prepare abandons the mutation.
  PushOutcome PushPrepared(Doc& document, CommandPtr command) {
    lastPushCoalesced_ = false;
    lastTrimmedCount_ = 0;
    lastAffectsDerivedOutput_ = false;
    if (transactionDepth_ >= 1) return PushOutcome::Refused;
    TwoPhaseMutation<Doc>* mutation = command ? command->PreparedMutation() : nullptr;
    if (mutation == nullptr) return PushOutcome::Refused;

    std::size_t dropped = 0;
    std::uint64_t total = 0;
    bool affects = false;
    CommandList discarded;
    try {
      const int prepared = mutation->Prepare(document, true);
      if (prepared != 0) {
        mutation->Abandon();
        return static_cast<PushOutcome>(prepared);
      }
      const std::uint64_t cost = CostOf(*command);
      if (maxMemory_ != 0 && cost > maxMemory_) {
        mutation->Abandon();
        return PushOutcome::Refused;
      }
      // The redo entries are about to go: only the applied ones count.
      total = cost;
      for (std::size_t i = 0; i < position_; ++i) {
        const std::uint64_t entryCost = CostOf(*history_[i]);
        if (total > kMaxU64 - entryCost) {
          mutation->Abandon();
          return PushOutcome::Refused;
        }
        total += entryCost;
      }
      while (dropped < position_ && ((maxEntries_ != 0 && position_ + 1 - dropped > maxEntries_) ||
                                     (maxMemory_ != 0 && total > maxMemory_))) {
        total -= CostOf(*history_[dropped]);
        ++dropped;
      }
      history_.reserve(position_ + 1);
      discarded.reserve(history_.size() - position_ + dropped);
      command->stamp = clock_ ? clock_() : 0;
      affects = command->AffectsDerivedOutput();
    } catch (const std::bad_alloc&) {
      mutation->Abandon();
      return PushOutcome::Refused;
    }

    // From here on nothing allocates: the document changes and the step is kept.
    mutation->Commit(document, true);
    if (savedPosition_ > position_) savedPositionValid_ = false;
    for (std::size_t i = position_; i < history_.size(); ++i) discarded.push_back(std::move(history_[i]));
    history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(position_), history_.end());
    history_.push_back(std::move(command));
    if (dropped > 0) {
      for (std::size_t i = 0; i < dropped; ++i) discarded.push_back(std::move(history_[i]));
      history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(dropped));
      if (savedPositionValid_) {
        if (savedPosition_ < dropped) {
          savedPositionValid_ = false;
        } else {
          savedPosition_ -= dropped;
        }
      }
    }
    position_ = history_.size();
    memoryUsed_ = total;
    lastTrimmedCount_ = dropped;
    lastAffectsDerivedOutput_ = affects;
    if (setModified_) setModified_(document, true);
    RetireDiscarded(std::move(discarded));
    return PushOutcome::Applied;
  }

  // Opens a transaction level. Only the outermost level's label is kept.
  void BeginTransaction(std::wstring label) {
    if (transactionDepth_++ == 0) {
      transactionLabel_ = std::move(label);
      transactionStart_ = position_;
    }
  }

  // Closes a level. Closing the outermost one folds the steps recorded since it
  // opened into one: a single step stays as it is, two or more become a
  // CompositeCommand under the transaction's label.
  void EndTransaction(Doc& document) {
    (void)document;
    if (transactionDepth_ <= 0) return;
    if (--transactionDepth_ > 0) return;
    if (position_ <= transactionStart_) {
      transactionLabel_.clear();
      return;
    }
    const std::size_t foldedPosition = position_;
    CommandList moved = TakeRange(transactionStart_, position_);
    // Redo entries left behind by an undo inside the transaction go as well.
    while (history_.size() > transactionStart_) history_.pop_back();
    if (moved.size() == 1) {
      history_.push_back(std::move(moved.front()));
    } else {
      auto composite = std::make_unique<CompositeCommand>(std::move(transactionLabel_), std::move(moved));
      composite->stamp = clock_ ? clock_() : 0;
      history_.push_back(std::move(composite));
    }
    position_ = history_.size();
    transactionLabel_.clear();
    // The steps inside the transaction no longer exist on their own: a saved
    // state among them (or among the dropped redo entries) cannot be reached
    // again, while one saved at the end is the folded step's.
    if (savedPositionValid_ && savedPosition_ > transactionStart_) {
      if (savedPosition_ == foldedPosition) {
        savedPosition_ = position_;
      } else {
        savedPositionValid_ = false;
      }
    }
    RecalculateMemory();
    (void)TrimToLimits(nullptr);
  }

  // Undoes or redoes until the position equals `index`. Returns false when the
  // index is out of range or a step fails; the position then stays after the
  // last step that succeeded.
  bool MoveTo(Doc& document, std::size_t index) {
    lastAffectsDerivedOutput_ = false;
    if (index > history_.size()) return false;
    bool affects = false;
    while (position_ > index) {
      Command<Doc>& step = *history_[position_ - 1];
      if (!ExecuteHistory(step, document, false)) {
        ReportFailedStep(document, step);
        lastAffectsDerivedOutput_ = affects;
        return false;
      }
      affects = affects || lastAffectsDerivedOutput_;
      --position_;
      ReportModified(document);
    }
    while (position_ < index) {
      Command<Doc>& step = *history_[position_];
      if (!ExecuteHistory(step, document, true)) {
        ReportFailedStep(document, step);
        lastAffectsDerivedOutput_ = affects;
        return false;
      }
      affects = affects || lastAffectsDerivedOutput_;
      ++position_;
      ReportModified(document);
    }
    lastAffectsDerivedOutput_ = affects;
    return true;
  }

  bool Undo(Doc& document) {
    lastAffectsDerivedOutput_ = false;
    if (position_ == 0) return false;
    Command<Doc>& step = *history_[position_ - 1];
    if (!ExecuteHistory(step, document, false)) {
      ReportFailedStep(document, step);
      return false;
    }
    --position_;
    ReportModified(document);
    return true;
  }

  bool Redo(Doc& document) {
    lastAffectsDerivedOutput_ = false;
    if (position_ == history_.size()) return false;
    Command<Doc>& step = *history_[position_];
    if (!ExecuteHistory(step, document, true)) {
      ReportFailedStep(document, step);
      return false;
    }
    ++position_;
    ReportModified(document);
    return true;
  }

  // Moves to `index`, then deletes every step from there on. Refused inside a
  // transaction and for an index that is not below the number of entries.
  bool DiscardFrom(Doc& document, std::size_t index) {
    if (transactionDepth_ > 0 || index >= history_.size()) return false;
    if (!MoveTo(document, index)) return false;
    CommandList removed = TakeRange(index, history_.size());
    if (savedPositionValid_ && savedPosition_ > index) savedPositionValid_ = false;
    position_ = history_.size();
    RecalculateMemory();
    RetireDiscarded(std::move(removed));
    return true;
  }

  // Forgets the whole history and closes any open transaction. The saved state
  // stays unknown until the next MarkSavedPosition.
  void Clear() {
    CommandList old = std::move(history_);
    history_.clear();
    position_ = 0;
    memoryUsed_ = 0;
    transactionDepth_ = 0;
    transactionStart_ = 0;
    savedPosition_ = 0;
    transactionLabel_.clear();
    savedPositionValid_ = false;
    lastAffectsDerivedOutput_ = false;
    RetireDiscarded(std::move(old));
  }

  // The label of every step, oldest first, redo entries included.
  std::vector<std::wstring> Labels() const {
    std::vector<std::wstring> labels;
    labels.reserve(history_.size());
    for (const auto& entry : history_) labels.push_back(entry->Label());
    return labels;
  }

  // Records that the document was just saved at the current position.
  void MarkSavedPosition(Doc& document) {
    savedPosition_ = position_;
    savedPositionValid_ = true;
    if (setModified_) setModified_(document, false);
  }

  std::size_t Position() const { return position_; }
  std::size_t EntryCount() const { return history_.size(); }
  std::uint64_t MemoryUsed() const { return memoryUsed_; }
  bool LastPushCoalesced() const { return lastPushCoalesced_; }
  std::size_t LastTrimmedCount() const { return lastTrimmedCount_; }
  bool LastAffectsDerivedOutput() const { return lastAffectsDerivedOutput_; }
  int TransactionDepth() const { return transactionDepth_; }

  // 0 means unlimited. A new limit takes effect at the next push.
  void SetMaxEntries(std::size_t maxEntries) { maxEntries_ = maxEntries; }
  void SetMaxMemory(std::uint64_t maxMemory) { maxMemory_ = maxMemory; }
  void SetIsModified(IsModifiedCallback isModified) { isModified_ = std::move(isModified); }
  void SetSetModified(SetModifiedCallback setModified) { setModified_ = std::move(setModified); }
  // Milliseconds for coalescing stamps; an empty clock stamps every step 0.
  void SetClock(ClockCallback clock) { clock_ = std::move(clock); }
  // Receives discarded steps, e.g. to destroy them elsewhere; exceptions it
  // throws are swallowed.
  void SetRetire(RetireCallback retire) { retire_ = std::move(retire); }

 private:
  static constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();

  static std::uint64_t SteadyClockMilliseconds() {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint64_t>(ns.count()) / 1000000u;
  }

  static std::uint64_t CostOf(const Command<Doc>& command) {
    return std::max<std::uint64_t>(command.MemoryCost(), 1);
  }

  static std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > kMaxU64 - b ? kMaxU64 : a + b;
  }

  // Runs one recorded step forward (redo) or backward (undo). On success the
  // step's AffectsDerivedOutput is stored in lastAffectsDerivedOutput_.
  bool ExecuteHistory(Command<Doc>& command, Doc& document, bool forward) {
    if (TwoPhaseMutation<Doc>* mutation = command.PreparedMutation()) {
      int prepared = 0;
      try {
        prepared = mutation->Prepare(document, forward);
      } catch (const std::bad_alloc&) {
        mutation->Abandon();
        return false;
      }
      if (prepared != 0) {
        mutation->Abandon();
        return false;
      }
      const bool affects = command.AffectsDerivedOutput();
      mutation->Commit(document, forward);
      lastAffectsDerivedOutput_ = affects;
      return true;
    }
    if (!(forward ? command.Apply(document) : command.Revert(document))) return false;
    lastAffectsDerivedOutput_ = command.AffectsDerivedOutput();
    return true;
  }

  // Moves entries [first, min(last, size)) out of the history, closing the gap.
  CommandList TakeRange(std::size_t first, std::size_t last) {
    CommandList taken;
    last = std::min(last, history_.size());
    if (first >= last) return taken;
    taken.reserve(last - first);
    for (std::size_t i = first; i < last; ++i) taken.push_back(std::move(history_[i]));
    history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(first),
                   history_.begin() + static_cast<std::ptrdiff_t>(last));
    return taken;
  }

  // Drops the oldest steps beyond the entry and memory limits. The dropped
  // steps go to `out`, or straight to RetireDiscarded when it is null.
  std::size_t TrimToLimits(CommandList* out) {
    if (history_.empty()) return 0;
    std::size_t dropped = 0;
    while (dropped < history_.size() &&
           ((maxMemory_ != 0 && memoryUsed_ > maxMemory_) ||
            (maxEntries_ != 0 && history_.size() - dropped > maxEntries_))) {
      const std::uint64_t cost = CostOf(*history_[dropped]);
      memoryUsed_ = memoryUsed_ > cost ? memoryUsed_ - cost : 0;
      ++dropped;
    }
    if (dropped == 0) return 0;
    CommandList taken = TakeRange(0, dropped);
    position_ = position_ > dropped ? position_ - dropped : 0;
    if (savedPositionValid_) {
      if (savedPosition_ < dropped) {
        savedPositionValid_ = false;
      } else {
        savedPosition_ -= dropped;
      }
    }
    if (out != nullptr) {
      for (auto& entry : taken) out->push_back(std::move(entry));
    } else {
      RetireDiscarded(std::move(taken));
    }
    return dropped;
  }

  void RetireDiscarded(CommandList list) {
    if (list.empty() || !retire_) return;
    try {
      retire_(std::move(list));
    } catch (...) {
      // The receiver's failure is not ours to report; the list dies here.
    }
  }

  void RecalculateMemory() {
    memoryUsed_ = 0;
    for (const auto& entry : history_) {
      const std::uint64_t cost = CostOf(*entry);
      if (memoryUsed_ > kMaxU64 - cost) {
        memoryUsed_ = kMaxU64;
        return;
      }
      memoryUsed_ += cost;
    }
  }

  void ReportModified(Doc& document) {
    if (setModified_) setModified_(document, !(savedPositionValid_ && position_ == savedPosition_));
  }

  // A step whose Apply or Revert failed may have left part of its change
  // behind, so the document can no longer be called unmodified. A two-phase
  // step that declines has changed nothing.
  void ReportFailedStep(Doc& document, Command<Doc>& step) {
    if (setModified_ && step.PreparedMutation() == nullptr) setModified_(document, true);
  }

  CommandList history_;
  std::size_t position_ = 0;
  std::size_t savedPosition_ = 0;
  bool savedPositionValid_ = true;
  std::uint64_t memoryUsed_ = 0;
  std::size_t maxEntries_ = 0;
  std::uint64_t maxMemory_ = 0;
  bool lastPushCoalesced_ = false;
  std::size_t lastTrimmedCount_ = 0;
  bool lastAffectsDerivedOutput_ = false;
  int transactionDepth_ = 0;
  std::wstring transactionLabel_;
  std::size_t transactionStart_ = 0;
  IsModifiedCallback isModified_;
  SetModifiedCallback setModified_;
  ClockCallback clock_;
  RetireCallback retire_;
};

}  // namespace zo
