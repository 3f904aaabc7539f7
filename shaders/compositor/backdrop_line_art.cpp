#include "shaders/compositor/backdrop_line_art.h"

#include <cmath>
#include <initializer_list>

#include "shaders/compositor/effect_math.h"

namespace shaders::compositor {

using namespace fx;

namespace {

constexpr float kPi = 3.14159265358979f;

float Slot(const MetalEffect& e, int n) { return e.parameters[n / 4][n % 4]; }
// Generator parameter i sits in slot 6 + i.
float Param(const MetalEffect& e, int i) { return Slot(e, 6 + i); }
// An option control: rounded to nearest and clamped; NaN gives `lo`.
int Option(float v, float lo, float hi) { return static_cast<int>(Clamp(std::round(v), lo, hi)); }

float Len(Float2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
Float2 Sub(Float2 a, Float2 b) { return {a.x - b.x, a.y - b.y}; }
float Chebyshev(Float2 a, Float2 b) { return Max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)); }
float Mask(float edge, float feather, float distance) {
  // A mark whose geometry is undefined (a NaN phase or control) draws
  // nothing rather than covering the frame.
  const float t = (distance - edge) / feather;
  if (!(t == t)) return 0.0f;
  return 1.0f - Smooth(edge, edge + feather, distance);
}

struct Segment {
  float x0, y0, x1, y1;
};

// Glyph strokes in a box of +-0.28 by +-0.50 of the height, y down.
constexpr Segment kGlyphR[] = {{-0.28f, -0.5f, -0.28f, 0.5f}, {-0.28f, -0.5f, 0.28f, -0.5f},
                               {0.28f, -0.5f, 0.28f, 0.0f},   {-0.28f, 0.0f, 0.28f, 0.0f},
                               {0.0f, 0.0f, 0.28f, 0.5f}};
constexpr Segment kGlyphE[] = {{-0.28f, -0.5f, -0.28f, 0.5f},
                               {-0.28f, -0.5f, 0.28f, -0.5f},
                               {-0.28f, 0.0f, 0.16f, 0.0f},
                               {-0.28f, 0.5f, 0.28f, 0.5f}};
constexpr Segment kGlyphC[] = {
    {-0.28f, -0.5f, -0.28f, 0.5f}, {-0.28f, -0.5f, 0.28f, -0.5f}, {-0.28f, 0.5f, 0.28f, 0.5f}};
constexpr Segment kGlyphA[] = {{-0.28f, -0.5f, -0.28f, 0.5f},
                               {0.28f, -0.5f, 0.28f, 0.5f},
                               {-0.28f, -0.5f, 0.28f, -0.5f},
                               {-0.28f, 0.0f, 0.28f, 0.0f}};
constexpr Segment kGlyphM[] = {{-0.28f, -0.5f, -0.28f, 0.5f},
                               {0.28f, -0.5f, 0.28f, 0.5f},
                               {-0.28f, -0.5f, 0.0f, 0.1f},
                               {0.0f, 0.1f, 0.28f, -0.5f}};

template <std::size_t N>
float Strokes(Float2 point, const Segment (&segments)[N], float height, float halfWidth, float feather) {
  float mask = 0.0f;
  for (const Segment& s : segments) {
    mask = Max(mask, BackdropLineMask(point, {s.x0 * height, s.y0 * height}, {s.x1 * height, s.y1 * height},
                                      halfWidth, feather));
  }
  return mask;
}

// The seven segments: top, upper right, lower right, bottom, lower left,
// upper left, middle; and which digits light each.
constexpr Segment kDigitSegments[] = {{-0.26f, -0.48f, 0.26f, -0.48f}, {0.26f, -0.48f, 0.26f, 0.0f},
                                      {0.26f, 0.0f, 0.26f, 0.48f},     {-0.26f, 0.48f, 0.26f, 0.48f},
                                      {-0.26f, 0.0f, -0.26f, 0.48f},   {-0.26f, -0.48f, -0.26f, 0.0f},
                                      {-0.26f, 0.0f, 0.26f, 0.0f}};
// Bit d set: digit d lights the segment.
constexpr std::uint32_t kDigitLit[] = {
    0x3FF & ~((1u << 1) | (1u << 4)),              // top
    0x3FF & ~((1u << 5) | (1u << 6)),              // upper right
    0x3FF & ~(1u << 2),                            // lower right
    0x3FF & ~((1u << 1) | (1u << 4) | (1u << 7)),  // bottom
    (1u << 0) | (1u << 2) | (1u << 6) | (1u << 8),  // lower left
    (1u << 0) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 8) | (1u << 9),  // upper left
    0x3FF & ~((1u << 0) | (1u << 1) | (1u << 7)),   // middle
};

// The frame measured against its shorter side.
struct LineArtFrame {
  Float2 q;     // the sample, framed
  Float2 half;  // half the frame
  float pixel = 0.0f, feather = 0.0f;
  float seed = 0.0f, phase = 0.0f;
};

