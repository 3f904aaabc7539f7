#include "reelmint/project/aperture_moves.h"

#include <algorithm>
#include <array>

#include "reelmint/project/effect_factory.h"
#include "reelmint/project/move_keys.h"
#include "zo/core/tick_time.h"

namespace rmt::project {
namespace {

constexpr EffectType kAperture{123};
constexpr long long kBarsLength = zo::kTicksPerSecond * 3 / 4;  // 0.75 s
constexpr long long kOpenLength = zo::kTicksPerSecond / 2;
constexpr long long kCloseLength = zo::kTicksPerSecond * 2 / 5;

struct MoveRow {
  const char* key;
  const wchar_t* name;
  const wchar_t* description;
  int32_t shape;
  double start;
  double end;
  int32_t edge;  // 0 head, 1 tail
  long long length;
  double aspect;
  zo::KineticEase ease;
};

constexpr auto kOut = zo::KineticEase::EaseOut;
constexpr auto kIn = zo::KineticEase::EaseIn;

const std::array<MoveRow, 8> kMoves = {{
    {"cinema_bars_in", L"Cinema Bars In", L"Closes the full frame to a widescreen letterbox.", 0, 0, 100, 0,
     kBarsLength, 2.39, kOut},
    {"cinema_bars_out", L"Cinema Bars Out", L"Opens a widescreen letterbox back to the full frame.", 0, 100,
     0, 1, kBarsLength, 2.39, kIn},
    {"academy_frame_in", L"Academy Frame In", L"Closes the full frame to an academy pillarbox.", 1, 0, 100, 0,
     kBarsLength, 1.375, kOut},
    {"academy_frame_out", L"Academy Frame Out", L"Opens an academy pillarbox back to the full frame.", 1, 100,
     0, 1, kBarsLength, 1.375, kIn},
    {"slit_open_wide", L"Slit Open Wide", L"Opens the picture sideways out of a vertical center line.", 2, 0,
     100, 0, kOpenLength, 2.39, kOut},
    {"slit_open_tall", L"Slit Open Tall", L"Opens the picture up and down out of a horizontal center line.",
     3, 0, 100, 0, kOpenLength, 2.39, kOut},
    {"slit_close_wide", L"Slit Close Wide", L"Collapses the picture sideways into a vertical center line.", 2,
     100, 0, 1, kCloseLength, 2.39, kIn},
    {"slit_close_tall", L"Slit Close Tall",
     L"Collapses the picture into a horizontal center line, the way a tube set does when it is switched off.",
     3, 100, 0, 1, kCloseLength, 2.39, kIn},
}};

// Numbers outside the catalogue behave as a head letterbox of no length.
constexpr MoveRow kOther = {"", L"Aperture Move", L"", 0, 0, 100, 0, 0, 2.39, kOut};

const MoveRow& RowOf(ApertureMove move) {
  const int32_t index = static_cast<int32_t>(move);
  return index >= 0 && index < static_cast<int32_t>(kMoves.size()) ? kMoves[static_cast<size_t>(index)]
                                                                   : kOther;
}

// Stores `value`, clamped to the parameter's range, as its keyless constant.
void SetClamped(Effect& effect, const wchar_t* name, double value) {
  EffectParam* param = effect.Find(name);
  if (param == nullptr || param->name != name) return;
  param->value = zo::Curve{std::clamp(value, std::min(param->minimum, param->maximum), param->maximum), {}};
}

}  // namespace

const wchar_t* ApertureMoveName(ApertureMove move) { return RowOf(move).name; }
const wchar_t* ApertureMoveDescription(ApertureMove move) { return RowOf(move).description; }
const char* ApertureMoveKey(ApertureMove move) { return RowOf(move).key; }

bool ApertureMoveFromKey(std::string_view key, ApertureMove* move) {
  if (key.empty()) return false;
  for (ApertureMove candidate : ApertureMoveCatalog()) {
    if (key != ApertureMoveKey(candidate)) continue;
    if (move != nullptr) *move = candidate;
    return true;
  }
  return false;
}

const std::vector<ApertureMove>& ApertureMoveCatalog() {
  static const std::vector<ApertureMove> catalog = [] {
    std::vector<ApertureMove> moves;
    for (int32_t i = 0; i < static_cast<int32_t>(kMoves.size()); ++i) moves.push_back(ApertureMove{i});
    return moves;
  }();
  return catalog;
}

int32_t ApertureMoveShape(ApertureMove move) { return RowOf(move).shape; }
double ApertureMoveStartAmount(ApertureMove move) { return RowOf(move).start; }
double ApertureMoveEndAmount(ApertureMove move) { return RowOf(move).end; }
int32_t ApertureMoveEdgeOf(ApertureMove move) { return RowOf(move).edge; }

ApertureMoveParams DefaultApertureMoveParams(ApertureMove move) {
  const MoveRow& row = RowOf(move);
  ApertureMoveParams params;
  params.duration = row.length;
  params.aspect = row.aspect;
  params.ease = row.ease;
  return params;
}

Effect StampApertureMove(ApertureMove move, const ApertureMoveParams& params, long long clipDuration,
                         uint64_t id) {
  const MoveRow& row = RowOf(move);
  Effect effect = MakeEffect(kAperture, id);
  SetClamped(effect, L"Shape", row.shape);
  SetClamped(effect, L"Softness", params.softness);
  SetClamped(effect, L"Bars", params.cutBars ? 1 : 0);
  const bool slit = row.shape >= 2;
  SetClamped(effect, slit ? L"Center" : L"Aspect", slit ? params.center : params.aspect);

  EffectParam* amount = effect.Find(L"Amount");
  if (amount == nullptr || amount->name != L"Amount") return effect;
  if (clipDuration < 1) {
    amount->value = zo::Curve{row.end, {}};
    return effect;
  }
  long long length = params.duration >= 1 ? params.duration : row.length;
  if (length < 1) length = kBarsLength;
  const long long span = std::min(clipDuration, length);
  const long long offset = row.edge == 1 ? clipDuration - span : 0;
  const int samples = params.ease == zo::KineticEase::Linear ? 1 : 6;
  const double lowest = std::min(amount->minimum, amount->maximum);
  for (int k = 0; k <= samples; ++k) {
    const double t = static_cast<double>(k) / samples;
    const long long time =
        k == samples ? offset + span : offset + detail::RoundTicks(t * static_cast<double>(span));
    const double value = row.start + (row.end - row.start) * zo::ApplyKineticEase(t, params.ease);
    amount->value.SetKey(time, std::clamp(value, lowest, amount->maximum), zo::Interpolation::Linear);
  }
  return effect;
}

}  // namespace rmt::project
