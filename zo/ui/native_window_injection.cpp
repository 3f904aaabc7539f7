// Test input of automated UI tests: framework events handed straight to the
// window's dispatchers (automation test mode only, in builds that carry the
// test switch, never from the automation link), and native test operations
// that run the platform translation first.

#include "zo/ui/native_window.h"

namespace zo::ui {
namespace {

#if !defined(NDEBUG) || defined(ZO_TEST_INPUT_INJECTION)
constexpr bool kInjectionBuilt = true;
#else
constexpr bool kInjectionBuilt = false;
#endif

thread_local int linkDepth = 0;

unsigned XStateFor(bool ctrl, bool alt, bool shift) {
  return (ctrl ? kXStateControl : 0u) | (alt ? kXStateMod1 : 0u) | (shift ? kXStateShift : 0u);
}

// The key symbol a US keyboard sends for a virtual-key code.
std::uint32_t KeysymForKeyCode(int key) {
  if (key >= 'A' && key <= 'Z') return static_cast<std::uint32_t>(key - 'A' + 'a');
  if (key >= '0' && key <= '9') return static_cast<std::uint32_t>(key);
  switch (key) {
    case 8: return 0xff08;
    case 9: return 0xff09;
    case 13: return 0xff0d;
    case 27: return 0xff1b;
    case 32: return 0x20;
    case 33: return 0xff55;
    case 34: return 0xff56;
    case 35: return 0xff57;
    case 36: return 0xff50;
    case 37: return 0xff51;
    case 38: return 0xff52;
    case 39: return 0xff53;
    case 40: return 0xff54;
    case 46: return 0xffff;
    default: return static_cast<std::uint32_t>(key);
  }
}

}  // namespace

AutomationLinkScope::AutomationLinkScope() { ++linkDepth; }
AutomationLinkScope::~AutomationLinkScope() { --linkDepth; }
bool AutomationLinkScope::Active() { return linkDepth > 0; }

bool NativeWindow::InjectionAllowed() {
  return kInjectionBuilt && AutomationTestMode() && !AutomationLinkScope::Active();
}

bool NativeWindow::InjectPointer(int kind, Point point) {
  if (!InjectionAllowed()) return false;
  NativePointerAction action = NativePointerAction::kMove;
  PointerButton button = kPointerButtonNone;
  switch (kind) {
    case 1: action = NativePointerAction::kDown; button = kPointerButtonLeft; break;
    case 2: action = NativePointerAction::kUp; button = kPointerButtonLeft; break;
    case 3: action = NativePointerAction::kDoubleClick; button = kPointerButtonLeft; break;
    case 4: action = NativePointerAction::kDown; button = kPointerButtonRight; break;
    case 5: action = NativePointerAction::kUp; button = kPointerButtonRight; break;
    case 6: action = NativePointerAction::kDown; button = kPointerButtonMiddle; break;
    case 7: action = NativePointerAction::kUp; button = kPointerButtonMiddle; break;
    default: break;
  }
  PointerEvent event;
  event.position = point;
  event.button = button;
  event.clickCount = 1;
  HostPointer(action, event);
  return true;
}

bool NativeWindow::InjectWheel(Point point, float delta, KeyMod modifiers) {
  if (!InjectionAllowed()) return false;
  PointerEvent event;
  event.position = point;
  event.modifiers = modifiers;
  event.wheelY = delta;
  event.clickCount = 1;
  HostPointer(NativePointerAction::kWheel, event);
  return true;
}

bool NativeWindow::InjectKey(int key, KeyMod modifiers, bool down, bool repeat) {
  if (!InjectionAllowed()) return false;
  return HostKey(KeyEvent{key, 0, modifiers, repeat}, down);
}

bool NativeWindow::InjectCharacter(wchar_t character, KeyMod modifiers) {
  if (!InjectionAllowed()) return false;
  return HostCharacter(character, modifiers);
}

void NativeWindow::NativeKeyDownForTests(int key, bool ctrl, bool alt, bool shift) {
  if (!backend) return;
  NativeKeyFacts facts;
  facts.unshiftedKeysym = KeysymForKeyCode(key);
  facts.effectiveKeysym = facts.unshiftedKeysym;
  if (shift && key >= 'A' && key <= 'Z') facts.effectiveKeysym = static_cast<std::uint32_t>(key);
  facts.state = XStateFor(ctrl, alt, shift);
  HostNativeKey(facts, true, false);
}

void NativeWindow::NativeModifiersChangedForTests(KeyMod modifiers) {
  if (!backend) return;
  const std::weak_ptr<void> token = lifeToken;
  DispatchPointerModifiers(lastPointer, modifiers);
  if (!token.expired()) RefreshCursor();
}

void NativeWindow::NativePointerClickForTests(Point point, bool ctrl, bool alt, bool shift) {
  if (!backend) return;
  const std::weak_ptr<void> token = lifeToken;
  PointerEvent event;
  event.position = point;
  event.button = kPointerButtonLeft;
  event.modifiers = KeyModFromXState(XStateFor(ctrl, alt, shift));
  event.clickCount = 1;
  HostNativePointer(NativePointerAction::kDown, event, point, false);
  if (token.expired()) return;
  HostNativePointer(NativePointerAction::kUp, event, point, false);
}

}  // namespace zo::ui
