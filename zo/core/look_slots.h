#pragma once
// Payload slot of every look parameter, by key. Slot numbers are a contract
// shared with the look shaders and never move; tests check every entry
// against kLookParams. Internal to the look library.

#include <array>

namespace zo::look::detail {

struct LookSlotKey {
  const wchar_t* key;
  int slot;
};

namespace slot {
inline constexpr int kBasic = 0;
inline constexpr int kExposure = 1;
inline constexpr int kTemperature = 2;
inline constexpr int kTint = 3;
inline constexpr int kSaturation = 4;
inline constexpr int kVibrance = 5;
inline constexpr int kTone = 6;
inline constexpr int kContrast = 7;
inline constexpr int kPivot = 8;
inline constexpr int kFade = 9;
inline constexpr int kShadows = 10;
inline constexpr int kHighlights = 11;
inline constexpr int kShoulderStart = 12;
inline constexpr int kShoulder = 13;
inline constexpr int kWheels = 14;
inline constexpr int kShadowHue = 15;
inline constexpr int kShadowStrength = 16;
inline constexpr int kShadowLuma = 17;
inline constexpr int kMidtoneHue = 18;
inline constexpr int kMidtoneStrength = 19;
inline constexpr int kMidtoneLuma = 20;
inline constexpr int kHighlightHue = 21;
inline constexpr int kHighlightStrength = 22;
inline constexpr int kHighlightLuma = 23;
inline constexpr int kColor = 24;
inline constexpr int kHueShift = 25;
inline constexpr int kSkinProtect = 26;
inline constexpr int kSplitShadowHue = 27;
inline constexpr int kSplitShadow = 28;
inline constexpr int kSplitHighlightHue = 29;
inline constexpr int kSplitHighlight = 30;
inline constexpr int kSplitBalance = 31;
inline constexpr int kGradient = 32;
inline constexpr int kGradientTopHue = 33;
inline constexpr int kGradientTop = 34;
inline constexpr int kGradientBottomHue = 35;
inline constexpr int kGradientBottom = 36;
inline constexpr int kGradientCenter = 37;
inline constexpr int kGradientSoftness = 38;
inline constexpr int kMono = 39;
inline constexpr int kMonochrome = 40;
inline constexpr int kRedWeight = 41;
inline constexpr int kGreenWeight = 42;
inline constexpr int kBlueWeight = 43;
inline constexpr int kFilm = 44;
inline constexpr int kFilmCurve = 45;
inline constexpr int kCrossProcess = 46;
inline constexpr int kBleachBypass = 47;
inline constexpr int kLens = 48;
inline constexpr int kAberrationRed = 49;
inline constexpr int kAberrationBlue = 50;
inline constexpr int kDiffusion = 51;
inline constexpr int kDiffusionSize = 52;
inline constexpr int kDiffusionThreshold = 53;
inline constexpr int kClarity = 54;
inline constexpr int kHalation = 55;
inline constexpr int kHalationAmount = 56;
inline constexpr int kHalationSize = 57;
inline constexpr int kHalationThreshold = 58;
inline constexpr int kVignette = 59;
inline constexpr int kVignetteAmount = 60;
inline constexpr int kVignetteSize = 61;
inline constexpr int kVignetteSoftness = 62;
inline constexpr int kVignetteRoundness = 63;
inline constexpr int kVignetteHighlights = 64;
inline constexpr int kGrain = 65;
inline constexpr int kGrainAmount = 66;
inline constexpr int kGrainSize = 67;
inline constexpr int kGrainShadows = 68;
inline constexpr int kGrainMidtones = 69;
inline constexpr int kGrainHighlights = 70;
inline constexpr int kGrainChroma = 71;
inline constexpr int kAge = 72;
inline constexpr int kFlicker = 73;
inline constexpr int kGateWeave = 74;
inline constexpr int kIntensity = 75;
inline constexpr int kCreative = 76;
inline constexpr int kPixelSize = 77;
inline constexpr int kPosterize = 78;
inline constexpr int kDither = 79;
inline constexpr int kHalftone = 80;
inline constexpr int kInk = 81;
inline constexpr int kScanLines = 82;
inline constexpr int kSolarize = 83;
inline constexpr int kThermal = 84;
inline constexpr int kPaletteHue = 85;
inline constexpr int kPaletteSpread = 86;
inline constexpr int kPlastic = 87;
inline constexpr int kSoften = 96;
inline constexpr int kSoftenRadius = 97;
inline constexpr int kSoftenDetail = 98;
inline constexpr int kSoftenSkin = 99;
inline constexpr int kSqueeze = 100;
inline constexpr int kDistortion = 101;
inline constexpr int kDust = 102;
inline constexpr int kScratches = 103;
inline constexpr int kAgeSeed = 104;
inline constexpr int kBloom = 105;
inline constexpr int kBloomSize = 106;
inline constexpr int kBloomThreshold = 107;
inline constexpr int kBloomTint = 108;
inline constexpr int kBloomColor = 109;
inline constexpr int kStreaks = 110;
inline constexpr int kStreakAmount = 111;
inline constexpr int kStreakLength = 112;
inline constexpr int kStreakAngle = 113;
inline constexpr int kStreakThreshold = 114;
inline constexpr int kStreakTint = 115;
inline constexpr int kStreakArms = 116;
inline constexpr int kFocus = 117;
inline constexpr int kFocusAmount = 118;
inline constexpr int kFocusPosition = 119;
inline constexpr int kFocusWidth = 120;
inline constexpr int kFocusAngle = 121;
inline constexpr int kIsolateHue = 122;
inline constexpr int kIsolateRange = 123;
inline constexpr int kPrintGrain = 91;
inline constexpr int kPrintContrast = 124;
inline constexpr int kColorDensity = 125;
inline constexpr int kPrintTone = 126;
inline constexpr int kSoftenFalloff = 127;
}  // namespace slot

// Every parameter, in table order.
inline constexpr std::array<LookSlotKey, 121> kLookSlotKeys = {{
    {L"Basic", slot::kBasic},
    {L"Exposure", slot::kExposure},
    {L"Temperature", slot::kTemperature},
    {L"Tint", slot::kTint},
    {L"Saturation", slot::kSaturation},
    {L"Vibrance", slot::kVibrance},
    {L"Tone", slot::kTone},
    {L"Contrast", slot::kContrast},
    {L"Pivot", slot::kPivot},
    {L"Fade", slot::kFade},
    {L"Shadows", slot::kShadows},
    {L"Highlights", slot::kHighlights},
    {L"Shoulder Start", slot::kShoulderStart},
    {L"Shoulder", slot::kShoulder},
    {L"Wheels", slot::kWheels},
    {L"Shadow Hue", slot::kShadowHue},
    {L"Shadow Strength", slot::kShadowStrength},
    {L"Shadow Luma", slot::kShadowLuma},
    {L"Midtone Hue", slot::kMidtoneHue},
    {L"Midtone Strength", slot::kMidtoneStrength},
    {L"Midtone Luma", slot::kMidtoneLuma},
    {L"Highlight Hue", slot::kHighlightHue},
    {L"Highlight Strength", slot::kHighlightStrength},
    {L"Highlight Luma", slot::kHighlightLuma},
    {L"Color", slot::kColor},
    {L"Hue Shift", slot::kHueShift},
    {L"Skin Protect", slot::kSkinProtect},
    {L"Split Shadow Hue", slot::kSplitShadowHue},
    {L"Split Shadow", slot::kSplitShadow},
    {L"Split Highlight Hue", slot::kSplitHighlightHue},
    {L"Split Highlight", slot::kSplitHighlight},
    {L"Split Balance", slot::kSplitBalance},
    {L"Gradient", slot::kGradient},
    {L"Gradient Top Hue", slot::kGradientTopHue},
    {L"Gradient Top", slot::kGradientTop},
    {L"Gradient Bottom Hue", slot::kGradientBottomHue},
    {L"Gradient Bottom", slot::kGradientBottom},
    {L"Gradient Center", slot::kGradientCenter},
    {L"Gradient Softness", slot::kGradientSoftness},
    {L"Mono", slot::kMono},
    {L"Monochrome", slot::kMonochrome},
    {L"Red Weight", slot::kRedWeight},
    {L"Green Weight", slot::kGreenWeight},
    {L"Blue Weight", slot::kBlueWeight},
    {L"Film", slot::kFilm},
    {L"Film Curve", slot::kFilmCurve},
    {L"Cross Process", slot::kCrossProcess},
    {L"Bleach Bypass", slot::kBleachBypass},
    {L"Lens", slot::kLens},
    {L"Aberration Red", slot::kAberrationRed},
    {L"Aberration Blue", slot::kAberrationBlue},
    {L"Diffusion", slot::kDiffusion},
    {L"Diffusion Size", slot::kDiffusionSize},
    {L"Diffusion Threshold", slot::kDiffusionThreshold},
    {L"Clarity", slot::kClarity},
    {L"Halation", slot::kHalation},
    {L"Halation Amount", slot::kHalationAmount},
    {L"Halation Size", slot::kHalationSize},
    {L"Halation Threshold", slot::kHalationThreshold},
    {L"Vignette", slot::kVignette},
    {L"Vignette Amount", slot::kVignetteAmount},
    {L"Vignette Size", slot::kVignetteSize},
    {L"Vignette Softness", slot::kVignetteSoftness},
    {L"Vignette Roundness", slot::kVignetteRoundness},
    {L"Vignette Highlights", slot::kVignetteHighlights},
    {L"Grain", slot::kGrain},
    {L"Grain Amount", slot::kGrainAmount},
    {L"Grain Size", slot::kGrainSize},
    {L"Grain Shadows", slot::kGrainShadows},
    {L"Grain Midtones", slot::kGrainMidtones},
    {L"Grain Highlights", slot::kGrainHighlights},
    {L"Grain Chroma", slot::kGrainChroma},
    {L"Age", slot::kAge},
    {L"Flicker", slot::kFlicker},
    {L"Gate Weave", slot::kGateWeave},
    {L"Intensity", slot::kIntensity},
    {L"Creative", slot::kCreative},
    {L"Pixel Size", slot::kPixelSize},
    {L"Posterize", slot::kPosterize},
    {L"Dither", slot::kDither},
    {L"Halftone", slot::kHalftone},
    {L"Ink", slot::kInk},
    {L"Scan Lines", slot::kScanLines},
    {L"Solarize", slot::kSolarize},
    {L"Thermal", slot::kThermal},
    {L"Palette Hue", slot::kPaletteHue},
    {L"Palette Spread", slot::kPaletteSpread},
    {L"Plastic", slot::kPlastic},
    {L"Soften", slot::kSoften},
    {L"Soften Radius", slot::kSoftenRadius},
    {L"Soften Detail", slot::kSoftenDetail},
    {L"Soften Skin", slot::kSoftenSkin},
    {L"Squeeze", slot::kSqueeze},
    {L"Distortion", slot::kDistortion},
    {L"Dust", slot::kDust},
    {L"Scratches", slot::kScratches},
    {L"Age Seed", slot::kAgeSeed},
    {L"Bloom", slot::kBloom},
    {L"Bloom Size", slot::kBloomSize},
    {L"Bloom Threshold", slot::kBloomThreshold},
    {L"Bloom Tint", slot::kBloomTint},
    {L"Bloom Color", slot::kBloomColor},
    {L"Streaks", slot::kStreaks},
    {L"Streak Amount", slot::kStreakAmount},
    {L"Streak Length", slot::kStreakLength},
    {L"Streak Angle", slot::kStreakAngle},
    {L"Streak Threshold", slot::kStreakThreshold},
    {L"Streak Tint", slot::kStreakTint},
    {L"Streak Arms", slot::kStreakArms},
    {L"Focus", slot::kFocus},
    {L"Focus Amount", slot::kFocusAmount},
    {L"Focus Position", slot::kFocusPosition},
    {L"Focus Width", slot::kFocusWidth},
    {L"Focus Angle", slot::kFocusAngle},
    {L"Isolate Hue", slot::kIsolateHue},
    {L"Isolate Range", slot::kIsolateRange},
    {L"Print Grain", slot::kPrintGrain},
    {L"Print Contrast", slot::kPrintContrast},
    {L"Color Density", slot::kColorDensity},
    {L"Print Tone", slot::kPrintTone},
    {L"Soften Falloff", slot::kSoftenFalloff},
}};

}  // namespace zo::look::detail
