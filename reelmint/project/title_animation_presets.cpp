#include "reelmint/project/title_animation_presets.h"

#include <algorithm>
#include <cmath>

#include "reelmint/project/title_animation_window.h"
#include "reelmint/project/title_text.h"

namespace rmt::project {
namespace {

constexpr double kTicksPerSecond = 254016000000.0;

// White space as the wide classification of the C and UTF-8 locales has it,
// fixed here so that no locale changes it.
bool IsUnitSpace(wchar_t c) {
  const auto u = static_cast<uint32_t>(c);
  return (u >= 9 && u <= 13) || u == 32 || u == 0x1680 || (u >= 0x2000 && u <= 0x2006) ||
         (u >= 0x2008 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x205F || u == 0x3000;
}

double Progress(long long time, long long begin, long long end) {
  const double span = static_cast<double>(end) - static_cast<double>(begin);
  if (!(span > 0)) return time >= end ? 1.0 : 0.0;
  return std::clamp((static_cast<double>(time) - static_cast<double>(begin)) / span, 0.0, 1.0);
}

}  // namespace

bool TitleAnimationUsesUnitReveal(TitleAnimationPreset preset) { return preset == TitleAnimationPreset::TypeOn; }

bool TitleAnimationUsesUnitMotion(TitleAnimationPreset preset) {
  const auto n = static_cast<int32_t>(preset);
  return n == 2 || (n >= 7 && n <= 18);
}

bool TitleAnimationUsesLayerMotion(TitleAnimationPreset preset) {
  const auto n = static_cast<int32_t>(preset);
  return n >= 3 && n <= 6;
}

bool TitleAnimationUsesMarquee(TitleAnimationPreset preset) { return preset == TitleAnimationPreset::Marquee; }

bool TitleAnimationHasUnitMotion(const TitleAnimation& animation) {
  if (!animation.enabled) return false;
  if (TitleAnimationUsesUnitMotion(animation.preset)) return true;
  return animation.preset == TitleAnimationPreset::None && animation.motion.Animates();
}

void ApplyTitleAnimationPresetTransitionDefaults(TitleAnimationPreset newPreset, TitleAnimation& animation) {
  if (animation.preset == TitleAnimationPreset::Marquee && newPreset != TitleAnimationPreset::Marquee) {
    animation.entranceDuration = 0;
    animation.begin = 0;
    animation.end = 0;
  }
}

std::vector<TitleUnitSpan> TitleAnimationUnitSpans(std::wstring_view text, TitleAnimationUnit unit) {
  std::vector<TitleUnitSpan> spans;
  const size_t n = text.size();
  if (unit == TitleAnimationUnit::Character) {
    for (size_t i = 0; i < n; ++i) spans.push_back({i, i + 1});
    return spans;
  }
  size_t c = 0;
  if (unit == TitleAnimationUnit::Line) {
    while (c < n) {
      const size_t feed = text.find(L'\n', c);
      const size_t stop = feed == std::wstring_view::npos ? n : feed + 1;
      if (stop > c) spans.push_back({c, stop});
      c = stop;
    }
    return spans;
  }
  while (c < n) {
    size_t stop = c;
    while (stop < n && !IsUnitSpace(text[stop])) ++stop;
    while (stop < n && IsUnitSpace(text[stop])) {
      ++stop;
      if (text[stop - 1] == L'\n') break;
    }
    spans.push_back({c, stop});
    c = stop;
  }
  return spans;
}

std::wstring EvaluateTitleAnimationText(std::wstring_view text, const TitleAnimation& animation, long long time,
                                        long long clipDuration) {
  if (!animation.enabled || text.empty() || animation.preset != TitleAnimationPreset::TypeOn) {
    return std::wstring(text);
  }
  const auto [b, e] = ResolveTitleAnimationWindow(animation, clipDuration);
  if (time >= e) return std::wstring(text);
  if (time <= b) return std::wstring();
  const std::vector<TitleUnitSpan> spans = TitleAnimationUnitSpans(text, animation.unit);
  if (spans.empty()) return std::wstring();
  const double n = static_cast<double>(spans.size());
  const double ratio = (static_cast<double>(time) - static_cast<double>(b)) /
                       (static_cast<double>(e) - static_cast<double>(b));
  const double k = std::clamp(std::ceil(ratio * n), 1.0, n);
  return std::wstring(text.substr(0, spans[static_cast<size_t>(k) - 1].end));
}

TitleLayerMotion EvaluateTitleEntrance(const TitleAnimation& animation, long long time, long long clipDuration) {
  TitleLayerMotion m;
  if (!animation.enabled || !TitleAnimationUsesLayerMotion(animation.preset)) return m;
  if (animation.preset == TitleAnimationPreset::Marquee) {
    return EvaluateTitleMarquee(std::wstring_view(), animation, time, clipDuration, 0, 0, 0);
  }
  const auto [b, e] = ResolveTitleAnimationWindow(animation, clipDuration);
  const double p = Progress(time, b, e);
  if (p >= 1) return m;
  switch (animation.preset) {
    case TitleAnimationPreset::SlideUp: {
      const double g = 1 - std::pow(1 - p, 3);
      m.opacity = g;
      m.offsetY = 0.14 * (1 - g);
      break;
    }
    case TitleAnimationPreset::Bounce: {
      double bounce = 0;
      if (p < 1 / 2.75) {
        bounce = 7.5625 * p * p;
      } else if (p < 2 / 2.75) {
        const double q = p - 1.5 / 2.75;
        bounce = 7.5625 * q * q + 0.75;
      } else if (p < 2.5 / 2.75) {
        const double q = p - 2.25 / 2.75;
        bounce = 7.5625 * q * q + 0.9375;
      } else {
        const double q = p - 2.625 / 2.75;
        bounce = 7.5625 * q * q + 0.984375;
      }
      m.opacity = std::min(3 * p, 1.0);
      m.scale = 0.92 + 0.08 * bounce;
      m.offsetY = 0.14 * (1 - bounce);
      break;
    }
    default: {  // Pop
      const double q = p - 1;
      const double o = 1 + 2.70158 * q * q * q + 1.70158 * q * q;
      m.scale = 0.55 + 0.45 * o;
      m.opacity = std::min(4 * p, 1.0);
      break;
    }
  }
  return m;
}

TitleLayerMotion EvaluateTitleMarquee(std::wstring_view text, const TitleAnimation& animation, long long time,
                                      long long clipDuration, int width, int height, double step) {
  TitleLayerMotion m;
  if (!animation.enabled || animation.preset != TitleAnimationPreset::Marquee) return m;
  const TitleMarquee& q = animation.marquee;
  m.rotation = std::isfinite(q.rotation) ? q.rotation : 0;
  const double crossing = !std::isfinite(q.speed) ? 5.0 : q.speed < 0.01 ? 100.0 : 1.0 / std::min(q.speed, 4.0);
  const double pause = std::isfinite(q.pauseSeconds) && q.pauseSeconds >= 0 ? std::min(q.pauseSeconds, 60.0) : 0.0;
  const double cycle = crossing + pause;
  const auto [b, e] = ResolveTitleAnimationWindow(animation, clipDuration);
  const double seconds =
      time < b ? 0.0
               : (static_cast<double>(std::min(time, e - 1)) - static_cast<double>(b)) / kTicksPerSecond;
  double phase = std::fmod(seconds, cycle);
  if (phase < 0) phase += cycle;
  double u = phase < crossing ? phase / crossing : 1.0;
  const bool horizontal =
      q.direction == TitleMarqueeDirection::Left || q.direction == TitleMarqueeDirection::Right ||
      (q.direction != TitleMarqueeDirection::Up && q.direction != TitleMarqueeDirection::Down);
  const double extent = horizontal ? width : height;
  double fraction = 0;
  const bool stepUsable = extent >= 1 && step > 0 && std::isfinite(step);
  switch (q.cadence) {
    case TitleMarqueeCadence::Pixel:
      if (extent >= 2) fraction = 1 / extent;
      break;
    case TitleMarqueeCadence::Character:
      if (stepUsable) fraction = step / extent;
      break;
    case TitleMarqueeCadence::Word:
      if (stepUsable) {
        const std::vector<TitleUnitSpan> words = TitleAnimationUnitSpans(text, TitleAnimationUnit::Word);
        double average = 1;
        if (!words.empty()) {
          uint64_t chars = 0;
          for (const TitleUnitSpan& w : words) chars += w.end - w.begin;
          average = std::max(1.0, static_cast<double>(chars) / static_cast<double>(words.size()));
        }
        fraction = step * average / extent;
      }
      break;
    default:
      break;
  }
  if (fraction > 0 && u < 1) {
    const double w = std::clamp(fraction, 0.000001, 1.0);
    u = w * std::floor(u / w + 0.000000001);
  }
  switch (q.direction) {
    case TitleMarqueeDirection::Right:
      m.offsetX = u;
      break;
    case TitleMarqueeDirection::Up:
      m.offsetY = -u;
      break;
    case TitleMarqueeDirection::Down:
      m.offsetY = u;
      break;
    default:
      m.offsetX = -u;
      break;
  }
  return m;
}

std::wstring TitleText::VisibleTextAt(long long time, long long clipDuration) const {
  return EvaluateTitleAnimationText(text, animation, time, clipDuration);
}

const wchar_t* TitleAnimationPresetName(TitleAnimationPreset preset) {
  static const wchar_t* const kNames[] = {
      L"Still",       L"Type On",      L"Reveal by Unit", L"Pop",        L"Bounce",        L"Slide Up",
      L"Marquee",     L"Word Pop",     L"Word Wave",      L"Word Tumble", L"Skew Slide",   L"Shear Snap",
      L"Jelly Morph", L"Cute Hop",     L"Heartbeat",      L"Rainbow Morph", L"Candy Pop",  L"Confetti Toss",
      L"Neon Pulse"};
  const auto n = static_cast<int32_t>(preset);
  return n >= 0 && n <= 18 ? kNames[n] : kNames[0];
}

const wchar_t* TitleAnimationUnitName(TitleAnimationUnit unit) {
  switch (unit) {
    case TitleAnimationUnit::Word:
      return L"Word";
    case TitleAnimationUnit::Line:
      return L"Line";
    default:
      return L"Character";
  }
}

const char* TitleMarqueeDirectionSlug(TitleMarqueeDirection direction) {
  switch (direction) {
    case TitleMarqueeDirection::Right:
      return "right";
    case TitleMarqueeDirection::Up:
      return "up";
    case TitleMarqueeDirection::Down:
      return "down";
    default:
      return "left";
  }
}

const char* TitleMarqueeCadenceSlug(TitleMarqueeCadence cadence) {
  switch (cadence) {
    case TitleMarqueeCadence::Character:
      return "character";
    case TitleMarqueeCadence::Word:
      return "word";
    case TitleMarqueeCadence::Sentence:
      return "sentence";
    default:
      return "pixel";
  }
}

const char* TitleMarqueeAlignmentSlug(TitleMarqueeAlignment alignment) {
  switch (alignment) {
    case TitleMarqueeAlignment::Start:
      return "start";
    case TitleMarqueeAlignment::End:
      return "end";
    default:
      return "center";
  }
}

}  // namespace rmt::project
