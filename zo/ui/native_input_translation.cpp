// Key symbols, buttons, scrolls and pinches of X11 events as framework events.
// The numbers are the X protocol's key symbols (keysymdef.h), which are fixed.

#include "zo/ui/native_input_translation.h"

#include <algorithm>
#include <cmath>

namespace zo::ui {
namespace {

struct KeysymCode {
  std::uint32_t keysym;
  std::int32_t key;
};

// Keys outside the printable ASCII range.
constexpr KeysymCode kFunctionKeys[] = {
    {0xff08, 8},    // BackSpace
    {0xff09, 9},    // Tab
    {0xfe20, 9},    // ISO_Left_Tab (Shift+Tab)
    {0xff0d, 13},   // Return
    {0xff8d, 13},   // KP_Enter
    {0xff1b, 27},   // Escape
    {0xffff, 46},   // Delete
    {0xff50, 36},   // Home
    {0xff51, 37},   // Left
    {0xff52, 38},   // Up
    {0xff53, 39},   // Right
    {0xff54, 40},   // Down
    {0xff55, 33},   // Prior
    {0xff56, 34},   // Next
    {0xff57, 35},   // End
    {0xff63, 45},   // Insert
    {0xff67, 93},   // Menu
    {0xff13, 19},   // Pause
    {0xff61, 44},   // Print
    {0xffe5, 20},   // Caps_Lock
    {0xff7f, 144},  // Num_Lock
    {0xff14, 145},  // Scroll_Lock
    {0xffe1, 16},   // Shift_L
    {0xffe2, 16},   // Shift_R
    {0xffe3, 17},   // Control_L
    {0xffe4, 17},   // Control_R
    {0xffe9, 18},   // Alt_L
    {0xffea, 18},   // Alt_R
    {0xffe7, 18},   // Meta_L
    {0xffe8, 18},   // Meta_R
    {0xfe03, 18},   // ISO_Level3_Shift (AltGr)
    {0xffeb, 91},   // Super_L
    {0xffec, 92},   // Super_R
    // Keypad without Num Lock: the navigation keys.
    {0xff95, 36},   // KP_Home
    {0xff96, 37},   // KP_Left
    {0xff97, 38},   // KP_Up
    {0xff98, 39},   // KP_Right
    {0xff99, 40},   // KP_Down
    {0xff9a, 33},   // KP_Prior
    {0xff9b, 34},   // KP_Next
    {0xff9c, 35},   // KP_End
    {0xff9d, 12},   // KP_Begin (Clear)
    {0xff9e, 45},   // KP_Insert
    {0xff9f, 46},   // KP_Delete
    // Keypad operators.
    {0xffaa, 106},  // KP_Multiply
    {0xffab, 107},  // KP_Add
    {0xffac, 108},  // KP_Separator
    {0xffad, 109},  // KP_Subtract
    {0xffae, 110},  // KP_Decimal
    {0xffaf, 111},  // KP_Divide
    {0xffbd, 187},  // KP_Equal
    {0xff80, 32},   // KP_Space
    {0xff89, 9},    // KP_Tab
};

std::int32_t AsciiKeyCode(char32_t c) {
  if (c >= U'a' && c <= U'z') return static_cast<std::int32_t>(c - U'a' + 'A');
  if (c >= U'A' && c <= U'Z') return static_cast<std::int32_t>(c);
  if (c >= U'0' && c <= U'9') return static_cast<std::int32_t>(c);
  switch (c) {
    case U')': return '0';
    case U'!': return '1';
    case U'@': return '2';
    case U'#': return '3';
    case U'$': return '4';
    case U'%': return '5';
    case U'^': return '6';
    case U'&': return '7';
    case U'*': return '8';
    case U'(': return '9';
    case U' ': return 32;
    case U';': case U':': return 186;
    case U'=': case U'+': return 187;
    case U',': case U'<': return 188;
    case U'-': case U'_': return 189;
    case U'.': case U'>': return 190;
    case U'/': case U'?': return 191;
    case U'`': case U'~': return 192;
    case U'[': case U'{': return 219;
    case U'\\': case U'|': return 220;
    case U']': case U'}': return 221;
    case U'\'': case U'"': return 222;
    default: return 0;
  }
}

bool IsKeypadKeysym(std::uint32_t keysym) { return keysym >= 0xff80 && keysym <= 0xffbd; }

}  // namespace

KeyMod KeyModFromXState(unsigned state) {
  KeyMod mods = kKeyModNone;
  if ((state & kXStateControl) != 0) mods |= kKeyModPrimary;
  if ((state & kXStateShift) != 0) mods |= kKeyModShift;
  if ((state & kXStateMod1) != 0) mods |= kKeyModAlt;
  return mods;
}

std::int32_t KeyCodeFromKeysym(std::uint32_t keysym) {
  if (keysym >= 0x20 && keysym <= 0x7e) return AsciiKeyCode(static_cast<char32_t>(keysym));
  if (keysym >= 0x01000020 && keysym <= 0x0100007e) return AsciiKeyCode(static_cast<char32_t>(keysym - 0x01000000));
  if (keysym >= 0xffb0 && keysym <= 0xffb9) return static_cast<std::int32_t>(96 + (keysym - 0xffb0));  // KP_0..9
  if (keysym >= 0xffbe && keysym <= 0xffc9) return static_cast<std::int32_t>(112 + (keysym - 0xffbe));  // F1..F12
  for (const KeysymCode& entry : kFunctionKeys) {
    if (entry.keysym == keysym) return entry.key;
  }
  return 0;
}

char32_t CharacterFromKeysym(std::uint32_t keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) return keysym;
  if (keysym >= 0x01000000 && keysym <= 0x0110ffff) {
    const char32_t c = keysym - 0x01000000;
    if (c >= 0xd800 && c <= 0xdfff) return 0;
    return c;
  }
  if (keysym >= 0xffb0 && keysym <= 0xffb9) return U'0' + (keysym - 0xffb0);
  switch (keysym) {
    case 0xff08: return 8;
    case 0xff09: case 0xfe20: case 0xff89: return 9;
    case 0xff0d: case 0xff8d: return 13;
    case 0xff1b: return 27;
    case 0xff80: return U' ';
    case 0xffaa: return U'*';
    case 0xffab: return U'+';
    case 0xffac: return U',';
    case 0xffad: return U'-';
    case 0xffae: return U'.';
    case 0xffaf: return U'/';
    case 0xffbd: return U'=';
    default: return 0;
  }
}

