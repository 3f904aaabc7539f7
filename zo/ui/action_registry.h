#pragma once
// The per-editor registry of user actions: every menu item, palette entry and
// keyboard command, with its default shortcut, the focus context in which the
// shortcut is live, and the user's shortcut overrides.
//
// Invariants:
//  - Ids in `actions` are unique; registering an id again replaces the action
//    in place. Registration order breaks every tie.
//  - As the operations below keep it, an entry of `overrides` with a value
//    holds a non-empty shortcut that differs from the action's default; an
//    entry without a value unbinds an action that has a default.
//  - Every refusal (SetShortcut, RestoreDefaultShortcut) leaves the registry
//    unchanged.
//
// Called on the editor's main thread only; callbacks run on that thread.
//
// Ids are UTF-8 strings compared byte by byte, or integers (written as decimal
// text in saved overrides). Contexts are only compared.

#include <charconv>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "zo/core/shortcut.h"
#include "zo/core/text.h"
#include "zo/ui/shortcut_match.h"
#include "zo/ui/shortcut_overrides.h"

namespace zo {

template <typename Context, typename Id>
struct ActionDef {
  Id id{};
  std::wstring title;     // user-facing name, also used in messages
  std::wstring detail;    // further text for command lists and search
  std::wstring category;  // group name for command lists
  std::wstring keywords;  // further search words
  Shortcut shortcut;      // the default; empty for none
  Context context{};      // where the shortcut is live
  std::function<void()> handler;
  std::function<bool()> enabled;    // unset: always enabled
  std::function<bool()> isChecked;  // for menus and lists; the registry never calls it
  bool remappable = true;
  bool repeats = true;  // read by the editor's key handling
  Id shortcutGroup{};   // actions of one non-empty group may share a shortcut
  std::function<bool()> available;  // unset: always available
};

namespace detail {

// Messages, in the interface language.
std::wstring CannotRemapMessage();
std::wstring ModifierOnlyMessage();
std::wstring AlreadyUsedMessage(std::wstring_view otherTitle);
std::wstring NoLongerAvailableMessage();
std::wstring UnknownShortcutCommandMessage(std::wstring_view command);
std::wstring TitledCannotRemapMessage(std::wstring_view title);
std::wstring InvalidShortcutMessage(std::wstring_view title);
std::wstring TitledModifierOnlyMessage(std::wstring_view title);
std::wstring BoundToBothMessage(Shortcut shortcut, std::wstring_view firstTitle,
                                std::wstring_view secondTitle);

template <typename Id>
std::wstring ActionIdText(const Id& id) {
  if constexpr (std::is_integral_v<Id>) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, id);
    return std::wstring(buffer, result.ptr);
  } else {
    return ToWide(std::string_view(id));
  }
}

// The id a saved command names; no value when the text cannot be one.
template <typename Id>
std::optional<Id> ActionIdFromText(std::wstring_view text) {
  if constexpr (std::is_integral_v<Id>) {
    const std::string bytes = ToUtf8(text);
    Id id{};
    const auto result = std::from_chars(bytes.data(), bytes.data() + bytes.size(), id);
    if (result.ec != std::errc() || result.ptr != bytes.data() + bytes.size()) return std::nullopt;
    return id;
  } else {
    return Id(ToUtf8(text));
  }
}

}  // namespace detail

template <typename Context, typename Id>
struct ActionRegistry {
  using Action = ActionDef<Context, Id>;

  std::vector<Action> actions;  // registration order
  Id lastInvokedId{};
  // Sorted by id, so that saving lists overrides in id order. No value unbinds.
  std::map<Id, std::optional<Shortcut>, std::less<>> overrides;
  // (action's context, other context) -> whether they match; unset: equality.
  std::function<bool(const Context&, const Context&)> contextMatches;
  Context fallbackContext{};  // its actions are live in every context

  // Adds the action, or replaces the one with the same id in its place.
  void Register(Action action) {
    for (Action& existing : actions) {
      if (existing.id == action.id) {
        existing = std::move(action);
        return;
      }
    }
    actions.push_back(std::move(action));
  }

