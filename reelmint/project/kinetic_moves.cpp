#include "reelmint/project/kinetic_moves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "reelmint/project/effect_factory.h"
#include "reelmint/project/move_keys.h"

namespace rmt::project {
namespace {

constexpr EffectType kTransform{0};

struct MoveRow {
  const char* key;
  const wchar_t* name;
  const wchar_t* description;
  bool accent;
  double amount;
  double direction;
  zo::KineticEase ease;
  double coverage;
};

using E = zo::KineticEase;

const std::array<MoveRow, 8> kMoves = {{
    {"punch_in", L"Punch In", L"Scales up quickly at the start and holds there", false, 14, 0, E::EaseOut,
     22},
    {"slow_zoom_in", L"Slow Zoom In", L"Pushes in gently across the whole clip", false, 12, 0, E::Linear,
     100},
    {"slow_zoom_out", L"Slow Zoom Out", L"Pulls back gently across the whole clip", true, 12, 0, E::Linear,
     100},
    {"drift", L"Drift", L"Travels slowly in one direction, the still-photo move", false, 14, 0, E::Linear,
     100},
    {"slide_in", L"Slide In", L"Enters from one edge and settles into place", false, 100, 180, E::Overshoot,
     28},
    {"slide_out", L"Slide Out", L"Leaves toward one edge at the end", true, 100, 0, E::EaseIn, 28},
    {"pop", L"Pop", L"Scales past its mark and settles back", false, 10, 0, E::Smooth, 30},
    {"float", L"Float", L"Drifts and scales together, slowly, under other content", false, 8, 20, E::Smooth,
     100},
}};

constexpr MoveRow kOther = {"", L"Kinetic Move", L"", false, 12, 0, E::Smooth, 100};

const MoveRow& RowOf(KineticMove move) {
  const int32_t index = static_cast<int32_t>(move);
  return index >= 0 && index < static_cast<int32_t>(kMoves.size()) ? kMoves[static_cast<size_t>(index)]
                                                                   : kOther;
}

void SetConstant(EffectParam& param, double value) { param.value = zo::Curve{value, {}}; }

// Keys `param` at start + (k / n) x span for k = 0..n with value(k / n).
template <typename Value>
void KeySamples(EffectParam& param, long long start, long long span, int samples, Value value) {
  param.value.keys.clear();
  for (int k = 0; k <= samples; ++k) {
    const double t = static_cast<double>(k) / samples;
    const long long time = detail::RoundTicks(static_cast<double>(start) + t * static_cast<double>(span));
    param.value.SetKey(time, value(t), zo::Interpolation::Linear);
  }
}

EffectParam* FindExact(std::vector<EffectParam>& params, const wchar_t* name) {
  const auto at =
      std::find_if(params.begin(), params.end(), [name](const EffectParam& p) { return p.name == name; });
  return at != params.end() ? &*at : nullptr;
}

}  // namespace

const wchar_t* KineticMoveName(KineticMove move) { return RowOf(move).name; }
const wchar_t* KineticMoveDescription(KineticMove move) { return RowOf(move).description; }
const char* KineticMoveKey(KineticMove move) { return RowOf(move).key; }
bool KineticMoveAccent(KineticMove move) { return RowOf(move).accent; }

bool KineticMoveFromKey(std::string_view key, KineticMove* move) {
  for (KineticMove candidate : KineticMoveCatalog()) {
    if (key != KineticMoveKey(candidate)) continue;
    if (move != nullptr) *move = candidate;
    return true;
  }
  return false;
}

const std::vector<KineticMove>& KineticMoveCatalog() {
  static const std::vector<KineticMove> catalog = [] {
    std::vector<KineticMove> moves;
    for (int32_t i = 0; i < static_cast<int32_t>(kMoves.size()); ++i) moves.push_back(KineticMove{i});
    return moves;
  }();
  return catalog;
}

KineticAnimationParams DefaultKineticParams(KineticMove move) {
  const MoveRow& row = RowOf(move);
  KineticAnimationParams params;
  params.amount = row.amount;
  params.directionDegrees = row.direction;
  params.ease = row.ease;
  params.coveragePercent = row.coverage;
  return params;
}

std::vector<EffectParam> BuildKineticTransform(KineticMove move, const KineticAnimationParams& params,
                                               long long clipDuration, double width, double height) {
  std::vector<EffectParam> list = MakeEffect(kTransform, 0).params;
  EffectParam* x = FindExact(list, L"Position X");
  EffectParam* y = FindExact(list, L"Position Y");
  EffectParam* scale = FindExact(list, L"Scale");
  if (x == nullptr || y == nullptr || scale == nullptr) return list;

  const long long total = clipDuration;
  const double amount = std::max(params.amount, 0.0);
  const double zoomed = 100 + amount;
  const double theta = params.directionDegrees * std::numbers::pi / 180;
  const double dx = width * amount * std::cos(theta) * 0.01;
  const double dy = -(height * amount * std::sin(theta) * 0.01);
  const double coverage = params.coveragePercent < 1 ? 0.01 : std::min(params.coveragePercent, 100.0) * 0.01;
  const long long head = detail::RoundTicks(coverage * static_cast<double>(total));
  const zo::KineticEase ease = params.ease;
  const int samples = ease == zo::KineticEase::Linear ? 1 : 6;
  const auto eased = [ease](double t) { return zo::ApplyKineticEase(t, ease); };

  // Position X and Y keyed at the same ticks.
  const auto keyPosition = [&](long long start, long long span, int n, auto fx, auto fy) {
    KeySamples(*x, start, span, n, fx);
    KeySamples(*y, start, span, n, fy);
  };

  switch (move) {
    case KineticMove::PunchIn:
      if (head < 1) {
        SetConstant(*scale, zoomed);
      } else {
        KeySamples(*scale, 0, head, samples, [&](double t) { return 100 + amount * eased(t); });
      }
      break;
    case KineticMove::SlowZoomIn:
      if (total < 1) {
        SetConstant(*scale, zoomed);
      } else {
        KeySamples(*scale, 0, total, samples, [&](double t) { return 100 + amount * eased(t); });
      }
      break;
    case KineticMove::SlowZoomOut:
      if (total < 1) {
        SetConstant(*scale, 100);
      } else {
        KeySamples(*scale, 0, total, samples, [&](double t) { return zoomed + (100 - zoomed) * eased(t); });
      }
      break;
    case KineticMove::Drift:
    case KineticMove::Float: {
      // Float always eases smoothly in seven samples.
      const bool floating = move == KineticMove::Float;
      const zo::KineticEase used = floating ? zo::KineticEase::Smooth : ease;
      const int n = floating ? 6 : samples;
      SetConstant(*scale, zoomed);
      if (total < 1) {
        SetConstant(*x, dx / 2);
        SetConstant(*y, dy / 2);
      } else {
        keyPosition(
            0, total, n, [&](double t) { return -dx / 2 + dx * zo::ApplyKineticEase(t, used); },
            [&](double t) { return -dy / 2 + dy * zo::ApplyKineticEase(t, used); });
      }
      break;
    }
    case KineticMove::SlideIn:
      if (head < 1) {
        SetConstant(*x, 0);
        SetConstant(*y, 0);
      } else {
        keyPosition(
            0, head, samples, [&](double t) { return dx - dx * eased(t); },
            [&](double t) { return dy - dy * eased(t); });
      }
      break;
    case KineticMove::SlideOut:
      if (head < 1) {
        SetConstant(*x, dx);
        SetConstant(*y, dy);
      } else {
        keyPosition(
            total - head, head, samples, [&](double t) { return dx * eased(t); },
            [&](double t) { return dy * eased(t); });
      }
      break;
    case KineticMove::Pop:
      if (head < 1) {
        SetConstant(*scale, zoomed);
      } else {
        KeySamples(*scale, 0, head, 6, [&](double t) {
          return 100 + amount * zo::ApplyKineticEase(t, zo::KineticEase::Overshoot);
        });
      }
      break;
    default:
      break;
  }
  return list;
}

}  // namespace rmt::project
