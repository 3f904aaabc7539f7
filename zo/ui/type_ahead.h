#pragma once
// Type-ahead search over a list of items: typed characters jump to the next
// item whose text starts with what was typed. A pause of more than 900 ms
// starts a new search; pressing one letter repeatedly cycles through the
// items that begin with it. Matching ignores case (simple Unicode case
// mapping, independent of the process locale).
//
// A plain value; one per owning list, grid or menu. UI thread only, as its
// owner.

#include <cstdint>
#include <functional>
#include <string>

namespace zo::ui {

struct TypeAheadSearch {
  // Clears the prefix and the time stamp.
  void Reset();
  // Feeds one typed character at the steady clock's current time. `current`
  // is the owner's current item (may be -1), `itemText` gives an item's text.
  // Returns the item to select, or -1 when nothing matches (the character is
  // then dropped from the prefix), when `count` is not positive or `itemText`
  // is empty (the state is then untouched).
  int Accept(wchar_t character, int current, int count, const std::function<std::wstring(int)>& itemText);
  // As Accept, at `nowMs` milliseconds of the steady clock.
  int AcceptAt(std::int64_t nowMs, wchar_t character, int current, int count,
               const std::function<std::wstring(int)>& itemText);

  // Milliseconds of the steady clock.
  static std::int64_t SteadyNowMs();

  std::wstring prefix;         // the characters typed so far
  std::int64_t lastKeyMs = 0;  // steady-clock milliseconds of the last accepted character
};

}  // namespace zo::ui
