#include "reelmint/project/title_unit_schedule.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "reelmint/project/saturating_ticks.h"
#include "reelmint/project/title_animation_presets.h"
#include "reelmint/project/title_animation_window.h"

namespace rmt::project {
namespace {

constexpr double kPi = std::numbers::pi;

long long RoundTicks(double v) {
  const double r = std::round(v);
  if (r <= -9.2e18) return LLONG_MIN;
  if (r >= 9.2e18) return LLONG_MAX;
  return static_cast<long long>(r);
}

double Frac(double v) { return v - std::floor(v); }

zo::Color Wheel(double h, double lo) {
  const double h6 = 6 * h;
  const double fl = std::floor(h6);
  const auto sector = static_cast<int>(std::fmod(fl, 6.0) + 6) % 6;
  const double f = h6 - fl;
  const double rise = 1 - (1 - lo) * (1 - f);
  const double fall = 1 - (1 - lo) * f;
  double r = 1, g = 1, b = 1;
  switch (sector) {
    case 0: r = 1; g = rise; b = lo; break;
    case 1: r = fall; g = 1; b = lo; break;
    case 2: r = lo; g = 1; b = rise; break;
    case 3: r = lo; g = fall; b = 1; break;
    case 4: r = rise; g = lo; b = 1; break;
    default: r = 1; g = lo; b = fall; break;
  }
  return zo::Color{static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1};
}

zo::Color Palette(size_t i) {
  static constexpr uint32_t kColors[6] = {0xFF6FA5, 0xFFC24B, 0x6FE3C4, 0x8FB8FF, 0xC79BFF, 0xFF9A76};
  const uint32_t c = kColors[i % 6];
  return zo::Color{static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                   static_cast<float>(c & 0xFF) / 255.0f, 1};
}

void Scale(TitleUnitFrame& f, double s) {
  f.scaleX = s;
  f.scaleY = s;
}

}  // namespace

long long TitleUnitSchedule::FirstBegin() const {
  if (units.empty()) return 0;
  long long first = units[0].begin;
  for (const TitleUnitInterval& u : units) first = std::min(first, u.begin);
  return first;
}

long long TitleUnitSchedule::LastEnd() const {
  long long last = 0;
  for (const TitleUnitInterval& u : units) last = std::max(last, u.end);
  return last;
}

std::vector<uint32_t> TitleUnitOrderSlots(TitleUnitOrder order, size_t count, uint32_t seed) {
  std::vector<uint32_t> visit;
  visit.reserve(count);
  switch (order) {
    case TitleUnitOrder::Reverse:
      for (size_t i = count; i-- > 0;) visit.push_back(static_cast<uint32_t>(i));
      break;
    case TitleUnitOrder::CenterOut:
      if (count > 0) {
        const size_t c = (count - 1) / 2;
        visit.push_back(static_cast<uint32_t>(c));
        for (size_t k = 1; visit.size() < count; ++k) {
          if (c + k < count) visit.push_back(static_cast<uint32_t>(c + k));
          if (k <= c && visit.size() < count) visit.push_back(static_cast<uint32_t>(c - k));
        }
      }
      break;
    case TitleUnitOrder::EdgesIn: {
      size_t lo = 0;
      size_t hi = count;
      while (lo < hi) {
        visit.push_back(static_cast<uint32_t>(lo++));
        if (lo < hi) visit.push_back(static_cast<uint32_t>(--hi));
      }
      break;
    }
    default:
      for (size_t i = 0; i < count; ++i) visit.push_back(static_cast<uint32_t>(i));
      if (order == TitleUnitOrder::Shuffled && count > 1) {
        uint32_t s = seed < 2 ? 1 : seed;
        for (size_t m = count; m >= 2; --m) {
          s ^= s << 13;
          s ^= s >> 17;
          s ^= s << 5;
          std::swap(visit[m - 1], visit[s % m]);
        }
      }
      break;
  }
  std::vector<uint32_t> slots(count);
  for (size_t j = 0; j < visit.size(); ++j) slots[visit[j]] = static_cast<uint32_t>(j);
  return slots;
}

TitleUnitSchedule MakeStaggerSchedule(size_t count, const UnitMotion& motion, TitleUnitInterval window) {
  TitleUnitSchedule schedule;
  if (count == 0) return schedule;
  const long long b = window.begin;
  const long long e = std::max(window.end, window.begin);
  const double length = window.end > window.begin ? static_cast<double>(window.end) - static_cast<double>(b) : 1.0;
  const double o = std::isnan(motion.overlap) ? 0.0 : std::clamp(motion.overlap, 0.0, 1.0);
  const std::vector<uint32_t> slots = TitleUnitOrderSlots(motion.order, count, motion.seed);
  const long long base = SaturatingAdd(b, motion.syncOffset);
  for (size_t i = 0; i < count; ++i) {
    const double f = count == 1 ? 0.0 : o * slots[i] / static_cast<double>(count - 1);
    const long long start = std::clamp(SaturatingAdd(base, RoundTicks(f * length)), b, e);
    const long long end = std::clamp(SaturatingAdd(base, RoundTicks((f + 1 - o) * length)), start, e);
    schedule.units.push_back({start, end});
  }
  return schedule;
}

TitleUnitSchedule MakeMarksSchedule(size_t count, const UnitMotion& motion, const std::vector<long long>& marks,
                                    TitleUnitInterval window) {
  TitleUnitSchedule schedule;
  if (count == 0 || marks.empty()) return schedule;
  std::vector<long long> sorted = marks;
  std::sort(sorted.begin(), sorted.end());
  const long long b = window.begin;
  const long long e = std::max(window.end, window.begin);
  const std::vector<uint32_t> slots = TitleUnitOrderSlots(motion.order, count, motion.seed);
  for (size_t i = 0; i < count; ++i) {
    const size_t k = std::min<size_t>(slots[i], sorted.size() - 1);
    const long long rawStart = SaturatingAdd(sorted[k], motion.syncOffset);
    long long rawEnd = e;
    if (motion.unitDuration > 0) {
      rawEnd = SaturatingAdd(rawStart, motion.unitDuration);
    } else if (k + 1 < sorted.size()) {
      rawEnd = SaturatingAdd(sorted[k + 1], motion.syncOffset);
    }
    const long long start = std::clamp(rawStart, b, e);
    schedule.units.push_back({start, std::clamp(rawEnd, start, e)});
  }
  return schedule;
}

TitleUnitSchedule BuildTitleUnitSchedule(const TitleAnimation& animation, size_t count, long long clipDuration) {
  const auto [b, e] = ResolveTitleAnimationWindow(animation, clipDuration);
  if (animation.timing == TitleUnitTiming::Marks && !animation.marks.empty()) {
    return MakeMarksSchedule(count, animation.motion, animation.marks, {b, e});
  }
  return MakeStaggerSchedule(count, animation.motion, {b, e});
}

double EaseTitleUnitProgress(TitleUnitEase ease, double p) {
  switch (ease) {
    case TitleUnitEase::OutCubic:
      return 1 - std::pow(1 - p, 3);
    case TitleUnitEase::OutBack: {
      const double q = p - 1;
      return 1 + 2.70158 * q * q * q + 1.70158 * q * q;
    }
    case TitleUnitEase::InOutCubic:
      return p < 0.5 ? 4 * p * p * p : 1 - std::pow(2 - 2 * p, 3) / 2;
    default:
      return p;
  }
}

TitleUnitFrame TitleUnitPresetFrame(TitleAnimationPreset preset, size_t index, double x) {
  TitleUnitFrame f;
  const double c = 1 - x;
  const double d = 1 - c * c * c;
  const double s = index % 2 == 0 ? 1.0 : -1.0;
  const double i = static_cast<double>(index);
  const double base = std::min(3.5 * x, 1.0);
  f.opacity = base;
  switch (static_cast<int32_t>(preset)) {
    case 2:
      f.opacity = x;
      break;
    case 7:
      Scale(f, 0.3 + 0.7 * EaseTitleUnitProgress(TitleUnitEase::OutBack, x));
      break;
    case 8:
      f.offsetY = c * (0.085 + 0.022 * std::sin(3 * kPi * x));
      Scale(f, 0.86 + 0.14 * d);
      break;
    case 9:
      f.offsetY = -0.09 * c;
      Scale(f, 0.45 + 0.55 * d);
      f.rotation = 150 * s * c;
      break;
    case 10:
      f.offsetX = -0.14 * s * c;
      f.skewX = 34 * s * c;
      Scale(f, 0.92 + 0.08 * d);
      break;
    case 11: {
      const double q = 1 - 0.25 * std::floor(4 * x);
      f.skewX = 30 * s * q;
      f.skewY = -8 * s * q;
      f.scaleX = 1 + 0.1 * q;
      f.scaleY = 1 - 0.06 * q;
      break;
    }
    case 12: {
      const double w = c * std::sin(3.5 * kPi * x);
      const double l = 0.62 + 0.38 * d;
      f.scaleX = (1 + 0.34 * w) * l;
      f.scaleY = (1 - 0.28 * w) * l;
      break;
    }
    case 13:
      f.offsetY = -0.075 * c * std::fabs(std::sin(2 * kPi * x));
      f.scaleX = 1 + 0.16 * c * std::cos(2 * kPi * x);
      f.scaleY = 1 - 0.16 * c * std::cos(2 * kPi * x);
      break;
    case 14:
      Scale(f, 0.8 + 0.2 * d + 0.16 * c * std::sin(4 * kPi * x));
      break;
    case 15: {
      f.colorMix = c;
      f.color = Wheel(Frac(0.11 * i + 0.55 * x), 0.38);
      const double w = c * std::sin(2 * kPi * x);
      const double l = 0.7 + 0.3 * d;
      f.scaleX = (1 + 0.18 * w) * l;
      f.scaleY = (1 - 0.12 * w) * l;
      break;
    }
    case 16:
      f.colorMix = c;
      f.color = Palette(index);
      Scale(f, 0.24 + 0.76 * EaseTitleUnitProgress(TitleUnitEase::OutBack, x));
      f.rotation = 9 * s * c;
      break;
    case 17: {
      auto h = [i](double k) { return Frac(43758.5453 * std::sin(12.9898 * i + k)); };
      const double a = 2 * kPi * h(78.233);
      const double r = 0.16 + 0.14 * h(156.466);
      f.offsetX = r * c * std::cos(a);
      f.offsetY = r * c * std::sin(a);
      Scale(f, 0.35 + 0.65 * d);
      f.rotation = 480 * (h(234.699) - 0.5) * c;
      f.colorMix = c;
      f.color = Palette(5 * index + 2);
      break;
    }
    case 18:
      f.opacity = std::sin(9 * kPi * x) <= 0 ? base * (1 - 0.66 * c) : base;
      f.colorMix = c;
      f.color = Wheel(Frac(0.52 + 0.1 * std::sin(2 * kPi * x)), 0.45);
      Scale(f, 0.94 + 0.06 * d);
      break;
    default:
      break;
  }
  return f;
}

std::vector<TitleUnitFrame> EvaluateTitleUnitFrames(std::wstring_view text, TitleAnimationUnit unit,
                                                    const TitleUnitSchedule& schedule, const UnitMotion& motion,
                                                    long long time) {
  std::vector<TitleUnitFrame> frames;
  if (text.empty() || schedule.units.empty()) return frames;
  if (motion.preset == TitleAnimationPreset::None && !motion.Animates()) return frames;
  const size_t n = TitleAnimationUnitSpans(text, unit).size();
  if (n == 0 || n != schedule.units.size()) return frames;
  const bool neutral = motion.preState == TitleUnitPreState::Neutral;
  const auto& units = schedule.units;
  if (neutral) {
    if (std::none_of(units.begin(), units.end(), [time](const auto& u) { return u.begin <= time && time < u.end; })) {
      return frames;
    }
  } else if (std::all_of(units.begin(), units.end(), [time](const auto& u) { return u.end <= time; })) {
    return frames;
  }
  frames.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const TitleUnitInterval& u = units[i];
    if (neutral && time < u.begin) continue;
    double p = 1;
    if (time <= u.begin) {
      p = 0;
    } else if (time < u.end) {
      p = (static_cast<double>(time) - static_cast<double>(u.begin)) /
          (static_cast<double>(u.end) - static_cast<double>(u.begin));
    }
    p = EaseTitleUnitProgress(motion.ease, p);
    if (motion.preset != TitleAnimationPreset::None) {
      frames[i] = TitleUnitPresetFrame(motion.preset, i, p);
      continue;
    }
    const double r = 1 - p;
    TitleUnitFrame& f = frames[i];
    f.offsetX = motion.offsetX * r;
    f.offsetY = motion.offsetY * r;
    f.rotation = motion.rotation * r;
    f.skewX = motion.skewX * r;
    f.skewY = motion.skewY * r;
    f.colorMix = motion.colorMix * r;
    f.scaleX = 1 + (motion.scaleX - 1) * r;
    f.scaleY = 1 + (motion.scaleY - 1) * r;
    f.opacity = 1 + (motion.opacity - 1) * r;
    f.color = f.colorMix > 0 ? motion.color : zo::Color{1, 1, 1, 1};
  }
  return frames;
}

