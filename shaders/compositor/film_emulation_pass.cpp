// "filmEmulationPass".

#include "shaders/compositor/film_emulation_pass.h"

#include <cmath>
#include <string>

#include "shaders/compositor/blur_sampler.h"
#include "shaders/compositor/pass_kernel_entries.h"
#include "shaders/compositor/stylised_constants.h"

namespace shaders::compositor {
namespace {

std::int32_t SaturatingInt(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<std::int32_t>(v);
}

// An enumeration slot: rounded to the nearest index and clamped; NaN is 0.
std::uint32_t Choice(float v, std::uint32_t last) {
  const float r = std::floor(v + 0.5f);
  if (!(r > 0.0f)) return 0;
  return r >= static_cast<float>(last) ? last : static_cast<std::uint32_t>(r);
}

}  // namespace

std::uint32_t FilmResponseStock(float response) {
  if (!std::isfinite(response)) return 3;
  return Choice(response, 3);
}

float FilmHash(float x, float y, float seed) {
  std::uint32_t h = static_cast<std::uint32_t>(SaturatingInt(x)) * 1597334677u ^
                    static_cast<std::uint32_t>(SaturatingInt(y)) * 3812015801u ^
                    static_cast<std::uint32_t>(SaturatingInt(seed)) * 1013904223u;
  h = (h ^ (h >> 16)) * 2246822519u;
  h = (h ^ (h >> 13)) * 3266489917u;
  return static_cast<float>((h ^ (h >> 16)) & 65535u) / 65535.0f;
}

namespace detail {
namespace {

using Mat3 = float[3][3];

constexpr float kRec709ToXyz[3][3] = {
    {0.4123908f, 0.3575843f, 0.1804808f}, {0.2126390f, 0.7151687f, 0.0721923f}, {0.0193308f, 0.1191948f, 0.9505322f}};
constexpr float kXyzToRec709[3][3] = {
    {3.2409699f, -1.5373832f, -0.4986108f}, {-0.9692436f, 1.8759675f, 0.0415551f}, {0.0556301f, -0.2039770f, 1.0569715f}};
constexpr float kAwg3ToXyz[3][3] = {
    {0.638008f, 0.214704f, 0.097744f}, {0.291954f, 0.823841f, -0.115795f}, {0.002798f, -0.067034f, 1.153294f}};
constexpr float kXyzToAwg3[3][3] = {
    {1.789066f, -0.482534f, -0.200076f}, {-0.639849f, 1.396400f, 0.194432f}, {-0.041532f, 0.082335f, 0.878868f}};
constexpr float kAwg4ToXyz[3][3] = {{0.704858320f, 0.129760295f, 0.115837311f},
                                    {0.254524176f, 0.781477733f, -0.036001909f},
                                    {0.0f, 0.0f, 1.089057751f}};
constexpr float kSGamut3CineToXyz[3][3] = {{0.599083920f, 0.248925516f, 0.102446490f},
                                           {0.215075820f, 0.885068502f, -0.100144322f},
                                           {-0.032065849f, -0.027658390f, 1.148781595f}};

void Apply(const Mat3& m, float* rgb) {
  const float r = rgb[0], g = rgb[1], b = rgb[2];
  for (int i = 0; i < 3; ++i) rgb[i] = m[i][0] * r + m[i][1] * g + m[i][2] * b;
}

constexpr float kLn10 = 2.302585093f;

template <MathMode M>
float LogC3Decode(float t) {
  if (t > 0.149658f) return (detail::Exp<M>((t - 0.385537f) / 0.247190f * kLn10) - 0.052272f) / 5.555556f;
  return (t - 0.092809f) / 5.367655f;
}

template <MathMode M>
float LogC3Encode(float x) {
  if (x > 0.010591f) return 0.247190f * detail::Log<M>(5.555556f * x + 0.052272f) / kLn10 + 0.385537f;
  return 5.367655f * x + 0.092809f;
}

template <MathMode M>
float LogC4Decode(float e) {
  constexpr float a = (262144.0f - 16.0f) / 117.45f;
  constexpr float b = (1023.0f - 95.0f) / 1023.0f;
  constexpr float c = 95.0f / 1023.0f;
  if (e >= 0.0f) return (detail::Pow<M>(2.0f, 14.0f * (e - c) / b + 6.0f) - 64.0f) / a;
  const float s = (7.0f * 0.693147181f * detail::Pow<M>(2.0f, 7.0f - 14.0f * c / b)) / (a * b);
  const float t = (detail::Pow<M>(2.0f, 14.0f * (-c / b) + 6.0f) - 64.0f) / a;
  return e * s + t;
}

template <MathMode M>
float SLog3Decode(float x) {
  if (x >= 171.2102946929f / 1023.0f) return detail::Exp<M>((x * 1023.0f - 420.0f) / 261.5f * kLn10) * 0.19f - 0.01f;
  return (x * 1023.0f - 95.0f) * 0.01125f / (171.2102946929f - 95.0f);
}

// Slot n of the parameter table.
inline float Slot(const FilmConstants& k, int n) { return k.params[n / 4][n % 4]; }

inline float Luma(const float* c) { return c[0] * 0.2126f + c[1] * 0.7152f + c[2] * 0.0722f; }

inline std::uint32_t Code(float v) {
  if (!(v > 0.0f)) return 0;
  return v < 255.0f ? static_cast<std::uint32_t>(v) : 255u;
}

struct FilmSetup {
  std::uint32_t encoding, transfer, primaries, process, tone, stock;
  bool texture;
  float gauge, seed, exposureGain, warmth[3];
};

// Scene light of a straight colour: the camera-profile decode, exposure and
// warmth.
template <MathMode M>
void SceneLight(const FilmSetup& s, float* rgb) {
  if (s.encoding != 0) {
    PrimariesFromWorking(rgb, s.primaries);
    for (int i = 0; i < 3; ++i) rgb[i] = TransferToDisplay<M>(rgb[i], s.transfer);
    switch (s.encoding) {
      case 1:
        for (int i = 0; i < 3; ++i) rgb[i] = detail::Pow<M>(FloorZero(rgb[i]), 2.4f);
        break;
      case 2:
        for (int i = 0; i < 3; ++i) rgb[i] = TransferToLinear<M>(rgb[i], 0);
        break;
      case 3:
        for (int i = 0; i < 3; ++i) rgb[i] = LogC3Decode<M>(rgb[i]);
        Apply(kAwg3ToXyz, rgb);
        Apply(kXyzToRec709, rgb);
        break;
      case 4:
        for (int i = 0; i < 3; ++i) rgb[i] = LogC4Decode<M>(rgb[i]);
        Apply(kAwg4ToXyz, rgb);
        Apply(kXyzToRec709, rgb);
        break;
      case 5:
        for (int i = 0; i < 3; ++i) rgb[i] = SLog3Decode<M>(rgb[i]);
        Apply(kSGamut3CineToXyz, rgb);
        Apply(kXyzToRec709, rgb);
        break;
      default:
        break;
    }
  }
  for (int i = 0; i < 3; ++i) rgb[i] *= s.exposureGain * s.warmth[i];
}

inline void ReadStraight(const KernelTexture& t, float u, float v, float* rgb, float* alpha) {
  float texel[4];
  SampleLinear(t, ClampUnit(u), ClampUnit(v), texel);
  const float a = texel[3];
  for (int i = 0; i < 3; ++i) rgb[i] = a > 0.00001f ? texel[i] / a : texel[i];
  *alpha = a;
}

// Trilinear read of the response cube at grid position p (0..n-1 per axis).
void SampleCube(const KernelTexture& cube, std::uint32_t n, const float* p, float* out) {
  std::uint32_t i0[3], i1[3];
  float f[3];
  const float last = static_cast<float>(n - 1);
  for (int c = 0; c < 3; ++c) {
    const float q = p[c] > 0.0f ? (p[c] < last ? p[c] : last) : 0.0f;
    const float base = std::floor(q);
    i0[c] = static_cast<std::uint32_t>(base);
    i1[c] = i0[c] + 1 < n ? i0[c] + 1 : n - 1;
    f[c] = q - base;
  }
  float acc[3] = {0.0f, 0.0f, 0.0f};
  for (int corner = 0; corner < 8; ++corner) {
    const bool r = corner & 1, g = corner & 2, b = corner & 4;
    const float w = (r ? f[0] : 1.0f - f[0]) * (g ? f[1] : 1.0f - f[1]) * (b ? f[2] : 1.0f - f[2]);
    if (w == 0.0f) continue;
    float texel[4];
    LoadTexel(cube, r ? i1[0] : i0[0], (g ? i1[1] : i0[1]) + n * (b ? i1[2] : i0[2]), texel);
    for (int c = 0; c < 3; ++c) acc[c] += texel[c] * w;
  }
  for (int c = 0; c < 3; ++c) out[c] = acc[c];
}

// Grain value noise minus 0.5 at q; nearest at softness 0, smooth at 1.
float GrainNoise(float qx, float qy, float seed, float softness) {
  const float cx = std::floor(qx), cy = std::floor(qy);
  const float fx = qx - cx, fy = qy - cy;
  const float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
  const float nx = fx < 0.5f ? 0.0f : 1.0f, ny = fy < 0.5f ? 0.0f : 1.0f;
  const float wx = nx + (sx - nx) * softness, wy = ny + (sy - ny) * softness;
  const float a = FilmHash(cx, cy, seed), b = FilmHash(cx + 1.0f, cy, seed);
  const float c = FilmHash(cx, cy + 1.0f, seed), d = FilmHash(cx + 1.0f, cy + 1.0f, seed);
  const float top = a + (b - a) * wx, bottom = c + (d - c) * wx;
  return top + (bottom - top) * wy - 0.5f;
}

bool Validate(const KernelArguments& arguments, std::string* error) {
  const KernelTexture& cube = arguments.textures[2];
  if (!Usable(arguments.textures[0]) || !Usable(arguments.textures[1]) || !Usable(cube) ||
      std::uint64_t{cube.width} * cube.width != cube.height || cube.width < 2) {
    *error = "filmEmulationPass needs an input, an output and a response cube.";
    return false;
  }
  if (KernelConstants<FilmConstants>(arguments, 0) == nullptr) {
    *error = "filmEmulationPass needs its constants.";
    return false;
  }
  return true;
}

template <MathMode M>
void Run(const KernelArguments& arguments, const KernelTile& tile) {
  const KernelTexture& input = arguments.textures[0];
  const KernelTexture& output = arguments.textures[1];
  const KernelTexture& cube = arguments.textures[2];
  const FilmConstants& k = *KernelConstants<FilmConstants>(arguments, 0);
  const std::uint32_t width = k.outputSize[0], height = k.outputSize[1];
  std::uint32_t x1, y1;
  if (!ClipTile(tile, output.width < width ? output.width : width, output.height < height ? output.height : height,
                &x1, &y1)) {
    return;
  }
  const float mix = ClampUnit(k.mix);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  FilmSetup s;
  s.process = Choice(Slot(k, 0), 2);
  s.stock = FilmResponseStock(Slot(k, 1));
  s.tone = Choice(Slot(k, 2), 5);
  s.encoding = Choice(Slot(k, 3), 6);
  s.transfer = Code(Slot(k, 24));
  s.primaries = Code(Slot(k, 25));
  const std::uint32_t texture = Choice(Slot(k, 12), 3);
  s.texture = texture != 0;
  s.gauge = texture == 3 ? 3.8f : texture == 2 ? 2.0f : 1.0f;
  s.seed = Slot(k, 22) + 17.0f * Slot(k, 23);
  s.exposureGain = detail::Pow<M>(2.0f, Slot(k, 4));
  const float warmth = Slot(k, 5), tint = Slot(k, 6);
  s.warmth[0] = detail::Pow<M>(2.0f, 0.006f * warmth + 0.002f * tint);
  s.warmth[1] = detail::Pow<M>(2.0f, -0.004f * tint);
  s.warmth[2] = detail::Pow<M>(2.0f, -0.006f * warmth + 0.002f * tint);
  const float weave = Slot(k, 21), halation = Slot(k, 14), halationRadius = Slot(k, 15);
  const float grain = Slot(k, 13), flicker = Slot(k, 19), dust = Slot(k, 20);
  const std::uint32_t n = cube.width;
  const float flickerGain =
      s.texture ? detail::Pow<M>(2.0f, (FilmHash(17.0f, 29.0f, s.seed) - 0.5f) * flicker * 0.25f) : 1.0f;
  for (std::uint32_t y = tile.y0; y < y1; ++y) {
    for (std::uint32_t x = tile.x0; x < x1; ++x) {
      float in[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      if (x < input.width && y < input.height) LoadTexel(input, x, y, in);
      if (!(mix > 0.0f)) {
        StoreTexel(output, x, y, in);
        continue;
      }
      float u = (static_cast<float>(x) + 0.5f) / w, v = (static_cast<float>(y) + 0.5f) / h;
      if (s.texture && weave > 0.0f) {
        const float amount = weave * s.gauge * 0.002f;
        u = 0.5f + (u - 0.5f) * (1.0f - 2.0f * amount) + (FilmHash(3.0f, 5.0f, s.seed) - 0.5f) * amount;
        v = 0.5f + (v - 0.5f) * (1.0f - 2.0f * amount) + (FilmHash(7.0f, 2.0f, s.seed) - 0.5f) * amount;
      }
      float scene[3], alpha;
      ReadStraight(input, u, v, scene, &alpha);
      SceneLight<M>(s, scene);
      if (s.texture && halation > 0.0f && halationRadius > 0.0f) {
        const float radius = halationRadius * s.gauge * 8.0f / 1080.0f;
        float sum = 0.0f;
        for (int t = 0; t < 16; ++t) {
          const float angle = (static_cast<float>(t) + 0.5f) * 2.39996323f;
          const float reach = std::sqrt((static_cast<float>(t) + 0.5f) / 16.0f);
          const float du = std::cos(angle) * reach * radius * h / w, dv = std::sin(angle) * reach * radius;
          float tap[3], tapAlpha;
          ReadStraight(input, u + du, v + dv, tap, &tapAlpha);
          SceneLight<M>(s, tap);
          sum += FloorZero(Luma(tap) - 0.55f) * tapAlpha * (1.0f - 0.55f * reach);
        }
        const float glow = sum * halation / 16.0f;
        scene[0] += glow * 0.38f;
        scene[1] += glow * 0.085f;
        scene[2] += glow * 0.018f;
      }
      // Film colour through the stock's response.
      float log[3] = {scene[0], scene[1], scene[2]};
      Apply(kRec709ToXyz, log);
      Apply(kXyzToAwg3, log);
      float p[3];
      for (int c = 0; c < 3; ++c) p[c] = ClampUnit(LogC3Encode<M>(log[c])) * static_cast<float>(n - 1);
      float print[3];
      SampleCube(cube, n, p, print);
      for (float& c : print) c = TransferToDisplay<M>(detail::Pow<M>(FloorZero(c), 2.4f), 0);
      if (s.process == 1) {
        for (float& c : print) c = ClampUnit((c - 0.45f) * 1.2f + 0.45f);
        const float l = Luma(print);
        for (float& c : print) c = l + (c - l) * 1.12f;
      } else if (s.process == 2) {
        const float grey = print[0] * 0.28f + print[1] * 0.62f + print[2] * 0.10f;
        print[0] = print[1] = print[2] = grey;
      }
      const float toneLuma = Luma(print);
      switch (s.tone) {
        case 1:
          print[0] *= 1.045f, print[1] *= 1.006f, print[2] *= 0.94f;
          break;
        case 2:
          print[0] *= 0.955f, print[1] *= 1.006f, print[2] *= 1.045f;
          break;
        case 3:
          print[0] = 0.045f + print[0] * 0.90f, print[1] = 0.045f + print[1] * 0.885f,
          print[2] = 0.045f + print[2] * 0.86f;
          break;
        case 4:
          for (float& c : print) c = (toneLuma + (c - toneLuma) * 0.38f) * 1.12f - 0.055f;
          break;
        case 5:
          print[0] = detail::Pow<M>(FloorZero(print[0]), 0.87f);
          print[1] = detail::Pow<M>(FloorZero(print[1]), 1.08f);
          print[2] = 0.89f * print[2] + 0.035f;
          break;
        default:
          break;
      }
      const float contrast = Slot(k, 7), saturation = Slot(k, 8), lift = Slot(k, 9);
      const float gamma = std::fmax(Slot(k, 10), 0.25f), brightness = Slot(k, 11);
      for (float& c : print) c = (c - 0.45f) * contrast + 0.45f;
      const float l = Luma(print);
      for (float& c : print) {
        c = l + (c - l) * saturation;
        c += lift * (1.0f - c);
        c = FloorZero(detail::Pow<M>(FloorZero(c), 1.0f / gamma) * brightness);
      }
      if (s.texture) {
        const float level = ClampUnit(Luma(print));
        if (grain > 0.0f) {
          const float stockCell = s.stock == 0 ? 0.62f : s.stock == 3 ? 1.10f : 0.85f;
          const float cell = s.gauge * stockCell * detail::Pow<M>(2.0f, 0.75f * Slot(k, 18));
          const float scale = 1080.0f / h / cell;
          const float qx = (static_cast<float>(x) + 0.5f) * scale, qy = (static_cast<float>(y) + 0.5f) * scale;
          const float softness = ClampUnit(0.5f + 0.5f * Slot(k, 17));
          const float mono = GrainNoise(qx, qy, s.seed, softness);
          const float colourWeight = s.process == 2 ? 0.0f : Slot(k, 16) * 0.28f;
          const float fields[3] = {GrainNoise(qx + 19.0f, qy + 19.0f, s.seed + 37.0f, softness),
                                   GrainNoise(qx + 47.0f, qy + 47.0f, s.seed + 71.0f, softness),
                                   GrainNoise(qx + 83.0f, qy + 83.0f, s.seed + 113.0f, softness)};
          const float strength = 0.045f * grain * std::sqrt(s.gauge) *
                                 (0.25f + 0.75f * std::sqrt(FloorZero(4.0f * level * (1.0f - level))));
          for (int c = 0; c < 3; ++c) print[c] += (mono + (fields[c] - mono) * colourWeight) * strength;
        }
        for (float& c : print) c *= flickerGain;
        if (dust > 0.0f) {
          const float cells = 192.0f / s.gauge;
          const float px = (static_cast<float>(x) + 0.5f) / h * cells, py = (static_cast<float>(y) + 0.5f) / h * cells;
          const float cx = std::floor(px), cy = std::floor(py);
          if (FilmHash(cx, cy, s.seed + 59.0f) >= 1.0f - 0.028f * dust) {
            const float mx = FilmHash(cx, cy, s.seed + 13.0f), my = FilmHash(cx, cy, s.seed + 31.0f);
            const float dx = px - cx - mx, dy = (py - cy - my) * 1.6f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float t = ClampUnit((d - 0.02f) / 0.08f);
            const float mark = 1.0f - t * t * (3.0f - 2.0f * t);
            for (float& c : print) c *= 1.0f - 0.85f * mark;
          }
        }
      }
      float out[4];
      for (int c = 0; c < 3; ++c) out[c] = MixExact(in[c], TransferToLinear<M>(print[c], 0) * ClampUnit(alpha), mix);
      out[3] = MixExact(in[3], ClampUnit(alpha), mix);
      StoreTexel(output, x, y, out);
    }
  }
}

}  // namespace

const KernelEntry& FilmEmulationEntry(MathMode mode) {
  static const KernelEntry fast{"filmEmulationPass", &Validate, &Run<MathMode::kFast>};
  static const KernelEntry precise{"filmEmulationPass", &Validate, &Run<MathMode::kPrecise>};
  return mode == MathMode::kPrecise ? precise : fast;
}

}  // namespace detail
}  // namespace shaders::compositor
