#include "reelmint/project/gradient_curves.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

namespace rmt::project {
namespace {

constexpr std::wstring_view kColorStopHead = L"Color Stop ";
constexpr std::wstring_view kOpacityStopHead = L"Opacity Stop ";

// Decimal digits only, at least one, no overflow, not 0.
std::optional<uint64_t> ReadStopId(std::wstring_view digits) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  for (wchar_t c : digits) {
    if (c < L'0' || c > L'9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - L'0');
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (value == 0) return std::nullopt;
  return value;
}

template <typename G>
auto* Resolve(G& gradient, std::wstring_view path) {
  using CurvePtr = decltype(&gradient.angle);
  const size_t slash = path.find(L'/');
  if (slash == std::wstring_view::npos || slash + 1 == path.size()) {
    const std::wstring_view name = path.substr(0, slash);
    if (name == L"Angle") return &gradient.angle;
    if (name == L"Center X") return &gradient.centerX;
    if (name == L"Center Y") return &gradient.centerY;
    if (name == L"Scale") return &gradient.scale;
    if (name == L"Aspect") return &gradient.aspect;
    return CurvePtr{nullptr};
  }
  const std::wstring_view head = path.substr(0, slash);
  const std::wstring_view component = path.substr(slash + 1);
  if (head.size() > kColorStopHead.size() && head.starts_with(kColorStopHead)) {
    const std::optional<uint64_t> id = ReadStopId(head.substr(kColorStopHead.size()));
    auto* stop = id ? gradient.FindColorStop(*id) : nullptr;
    if (stop == nullptr) return CurvePtr{nullptr};
    if (component == L"Offset") return &stop->offset;
    if (component == L"Red") return &stop->red;
    if (component == L"Green") return &stop->green;
    if (component == L"Blue") return &stop->blue;
    if (component == L"Midpoint") return &stop->midpoint;
    return CurvePtr{nullptr};
  }
  if (head.size() > kOpacityStopHead.size() && head.starts_with(kOpacityStopHead)) {
    const std::optional<uint64_t> id = ReadStopId(head.substr(kOpacityStopHead.size()));
    auto* stop = id ? gradient.FindOpacityStop(*id) : nullptr;
    if (stop == nullptr) return CurvePtr{nullptr};
    if (component == L"Offset") return &stop->offset;
    if (component == L"Opacity") return &stop->alpha;
    if (component == L"Midpoint") return &stop->midpoint;
    return CurvePtr{nullptr};
  }
  return CurvePtr{nullptr};
}

struct ComponentRow {
  const wchar_t* name;
  double minimum;
  double maximum;
  double defaultValue;
  double step;
  bool percent;
  bool degrees;
};

constexpr ComponentRow kGeometry[] = {
    {L"Angle", 0, 360, 0, 0.5, false, true},     {L"Center X", -200, 300, 50, 0.3, true, false},
    {L"Center Y", -200, 300, 50, 0.3, true, false}, {L"Scale", 1, 400, 100, 0.4, true, false},
    {L"Aspect", 10, 400, 100, 0.4, true, false},
};

constexpr ComponentRow kColorComponents[] = {
    {L"Offset", 0, 100, 0, 0.3, true, false},  {L"Red", 0, 1, 1, 0.005, false, false},
    {L"Green", 0, 1, 1, 0.005, false, false},  {L"Blue", 0, 1, 1, 0.005, false, false},
    {L"Midpoint", 1, 99, 50, 0.3, true, false},
};

constexpr ComponentRow kOpacityComponents[] = {
    {L"Offset", 0, 100, 0, 0.3, true, false},
    {L"Opacity", 0, 100, 100, 0.4, true, false},
    {L"Midpoint", 1, 99, 50, 0.3, true, false},
};

std::wstring Decimal(uint64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::wstring(digits, end);
}

GradientCurveEntry Entry(std::wstring path, std::wstring label, const ComponentRow& row) {
  return {std::move(path), std::move(label), row.minimum, row.maximum, row.defaultValue,
          row.step,        row.percent,      row.degrees};
}

}  // namespace

zo::Curve* ResolveGradientCurve(Gradient& gradient, std::wstring_view path) { return Resolve(gradient, path); }

const zo::Curve* ResolveGradientCurve(const Gradient& gradient, std::wstring_view path) {
  return Resolve(gradient, path);
}

std::vector<GradientCurveEntry> GradientCurvePaths(const Gradient& gradient, long long time) {
  std::vector<GradientCurveEntry> entries;
  entries.reserve(5 + 5 * gradient.colorStops.size() + 3 * gradient.opacityStops.size());
  for (const ComponentRow& row : kGeometry) entries.push_back(Entry(row.name, row.name, row));
  size_t n = 0;
  for (size_t index : gradient.ColorOrder(time)) {
    const std::wstring id = Decimal(gradient.colorStops[index].id);
    const std::wstring number = Decimal(++n);
    for (const ComponentRow& row : kColorComponents) {
      entries.push_back(Entry(std::wstring(kColorStopHead) + id + L"/" + row.name,
                              L"Color " + number + L" " + row.name, row));
    }
  }
  n = 0;
  for (size_t index : gradient.OpacityOrder(time)) {
    const std::wstring id = Decimal(gradient.opacityStops[index].id);
    const std::wstring number = Decimal(++n);
    for (const ComponentRow& row : kOpacityComponents) {
      entries.push_back(Entry(std::wstring(kOpacityStopHead) + id + L"/" + row.name,
                              L"Opacity " + number + L" " + row.name, row));
    }
  }
  return entries;
}

}  // namespace rmt::project