std::vector<TitleUnitFrame> EvaluateTitleUnitFrames(std::wstring_view text, const TitleAnimation& animation,
                                                    long long time, long long clipDuration) {
  if (text.empty() || !TitleAnimationHasUnitMotion(animation)) return {};
  const size_t n = TitleAnimationUnitSpans(text, animation.unit).size();
  if (n == 0) return {};
  UnitMotion motion = animation.motion;
  motion.preset = animation.preset;
  return EvaluateTitleUnitFrames(text, animation.unit, BuildTitleUnitSchedule(animation, n, clipDuration), motion,
                                 time);
}

void ComposeUnitFrame(TitleUnitFrame* frame, const TitleUnitFrame& top) {
  if (frame == nullptr) return;
  TitleUnitFrame& b = *frame;
  b.offsetX += top.offsetX;
  b.offsetY += top.offsetY;
  b.rotation += top.rotation;
  b.skewX += top.skewX;
  b.skewY += top.skewY;
  b.scaleX *= top.scaleX;
  b.scaleY *= top.scaleY;
  b.opacity *= top.opacity;
  const double d = std::clamp(top.colorMix, 0.0, 1.0);
  if (!(d > 0)) return;
  const double e = std::clamp(b.colorMix, 0.0, 1.0);
  const double f = 1 - (1 - e) * (1 - d);
  if (!(f > 0)) return;
  auto mix = [&](float a, float under) {
    return static_cast<float>(static_cast<double>(a) * d / f + static_cast<double>(under) * e * (1 - d) / f);
  };
  b.color = zo::Color{mix(top.color.r, b.color.r), mix(top.color.g, b.color.g), mix(top.color.b, b.color.b),
                      mix(top.color.a, b.color.a)};
  b.colorMix = f;
}

const char* TitleUnitTimingSlug(TitleUnitTiming timing) {
  return timing == TitleUnitTiming::Marks ? "marks" : "stagger";
}

const char* TitleUnitOrderSlug(TitleUnitOrder order) {
  switch (order) {
    case TitleUnitOrder::Reverse: return "reverse";
    case TitleUnitOrder::CenterOut: return "center_out";
    case TitleUnitOrder::EdgesIn: return "edges_in";
    case TitleUnitOrder::Shuffled: return "shuffled";
    default: return "forward";
  }
}

const char* TitleUnitEaseSlug(TitleUnitEase ease) {
  switch (ease) {
    case TitleUnitEase::OutCubic: return "out_cubic";
    case TitleUnitEase::OutBack: return "out_back";
    case TitleUnitEase::InOutCubic: return "in_out_cubic";
    default: return "linear";
  }
}

const char* TitleUnitPreStateSlug(TitleUnitPreState preState) {
  return preState == TitleUnitPreState::Neutral ? "neutral" : "entrance";
}

}  // namespace rmt::project
