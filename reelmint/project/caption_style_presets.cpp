#include "reelmint/project/caption_style_presets.h"

#include <algorithm>
#include <string_view>

#include "reelmint/project/title_animation_presets.h"
#include "reelmint/project/title_layout.h"

namespace rmt::project {
namespace {

constexpr long long kTicksPerSecond = 254016000000LL;

zo::Color Rgba(int r, int g, int b, int a) {
  return zo::Color{static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
                   static_cast<float>(a) / 255.0f};
}

// The look of the Subtitle title layout on a 1920 x 1080 frame.
TitleText SubtitleLook() { return MakeTitle(TitlePreset::Subtitle, 1920, 1080, std::wstring()); }

CaptionStyle Base() {
  CaptionStyle style;
  style.madeFromPreset = true;
  style.look = SubtitleLook();
  return style;
}

void Shadow(TitleText& look, double x, double y, double blur, double opacity) {
  look.shadowEnabled = true;
  look.shadowOffsetX = x;
  look.shadowOffsetY = y;
  look.shadowBlur = blur;
  look.shadowOpacity = opacity;
  look.shadowColor = Rgba(0, 0, 0, 255);
}

void Padding(TitleText& look, double left, double top, double right, double bottom) {
  look.paddingLeft = left;
  look.paddingTop = top;
  look.paddingRight = right;
  look.paddingBottom = bottom;
}

void Animate(TitleText& look, TitleAnimationPreset preset, TitleAnimationUnit unit) {
  look.animation.enabled = true;
  look.animation.preset = preset;
  look.animation.unit = unit;
}

CaptionStyle Build(int32_t n) {
  CaptionStyle s;
  TitleText* look = nullptr;
  auto from = [&](int32_t source) {
    s = source == 0 ? Base() : Build(source);
    look = &s.look;
  };
  switch (n) {
    case 1:  // Open Caption
      from(0);
      look->backgroundEnabled = false;
      look->strokeEnabled = true;
      look->strokeWidth = 5;
      look->strokeColor = Rgba(0, 0, 0, 255);
      Shadow(*look, 0, 3, 2, 80);
      s.fontSizeFraction = 0.042;
      break;
    case 2:  // Newsroom
      from(0);
      look->align = TextAlign::Left;
      look->backgroundColor = Rgba(16, 16, 16, 217);
      look->backgroundRadius = 0;
      Padding(*look, 32, 16, 32, 16);
      s.fontSizeFraction = 0.04;
      s.placement.heightFraction = 0.14;
      break;
    case 3:  // Bold Social
      from(0);
      look->bold = true;
      look->backgroundColor = Rgba(0, 0, 0, 230);
      look->backgroundRadius = 16;
      Padding(*look, 28, 16, 28, 16);
      s.fontSizeFraction = 0.062;
      s.placement.marginFraction = 0.3;
      s.placement.heightFraction = 0.16;
      break;
    case 4:  // Minimal
      from(0);
      look->backgroundEnabled = false;
      Shadow(*look, 0, 2, 10, 70);
      s.fontSizeFraction = 0.034;
      break;
    case 5:  // Spoken
      from(3);
      s.highlight.enabled = true;
      s.highlight.comingOpacity = 1.0;
      s.highlight.spokenScale = 1.0;
      break;
    case 6:  // Spoken Pop
      from(3);
      s.window = CaptionWindow::Word;
      s.highlight.enabled = true;
      s.highlight.spokenScale = 1.12;
      Animate(*look, TitleAnimationPreset::WordPop, TitleAnimationUnit::Word);
      look->animation.motion.unitDuration = 30481920000LL;
      s.placement.marginFraction = 0.36;
      s.placement.heightFraction = 0.18;
      break;
    case 7:  // Line Pulse
      from(0);
      look->bold = true;
      s.highlight.enabled = true;
      s.highlight.comingOpacity = 0.55;
      s.highlight.spokenScale = 1.08;
      break;
    case 8:  // Upper Run
      from(1);
      s.window = CaptionWindow::Run;
      s.runWords = 4;
      s.textCase = CaptionTextCase::Uppercase;
      s.highlight.enabled = true;
      s.highlight.comingOpacity = 0.35;
      s.highlight.spokenScale = 1.0;
      look->bold = true;
      Animate(*look, TitleAnimationPreset::RevealByUnit, TitleAnimationUnit::Word);
      look->animation.motion.unitDuration = 20321280000LL;
      break;
    case 9:  // Clear
      from(1);
      look->bold = true;
      s.fontSizeFraction = 0.045;
      break;
    case 10:  // Quiet Panel
      from(0);
      look->backgroundEnabled = true;
      look->backgroundColor = Rgba(28, 34, 43, 217);
      look->backgroundRadius = 18;
      Animate(*look, TitleAnimationPreset::RevealByUnit, TitleAnimationUnit::Line);
      look->animation.entranceDuration = 40642560000LL;
      break;
    case 11:  // Editorial
      from(1);
      look->fontFamily = L"Georgia";
      look->fill = Rgba(255, 244, 222, 255);
      look->tracking = 1.2;
      look->strokeWidth = 2;
      break;
    case 12:  // Signal
      from(1);
      look->bold = true;
      look->fill = Rgba(255, 230, 109, 255);
      s.fontSizeFraction = 0.054;
      break;
    case 13:  // Word Focus
    case 14:  // Soft Pulse
    case 17:  // Violet Line
      from(1);
      s.highlight.enabled = true;
      s.highlight.spokenFill = n == 13 ? Rgba(102, 230, 255, 255)
                               : n == 14 ? Rgba(171, 239, 175, 255)
                                         : Rgba(216, 182, 255, 255);
      s.highlight.spokenScale = n == 14 ? 1.06 : 1.0;
      look->bold = true;
      break;
    case 15:  // Ink Label
      from(0);
      look->fill = Rgba(20, 32, 43, 255);
      look->backgroundColor = Rgba(246, 239, 216, 255);
      look->backgroundRadius = 4;
      look->strokeEnabled = false;
      look->shadowEnabled = false;
      look->bold = true;
      Animate(*look, TitleAnimationPreset::None, TitleAnimationUnit::Line);
      look->animation.entranceDuration = 40642560000LL;
      look->animation.motion.ease = TitleUnitEase::OutCubic;
      look->animation.motion.offsetY = 0.012;
      break;
    case 16:  // Studio
      from(2);
      look->backgroundColor = Rgba(24, 37, 50, 235);
      s.placement.anchor = CaptionAnchor::LowerThird;
      break;
    case 18:  // Word Step
      from(6);
      look->backgroundEnabled = false;
      look->strokeEnabled = true;
      look->strokeWidth = 5;
      s.highlight.spokenScale = 1.0;
      s.highlight.spokenFill = Rgba(255, 230, 109, 255);
      break;
    case 19:  // Running Line
      from(8);
      s.highlight.spokenFill = Rgba(126, 232, 226, 255);
      s.runWords = 3;
      break;
    case 20:  // Warm Voice
      from(0);
      s.highlight.enabled = true;
      s.highlight.spokenFill = Rgba(255, 208, 144, 255);
      s.highlight.spokenScale = 1.0;
      look->bold = true;
      look->backgroundColor = Rgba(32, 29, 36, 237);
      look->backgroundRadius = 18;
      break;
    default:
      from(0);
      break;
  }
  s.name = CaptionStylePresetName(static_cast<CaptionStylePreset>(n));
  return s;
}

}  // namespace

CaptionStyle MakeCaptionStyle(CaptionStylePreset preset) {
  const auto n = static_cast<int32_t>(preset);
  return Build(n >= 1 && n < kCaptionStylePresetCount ? n : 0);
}

const CaptionStyle& BroadcastCaptionStyle() {
  static const CaptionStyle style = MakeCaptionStyle(CaptionStylePreset::Broadcast);
  return style;
}

CaptionStyle CaptionStyleForCue(const CaptionStyle& style, const TranscriptCueStyleOverride* cueOverride) {
  CaptionStyle out = style;
  if (cueOverride == nullptr) return out;
  if (cueOverride->preset >= 1 && cueOverride->preset <= 5) {
    out = MakeCaptionStyle(static_cast<CaptionStylePreset>(cueOverride->preset - 1));
  }
  if (cueOverride->boldSet != 0) out.look.bold = cueOverride->bold != 0;
  if (cueOverride->italicSet != 0) out.look.italic = cueOverride->italic != 0;
  switch (cueOverride->align) {
    case 1:
      out.look.align = TextAlign::Left;
      break;
    case 2:
      out.look.align = TextAlign::Center;
      break;
    case 3:
      out.look.align = TextAlign::Right;
      break;
    default:
      break;
  }
  return out;
}

const wchar_t* CaptionAnchorDisplayName(CaptionAnchor anchor) {
  switch (anchor) {
    case CaptionAnchor::Top:
      return L"Top";
    case CaptionAnchor::LowerThird:
      return L"Lower Third";
    case CaptionAnchor::Custom:
      return L"Custom";
    default:
      return L"Bottom";
  }
}

const wchar_t* CaptionWindowDisplayName(CaptionWindow window) {
  switch (window) {
    case CaptionWindow::Word:
      return L"Word";
    case CaptionWindow::Run:
      return L"Run";
    default:
      return L"Line";
  }
}

const wchar_t* CaptionTextCaseDisplayName(CaptionTextCase textCase) {
  switch (textCase) {
    case CaptionTextCase::Uppercase:
      return L"Uppercase";
    case CaptionTextCase::TitleCase:
      return L"Title Case";
    case CaptionTextCase::Lowercase:
      return L"Lowercase";
    default:
      return L"As Written";
  }
}

const char* CaptionWindowToken(CaptionWindow window) {
  switch (window) {
    case CaptionWindow::Word:
      return "word";
    case CaptionWindow::Run:
      return "run";
    default:
      return "line";
  }
}

const char* CaptionTextCaseToken(CaptionTextCase textCase) {
  switch (textCase) {
    case CaptionTextCase::Uppercase:
      return "uppercase";
    case CaptionTextCase::TitleCase:
      return "titleCase";
    case CaptionTextCase::Lowercase:
      return "lowercase";
    default:
      return "asWritten";
  }
}

bool ReadCaptionWindowToken(std::string_view token, CaptionWindow* out) {
  for (int32_t v = 0; v <= 2; ++v) {
    const auto window = static_cast<CaptionWindow>(v);
    if (token.empty() ? v == 0 : token == CaptionWindowToken(window)) {
      if (out != nullptr) *out = window;
      return true;
    }
  }
  return false;
}

bool ReadCaptionTextCaseToken(std::string_view token, CaptionTextCase* out) {
  for (int32_t v = 0; v <= 3; ++v) {
    const auto textCase = static_cast<CaptionTextCase>(v);
    if (token.empty() ? v == 0 : token == CaptionTextCaseToken(textCase)) {
      if (out != nullptr) *out = textCase;
      return true;
    }
  }
  return false;
}

int32_t NormalizeCaptionRunWords(int32_t runWords) { return std::clamp(runWords, 2, 8); }

void SanitizeCaptionStyle(CaptionStyle* style) {
  if (style == nullptr) return;
  style->runWords = NormalizeCaptionRunWords(style->runWords);
  if (style->look.animation.preset == TitleAnimationPreset::Marquee) {
    style->look.animation.preset = TitleAnimationPreset::None;
    style->look.animation.enabled = false;
  }
}

bool CaptionStyleNeedsBurnIn(const CaptionStyle& style) {
  return style.highlight.enabled || style.window != CaptionWindow::Line ||
         TitleAnimationHasUnitMotion(style.look.animation);
}

}  // namespace rmt::project
