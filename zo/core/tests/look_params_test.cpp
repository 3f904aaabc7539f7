#include "zo/core/look_params.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "zo/core/look_payload.h"

namespace zo::look {
namespace {

TEST(LookParamsTest, TableShapeAndSlotLayout) {
  ASSERT_EQ(kLookParams.size(), 121u);
  ASSERT_EQ(kLookSections.size(), 16u);
  std::set<std::wstring> keys;
  std::set<int> slots;
  for (size_t row = 0; row < kLookParams.size(); ++row) {
    const LookParamDesc& p = kLookParams[row];
    SCOPED_TRACE(testing::Message() << "row " << row);
    EXPECT_TRUE(keys.insert(p.key).second);
    EXPECT_TRUE(slots.insert(p.slot).second);
    EXPECT_LE(p.minimum, p.defaultValue);
    EXPECT_LE(p.defaultValue, p.maximum);
    EXPECT_GT(p.step, 0.0);
    EXPECT_GE(p.section, 0);
    EXPECT_LT(p.section, 16);
    if (p.hue) {
      EXPECT_TRUE(p.degrees);
    }
    // Slots are fixed: 0-87 follow the row, later rows took free slots.
    int expectedSlot = static_cast<int>(row);
    if (row >= 88 && row <= 115) expectedSlot = static_cast<int>(row) + 8;
    if (row == 116) expectedSlot = 91;
    if (row >= 117) expectedSlot = static_cast<int>(row) + 7;
    EXPECT_EQ(p.slot, expectedSlot);
  }
  for (int free : {88, 89, 90, 92, 93, 94, 95}) EXPECT_EQ(slots.count(free), 0u) << free;
  EXPECT_EQ(slots.size() + 7, static_cast<size_t>(kLookSlotCount));
}

TEST(LookParamsTest, SectionsAndSwitches) {
  const std::wstring labels[] = {L"Basic", L"Tone",  L"Color Wheels", L"Color",  L"Gradient", L"Black and White",
                                 L"Film",  L"Lens",  L"Focus",        L"Halation and Bloom",   L"Streaks",
                                 L"Vignette", L"Grain", L"Age",       L"Creative", L"Output"};
  const std::wstring switchKeys[] = {L"Basic", L"Tone", L"Wheels",   L"Color", L"Gradient", L"Mono",
                                     L"Film",  L"Lens", L"Focus",    L"Halation", L"Streaks", L"Vignette",
                                     L"Grain", L"Age",  L"Creative"};
  int switches = 0;
  for (const LookParamDesc& p : kLookParams) switches += p.isSwitch ? 1 : 0;
  EXPECT_EQ(switches, 15);
  for (int s = 0; s < 16; ++s) {
    SCOPED_TRACE(testing::Message() << "section " << s);
    EXPECT_EQ(kLookSections[s].label, labels[s]);
    if (s == 15) {
      EXPECT_EQ(kLookSections[s].switchRow, -1);
      continue;
    }
    const int row = kLookSections[s].switchRow;
    ASSERT_GE(row, 0);
    const LookParamDesc& p = kLookParams[static_cast<size_t>(row)];
    EXPECT_EQ(p.key, switchKeys[s]);
    EXPECT_TRUE(p.isSwitch);
    EXPECT_EQ(p.section, s);
    EXPECT_EQ(p.minimum, 0.0);
    EXPECT_EQ(p.maximum, 1.0);
    EXPECT_EQ(p.defaultValue, 1.0);
    for (int earlier = 0; earlier < row; ++earlier) EXPECT_NE(kLookParams[earlier].section, s);
  }
  // Lens rows are not contiguous; the last table row belongs to it.
  EXPECT_EQ(kLookParams[120].section, 7);
  EXPECT_EQ(kLookParams[88].section, 7);
}

TEST(LookParamsTest, FlagsMarkExactlyTheStatedRows) {
  std::set<std::wstring> videoOnly;
  std::set<std::wstring> hues;
  for (const LookParamDesc& p : kLookParams) {
    if (p.videoOnly != 0) videoOnly.insert(p.key);
    if (p.hue) hues.insert(p.key);
  }
  EXPECT_EQ(videoOnly, (std::set<std::wstring>{L"Flicker", L"Gate Weave"}));
  EXPECT_EQ(hues, (std::set<std::wstring>{L"Split Shadow Hue", L"Split Highlight Hue", L"Gradient Top Hue",
                                          L"Gradient Bottom Hue", L"Palette Hue", L"Bloom Tint", L"Streak Tint",
                                          L"Isolate Hue"}));
  for (const wchar_t* key : {L"Shadow Hue", L"Midtone Hue", L"Highlight Hue", L"Hue Shift", L"Streak Angle",
                             L"Focus Angle"}) {
    const LookParamDesc* p = FindLookParam(key);
    ASSERT_NE(p, nullptr) << key;
    EXPECT_TRUE(p->degrees);
    EXPECT_EQ(LookParamUnit(*p), "degrees");
  }
  EXPECT_EQ(LookParamUnit(*FindLookParam(L"Bloom Tint")), "hue_degrees");
  EXPECT_EQ(LookParamUnit(*FindLookParam(L"Saturation")), "percent");
  EXPECT_EQ(LookParamUnit(*FindLookParam(L"Exposure")), "");
}

TEST(LookParamsTest, FindMatchesWholeKeysExactly) {
  const struct {
    const wchar_t* key;
    int row;  // -1: not found
  } cases[] = {
      {L"Print Grain", 116}, {L"Color", 24},       {L"Soften Falloff", 120}, {L"Basic", 0},
      {L"print grain", -1},  {L"Print Grain ", -1}, {L" Print Grain", -1},    {L"", -1},
      {L"Color Wheels", -1}, {L"Output", -1},      {L"Print", -1},
  };
  for (const auto& c : cases) {
    const LookParamDesc* p = FindLookParam(c.key);
    if (c.row < 0) {
      EXPECT_EQ(p, nullptr) << "'" << testing::PrintToString(std::wstring(c.key)) << "'";
    } else {
      EXPECT_EQ(p, &kLookParams[static_cast<size_t>(c.row)]);
    }
  }
  EXPECT_EQ(FindLookParam(L"Print Grain")->slot, 91);
  // An embedded NUL is part of the query, not its end.
  EXPECT_EQ(FindLookParam(std::wstring_view(L"Color\0X", 7)), nullptr);
}

TEST(LookPayloadTest, DefaultsFillParameterSlotsAndLeaveTheRestZero) {
  const LookPayload d = LookPayload::Defaults();
  const struct {
    int slot;
    float value;
  } expected[] = {
      {4, 100.0f},  {8, 43.5f},   {12, 45.0f}, {15, 210.0f}, {18, 210.0f},  {21, 40.0f},   {27, 210.0f},
      {29, 45.0f},  {33, 210.0f}, {35, 30.0f}, {41, 30.0f},  {42, 59.0f},   {43, 11.0f},   {69, 100.0f},
      {75, 100.0f}, {116, 1.0f},  {115, 205.0f}, {108, 40.0f}, {1, 0.0f},   {91, 0.0f},
  };
  for (const auto& e : expected) EXPECT_EQ(d.slots[static_cast<size_t>(e.slot)], e.value) << "slot " << e.slot;
  for (const LookParamDesc& p : kLookParams) {
    EXPECT_EQ(d.slots[static_cast<size_t>(p.slot)], static_cast<float>(p.defaultValue)) << p.slot;
    if (p.isSwitch) {
      EXPECT_EQ(d.slots[static_cast<size_t>(p.slot)], 1.0f);
    }
  }
  for (int slot : {88, 89, 90, 92, 93, 94, 95}) EXPECT_EQ(d.slots[static_cast<size_t>(slot)], 0.0f) << slot;
}

}  // namespace
}  // namespace zo::look