  // Runs the action when it exists, has a handler and is available and
  // enabled. Returns whether it ran.
  template <typename Key>
  bool Invoke(const Key& id) {
    const Action* action = Find(id);
    if (!action || !action->handler) return false;
    if (action->available && !action->available()) return false;
    if (action->enabled && !action->enabled()) return false;
    lastInvokedId = action->id;
    // A handler may register actions, which can move the one running.
    const std::function<void()> handler = action->handler;
    handler();
    return true;
  }

  // The action a key press runs in `context`: actions of that context first,
  // then those of the fallback context, each in registration order. Disabled
  // actions let a later one take the key. Null when none.
  const Action* Match(const ui::KeyEvent& event, const Context& context) const {
    if (!(context == fallbackContext)) {
      if (const Action* action = MatchIn(event, context)) return action;
    }
    return MatchIn(event, fallbackContext);
  }

  // The override when there is one (empty for an unbinding override), else the
  // default, else empty.
  template <typename Key>
  Shortcut EffectiveShortcut(const Key& id) const {
    const auto found = overrides.find(id);
    if (found != overrides.end()) return found->second.value_or(Shortcut{});
    const Action* action = Find(id);
    return action ? action->shortcut : Shortcut{};
  }

  template <typename Key>
  bool HasShortcutOverride(const Key& id) const {
    return overrides.find(id) != overrides.end();
  }

  // Assigns a shortcut, or unbinds the action when `shortcut` has no value or
  // no key. On refusal returns false with `error` explaining why; `error` is
  // cleared otherwise.
  template <typename Key>
  bool SetShortcut(const Key& id, std::optional<Shortcut> shortcut, std::wstring& error) {
    error.clear();
    const Action* target = Find(id);
    if (!target || !target->remappable) {
      error = detail::CannotRemapMessage();
      return false;
    }
    const bool hasKey = shortcut.has_value() && shortcut->keyCode != 0;
    if (hasKey) {
      if (IsModifierKey(shortcut->keyCode)) {
        error = detail::ModifierOnlyMessage();
        return false;
      }
      for (const Action& other : actions) {
        if (&other == target || !MayCollide(other, *target)) continue;
        if (EffectiveShortcutOf(other) == *shortcut) {
          error = detail::AlreadyUsedMessage(other.title);
          return false;
        }
      }
      if (*shortcut == target->shortcut) {
        overrides.erase(target->id);
        return true;
      }
    } else if (target->shortcut.keyCode == 0) {
      overrides.erase(target->id);
      return true;
    }
    overrides[target->id] = hasKey ? shortcut : std::nullopt;
    return true;
  }

  // Drops the action's override. Refused when the id is unknown, or when
  // another action's override already holds the default in the same context.
  template <typename Key>
  bool RestoreDefaultShortcut(const Key& id, std::wstring& error) {
    error.clear();
    const Action* target = Find(id);
    if (!target) {
      error = detail::NoLongerAvailableMessage();
      return false;
    }
    if (target->shortcut.keyCode != 0) {
      // Defaults are taken as free of conflicts: only overrides are tested.
      for (const Action& other : actions) {
        if (&other == target) continue;
        const auto found = overrides.find(other.id);
        if (found == overrides.end() || !MayCollide(other, *target)) continue;
        if (found->second.value_or(Shortcut{}) == target->shortcut) {
          error = detail::AlreadyUsedMessage(other.title);
          return false;
        }
      }
    }
    overrides.erase(target->id);
    return true;
  }

  // The overrides of registered actions, in id order, for storing.
  std::vector<ShortcutOverride> SaveShortcutOverrides() const {
    std::vector<ShortcutOverride> saved;
    for (const auto& [id, shortcut] : overrides) {
      if (!Find(id)) continue;
      saved.push_back(ShortcutOverride{detail::ActionIdText(id),
                                       shortcut ? shortcut->ToText() : std::wstring()});
    }
    return saved;
  }

