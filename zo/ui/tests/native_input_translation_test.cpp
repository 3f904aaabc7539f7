// X11 input facts to framework events, with fabricated events: key symbols,
// the Latin fallback, modifiers, clicks, wheel, touchpad and pinch.

#include <gtest/gtest.h>

#include <cmath>

#include "zo/ui/native_input_translation.h"

namespace zo::ui {
namespace {

TEST(NativeKeyTranslationTest, KeySymbolsMapToVirtualKeys) {
  struct Case {
    std::uint32_t keysym;
    std::int32_t key;
  };
  const Case cases[] = {
      {'a', 65},      {'Z', 90},      {'0', 48},      {')', 48},      {'@', 50},      {';', 186},
      {'=', 187},     {',', 188},     {'-', 189},     {'.', 190},     {'/', 191},     {'`', 192},
      {'[', 219},     {'\\', 220},    {']', 221},     {'\'', 222},    {' ', 32},      {0xff08, 8},
      {0xff09, 9},    {0xfe20, 9},    {0xff0d, 13},   {0xff8d, 13},   {0xff1b, 27},   {0xffff, 46},
      {0xff51, 37},   {0xff52, 38},   {0xff53, 39},   {0xff54, 40},   {0xff50, 36},   {0xff57, 35},
      {0xff55, 33},   {0xff56, 34},   {0xffbe, 112},  {0xffc9, 123},  {0xffb0, 96},   {0xffb9, 105},
      {0xffab, 107},  {0xffe1, 16},   {0xffe3, 17},   {0xffe9, 18},   {0xff67, 93},   {0x6c3, 0},
      {0xe4, 0},      {0x01000041, 65},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyCodeFromKeysym(c.keysym), c.key) << std::hex << c.keysym;
}

TEST(NativeKeyTranslationTest, KeypadEnterIsOneEnterKeyWithoutTypedText) {
  NativeKeyFacts facts;
  facts.unshiftedKeysym = facts.effectiveKeysym = 0xff8d;  // KP_Enter
  const TranslatedKey key = TranslateKey(facts);
  EXPECT_EQ(key.event.key, 13);
  EXPECT_EQ(key.event.character, L'\r');
  EXPECT_EQ(key.text, 0u);  // nothing follows as a character
}

TEST(NativeKeyTranslationTest, KeypadFollowsNumLockAndTypesDigits) {
  NativeKeyFacts facts;
  facts.unshiftedKeysym = 0xff95;  // KP_Home
  facts.effectiveKeysym = 0xffb7;  // KP_7 with Num Lock
  TranslatedKey key = TranslateKey(facts);
  EXPECT_EQ(key.event.key, 103);
  EXPECT_EQ(key.text, U'7');
  facts.effectiveKeysym = 0xff95;
  key = TranslateKey(facts);
  EXPECT_EQ(key.event.key, 36);
  EXPECT_EQ(key.text, 0u);
}

TEST(NativeKeyTranslationTest, NonLatinLayoutFallsBackToTheLatinGroup) {
  NativeKeyFacts facts;
  facts.unshiftedKeysym = facts.effectiveKeysym = 0x1000441;  // CYRILLIC SMALL LETTER ES on the C key
  facts.groupKeysyms = {'c', 0x1000441, 0, 0};
  facts.groupCount = 2;
  facts.state = kXStateControl;
  const TranslatedKey key = TranslateKey(facts);
  EXPECT_EQ(key.event.key, 'C');
  EXPECT_EQ(key.event.modifiers, kKeyModPrimary);
  EXPECT_EQ(key.text, U'\u0441');  // the layout's own letter is what it types
}

TEST(NativeKeyTranslationTest, ShiftedSymbolKeepsTheUnshiftedKeyAndTypesTheShiftedCharacter) {
  NativeKeyFacts facts;
  facts.unshiftedKeysym = '1';
  facts.effectiveKeysym = '!';
  facts.state = kXStateShift;
  const TranslatedKey key = TranslateKey(facts);
  EXPECT_EQ(key.event.key, '1');
  EXPECT_EQ(key.event.modifiers, kKeyModShift);
  EXPECT_EQ(key.text, U'!');
}

TEST(NativeKeyTranslationTest, ModifierStateAndModifierKeys) {
  EXPECT_EQ(KeyModFromXState(kXStateControl | kXStateShift | kXStateMod1 | kXStateLock | (1u << 6)),
            kKeyModPrimary | kKeyModShift | kKeyModAlt);
  NativeKeyFacts shift;
  shift.unshiftedKeysym = shift.effectiveKeysym = 0xffe1;
  EXPECT_EQ(TranslateKey(shift).event.modifiers, kKeyModShift);  // X reports the state before the press
  shift.press = false;
  shift.state = kXStateShift;
  const TranslatedKey released = TranslateKey(shift);
  EXPECT_EQ(released.event.modifiers, kKeyModNone);
  EXPECT_EQ(released.event.character, 0);
}

TEST(NativePointerTranslationTest, ButtonsAndClickCounts) {
  EXPECT_EQ(PointerButtonFromX(1), kPointerButtonLeft);
  EXPECT_EQ(PointerButtonFromX(2), kPointerButtonMiddle);
  EXPECT_EQ(PointerButtonFromX(3), kPointerButtonRight);
  EXPECT_EQ(PointerButtonFromX(8), kPointerButtonNone);
  EXPECT_TRUE(IsLegacyWheelButton(4));
  EXPECT_FALSE(IsLegacyWheelButton(8));

  ClickCounter clicks;
  EXPECT_EQ(clicks.Press(kPointerButtonLeft, {10, 10}, 1000), 1);
  EXPECT_EQ(clicks.Press(kPointerButtonLeft, {12, 11}, 1300), 2);
  EXPECT_EQ(clicks.Press(kPointerButtonLeft, {12, 11}, 1600), 3);
  EXPECT_EQ(clicks.Press(kPointerButtonLeft, {12, 11}, 2100), 1);   // too slow
  EXPECT_EQ(clicks.Press(kPointerButtonLeft, {30, 11}, 2200), 1);   // moved
  EXPECT_EQ(clicks.Press(kPointerButtonRight, {30, 11}, 2300), 1);  // another button
}

TEST(NativePointerTranslationTest, WheelLinesAndTouchpadPoints) {
  PointerEvent up = WheelEventFromButton({5, 6}, 4, kKeyModNone);
  EXPECT_FLOAT_EQ(up.wheelY, 0.1f);  // one line up
  EXPECT_FALSE(up.precise);
  EXPECT_EQ(up.position.x, 5.0f);
  PointerEvent right = WheelEventFromButton({0, 0}, 7, kKeyModShift);
  EXPECT_FLOAT_EQ(right.wheelX, -0.1f);
  EXPECT_EQ(right.modifiers, kKeyModShift);
  PointerEvent three = WheelEventFromScroll({0, 0}, 0, -3, false, kKeyModNone);
  EXPECT_FLOAT_EQ(three.wheelY, 0.3f);

  // A touchpad line is ten points: 0.15 wheel steps, precise deltas kept.
  PointerEvent pad = WheelEventFromScroll({0, 0}, 0, -1, true, kKeyModNone);
  EXPECT_TRUE(pad.precise);
  EXPECT_FLOAT_EQ(pad.preciseY, 10.0f);
  EXPECT_FLOAT_EQ(pad.wheelY, 0.15f);
}

TEST(NativePointerTranslationTest, PinchSteps) {
  PointerEvent event;
  ASSERT_TRUE(PinchEvent({40, 50}, 0.1, kKeyModShift, event));
  EXPECT_FLOAT_EQ(event.pinchScale, 1.1f);
  EXPECT_FLOAT_EQ(event.wheelY, 0.8f);
  EXPECT_FLOAT_EQ(event.preciseY, 10.0f);
  EXPECT_TRUE(event.pinch);
  EXPECT_TRUE(event.precise);
  EXPECT_EQ(event.modifiers, kKeyModShift | kKeyModPrimary);
  EXPECT_EQ(event.pinchCenter.x, 40.0f);
  ASSERT_TRUE(PinchEvent({0, 0}, -1.5, kKeyModNone, event));
  EXPECT_FLOAT_EQ(event.pinchScale, 0.01f);
  EXPECT_FALSE(PinchEvent({0, 0}, 0, kKeyModNone, event));
  EXPECT_FALSE(PinchEvent({0, 0}, std::nan(""), kKeyModNone, event));
}

TEST(NativePointerTranslationTest, EventsSentByOtherClientsOnlyInTestMode) {
  EXPECT_TRUE(AcceptsNativeInput(false, false));
  EXPECT_FALSE(AcceptsNativeInput(true, false));
  EXPECT_TRUE(AcceptsNativeInput(true, true));
}

}  // namespace
}  // namespace zo::ui