LineArtFrame Frame(const MetalEffect& e, Float2 uv, Float2 size) {
  LineArtFrame f;
  const float shorter = Max(1.0f, Min(size.x, size.y));
  const float angle = Slot(e, 7) * (kPi / 180.0f);
  const float c = std::cos(angle), s = std::sin(angle);
  const float scale = Max(0.1f, Slot(e, 6) / 100.0f);
  const float x = (uv.x - 0.5f + Slot(e, 8) / 100.0f) * size.x / shorter;
  const float y = (uv.y - 0.5f + Slot(e, 9) / 100.0f) * size.y / shorter;
  f.q = {(x * c - y * s) * scale, (x * s + y * c) * scale};
  f.half = {0.5f * size.x / shorter, 0.5f * size.y / shorter};
  f.pixel = 1.0f / shorter;
  f.feather = 1.25f * f.pixel;
  f.seed = Slot(e, 4) + Slot(e, 10);
  f.phase = Slot(e, 5);
  return f;
}

// A line weight in pixels as a half width: never below half a pixel.
float HalfWidth(float weight, float pixel) { return Max(0.5f, weight / 2.0f) * pixel; }

BackdropMarks FieldRecorder(const MetalEffect& e, const LineArtFrame& f, bool cull) {
  BackdropMarks m;
  const Float2 q = f.q;
  const float feather = f.feather;
  const int layout = Option(Param(e, 6), 0.0f, 2.0f);
  const float inset = Clamp(Param(e, 7), 2.0f, 14.0f) / 100.0f;
  const float hw = HalfWidth(Param(e, 8), f.pixel);
  const int readout = Option(Param(e, 9), 0.0f, 2.0f);
  const bool meters = Param(e, 10) >= 0.5f;
  const float activity = Sat(Param(e, 11) / 100.0f);
  const Float2 edge{Max(f.half.x - inset, 0.08f), Max(f.half.y - inset, 0.08f)};
  const float slack = hw + 2.0f * feather;

  // Corner brackets: two strokes each, running inward from the corner tip.
  const float length = (0.055f + 0.015f * static_cast<float>(layout)) *
                       (0.90f + 0.20f * Sat(CreativeHash21(f.seed + 71.0f, f.seed + 193.0f)));
  for (int corner = 0; corner < 4; ++corner) {
    const float sx = corner % 2 == 0 ? -1.0f : 1.0f, sy = corner < 2 ? -1.0f : 1.0f;
    const Float2 tip{sx * edge.x, sy * edge.y};
    if (cull && Chebyshev(q, tip) > length + slack) continue;
    const Float2 local = Sub(q, tip);
    BackdropAccumulate(m, BackdropLineMask(local, {0.0f, 0.0f}, {-sx * length, 0.0f}, hw, feather), 0.55f);
    BackdropAccumulate(m, BackdropLineMask(local, {0.0f, 0.0f}, {0.0f, -sy * length}, hw, feather), 0.55f);
  }

  // The recording light, on a four-second pulse, and REC beside it.
  const Float2 light{-edge.x + 0.015f, -edge.y + 0.025f};
  if (!cull || Chebyshev(q, {light.x + 0.035f, light.y}) <= 0.065f + slack) {
    const float pulse =
        0.72f + 0.28f * (0.5f + 0.5f * std::cos(kPi / 2.0f * f.phase + 0.13f * f.seed));
    BackdropAccumulate(m, BackdropCircleFill(Sub(q, light), 0.0065f, feather) * pulse, Lerp(0.55f, 1.0f, pulse));
    const float offsets[3] = {0.021f, 0.043f, 0.065f};
    for (std::uint32_t g = 0; g < 3; ++g) {
      BackdropAccumulate(m, BackdropGlyphMask(Sub(q, {light.x + offsets[g], light.y}), g, 0.040f, hw, feather),
                         0.55f);
    }
  }

  // The minutes:seconds readout on the centre line of the top row.
  if (readout < 2 && (!cull || Chebyshev(q, {0.0f, light.y}) <= 0.06f + slack)) {
    std::uint32_t seconds = 12;
    if (readout == 0) {
      // floor(phase modulo 4): the first and last frames of the loop agree.
      const float wrapped = f.phase - 4.0f * std::floor(f.phase / 4.0f);
      seconds = SaturatingUint(std::floor(wrapped));
      if (seconds > 3) seconds = 3;
    }
    const float at[4] = {-0.034f, -0.012f, 0.012f, 0.034f};
    for (std::uint32_t slot = 0; slot < 4; ++slot) {
      BackdropAccumulate(
          m, BackdropDigitMask(Sub(q, {at[slot], light.y}), BackdropClockDigit(slot, 0, seconds), 0.040f, hw, feather),
          0.55f);
    }
    for (float dy : {-0.008f, 0.008f}) {
      BackdropAccumulate(m, BackdropCircleFill(Sub(q, {0.0f, light.y + dy}), Max(hw, 0.0025f), feather), 0.55f);
    }
  }

  // Standard and Detailed: a battery at the top right.
  if (layout >= 1) {
    const Float2 battery{edge.x - 0.036f, -edge.y + 0.025f};
    if (!cull || Chebyshev(q, battery) <= 0.0175f + slack) {
      const Float2 local = Sub(q, battery);
      BackdropAccumulate(m, BackdropBoxStroke(local, {0.0125f, 0.0055f}, hw, feather), 0.55f);
      BackdropAccumulate(m, BackdropBoxFill(Sub(local, {0.0145f, 0.0f}), {0.002f, 0.0025f}, feather), 0.55f);
      BackdropAccumulate(m, BackdropBoxFill(Sub(local, {-0.003f, 0.0f}), {0.0075f, 0.0025f}, feather), 0.55f);
    }
  }

  // Audio meters standing on the bottom-left edge.
  if (meters) {
    const float base = edge.y - 0.012f;
    for (int i = 0; i < 3; ++i) {
      const float fi = static_cast<float>(i);
      const float x = -edge.x + 0.012f + 0.012f * fi;
      if (cull && (std::fabs(q.x - x) > 0.004f + slack || q.y < base - 0.057f - slack || q.y > base + slack)) {
        continue;
      }
      const float swing = 0.5f + 0.5f * std::sin(kPi / 2.0f * f.phase * (fi + 1.0f) + 0.13f * f.seed + 1.7f * fi);
      // A NaN phase leaves the bar at rest rather than unbounded.
      const float level = Sat(Lerp(0.28f, 0.22f + 0.78f * swing, activity));
      const float height = 0.012f + 0.045f * level;
      BackdropAccumulate(m, BackdropBoxFill(Sub(q, {x, base - height / 2.0f}), {0.004f, height / 2.0f}, feather),
                         i == 2 ? 1.0f : 0.55f);
    }
  }

  // Detailed: four focus marks around the centre, at 72 % strength.
  if (layout == 2 && (!cull || Chebyshev(q, {0.0f, 0.0f}) <= 0.055f + 0.019f + slack)) {
    const float h = 0.019f;
    BackdropAccumulate(m, BackdropLineMask(q, {-0.055f, -h}, {-0.055f, h}, hw, feather) * 0.72f, 0.55f);
    BackdropAccumulate(m, BackdropLineMask(q, {0.055f, -h}, {0.055f, h}, hw, feather) * 0.72f, 0.55f);
    BackdropAccumulate(m, BackdropLineMask(q, {-h, -0.055f}, {h, -0.055f}, hw, feather) * 0.72f, 0.55f);
    BackdropAccumulate(m, BackdropLineMask(q, {-h, 0.055f}, {h, 0.055f}, hw, feather) * 0.72f, 0.55f);
  }
  return m;
}