  // Replaces all overrides by stored ones. Invalid entries, and overrides that
  // would share a shortcut with another action of the same context, are
  // dropped one by one; returns one message per problem, in the order found.
  std::vector<std::wstring> LoadShortcutOverrides(const std::vector<ShortcutOverride>& stored) {
    overrides.clear();
    std::vector<std::wstring> messages;
    // Per action: no value when nothing is pending; an empty inner value for
    // a pending unbinding.
    std::vector<std::optional<std::optional<Shortcut>>> pending(actions.size());
    for (const ShortcutOverride& entry : stored) {
      const std::optional<Id> id = detail::ActionIdFromText<Id>(entry.command);
      const std::size_t index = id ? IndexOf(*id) : actions.size();
      if (index == actions.size()) {
        messages.push_back(detail::UnknownShortcutCommandMessage(entry.command));
        continue;
      }
      const Action& action = actions[index];
      if (!action.remappable) {
        messages.push_back(detail::TitledCannotRemapMessage(action.title));
        continue;
      }
      if (entry.shortcut.empty()) {
        if (action.shortcut.keyCode != 0) pending[index] = std::optional<Shortcut>();
        continue;
      }
      const std::optional<Shortcut> parsed = ParseShortcut(entry.shortcut);
      if (!parsed) {
        messages.push_back(detail::InvalidShortcutMessage(action.title));
        continue;
      }
      if (IsModifierKey(parsed->keyCode)) {
        messages.push_back(detail::TitledModifierOnlyMessage(action.title));
        continue;
      }
      if (*parsed == action.shortcut) continue;
      // Blank text parses to the empty shortcut: an unbinding.
      pending[index] = parsed->keyCode != 0 ? parsed : std::nullopt;
    }

    const std::size_t count = actions.size();
    std::vector<Shortcut> wanted(count);
    for (std::size_t i = 0; i < count; ++i) {
      wanted[i] = pending[i] ? pending[i]->value_or(Shortcut{}) : actions[i].shortcut;
    }
    std::vector<bool> rejected(count, false);
    for (std::size_t a = 0; a < count; ++a) {
      if (wanted[a].keyCode == 0) continue;
      for (std::size_t b = a + 1; b < count; ++b) {
        if (!(wanted[b] == wanted[a])) continue;
        if (!pending[a] && !pending[b]) continue;  // defaults never conflict
        if (!MayCollide(actions[b], actions[a])) continue;
        messages.push_back(detail::BoundToBothMessage(wanted[a], actions[a].title, actions[b].title));
        if (pending[a]) rejected[a] = true;
        if (pending[b]) rejected[b] = true;
      }
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (pending[i] && !rejected[i]) overrides[actions[i].id] = *pending[i];
    }
    return messages;
  }

 private:
  template <typename Key>
  const Action* Find(const Key& id) const {
    for (const Action& action : actions) {
      if (action.id == id) return &action;
    }
    return nullptr;
  }

  std::size_t IndexOf(const Id& id) const {
    std::size_t index = 0;
    while (index < actions.size() && !(actions[index].id == id)) ++index;
    return index;
  }

  bool ContextsMatch(const Context& actionContext, const Context& other) const {
    return contextMatches ? contextMatches(actionContext, other) : actionContext == other;
  }

  // Whether `other` may not share a shortcut with `target`: its context
  // matches the target's and they are not of one shortcut group.
  bool MayCollide(const Action& other, const Action& target) const {
    if (!ContextsMatch(other.context, target.context)) return false;
    return target.shortcutGroup == Id{} || !(target.shortcutGroup == other.shortcutGroup);
  }

  Shortcut EffectiveShortcutOf(const Action& action) const {
    const auto found = overrides.find(action.id);
    return found != overrides.end() ? found->second.value_or(Shortcut{}) : action.shortcut;
  }

  const Action* MatchIn(const ui::KeyEvent& event, const Context& context) const {
    for (const Action& action : actions) {
      if (!ContextsMatch(action.context, context)) continue;
      if (action.available && !action.available()) continue;
      const Shortcut shortcut = EffectiveShortcutOf(action);
      if (shortcut.keyCode == 0 || !shortcut.Matches(event)) continue;
      if (action.enabled && !action.enabled()) continue;
      if (!action.handler) continue;
      return &action;
    }
    return nullptr;
  }
};

}  // namespace zo
