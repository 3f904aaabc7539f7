// The text box's keyboard, character, focus and context-menu handling.

#include <algorithm>
#include <memory>
#include <vector>

#include "zo/platform/clipboard.h"
#include "zo/ui/menu_item.h"
#include "zo/ui/text_boundaries.h"
#include "zo/ui/text_box.h"

namespace zo::ui {
namespace {

enum Key : int {
  kBackspace = 8,
  kReturn = 13,
  kEscape = 27,
  kEnd = 35,
  kHome = 36,
  kLeft = 37,
  kRight = 39,
  kDelete = 46,
  kA = 65,
  kC = 67,
  kV = 86,
  kX = 88,
  kY = 89,
  kZ = 90,
};

bool IsCaretKey(int key) { return key == kEnd || key == kHome || key == kLeft || key == kRight; }

enum MenuCommand : int {
  kMenuUndo = 1,
  kMenuRedo = 2,
  kMenuCut = 3,
  kMenuCopy = 4,
  kMenuPaste = 5,
  kMenuDelete = 6,
  kMenuSelectAll = 7,
};

MenuItem Item(int id, const wchar_t* text, bool enabled) {
  MenuItem item;
  item.id = id;
  item.text = text;
  item.enabled = enabled;
  return item;
}

}  // namespace

void TextBox::MoveCaret(std::size_t position, bool extend) {
  caret = std::min(position, text.size());
  if (!extend) anchor = caret;
}

bool TextBox::OnChar(const KeyEvent& event) {
  if (!AcceptsInput(true)) return false;
  if (!IsInsertableCharacter(event.character)) return true;  // consumed without effect
  const std::shared_ptr<Element> keep = weak_from_this().lock();
  PushUndo(true);
  InsertAtCaret(std::wstring(1, event.character));
  Notify();
  return true;
}

bool TextBox::OnKeyDown(const KeyEvent& event) {
  if (!AcceptsInput(false)) return false;
  const std::shared_ptr<Element> keep = weak_from_this().lock();
  if (event.key == kEscape && onEscape && onEscape()) return true;

  const bool command = (event.modifiers & kKeyModPrimary) != 0;
  const bool option = (event.modifiers & kKeyModAlt) != 0;
  const bool extend = (event.modifiers & kKeyModShift) != 0;
  if (command && !option) {
    switch (event.key) {
      case kA:
        SelectAll();
        return true;
      case kZ:
        if (readOnly) return true;
        if (extend) {
          Redo();
        } else {
          PerformUndo();
        }
        return true;
      case kY:
        if (!readOnly) Redo();
        return true;
      case kC:
        CopySelectionToClipboard();
        return true;
      case kX:
        CutSelectionToClipboard();
        return true;
      default:
        break;
    }
  }
  if (readOnly && !IsCaretKey(event.key)) return false;
  if (IsCaretKey(event.key)) lastUndoPushMs = 0;
  return command && !option ? HandleCommandKey(event, extend) : HandlePlainKey(event, extend);
}

bool TextBox::HandleCommandKey(const KeyEvent& event, bool extend) {
  const auto [start, end] = SelectionRange();
  switch (event.key) {
    case kBackspace:
      if (start != end) {
        DeleteSelectionAndNotify();
      } else if (caret > 0) {
        PushUndo(true);
        Erase(WordStartBefore(text, caret), caret);
        Notify();
      }
      return true;
    case kReturn:
      if (onSubmit) onSubmit();
      return true;
    case kEnd:
      MoveCaret(text.size(), extend);
      break;
    case kHome:
      MoveCaret(0, extend);
      break;
    case kLeft:
      MoveCaret(WordStartBefore(text, caret), extend);
      break;
    case kRight:
      MoveCaret(WordEndAfter(text, caret), extend);
      break;
    case kDelete:
      if (start != end) {
        DeleteSelectionAndNotify();
      } else if (caret < text.size()) {
        PushUndo(true);
        text.erase(caret, WordEndAfter(text, caret) - caret);
        anchor = caret;
        Notify();
      }
      return true;
    case kV:
      PasteFromClipboard();
      return true;
    default:
      return false;
  }
  Repaint();
  return true;
}

bool TextBox::HandlePlainKey(const KeyEvent& event, bool extend) {
  const auto [start, end] = SelectionRange();
  switch (event.key) {
    case kBackspace:
    case kDelete:
      if (start != end) {
        PushUndo(true);
        DeleteSelection();
        Notify();
      } else if (event.key == kBackspace && caret > 0) {
        PushUndo(true);
        Erase(PreviousCharacterBoundary(text, caret), caret);
        Notify();
      } else if (event.key == kDelete && caret < text.size()) {
        PushUndo(true);
        text.erase(caret, NextCharacterBoundary(text, caret) - caret);
        anchor = caret;
        Notify();
      }
      return true;
    case kReturn:
      if (onSubmit) onSubmit();
      return true;
    case kEnd:
      MoveCaret(text.size(), extend);
      break;
    case kHome:
      MoveCaret(0, extend);
      break;
    case kLeft:
      if (extend) {
        caret = PreviousCharacterBoundary(text, caret);
      } else {
        caret = anchor = start != end ? start : PreviousCharacterBoundary(text, caret);
      }
      break;
    case kRight:
      if (extend) {
        caret = NextCharacterBoundary(text, caret);
      } else {
        caret = anchor = start != end ? end : NextCharacterBoundary(text, caret);
      }
      break;
    default:
      return false;
  }
  Repaint();
  return true;
}

void TextBox::OnFocusGained() { Repaint(); }

void TextBox::OnFocusLost() {
  const std::shared_ptr<Element> keep = weak_from_this().lock();
  selecting = false;
  clearPressActive = false;
  clearPressedInside = false;
  // A pending composition is what the user typed: keep it, as a commit would.
  if (!composition.empty()) CommitComposition(std::wstring(composition));
  Repaint();
  if (onFocusLost) onFocusLost();
}

bool TextBox::OnContextMenu(Point point) {
  if (!AcceptsInput(false)) return false;
  const std::shared_ptr<Element> keep = weak_from_this().lock();
  if (!RequestFocus()) return true;
  if (!AcceptsInput(false) || !IsVisibleInTree()) return true;

  const std::size_t at = TextInputIndexFromPoint(point);
  const auto [start, end] = SelectionRange();
  if (at < start || at > end) {
    caret = anchor = std::min(at, text.size());
    lastUndoPushMs = 0;
    Repaint();
  }

  const bool hasSelection = caret != anchor;
  bool canUndo = false, canRedo = false, canCut = false, canPaste = false, canDelete = false;
  if (!readOnly) {
    canCut = canDelete = hasSelection;
    canPaste = platform::ReadClipboardText().has_value();
    canRedo = !redoStack.empty();
    if (!undoStack.empty()) {
      canUndo = true;
    } else if (canUndoFallback) {
      const HostOwnerCheckpoint checkpoint = CaptureHostOwner();
      canUndo = canUndoFallback();
      if (!IsHostOwnerCurrent(checkpoint) || !HasHostFocus() || !AcceptsInput(false) || !IsVisibleInTree()) {
        return true;
      }
    }
  }
  const bool canSelectAll = !text.empty() && !(anchor == 0 && caret == text.size());

  std::vector<MenuItem> items;
  items.push_back(Item(kMenuUndo, L"Undo", canUndo));
  items.push_back(Item(kMenuRedo, L"Redo", canRedo));
  items.push_back(MenuItem{});
  items.push_back(Item(kMenuCut, L"Cut", canCut));
  items.push_back(Item(kMenuCopy, L"Copy", hasSelection));
  items.push_back(Item(kMenuPaste, L"Paste", canPaste));
  items.push_back(Item(kMenuDelete, L"Delete", canDelete));
  items.push_back(MenuItem{});
  items.push_back(Item(kMenuSelectAll, L"Select All", canSelectAll));

  const std::weak_ptr<Element> weak = weak_from_this();
  auto choose = [weak](int id) {
    const std::shared_ptr<Element> alive = weak.lock();
    if (!alive) return;
    auto& box = static_cast<TextBox&>(*alive);
    switch (id) {
      case kMenuUndo:
        box.PerformUndo();
        break;
      case kMenuRedo:
        box.Redo();
        break;
      case kMenuCut:
        box.CutSelectionToClipboard();
        break;
      case kMenuCopy:
        box.CopySelectionToClipboard();
        break;
      case kMenuPaste:
        box.PasteFromClipboard();
        break;
      case kMenuDelete:
        box.DeleteSelectionAndNotify();
        break;
      case kMenuSelectAll:
        box.SelectAll();
        break;
      default:
        break;
    }
  };
  ShowHostContextMenu(point, std::move(items), std::move(choose), false, Rect{}, nullptr);
  return true;
}

}  // namespace zo::ui