BackdropMarks LongRangeScope(const MetalEffect& e, const LineArtFrame& f, bool cull) {
  BackdropMarks m;
  const float feather = f.feather;
  const int reticle = Option(Param(e, 6), 0.0f, 2.0f);
  const float vignette = Sat(Param(e, 7) / 100.0f);
  const float hw = HalfWidth(Param(e, 8), f.pixel);
  const float sway = Sat(Param(e, 9) / 100.0f);
  const float rate = Clamp(Param(e, 10), 4.0f, 24.0f);
  const float glint = Sat(Param(e, 11) / 100.0f);
  const float slack = hw + 2.0f * feather;
  // The whole lens sways on the breathing cycle.
  const float breath = 2.0f * kPi * rate / 60.0f * f.phase + 0.13f * f.seed;
  const Float2 centre{0.04f * sway * std::sin(breath), 0.02f * sway * std::sin(2.0f * breath)};
  const Float2 q = Sub(f.q, centre);
  const float radius = Min(f.half.x, f.half.y) - 0.035f;
  const float r = Len(q);

  // Outside the lens the picture darkens toward ramp 0.
  if (vignette > 0.0f) BackdropAccumulate(m, (1.0f - BackdropCircleFill(q, radius, feather)) * vignette, 0.0f);
  if (!cull || std::fabs(r - radius) <= 0.0305f + slack) {
    BackdropAccumulate(m, BackdropCircleStroke(q, radius, hw, feather), 0.55f);
    BackdropAccumulate(m, BackdropCircleStroke(q, radius - 0.03f, hw, feather) * 0.6f, 0.55f);
  }

  // The cross, open at the centre, with ticks every 0.105 of the radius.
  const float gap = reticle == 1 ? 0.024f : 0.052f;
  if (!cull || Min(std::fabs(q.x), std::fabs(q.y)) <= 0.008f + slack) {
    const Float2 arms[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const Float2& a : arms) {
      BackdropAccumulate(m, BackdropLineMask(q, {a.x * gap, a.y * gap}, {a.x * radius, a.y * radius}, hw, feather),
                         0.55f);
      if (reticle == 0) continue;
      for (int k = 1; k * 0.105f * radius < radius; ++k) {
        const float at = static_cast<float>(k) * 0.105f * radius;
        if (at <= gap) continue;
        const Float2 c{a.x * at, a.y * at};
        const Float2 across{a.y * 0.008f, a.x * 0.008f};
        BackdropAccumulate(m, BackdropLineMask(q, Sub(c, across), {c.x + across.x, c.y + across.y}, hw, feather),
                           0.55f);
      }
    }
  }
  // Range Marks: four bars below the centre.
  if (reticle == 2 && (!cull || Chebyshev(q, {0.0f, 0.12f}) <= 0.07f + slack)) {
    for (int k = 0; k < 4; ++k) {
      const float fk = static_cast<float>(k);
      const float y = 0.06f + 0.04f * fk, half = 0.03f - 0.005f * fk;
      BackdropAccumulate(m, BackdropLineMask(q, {-half, y}, {half, y}, hw, feather), 0.55f);
    }
  }
  // A glint travels the rim at pi/3 radians a second.
  if (glint > 0.0f) {
    const float angle = kPi / 3.0f * f.phase + f.seed;
    const Float2 at{radius * std::cos(angle), radius * std::sin(angle)};
    if (!cull || Chebyshev(q, at) <= 0.02f + 2.0f * feather) {
      BackdropAccumulate(m, BackdropCircleFill(Sub(q, at), 0.02f, feather) * glint, Lerp(0.55f, 1.0f, glint));
    }
  }
  return m;
}

