// The look parameter and section tables. Rows are generated data: edit them
// only to append a parameter in a free slot; never move a slot.

#include "zo/core/look_params.h"
#include "zo/core/look_payload.h"

namespace zo::look {

constexpr std::array<LookParamDesc, kLookParamCount> kLookParams = {{
    // key, section, slot, default, minimum, maximum, step,
    // percent, degrees, switch, video only, hue
    {L"Basic", 0, 0, 1.0, 0.0, 1.0, 0.01, false, false, true, 0, false},
    {L"Exposure", 0, 1, 0.0, -5.0, 5.0, 0.01, false, false, false, 0, false},
    {L"Temperature", 0, 2, 0.0, -100.0, 100.0, 0.3, false, false, false, 0, false},
    {L"Tint", 0, 3, 0.0, -100.0, 100.0, 0.3, false, false, false, 0, false},
    {L"Saturation", 0, 4, 100.0, 0.0, 300.0, 0.4, true, false, false, 0, false},
    {L"Vibrance", 0, 5, 0.0, -100.0, 100.0, 0.3, false, false, false, 0, false},
    {L"Tone", 1, 6, 1.0, 0.0, 1.0, 0.01, false, false, true, 0, false},
    {L"Contrast", 1, 7, 0.0, -100.0, 100.0, 0.3, false, false, false, 0, false},
    {L"Pivot", 1, 8, 43.5, 5.0, 95.0, 0.2, true, false, false, 0, false},
    {L"Fade", 1, 9, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Shadows", 1, 10, 0.0, -100.0, 100.0, 0.3, false, false, false, 0, false},
    {L"Highlights", 1, 11, 0.0, -100.0, 100.0, 0.3, false, false, false, 0, false},
    {L"Shoulder Start", 1, 12, 45.0, 10.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Shoulder", 1, 13, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Wheels", 2, 14, 1.0, 0.0, 1.0, 0.01, false, false, true, 0, false},
    {L"Shadow Hue", 2, 15, 210.0, 0.0, 360.0, 0.5, false, true, false, 0, false},
    {L"Shadow Strength", 2, 16, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Shadow Luma", 2, 17, 0.0, -100.0, 100.0, 0.3, false, false, false, 0, false},
    {L"Midtone Hue", 2, 18, 210.0, 0.0, 360.0, 0.5, false, true, false, 0, false},
    {L"Midtone Strength", 2, 19, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Midtone Luma", 2, 20, 0.0, -100.0, 100.0, 0.3, false, false, false, 0, false},
    {L"Highlight Hue", 2, 21, 40.0, 0.0, 360.0, 0.5, false, true, false, 0, false},
    {L"Highlight Strength", 2, 22, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Highlight Luma", 2, 23, 0.0, -100.0, 100.0, 0.3, false, false, false, 0, false},
    {L"Color", 3, 24, 1.0, 0.0, 1.0, 0.01, false, false, true, 0, false},
    {L"Hue Shift", 3, 25, 0.0, -180.0, 180.0, 0.4, false, true, false, 0, false},
    {L"Skin Protect", 3, 26, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Split Shadow Hue", 3, 27, 210.0, 0.0, 360.0, 0.5, false, true, false, 0, true},
    {L"Split Shadow", 3, 28, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Split Highlight Hue", 3, 29, 45.0, 0.0, 360.0, 0.5, false, true, false, 0, true},
    {L"Split Highlight", 3, 30, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Split Balance", 3, 31, 0.0, -100.0, 100.0, 0.3, false, false, false, 0, false},
    {L"Gradient", 4, 32, 1.0, 0.0, 1.0, 0.01, false, false, true, 0, false},
    {L"Gradient Top Hue", 4, 33, 210.0, 0.0, 360.0, 0.5, false, true, false, 0, true},
    {L"Gradient Top", 4, 34, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Gradient Bottom Hue", 4, 35, 30.0, 0.0, 360.0, 0.5, false, true, false, 0, true},
    {L"Gradient Bottom", 4, 36, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Gradient Center", 4, 37, 0.0, -100.0, 100.0, 0.3, false, false, false, 0, false},
    {L"Gradient Softness", 4, 38, 50.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Mono", 5, 39, 1.0, 0.0, 1.0, 0.01, false, false, true, 0, false},
    {L"Monochrome", 5, 40, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Red Weight", 5, 41, 30.0, 0.0, 200.0, 0.3, true, false, false, 0, false},
    {L"Green Weight", 5, 42, 59.0, 0.0, 200.0, 0.3, true, false, false, 0, false},
    {L"Blue Weight", 5, 43, 11.0, 0.0, 200.0, 0.3, true, false, false, 0, false},
    {L"Film", 6, 44, 1.0, 0.0, 1.0, 0.01, false, false, true, 0, false},
    {L"Film Curve", 6, 45, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Cross Process", 6, 46, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Bleach Bypass", 6, 47, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Lens", 7, 48, 1.0, 0.0, 1.0, 0.01, false, false, true, 0, false},
    {L"Aberration Red", 7, 49, 0.0, -100.0, 100.0, 0.3, false, false, false, 0, false},
    {L"Aberration Blue", 7, 50, 0.0, -100.0, 100.0, 0.3, false, false, false, 0, false},
    {L"Diffusion", 7, 51, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Diffusion Size", 7, 52, 50.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Diffusion Threshold", 7, 53, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Clarity", 7, 54, 0.0, -100.0, 100.0, 0.3, false, false, false, 0, false},
    {L"Halation", 9, 55, 1.0, 0.0, 1.0, 0.01, false, false, true, 0, false},
    {L"Halation Amount", 9, 56, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Halation Size", 9, 57, 50.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Halation Threshold", 9, 58, 70.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Vignette", 11, 59, 1.0, 0.0, 1.0, 0.01, false, false, true, 0, false},
    {L"Vignette Amount", 11, 60, 0.0, -100.0, 100.0, 0.3, false, false, false, 0, false},
    {L"Vignette Size", 11, 61, 60.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Vignette Softness", 11, 62, 50.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Vignette Roundness", 11, 63, 0.0, -100.0, 100.0, 0.3, false, false, false, 0, false},
    {L"Vignette Highlights", 11, 64, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Grain", 12, 65, 1.0, 0.0, 1.0, 0.01, false, false, true, 0, false},
    {L"Grain Amount", 12, 66, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Grain Size", 12, 67, 50.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Grain Shadows", 12, 68, 60.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Grain Midtones", 12, 69, 100.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Grain Highlights", 12, 70, 40.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Grain Chroma", 12, 71, 20.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Age", 13, 72, 1.0, 0.0, 1.0, 0.01, false, false, true, 0, false},
    {L"Flicker", 13, 73, 0.0, 0.0, 100.0, 0.3, true, false, false, 1, false},
    {L"Gate Weave", 13, 74, 0.0, 0.0, 100.0, 0.3, true, false, false, 1, false},
    {L"Intensity", 15, 75, 100.0, 0.0, 100.0, 0.4, true, false, false, 0, false},
    {L"Creative", 14, 76, 1.0, 0.0, 1.0, 0.01, false, false, true, 0, false},
    {L"Pixel Size", 14, 77, 0.0, 0.0, 128.0, 0.25, false, false, false, 0, false},
    {L"Posterize", 14, 78, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Dither", 14, 79, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Halftone", 14, 80, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Ink", 14, 81, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Scan Lines", 14, 82, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Solarize", 14, 83, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Thermal", 14, 84, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Palette Hue", 14, 85, 0.0, 0.0, 360.0, 0.5, false, true, false, 0, true},
    {L"Palette Spread", 14, 86, 50.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Plastic", 14, 87, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Soften", 7, 96, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Soften Radius", 7, 97, 50.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Soften Detail", 7, 98, 45.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Soften Skin", 7, 99, 70.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Squeeze", 7, 100, 0.0, -100.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Distortion", 7, 101, 0.0, -100.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Dust", 13, 102, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Scratches", 13, 103, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Age Seed", 13, 104, 0.0, 0.0, 999.0, 1.0, false, false, false, 0, false},
    {L"Bloom", 9, 105, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Bloom Size", 9, 106, 55.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Bloom Threshold", 9, 107, 32.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Bloom Tint", 9, 108, 40.0, 0.0, 360.0, 0.5, false, true, false, 0, true},
    {L"Bloom Color", 9, 109, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Streaks", 10, 110, 1.0, 0.0, 1.0, 0.01, false, false, true, 0, false},
    {L"Streak Amount", 10, 111, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Streak Length", 10, 112, 45.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Streak Angle", 10, 113, 0.0, -180.0, 180.0, 0.4, false, true, false, 0, false},
    {L"Streak Threshold", 10, 114, 62.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Streak Tint", 10, 115, 205.0, 0.0, 360.0, 0.5, false, true, false, 0, true},
    {L"Streak Arms", 10, 116, 1.0, 1.0, 4.0, 0.02, false, false, false, 0, false},
    {L"Focus", 8, 117, 1.0, 0.0, 1.0, 0.01, false, false, true, 0, false},
    {L"Focus Amount", 8, 118, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Focus Position", 8, 119, 50.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Focus Width", 8, 120, 35.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Focus Angle", 8, 121, 0.0, -180.0, 180.0, 0.4, false, true, false, 0, false},
    {L"Isolate Hue", 3, 122, 0.0, 0.0, 360.0, 0.5, false, true, false, 0, true},
    {L"Isolate Range", 3, 123, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Print Grain", 12, 91, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
    {L"Print Contrast", 6, 124, 0.0, -100.0, 100.0, 0.3, false, false, false, 0, false},
    {L"Color Density", 6, 125, 0.0, -100.0, 100.0, 0.3, false, false, false, 0, false},
    {L"Print Tone", 6, 126, 0.0, -100.0, 100.0, 0.3, false, false, false, 0, false},
    {L"Soften Falloff", 7, 127, 0.0, 0.0, 100.0, 0.3, true, false, false, 0, false},
}};

constexpr std::array<LookSectionDesc, kLookSectionCount> kLookSections = {{
    {L"Basic", 0},
    {L"Tone", 6},
    {L"Color Wheels", 14},
    {L"Color", 24},
    {L"Gradient", 32},
    {L"Black and White", 39},
    {L"Film", 44},
    {L"Lens", 48},
    {L"Focus", 109},
    {L"Halation and Bloom", 55},
    {L"Streaks", 102},
    {L"Vignette", 59},
    {L"Grain", 65},
    {L"Age", 72},
    {L"Creative", 76},
    {L"Output", -1},
}};

namespace {

constexpr bool SameKey(const wchar_t* a, const wchar_t* b) {
  for (; *a != 0 && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

constexpr bool KeysAndSlotsAreUnique() {
  bool slotUsed[kLookSlotCount] = {};
  for (int i = 0; i < kLookParamCount; ++i) {
    const int slot = kLookParams[i].slot;
    if (slot < 0 || slot >= kLookSlotCount || slotUsed[slot]) return false;
    slotUsed[slot] = true;
    for (int j = 0; j < i; ++j) {
      if (SameKey(kLookParams[i].key, kLookParams[j].key)) return false;
    }
  }
  // The slots that belong to no parameter stay free.
  for (int slot : {kLookSlotFrameSeed, kLookSlotFramePhase, kLookSlotPyramidBuilt, kLookSlotFree92, kLookSlotFree93,
                   kLookSlotConsumer94, kLookSlotConsumer95}) {
    if (slotUsed[slot]) return false;
  }
  return true;
}

constexpr bool RangesHoldDefaults() {
  for (const LookParamDesc& p : kLookParams) {
    if (!(p.minimum <= p.defaultValue && p.defaultValue <= p.maximum && p.step > 0)) return false;
    if (p.hue && !p.degrees) return false;
  }
  return true;
}

constexpr bool SwitchesLeadTheirSections() {
  for (int s = 0; s < kLookSectionCount; ++s) {
    const int switchRow = kLookSections[s].switchRow;
    int firstRow = -1;
    int switches = 0;
    for (int i = 0; i < kLookParamCount; ++i) {
      if (kLookParams[i].section < 0 || kLookParams[i].section >= kLookSectionCount) return false;
      if (kLookParams[i].section != s) continue;
      if (firstRow < 0) firstRow = i;
      if (kLookParams[i].isSwitch) ++switches;
    }
    if (switchRow < 0) {
      if (switches != 0) return false;
      continue;
    }
    if (switches != 1 || firstRow != switchRow) return false;
    const LookParamDesc& p = kLookParams[switchRow];
    if (!p.isSwitch || p.minimum != 0 || p.maximum != 1 || p.defaultValue != 1) return false;
  }
  return true;
}

static_assert(KeysAndSlotsAreUnique(), "look keys and slots must be unique and slots 88-90, 92-95 free");
static_assert(RangesHoldDefaults(), "every look default lies within its range");
static_assert(SwitchesLeadTheirSections(), "each section's switch row is its first row");

}  // namespace

}  // namespace zo::look