TranslatedKey TranslateKey(const NativeKeyFacts& facts) {
  TranslatedKey out;
  std::int32_t key = IsKeypadKeysym(facts.effectiveKeysym) ? KeyCodeFromKeysym(facts.effectiveKeysym)
                                                           : KeyCodeFromKeysym(facts.unshiftedKeysym);
  if (key == 0) {
    const int groups = std::clamp(facts.groupCount, 0, static_cast<int>(facts.groupKeysyms.size()));
    for (int g = 0; g < groups && key == 0; ++g) key = KeyCodeFromKeysym(facts.groupKeysyms[static_cast<std::size_t>(g)]);
  }
  out.event.key = key;
  out.event.modifiers = KeyModFromXState(facts.state);
  const KeyMod own = key == 16 ? kKeyModShift : key == 17 ? kKeyModPrimary : key == 18 ? kKeyModAlt : kKeyModNone;
  if (own != kKeyModNone) {
    out.event.modifiers = facts.press ? out.event.modifiers | own
                                      : static_cast<KeyMod>(out.event.modifiers & ~own);
  }
  out.event.repeat = facts.repeat;
  const char32_t c = CharacterFromKeysym(facts.effectiveKeysym);
  if (!facts.press) return out;  // releases carry no character
  out.event.character = static_cast<wchar_t>(c);
  if (c >= 0x20 && c != 0x7f) out.text = c;
  return out;
}

PointerButton PointerButtonFromX(unsigned button) {
  switch (button) {
    case 1: return kPointerButtonLeft;
    case 2: return kPointerButtonMiddle;
    case 3: return kPointerButtonRight;
    default: return kPointerButtonNone;
  }
}

bool IsLegacyWheelButton(unsigned button) { return button >= 4 && button <= 7; }

int ClickCounter::Press(PointerButton button, Point position, std::uint64_t timeMs) {
  const bool continues = count_ > 0 && button == button_ && timeMs >= timeMs_ &&
                         timeMs - timeMs_ <= kDoubleClickMs &&
                         std::fabs(position.x - position_.x) <= kDoubleClickSlop &&
                         std::fabs(position.y - position_.y) <= kDoubleClickSlop;
  count_ = continues ? count_ + 1 : 1;
  button_ = button;
  position_ = position;
  timeMs_ = timeMs;
  return count_;
}

PointerEvent WheelEventFromScroll(Point position, double linesX, double linesY, bool precise, KeyMod mods) {
  PointerEvent event;
  event.position = position;
  event.modifiers = mods;
  // The native delta: lines for a wheel, points for a touchpad; positive
  // when the content should move down (scrolling up).
  const double nativeY = -linesY * (precise ? kPointsPerScrollLine : 1.0);
  const double nativeX = -linesX * (precise ? kPointsPerScrollLine : 1.0);
  event.wheelY = static_cast<float>(nativeY / 10.0);
  event.wheelX = static_cast<float>(nativeX / 10.0);
  if (precise) {
    event.wheelY *= 0.15f;
    event.wheelX *= 0.15f;
    event.precise = true;
    event.preciseY = static_cast<float>(nativeY);
    event.preciseX = static_cast<float>(nativeX);
  }
  return event;
}

PointerEvent WheelEventFromButton(Point position, unsigned button, KeyMod mods) {
  double x = 0;
  double y = 0;
  switch (button) {
    case 4: y = -1; break;
    case 5: y = 1; break;
    case 6: x = -1; break;
    case 7: x = 1; break;
    default: break;
  }
  return WheelEventFromScroll(position, x, y, false, mods);
}

bool PinchEvent(Point position, double magnification, KeyMod mods, PointerEvent& out) {
  if (magnification == 0 || !std::isfinite(magnification)) return false;
  out = PointerEvent{};
  out.position = position;
  out.modifiers = mods | kKeyModPrimary;
  out.wheelY = static_cast<float>(magnification * 8);
  out.precise = true;
  out.preciseY = static_cast<float>(magnification * 100);
  out.pinch = true;
  out.pinchScale = static_cast<float>(std::max(magnification + 1.0, 0.01));
  out.pinchCenter = position;
  return true;
}

bool AcceptsNativeInput(bool sentByClient, bool testMode) { return !sentByClient || testMode; }

}  // namespace zo::ui