BackdropMarks Watchtower(const MetalEffect& e, const LineArtFrame& f, bool cull) {
  BackdropMarks m;
  const Float2 q = f.q;
  const float feather = f.feather;
  const int layout = Option(Param(e, 6), 0.0f, 2.0f);
  const std::uint32_t camera = static_cast<std::uint32_t>(Option(Param(e, 7), 1.0f, 99.0f));
  const int timestamp = Option(Param(e, 8), 0.0f, 2.0f);
  const bool scan = Param(e, 9) >= 0.5f;
  const int boxes = Option(Param(e, 10), 0.0f, 2.0f);
  const float interference = Sat(Param(e, 11) / 100.0f);
  const float hw = 0.5f * f.pixel;  // one-pixel lines
  const float slack = hw + 2.0f * feather;
  const Float2 edge{Max(f.half.x - 0.045f, 0.08f), Max(f.half.y - 0.045f, 0.08f)};

  // Corner guides, and with Evidence a tick at the middle of each edge.
  const float length = layout == 0 ? 0.035f : (layout == 1 ? 0.055f : 0.075f);
  for (int corner = 0; corner < 4; ++corner) {
    const float sx = corner % 2 == 0 ? -1.0f : 1.0f, sy = corner < 2 ? -1.0f : 1.0f;
    const Float2 tip{sx * edge.x, sy * edge.y};
    if (cull && Chebyshev(q, tip) > length + slack) continue;
    const Float2 local = Sub(q, tip);
    BackdropAccumulate(m, BackdropLineMask(local, {0.0f, 0.0f}, {-sx * length, 0.0f}, hw, feather), 0.55f);
    BackdropAccumulate(m, BackdropLineMask(local, {0.0f, 0.0f}, {0.0f, -sy * length}, hw, feather), 0.55f);
  }
  if (layout == 2) {
    const Float2 ticks[4][2] = {{{0.0f, -edge.y}, {0.0f, -edge.y + 0.02f}},
                                {{0.0f, edge.y}, {0.0f, edge.y - 0.02f}},
                                {{-edge.x, 0.0f}, {-edge.x + 0.02f, 0.0f}},
                                {{edge.x, 0.0f}, {edge.x - 0.02f, 0.0f}}};
    for (const auto& t : ticks) {
      if (cull && Chebyshev(q, t[0]) > 0.02f + slack) continue;
      BackdropAccumulate(m, BackdropLineMask(q, t[0], t[1], hw, feather), 0.55f);
    }
  }

  // CAM and the camera number at the top left.
  const float top = -edge.y + 0.03f;
  if (!cull || Chebyshev(q, {-edge.x + 0.055f, top}) <= 0.05f + slack) {
    const std::uint32_t letters[3] = {2, 3, 4};
    for (int i = 0; i < 3; ++i) {
      BackdropAccumulate(
          m, BackdropGlyphMask(Sub(q, {-edge.x + 0.02f + 0.016f * static_cast<float>(i), top}), letters[i], 0.025f,
                               hw, feather),
          0.55f);
    }
    BackdropAccumulate(m, BackdropDigitMask(Sub(q, {-edge.x + 0.075f, top}), camera / 10, 0.025f, hw, feather), 0.55f);
    BackdropAccumulate(m, BackdropDigitMask(Sub(q, {-edge.x + 0.09f, top}), camera % 10, 0.025f, hw, feather), 0.55f);
  }
  // The status light pulses once a second.
  const Float2 status{edge.x - 0.02f, top};
  if (!cull || Chebyshev(q, status) <= 0.006f + 2.0f * feather) {
    const float pulse = 0.5f + 0.5f * std::cos(2.0f * kPi * f.phase);
    BackdropAccumulate(m, BackdropCircleFill(Sub(q, status), 0.006f, feather) * pulse, 1.0f);
  }
  // A minutes:seconds counter at the bottom left, looping every five seconds.
  const float bottom = edge.y - 0.03f;
  if (timestamp < 2 && (!cull || Chebyshev(q, {-edge.x + 0.05f, bottom}) <= 0.05f + slack)) {
    std::uint32_t seconds = 12;
    if (timestamp == 0) {
      const float wrapped = f.phase - 5.0f * std::floor(f.phase / 5.0f);
      seconds = SaturatingUint(std::floor(wrapped));
      if (seconds > 4) seconds = 4;
    }
    const float at[4] = {0.02f, 0.036f, 0.064f, 0.08f};
    for (std::uint32_t slot = 0; slot < 4; ++slot) {
      BackdropAccumulate(m,
                         BackdropDigitMask(Sub(q, {-edge.x + at[slot], bottom}), BackdropClockDigit(slot, 0, seconds),
                                           0.025f, hw, feather),
                         0.55f);
    }
    for (float dy : {-0.005f, 0.005f}) {
      BackdropAccumulate(m, BackdropCircleFill(Sub(q, {-edge.x + 0.05f, bottom + dy}), 0.0015f, feather), 0.55f);
    }
  }
  // The scan line sweeps the height.
  if (scan) {
    const float y = 0.92f * edge.y * std::sin(0.4f * kPi * f.phase);
    if (!cull || std::fabs(q.y - y) <= slack) {
      BackdropAccumulate(m, BackdropLineMask(q, {-edge.x, y}, {edge.x, y}, hw, feather) * 0.5f, 0.55f);
    }
  }
  // Detection boxes at seeded places, fading on a five-second cycle.
  const int count = boxes == 0 ? 0 : (boxes == 1 ? 1 : 3);
  for (int i = 0; i < count; ++i) {
    const float fi = static_cast<float>(i);
    const Float2 c{(CreativeHash21(f.seed + 11.0f * fi, 3.0f) - 0.5f) * 1.2f * edge.x,
                   (CreativeHash21(f.seed + 7.0f, 5.0f + 13.0f * fi) - 0.5f) * 1.2f * edge.y};
    const Float2 half{0.06f + 0.06f * CreativeHash21(fi, f.seed + 29.0f),
                      0.05f + 0.05f * CreativeHash21(f.seed + 31.0f, fi)};
    if (cull && Chebyshev(q, c) > Max(half.x, half.y) + slack) continue;
    const float fade = 0.5f + 0.5f * std::cos(2.0f * kPi * (f.phase / 5.0f + fi / 3.0f));
    BackdropAccumulate(m, BackdropBoxStroke(Sub(q, c), half, hw, feather) * fade, i == 0 ? 1.0f : 0.55f);
  }
  // Interference: three seeded strokes, gated by a sine of the phase.
  if (interference > 0.0f) {
    for (int i = 0; i < 3; ++i) {
      const float fi = static_cast<float>(i);
      const float gate = Step(0.6f, std::sin(2.3f * f.phase + 1.7f * fi + f.seed));
      const float y = (CreativeHash21(f.seed + 3.0f * fi, 41.0f) - 0.5f) * 2.0f * edge.y;
      const float x0 = (CreativeHash21(43.0f + fi, f.seed) - 0.5f) * 2.0f * edge.x;
      if (cull && std::fabs(q.y - y) > 2.0f * hw + slack) continue;
      BackdropAccumulate(m, BackdropLineMask(q, {x0, y}, {x0 + 0.3f, y}, 2.0f * hw, feather) * gate * interference,
                         0.55f);
    }
  }
  return m;
}

