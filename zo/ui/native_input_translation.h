#pragma once
// Turns the raw facts of X11 input events (key symbols, modifier state,
// button numbers, smooth-scroll valuators, pinch scales) into the framework's
// key and pointer events. It knows the protocol's numbers but includes no
// X11 header, so tests feed it fabricated events without a server.
//
// Pure functions and small value types; any thread.

#include <array>
#include <cstdint>

#include "zo/core/geometry.h"
#include "zo/ui/key_event.h"
#include "zo/ui/pointer_event.h"

namespace zo::ui {

// Modifier bits of an X11 event's `state`.
inline constexpr unsigned kXStateShift = 1u << 0;
inline constexpr unsigned kXStateLock = 1u << 1;
inline constexpr unsigned kXStateControl = 1u << 2;
inline constexpr unsigned kXStateMod1 = 1u << 3;  // Alt on every common layout

// The pointer actions a native view reports.
enum class NativePointerAction : int { kMove = 0, kDown = 1, kUp = 2, kDoubleClick = 3, kWheel = 4, kLeave = 5 };

// Ctrl is the primary modifier (1), Shift 2, Alt 4; Caps Lock, Super and the
// other modifiers are not reported.
KeyMod KeyModFromXState(unsigned state);

// The virtual-key code of a key symbol: letters 65-90, digits 48-57 (also
// for the symbols above them on the US layout), the punctuation keys
// 186-192 and 219-222, editing and navigation keys, F1-F12 (112-123), the
// keypad (96-111; keypad Enter is Enter, 13) and the modifier keys (16 Shift,
// 17 Ctrl, 18 Alt, 91/92 Super). 0 for anything else.
std::int32_t KeyCodeFromKeysym(std::uint32_t keysym);

// The character a key symbol types: Latin-1 symbols as themselves, Unicode
// symbols (0x01000000 + code point), keypad digits and operators, and the
// control characters of Backspace (8), Tab (9), Enter and keypad Enter (13)
// and Escape (27). 0 when it types none.
char32_t CharacterFromKeysym(std::uint32_t keysym);

// What the X side knows about one key press or release.
struct NativeKeyFacts {
  std::uint32_t unshiftedKeysym = 0;  // level 1 of the active group
  std::uint32_t effectiveKeysym = 0;  // with the event's state (Num Lock, Shift) applied
  // Level 1 of every group of the key, first group first: the Latin fallback
  // for layouts whose active group types no Latin letters.
  std::array<std::uint32_t, 4> groupKeysyms{};
  int groupCount = 0;
  unsigned state = 0;     // before the event, as X reports it
  bool press = true;      // a press; false for a release
  bool repeat = false;    // the key was already down (detectable auto-repeat)
};

// One translated press: the key event for HostKey and, when the press types
// a printable character, the character for HostCharacter (sent only when the
// key itself went unhandled and the primary modifier is not held). Control
// characters (Enter, keypad Enter, Tab, Backspace, Escape) travel only in the
// key event, so each press reaches the tree once.
struct TranslatedKey {
  KeyEvent event;
  char32_t text = 0;  // 0: nothing to type
};

// The key code comes from the unshifted symbol (the keypad from the
// effective one, so Num Lock picks digits or navigation); a key whose active
// group has no code takes the first group that has one, so Ctrl+C works on a
// Cyrillic layout. The character comes from the effective symbol. A
// modifier key's own bit is added on press and removed on release, since X
// reports the state from before the event.
TranslatedKey TranslateKey(const NativeKeyFacts& facts);

// X11 button numbers: 1 left, 2 middle (our 3), 3 right (our 2); wheel and
// side buttons have no pointer button.
PointerButton PointerButtonFromX(unsigned button);
// Buttons 4-7 are the legacy wheel: up, down, left, right.
bool IsLegacyWheelButton(unsigned button);

// Counts the presses of a multi-click: a press of the same button within
// `kDoubleClickMs` and `kDoubleClickSlop` pixels of the previous one adds
// one; anything else starts over at 1.
class ClickCounter {
 public:
  static constexpr std::uint64_t kDoubleClickMs = 400;
  static constexpr float kDoubleClickSlop = 4;

  int Press(PointerButton button, Point position, std::uint64_t timeMs);
  void Reset() { count_ = 0; }

 private:
  PointerButton button_ = kPointerButtonNone;
  Point position_;
  std::uint64_t timeMs_ = 0;
  int count_ = 0;
};

// Native points per scrolled line of a touchpad.
inline constexpr double kPointsPerScrollLine = 10;

// A scroll of `lines` lines along one or both axes (positive: down, right,
// as X reports them). A wheel reports whole lines; a touchpad reports
// precise deltas. The event follows the native convention: wheel deltas are
// the native delta / 10, precise ones further scaled by 0.15, positive when
// scrolling up or left; the precise deltas keep the native points.
PointerEvent WheelEventFromScroll(Point position, double linesX, double linesY, bool precise, KeyMod mods);
// The four legacy wheel buttons as one line each.
PointerEvent WheelEventFromButton(Point position, unsigned button, KeyMod mods);

// A pinch step with magnification `m` (new scale / previous scale - 1):
// scale max(1 + m, 0.01), wheel y m x 8, precise y m x 100, the primary
// modifier added, anchored at the position. False (no event) for m == 0 or
// a non-finite m.
bool PinchEvent(Point position, double magnification, KeyMod mods, PointerEvent& out);

// Whether an input event is taken: events that another client sent
// (send_event) are taken only in automation test mode.
bool AcceptsNativeInput(bool sentByClient, bool testMode);

}  // namespace zo::ui
