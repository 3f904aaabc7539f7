// Automatic look balance by trial renders and secant steps.

#include "zo/core/look_balance.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "zo/core/look_image.h"
#include "zo/core/look_params.h"
#include "zo/core/look_renderer.h"
#include "zo/core/look_sample.h"

namespace zo::look {
namespace {

constexpr int kRenderBudget = 12;
constexpr float kTiny = 0.000001f;

struct FrameMeasure {
  float warmth = 0;
  float green = 0;
  float low = 0;
  float middle = 0;
  float high = 0;
};

enum class ControlKind { kExposure, kTemperature, kTint, kContrast };

struct Control {
  ControlKind kind;
  int slot = -1;
  float value = 0;
  float minimum = 0;
  float maximum = 0;
  float step = 0;
  float slope = 0;
  bool active = false;
};

float S(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float EncodeSrgb(float x) {
  // A NaN channel counts as black, so it never reaches the histogram index.
  x = x > 0.0f ? std::min(x, 1.0f) : 0.0f;
  return x < 0.0031308f ? x * 12.92f : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
}

FrameMeasure Measure(const LookImage& image) {
  const size_t count = static_cast<size_t>(image.width) * image.height;
  std::array<size_t, 256> histogram{};
  double sumR = 0, sumG = 0, sumB = 0, wR = 0, wG = 0, wB = 0, wSum = 0;
  const float* p = image.pixels.data();
  for (size_t n = 0; n < count; ++n, p += 3) {
    const float r = EncodeSrgb(p[0]);
    const float g = EncodeSrgb(p[1]);
    const float b = EncodeSrgb(p[2]);
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const int bin = std::clamp(static_cast<int>(y * 255.0f + 0.5f), 0, 255);
    ++histogram[static_cast<size_t>(bin)];
    const float chroma = std::max(r, std::max(g, b)) - std::min(r, std::min(g, b));
    const float w = S(0.03f, 0.10f, y) * (1.0f - S(0.90f, 0.97f, y)) * (1.0f - S(0.10f, 0.40f, chroma));
    sumR += r;
    sumG += g;
    sumB += b;
    wR += static_cast<double>(r) * w;
    wG += static_cast<double>(g) * w;
    wB += static_cast<double>(b) * w;
    wSum += w;
  }
  const double total = static_cast<double>(count);
  double meanR, meanG, meanB;
  if (wSum < 0.02 * total) {
    meanR = sumR / total;
    meanG = sumG / total;
    meanB = sumB / total;
  } else {
    meanR = wR / wSum;
    meanG = wG / wSum;
    meanB = wB / wSum;
  }
  FrameMeasure m;
  m.warmth = static_cast<float>(meanR - meanB);
  m.green = static_cast<float>(meanG - (meanR + meanB) * 0.5);
  auto percentile = [&](double fraction) {
    const double target = fraction * total;
    size_t running = 0;
    for (size_t i = 0; i < histogram.size(); ++i) {
      running += histogram[i];
      if (static_cast<double>(running) >= target) return static_cast<float>(i) / 255.0f;
    }
    return 1.0f;
  };
  m.low = percentile(0.02);
  m.middle = percentile(0.5);
  m.high = percentile(0.98);
  return m;
}

float ErrorOf(const Control& c, const FrameMeasure& m, const LookBalanceTargets& targets) {
  switch (c.kind) {
    case ControlKind::kExposure:
      return m.middle - targets.midtone;
    case ControlKind::kTemperature:
      return m.warmth;
    case ControlKind::kTint:
      return m.green;
    case ControlKind::kContrast:
      return (m.high - m.low) - targets.range;
  }
  return 0.0f;
}

Control MakeControl(ControlKind kind, const wchar_t* key, float minimum, float maximum, float step) {
  Control c;
  c.kind = kind;
  c.minimum = minimum;
  c.maximum = maximum;
  c.step = step;
  if (const LookParamDesc* row = FindLookParam(key); row != nullptr && row->slot >= 0) {
    c.slot = row->slot;
    // The row's bound first: a NaN target bound then leaves the row's.
    c.minimum = std::max(static_cast<float>(row->minimum), c.minimum);
    c.maximum = std::min(static_cast<float>(row->maximum), c.maximum);
    c.active = true;
  }
  return c;
}

class Trials {
 public:
  Trials(const LookImage& frame, LookBalanceResult& result) : frame_(frame), result_(result) {}

  FrameMeasure Run(const std::array<Control, 4>& controls) {
    LookImage copy;
    copy.width = frame_.width;
    copy.height = frame_.height;
    copy.pixels = frame_.pixels;
    LookPayload payload = LookPayload::Defaults();
    for (const Control& c : controls) {
      if (c.active && c.slot < kLookSlotCount) payload.slots[static_cast<size_t>(c.slot)] = c.value;
    }
    RenderLook(copy, payload);
    ++result_.renders;
    return Measure(copy);
  }

 private:
  const LookImage& frame_;
  LookBalanceResult& result_;
};

}  // namespace

LookBalanceResult SolveLookBalance(const LookImage& frame, const LookBalanceTargets& targets) {
  LookBalanceResult result;
  if (!frame.IsUsable()) {
    result.error = "The frame has no picture to balance.";
    return result;
  }
  const float limit = targets.exposureLimit > 0.0f ? targets.exposureLimit : 0.0f;
  std::array<Control, 4> controls = {
      MakeControl(ControlKind::kExposure, L"Exposure", -limit, limit, 0.5f),
      MakeControl(ControlKind::kTemperature, L"Temperature", -100.0f, 100.0f, 15.0f),
      MakeControl(ControlKind::kTint, L"Tint", -100.0f, 100.0f, 15.0f),
      MakeControl(ControlKind::kContrast, L"Contrast", targets.contrastMin, targets.contrastMax, 15.0f),
  };
  // Not std::clamp: a caller's contrastMin above contrastMax must not be
  // undefined behaviour; the value then sits at the maximum.
  auto clampTo = [](const Control& c, float v) { return std::min(std::max(v, c.minimum), c.maximum); };

  Trials trials(frame, result);
  FrameMeasure m = trials.Run(controls);
  result.warmthBefore = m.warmth;
  result.greenBefore = m.green;
  result.midtoneBefore = m.middle;
  result.rangeBefore = m.high - m.low;
  if (m.high < 0.04f) {
    result.error = "The frame at the playhead is too dark to balance. Move the playhead to a lit frame and try again.";
    return result;
  }
  if (m.low > 0.96f) {
    result.error =
        "The frame at the playhead is too bright to balance. Move the playhead to a frame with detail and try again.";
    return result;
  }

  for (Control& c : controls) {
    if (!c.active) continue;
    const float a = ErrorOf(c, m, targets);
    const float old = c.value;
    c.value = clampTo(c, old + c.step);
    const FrameMeasure probe = trials.Run(controls);
    if (std::fabs(c.value - old) < kTiny) {
      c.value = old;
      continue;
    }
    c.slope = (ErrorOf(c, probe, targets) - a) / (c.value - old);
    c.value = old;
    if (std::fabs(c.slope) >= kTiny) {
      const float next = old - a / c.slope;
      if (std::isfinite(next)) c.value = clampTo(c, next);
    }
    const FrameMeasure after = trials.Run(controls);
    if (std::fabs(c.value - old) > kTiny) c.slope = (ErrorOf(c, after, targets) - a) / (c.value - old);
    m = after;
  }

  while (result.renders < kRenderBudget) {
    for (Control& c : controls) {
      if (!c.active || !(std::fabs(c.slope) >= kTiny)) continue;
      const float next = c.value - ErrorOf(c, m, targets) / c.slope;
      if (std::isfinite(next)) c.value = clampTo(c, next);
    }
    m = trials.Run(controls);
  }

  result.exposure = detail::RoundLookBalanceValue(controls[0].value, 100.0f);
  result.temperature = detail::RoundLookBalanceValue(controls[1].value, 10.0f);
  result.tint = detail::RoundLookBalanceValue(controls[2].value, 10.0f);
  result.contrast = detail::RoundLookBalanceValue(controls[3].value, 10.0f);
  result.warmthAfter = m.warmth;
  result.greenAfter = m.green;
  result.midtoneAfter = m.middle;
  result.rangeAfter = m.high - m.low;
  result.solved = true;
  return result;
}

namespace detail {
float RoundLookBalanceValue(float value, float scale) { return std::round(value * scale) / scale; }
}  // namespace detail

LookPayload LookBalancePayload(const LookBalanceResult& result) {
  LookPayload payload = LookPayload::Defaults();
  const std::array<std::pair<const wchar_t*, float>, 4> values = {{
      {L"Temperature", result.temperature},
      {L"Tint", result.tint},
      {L"Exposure", result.exposure},
      {L"Contrast", result.contrast},
  }};
  for (const auto& [key, value] : values) {
    const LookParamDesc* row = FindLookParam(key);
    if (row != nullptr && row->slot >= 0 && row->slot < kLookSlotCount) {
      payload.slots[static_cast<size_t>(row->slot)] = value;
    }
  }
  return payload;
}

}  // namespace zo::look