BackdropMarks NeonCircuit(const MetalEffect& e, const LineArtFrame& f, bool cull) {
  BackdropMarks m;
  const Float2 q = f.q;
  const float feather = f.feather;
  const int geometry = Option(Param(e, 6), 0.0f, 2.0f);
  const int nodes = Option(Param(e, 7), 4.0f, 24.0f);
  const float hw = HalfWidth(Param(e, 8), f.pixel);
  const float glow = Sat(Param(e, 9) / 100.0f);
  const float width = Clamp(Param(e, 10), 2.0f, 30.0f) / 100.0f;
  const float trail = Sat(Param(e, 11) / 100.0f);
  const Float2 half{Max(f.half.x - 0.055f, 0.02f), Max(f.half.y - 0.055f, 0.02f)};
  const float broad = hw + 0.010f * glow;
  const float reach = Max(broad, 0.008f) + 2.0f * feather;
  if (cull && std::fabs(BackdropBoxSignedDistance(q, half)) > reach + 0.035f) return m;

  // The pulse laps the perimeter every four seconds.
  const float pulseAt = Frac(0.25f * f.phase + 0.0007f * f.seed);
  auto lit = [&](float along) {
    const float behind = Frac(pulseAt - along);  // how far the point trails the pulse
    const float d = Min(behind, 1.0f - behind) / width;
    const float tail = trail * std::exp(-behind / Max(0.02f, 0.25f * trail));
    return Max(std::exp(-d * d), tail);
  };
  const float here = lit(BackdropPerimeterCoordinate(q, half));

  float trace, wide;
  if (geometry == 0) {
    trace = BackdropRoundedBoxStroke(q, half, 0.035f, hw, feather);
    wide = BackdropRoundedBoxStroke(q, half, 0.035f, broad, feather);
  } else {
    trace = BackdropBoxStroke(q, half, hw, feather);
    wide = BackdropBoxStroke(q, half, broad, feather);
    if (geometry == 2) {
      // Bracketed: only the corners.
      const bool corner = std::fabs(q.x) >= half.x - 0.085f && std::fabs(q.y) >= half.y - 0.085f;
      if (!corner) trace = wide = 0.0f;
    }
  }
  BackdropAccumulate(m, trace * 0.22f, 0.55f);
  BackdropAccumulate(m, wide * here * 0.45f * (glow > 0.0f ? 1.0f : 0.0f), 1.0f);
  BackdropAccumulate(m, trace * here, 1.0f);

  // Nodes sit evenly on the perimeter and swell as the pulse passes.
  for (int k = 0; k < nodes; ++k) {
    const float along = static_cast<float>(k) / static_cast<float>(nodes);
    const Float2 at = BackdropPerimeterPoint(along, half);
    if (cull && Chebyshev(q, at) > 0.008f + 2.0f * feather) continue;
    const float swell = lit(along);
    BackdropAccumulate(m, BackdropCircleFill(Sub(q, at), 0.0035f + 0.0045f * swell, feather),
                       swell > 0.5f ? 1.0f : 0.55f);
  }
  return m;
}

