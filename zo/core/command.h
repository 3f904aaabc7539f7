#pragma once
// The interface of one undoable change to a document of type Doc. Commands are
// owned through std::unique_ptr and recorded by zo::CommandStack<Doc>, which is
// the only place that applies, reverts and coalesces them once pushed.

#include <cstdint>
#include <string>

namespace zo {

// What a push did. Values other than these three may come back from a
// two-phase mutation's Prepare and are passed through unchanged.
enum class PushOutcome : int {
  Applied = 0,
  NoChange = 1,  // the command had nothing to change
  Refused = 2,
};

// A change split in two phases so that nothing can fail once the document is
// touched: Prepare may fail and changes nothing visible; Commit cannot fail.
// Every Prepare is followed by exactly one Commit or one Abandon. The command
// that hands this object out owns it.
template <typename Doc>
class TwoPhaseMutation {
 public:
  virtual ~TwoPhaseMutation() = default;

  // forward is true for apply and redo, false for undo. Returns 0 when ready;
  // any other value is the push outcome to report.
  virtual int Prepare(Doc& document, bool forward) = 0;
  virtual void Commit(Doc& document, bool forward) = 0;
  // Drops whatever Prepare set up. Must be safe after a Prepare that declined.
  virtual void Abandon() = 0;
};

template <typename Doc>
class Command {
 public:
  virtual ~Command() = default;

  // The user-facing name of the step, shown in the undo menu and history list.
  virtual const std::wstring& Label() const = 0;
  // Returns true when the document changed.
  virtual bool Apply(Doc& document) = 0;
  // Returns true when the change was undone.
  virtual bool Revert(Doc& document) = 0;
  // Asked after a failed Apply: true means there was nothing to change rather
  // than an error.
  virtual bool NothingToDo() const { return false; }
  // True when the change alters rendered or derived output, so caches and
  // previews must refresh.
  virtual bool AffectsDerivedOutput() const { return true; }
  // Absorbs `next`, which is already applied, into this step. Returns true when
  // absorbed; `next` is then dropped and this step undoes both.
  virtual bool CoalesceWith(const Command& next) {
    (void)next;
    return false;
  }
  // Bytes this command keeps alive; the history counts at least 1 per step.
  virtual std::uint64_t MemoryCost() const { return 16; }
  // A two-phase form of this change, or null. When present, the stack uses it
  // instead of Apply and Revert.
  virtual TwoPhaseMutation<Doc>* PreparedMutation() { return nullptr; }

  // Milliseconds, written by the stack when the step enters the history; used
  // only to decide coalescing.
  std::uint64_t stamp = 0;
};

}  // namespace zo
