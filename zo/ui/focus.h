#pragma once
// Tab order inside focus scopes, the focus-arrival note, and the predicates
// that decide, before shortcuts run, whether the focused element owns a key.
// (Ctrl-shortcut characters: CtrlShortcutMatchesCharacter in key_event.h.)
//
// A focus scope (Element::focusScope) traps tab navigation inside its
// subtree; the scope element itself can still be a stop of the scope around
// it. A visible scope added last to the tree (a modal surface) lies on top.
//
// UI thread only.

#include <vector>

#include "zo/ui/key_event.h"

namespace zo::ui {

class Element;

// Starts the focus-arrival animation for `element` when it is focused in a
// window that shows keyboard focus; focus taken by pointer (focus not shown)
// and focus in a headless host start none.
void NoteFocusArrived(Element& element);

// Appends the tab stops under `root` in pre-order: visible, enabled up the
// whole chain, focusable with `tabStop` set and with a non-empty `bounds`.
// `root` itself is never a stop, and nested focus scopes are not entered.
void CollectTabStops(Element* root, std::vector<Element*>& out);

// The last visible focus scope at or below `root` (later children lie on
// top), or null.
Element* TopmostFocusScope(Element* root);

// The stop after `current` (before it when `backwards`) in the nearest focus
// scope at or above `current`, else in the topmost scope of `root`, else in
// `root`; wraps around. When `current` is not among the stops: the first
// (last) stop. Null when there is none.
Element* NextTabStop(Element* root, Element* current, bool backwards);

// A type-ahead element (WantsTypeAheadKeys) owns digit and letter keys pressed
// without the primary modifier and Alt. The key code decides, not the
// character.
bool FocusedElementOwnsPrintableKey(Element* focused, const KeyEvent& event);

// A text input (WantsTextInput, or a TextInputClient) owns every key it types
// or edits with: printable characters, Space, digits, letters, the keypad and
// punctuation, and key code 0. Never Escape, never a key with the primary
// modifier.
bool FocusedTextInputOwnsKey(Element* focused, const KeyEvent& event);

}  // namespace zo::ui