// One hand-drawn mark of Ink Notes, `local` relative to its centre; `size`
// its half extent.
float InkMark(int kind, Float2 local, float size, float hw, float feather) {
  const float s = size;
  switch (kind) {
    case 0: {  // an ellipse ring, 1 by 0.6
      const float d = std::fabs(Len({local.x, local.y / 0.6f}) - s) * 0.6f;
      return Mask(hw, feather, d);
    }
    case 1:  // a tick
      return Max(BackdropLineMask(local, {-0.5f * s, 0.0f}, {-0.15f * s, 0.35f * s}, hw, feather),
                 BackdropLineMask(local, {-0.15f * s, 0.35f * s}, {0.6f * s, -0.5f * s}, hw, feather));
    case 2: {  // an underline wave
      const float x = Clamp(local.x, -s, s);
      const float wave = 0.3f * s + 0.08f * s * std::sin(6.0f * x / s);
      return Mask(hw, feather, Len({local.x - x, local.y - wave}));
    }
    case 3:  // a bracket
      return Max(Max(BackdropLineMask(local, {-0.4f * s, -0.7f * s}, {-0.7f * s, -0.7f * s}, hw, feather),
                     BackdropLineMask(local, {-0.7f * s, -0.7f * s}, {-0.7f * s, 0.7f * s}, hw, feather)),
                 BackdropLineMask(local, {-0.7f * s, 0.7f * s}, {-0.4f * s, 0.7f * s}, hw, feather));
    default: {  // a six-ray burst
      float mask = 0.0f;
      for (int k = 0; k < 6; ++k) {
        const float a = static_cast<float>(k) * (kPi / 3.0f);
        const Float2 dir{std::cos(a), std::sin(a)};
        mask = Max(mask, BackdropLineMask(local, {0.35f * s * dir.x, 0.35f * s * dir.y}, {s * dir.x, s * dir.y}, hw,
                                          feather));
      }
      return mask;
    }
  }
}

BackdropMarks InkNotes(const MetalEffect& e, const LineArtFrame& f, bool cull) {
  BackdropMarks m;
  const Float2 q = f.q;
  const float feather = f.feather;
  const int style = Option(Param(e, 6), 0.0f, 2.0f);
  const int amount = Option(Param(e, 7), 1.0f, 8.0f);
  const float hw = Max(1.0f, Param(e, 8)) * f.pixel / 2.0f;
  const float roughness = Sat(Param(e, 9) / 100.0f);
  const float hold = Sat(Param(e, 10) / 100.0f);
  const int motion = Option(Param(e, 11), 0.0f, 2.0f);
  const float holdEnd = Min(0.90f, 0.46f + 0.44f * hold);
  const float slack = hw + 2.0f * feather + 0.0045f;
  const Float2 zones[4] = {{-0.25f, -0.2f}, {0.25f, -0.2f}, {-0.25f, 0.2f}, {0.25f, 0.2f}};
  for (int i = 0; i < amount; ++i) {
    const float fi = static_cast<float>(i);
    const Float2 centre{zones[i % 4].x + (CreativeHash21(f.seed + fi, 7.0f) - 0.5f) * 0.12f,
                        zones[i % 4].y + (CreativeHash21(13.0f, f.seed + fi) - 0.5f) * 0.12f};
    const float size = 0.070f + 0.024f * Sat(CreativeHash21(f.seed, fi + 3.0f));
    // The ring's distance is measured in its squashed frame, so its reach
    // across is the stroke over 0.6.
    if (cull && Chebyshev(q, centre) > size + 2.0f * slack) continue;
    const int kind = (i + 2 * style) % 5;
    // Each mark runs its own six-second loop, offset by 0.11.
    const float u = Frac(f.phase / 6.0f + 0.11f * fi);
    const float along = Sat((q.x - centre.x + size) / (2.0f * size));  // drawn left to right
    float visible = 1.0f, strength = 1.0f;
    if (motion < 2) {
      visible = Sat(u / 0.28f);
      const float after = Sat((u - holdEnd) / (1.0f - holdEnd));
      if (motion == 0) {
        visible = Min(visible, 1.0f - after);  // erased back
      } else {
        strength = 1.0f - after;  // faded
      }
    }
    if (!(along <= visible) || !(visible > 0.0f)) continue;
    // Roughness wobbles the stroke.
    const float wobble = 0.0045f * roughness * std::sin(37.0f * along + f.seed + 2.3f * fi);
    const Float2 local{q.x - centre.x, q.y - centre.y + wobble};
    const float mask = InkMark(kind, local, size, hw, feather) * strength;
    BackdropAccumulate(m, mask, i % 3 == 2 ? 1.0f : 0.55f);
    if (motion == 2) {
      // Gentle Trace: a highlight runs along the mark.
      const float d = (along - u) / 0.08f;
      BackdropAccumulate(m, mask * std::exp(-d * d), 1.0f);
    }
  }
  return m;
}

BackdropMarks GildedGarden(const MetalEffect& e, const LineArtFrame& f, bool cull) {
  BackdropMarks m;
  const Float2 q = f.q;
  const float feather = f.feather;
  const int ornament = Option(Param(e, 6), 0.0f, 2.0f);
  const int coverageOption = Option(Param(e, 7), 0.0f, 2.0f);
  const int leaves = Option(Param(e, 8), 3.0f, 8.0f);
  const float hw = HalfWidth(Param(e, 9), f.pixel);
  const float motion = Sat(Param(e, 10) / 100.0f);
  const float shimmer = Sat(Param(e, 11) / 100.0f);
  const float bends[3] = {0.68f, 0.84f, 0.56f};
  const Float2 leafRadii[3] = {{0.024f, 0.010f}, {0.026f, 0.007f}, {0.030f, 0.012f}};
  const Float2 radii = leafRadii[ornament];
  const float length = coverageOption == 2 ? 0.38f : 0.27f;
  const float reach = 0.018f + radii.x + 6.0f * feather + hw;
  // Top left, top right, bottom left, bottom right.
  const bool active[4] = {coverageOption == 1, true, coverageOption != 2, coverageOption != 0};
  const float shimmerAt = Frac(f.phase / 8.0f + 0.0007f * f.seed);
  for (int corner = 0; corner < 4; ++corner) {
    if (!active[corner]) continue;
    const float sx = corner % 2 == 0 ? -1.0f : 1.0f, sy = corner < 2 ? -1.0f : 1.0f;
    const Float2 c{sx * (f.half.x - 0.035f), sy * (f.half.y - 0.035f)};
    const float bend =
        bends[ornament] + 0.12f * (Sat(CreativeHash21(f.seed + 5.0f * static_cast<float>(corner), 61.0f)) - 0.5f);
    // The stem: inward by the length, rising by the bend, with an arch.
    auto stem = [&](float s) {
      return Float2{c.x - sx * length * s, c.y - sy * (0.5f * bend * length * s + 0.028f * std::sin(kPi * s))};
    };
    const Float2 far = stem(1.0f);
    const float rise = 0.5f * bend * length + 0.028f;
    if (cull && (q.x < Min(c.x, far.x) - reach || q.x > Max(c.x, far.x) + reach ||
                 q.y < Min(c.y, c.y - sy * rise) - reach || q.y > Max(c.y, c.y - sy * rise) + reach)) {
      continue;
    }
    for (int k = 0; k < 6; ++k) {
      BackdropAccumulate(m,
                         BackdropLineMask(q, stem(static_cast<float>(k) / 6.0f), stem(static_cast<float>(k + 1) / 6.0f),
                                          hw, feather),
                         0.55f);
    }
    for (int j = 0; j < leaves; ++j) {
      const float fj = static_cast<float>(j);
      const float s = (fj + 0.5f) / static_cast<float>(leaves);
      const Float2 at = stem(s);
      const Float2 ahead = stem(s + 0.01f);
      const float heading = std::atan2(ahead.y - at.y, ahead.x - at.x);
      const float side = j % 2 == 0 ? 1.0f : -1.0f;
      const Float2 centre{at.x - std::sin(heading) * 0.018f * side, at.y + std::cos(heading) * 0.018f * side};
      if (cull && Chebyshev(q, centre) > radii.x + 6.0f * feather + hw) continue;
      const float sway = 0.085f * motion * std::sin(2.0f * kPi * f.phase / 8.0f + 1.3f * fj + 0.5f * f.seed);
      const float angle = heading + side * 0.82f + sway;
      const float ca = std::cos(angle), sa = std::sin(angle);
      const Float2 d = Sub(q, centre);
      const Float2 local{d.x * ca + d.y * sa, -d.x * sa + d.y * ca};
      const float body = BackdropEllipseFill(local, radii, feather);
      const float along = s - shimmerAt;
      const float lift = shimmer * std::exp(-(along / 0.08f) * (along / 0.08f));
      BackdropAccumulate(m, body, Lerp(0.30f, 1.0f, lift));
      BackdropAccumulate(m, BackdropLineMask(local, {-radii.x, 0.0f}, {radii.x, 0.0f}, hw, feather) * body, 0.55f);
    }
  }
  return m;
}

}  // namespace

float BackdropLineMask(Float2 point, Float2 from, Float2 to, float halfWidth, float feather) {
  const Float2 ab = Sub(to, from), ap = Sub(point, from);
  // A degenerate segment counts as length 1e-4.
  const float lengthSquared = Max(ab.x * ab.x + ab.y * ab.y, 1e-8f);
  const float t = Sat((ap.x * ab.x + ap.y * ab.y) / lengthSquared);
  return Mask(halfWidth, feather, Len({ap.x - ab.x * t, ap.y - ab.y * t}));
}

float BackdropCircleFill(Float2 point, float radius, float feather) { return Mask(radius, feather, Len(point)); }

float BackdropCircleStroke(Float2 point, float radius, float halfWidth, float feather) {
  return Mask(halfWidth, feather, std::fabs(Len(point) - radius));
}

float BackdropEllipseFill(Float2 point, Float2 radii, float feather) {
  const float rx = Max(radii.x, 1e-5f), ry = Max(radii.y, 1e-5f);
  return Mask(1.0f, feather / Min(rx, ry), Len({point.x / rx, point.y / ry}));
}

float BackdropBoxSignedDistance(Float2 point, Float2 halfSize) {
  const float dx = std::fabs(point.x) - halfSize.x, dy = std::fabs(point.y) - halfSize.y;
  return Len({Max(dx, 0.0f), Max(dy, 0.0f)}) + Min(Max(dx, dy), 0.0f);
}

float BackdropBoxFill(Float2 point, Float2 halfSize, float feather) {
  return Mask(0.0f, feather, BackdropBoxSignedDistance(point, halfSize));
}

float BackdropBoxStroke(Float2 point, Float2 halfSize, float halfWidth, float feather) {
  return Mask(halfWidth, feather, std::fabs(BackdropBoxSignedDistance(point, halfSize)));
}

float BackdropRoundedBoxStroke(Float2 point, Float2 halfSize, float radius, float halfWidth, float feather) {
  const float d = BackdropBoxSignedDistance(point, {halfSize.x - radius, halfSize.y - radius}) - radius;
  return Mask(halfWidth, feather, std::fabs(d));
}

float BackdropGlyphMask(Float2 point, std::uint32_t glyph, float height, float halfWidth, float feather) {
  const float grow = halfWidth + 2.0f * feather;
  if (std::fabs(point.x) > 0.28f * height + grow || std::fabs(point.y) > 0.50f * height + grow) return 0.0f;
  switch (glyph) {
    case 0:
      return Strokes(point, kGlyphR, height, halfWidth, feather);
    case 1:
      return Strokes(point, kGlyphE, height, halfWidth, feather);
    case 2:
      return Strokes(point, kGlyphC, height, halfWidth, feather);
    case 3:
      return Strokes(point, kGlyphA, height, halfWidth, feather);
    default:
      return Strokes(point, kGlyphM, height, halfWidth, feather);
  }
}

float BackdropDigitMask(Float2 point, std::uint32_t digit, float height, float halfWidth, float feather) {
  const float grow = halfWidth + 2.0f * feather;
  if (std::fabs(point.x) > 0.26f * height + grow || std::fabs(point.y) > 0.48f * height + grow) return 0.0f;
  const std::uint32_t d = digit > 9 ? 9 : digit;
  float mask = 0.0f;
  for (int s = 0; s < 7; ++s) {
    if ((kDigitLit[s] >> d & 1u) == 0) continue;
    const Segment& g = kDigitSegments[s];
    mask = Max(mask, BackdropLineMask(point, {g.x0 * height, g.y0 * height}, {g.x1 * height, g.y1 * height},
                                      halfWidth, feather));
  }
  return mask;
}

std::uint32_t BackdropClockDigit(std::uint32_t slot, std::uint32_t minutes, std::uint32_t seconds) {
  const std::uint32_t v = slot < 2 ? minutes : seconds;
  return slot % 2 == 0 ? v / 10 % 10 : v % 10;
}

float BackdropPerimeterCoordinate(Float2 point, Float2 halfSize) {
  const float hx = Max(halfSize.x, 1e-6f), hy = Max(halfSize.y, 1e-6f);
  const float total = 4.0f * (hx + hy);
  const float x = Clamp(point.x, -hx, hx), y = Clamp(point.y, -hy, hy);
  // The nearer of the horizontal and vertical edges.
  const bool horizontal = std::fabs(std::fabs(point.y) - hy) <= std::fabs(std::fabs(point.x) - hx);
  float along;
  if (horizontal) {
    along = point.y < 0.0f ? x + hx : 2.0f * hx + 2.0f * hy + (hx - x);
  } else {
    along = point.x > 0.0f ? 2.0f * hx + (y + hy) : 4.0f * hx + 2.0f * hy + (hy - y);
  }
  return along / total;
}

Float2 BackdropPerimeterPoint(float fraction, Float2 halfSize) {
  const float hx = Max(halfSize.x, 1e-6f), hy = Max(halfSize.y, 1e-6f);
  float s = Frac(fraction) * 4.0f * (hx + hy);
  if (s < 2.0f * hx) return {s - hx, -hy};
  s -= 2.0f * hx;
  if (s < 2.0f * hy) return {hx, s - hy};
  s -= 2.0f * hy;
  if (s < 2.0f * hx) return {hx - s, hy};
  s -= 2.0f * hx;
  return {-hx, hy - Min(s, 2.0f * hy)};
}

void BackdropAccumulate(BackdropMarks& marks, float mask, float rampCoordinate) {
  if (mask > marks.coverage) marks.value = rampCoordinate;
  marks.coverage = Max(marks.coverage, mask);
}

BackdropMarks BackdropLineArt(const MetalEffect& e, std::uint32_t variant, Float2 uv, Float2 size, bool cull) {
  const LineArtFrame frame = Frame(e, uv, size);
  switch (variant) {
    case 24:
      return FieldRecorder(e, frame, cull);
    case 25:
      return LongRangeScope(e, frame, cull);
    case 26:
      return Watchtower(e, frame, cull);
    case 27:
      return NeonCircuit(e, frame, cull);
    case 28:
      return InkNotes(e, frame, cull);
    case 29:
      return GildedGarden(e, frame, cull);
    default:
      return {};
  }
}

}  // namespace shaders::compositor
