// The UI program's vertex and fragment stages.

#include "shaders/ui/ui_program.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "shaders/ui/pixel_io.h"

namespace shaders::ui {
namespace {

constexpr float kTiny = 0.00001f;

struct Affine {
  float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  void Apply(float x, float y, float& ox, float& oy) const {
    ox = x * m11 + y * m21 + dx;
    oy = x * m12 + y * m22 + dy;
  }
};

Affine TransformAt(const UiDrawBindings& b, std::uint32_t index) {
  if (b.transforms == nullptr || index >= b.transformCount) return Affine{};
  const Transform& t = b.transforms[index];
  return Affine{t.rows[0], t.rows[1], t.rows[2], t.rows[3], t.offset[0], t.offset[1]};
}

// Pixel index range [lo, hi) whose centres lie in [minEdge, maxEdge).
void PixelRange(double minEdge, double maxEdge, std::int32_t& lo, std::int32_t& hi) {
  const double a = std::ceil(minEdge - 0.5), b = std::ceil(maxEdge - 0.5);
  lo = static_cast<std::int32_t>(std::clamp(a, -1e9, 1e9));
  hi = static_cast<std::int32_t>(std::clamp(b, -1e9, 1e9));
}

// Sets up the inverse of the map (s, t) -> p0 + s * pu + t * pv.
bool InvertQuad(float p0x, float p0y, float pux, float puy, float pvx, float pvy, InstanceSetup& s) {
  const double det = double{pux} * pvy - double{pvx} * puy;
  if (!(std::fabs(det) > 1e-12) || !std::isfinite(det)) return false;
  // [s t] = M^-1 (D - p0), M = [pu pv] as columns.
  const double ia = pvy / det, ic = -pvx / det, ib = -puy / det, id = pux / det;
  s.a = static_cast<float>(ia);
  s.c = static_cast<float>(ic);
  s.e = static_cast<float>(-(ia * p0x + ic * p0y));
  s.b = static_cast<float>(ib);
  s.d = static_cast<float>(id);
  s.f = static_cast<float>(-(ib * p0x + id * p0y));
  return std::isfinite(s.e) && std::isfinite(s.f);
}

void Unpack(std::uint32_t packed, float* out) {
  out[0] = ((packed >> 16) & 0xFF) / 255.0f;
  out[1] = ((packed >> 8) & 0xFF) / 255.0f;
  out[2] = (packed & 0xFF) / 255.0f;
  out[3] = (packed >> 24) / 255.0f;
}

void SetupInstance(const UiDrawBindings& b, const Primitive& p, std::uint32_t targetWidth,
                   std::uint32_t targetHeight, InstanceSetup& s) {
  s = InstanceSetup{};
  const float dpi = b.frame.dpiScale;
  const float pad = 1.0f / std::max(dpi, 1e-6f);
  const Affine t = TransformAt(b, p.transformIndex);
  s.shape = p.shape;
  Unpack(p.color, s.color);
  std::memcpy(s.uv, p.uv, sizeof s.uv);
  s.radius = p.radius * dpi;
  s.stroke = p.stroke * dpi;

  float corners[4][2];
  int cornerCount = 4;
  auto toDevice = [&](float x, float y, float* out) {
    t.Apply(x, y, out[0], out[1]);
    out[0] *= dpi;
    out[1] *= dpi;
  };
  bool ok = true;
  if (p.shape == 6) {
    // Triangle: (s, t) are the barycentric weights of corners 0 and 1.
    toDevice(p.bounds[0], p.bounds[1], corners[0]);
    toDevice(p.bounds[2], p.bounds[3], corners[1]);
    toDevice(p.uv[0], p.uv[1], corners[2]);
    cornerCount = 3;
    ok = InvertQuad(corners[2][0], corners[2][1], corners[0][0] - corners[2][0], corners[0][1] - corners[2][1],
                    corners[1][0] - corners[2][0], corners[1][1] - corners[2][1], s);
    const float mask = p.uv[2];
    s.edgeMask = mask > 0 && mask < 8 ? static_cast<std::uint32_t>(mask + 0.5f) : 0;
  } else {
    float ox, oy, ux, uy, vx, vy;  // local origin and axes
    float lengthU, lengthV;
    if (p.shape == 3) {
      const float ax = p.bounds[0], ay = p.bounds[1], bx = p.bounds[2], by = p.bounds[3];
      float dx = bx - ax, dy = by - ay;
      const float len2 = dx * dx + dy * dy;
      const float len = std::sqrt(len2);
      if (len2 > 1e-12f) {
        dx /= len;
        dy /= len;
      } else {
        dx = 1;
        dy = 0;
      }
      const float nx = -dy, ny = dx;
      const float halfWidth = std::max(p.stroke, 1.0f) * 0.5f, halfLength = len / 2;
      const float along = halfLength + pad, across = halfWidth + pad;
      const float mx = (ax + bx) / 2, my = (ay + by) / 2;
      ox = mx - dx * along - nx * across;
      oy = my - dy * along - ny * across;
      ux = dx * 2 * along;
      uy = dy * 2 * along;
      vx = nx * 2 * across;
      vy = ny * 2 * across;
      lengthU = 2 * along;
      lengthV = 2 * across;
      s.halfX = halfLength * dpi;
      s.halfY = halfWidth * dpi;
    } else {
      const float grow = (p.shape == 1 || p.shape == 2) ? (p.stroke > 0 ? p.stroke / 2 : 0.0f) + pad : 0.0f;
      ox = p.bounds[0] - grow;
      oy = p.bounds[1] - grow;
      lengthU = p.bounds[2] + 2 * grow;
      lengthV = p.bounds[3] + 2 * grow;
      ux = lengthU;
      uy = 0;
      vx = 0;
      vy = lengthV;
      s.halfX = p.bounds[2] / 2 * dpi;
      s.halfY = p.bounds[3] / 2 * dpi;
    }
    s.sizeX = lengthU * dpi;
    s.sizeY = lengthV * dpi;
    toDevice(ox, oy, corners[0]);
    toDevice(ox + ux, oy + uy, corners[1]);
    toDevice(ox + vx, oy + vy, corners[2]);
    toDevice(ox + ux + vx, oy + uy + vy, corners[3]);
    ok = InvertQuad(corners[0][0], corners[0][1], corners[1][0] - corners[0][0], corners[1][1] - corners[0][1],
                    corners[2][0] - corners[0][0], corners[2][1] - corners[0][1], s);
  }
  if (p.shape == 5) {
    s.colorMatrix = p.colorMatrixIndex;
    s.imageFlags = static_cast<std::uint32_t>(std::lround(std::clamp(p.stroke, 0.0f, 3.0f)));
  }
  if (!ok) {
    s.x0 = s.x1 = s.y0 = s.y1 = 0;
    return;
  }
  float minX = corners[0][0], maxX = minX, minY = corners[0][1], maxY = minY;
  for (int i = 1; i < cornerCount; ++i) {
    minX = std::min(minX, corners[i][0]);
    maxX = std::max(maxX, corners[i][0]);
    minY = std::min(minY, corners[i][1]);
    maxY = std::max(maxY, corners[i][1]);
  }
  std::int32_t qx0, qx1, qy0, qy1, cx0, cx1, cy0, cy1;
  PixelRange(minX, maxX, qx0, qx1);
  PixelRange(minY, maxY, qy0, qy1);
  PixelRange(double{p.clip[0]} * dpi, double{p.clip[2]} * dpi, cx0, cx1);
  PixelRange(double{p.clip[1]} * dpi, double{p.clip[3]} * dpi, cy0, cy1);
  s.x0 = std::max({qx0, cx0, 0});
  s.x1 = std::min({qx1, cx1, static_cast<std::int32_t>(targetWidth)});
  s.y0 = std::max({qy0, cy0, 0});
  s.y1 = std::min({qy1, cy1, static_cast<std::int32_t>(targetHeight)});
  if (s.x1 <= s.x0 || s.y1 <= s.y0) {
    s.x0 = s.x1 = s.y0 = s.y1 = 0;
    return;
  }
  if (p.clipTransformIndex != 0 && p.clipTransformIndex < b.transformCount && b.transforms != nullptr) {
    const Affine c = TransformAt(b, p.clipTransformIndex);
    const float inv = 1.0f / dpi;
    s.clipShape = true;
    s.ca = c.m11 * inv;
    s.cb = c.m12 * inv;
    s.cc = c.m21 * inv;
    s.cd = c.m22 * inv;
    s.ce = c.dx;
    s.cf = c.dy;
  }
}

// Narrows [lo, hi) to the pixels whose centre X gives k * X + m in
// [minValue, maxValue) (maxValue open; pass infinity for no upper bound).
void Constrain(double k, double m, double minValue, double maxValue, std::int32_t& lo, std::int32_t& hi) {
  if (k == 0) {
    if (!(m >= minValue && m < maxValue)) hi = lo;
    return;
  }
  double first, last;  // pixel index bounds as reals: px in [first, last)
  if (k > 0) {
    first = std::ceil((minValue - m) / k - 0.5);
    last = std::isinf(maxValue) ? 1e9 : std::ceil((maxValue - m) / k - 0.5);
  } else {
    last = std::floor((minValue - m) / k - 0.5) + 1;
    first = std::isinf(maxValue) ? -1e9 : std::floor((maxValue - m) / k - 0.5) + 1;
  }
  lo = std::max(lo, static_cast<std::int32_t>(std::clamp(first, -1e9, 1e9)));
  hi = std::min(hi, static_cast<std::int32_t>(std::clamp(last, -1e9, 1e9)));
}

float Smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Coverage correction of text by the text colour's luminance, as a table
// over 256 luminance steps of 256 coverage steps.
const float* ContrastTable() {
  static const std::vector<float> table = [] {
    std::vector<float> t(256 * 256);
    for (int l = 0; l < 256; ++l) {
      const float lum = l / 255.0f;
      for (int i = 0; i < 256; ++i) {
        const float c = i / 255.0f;
        const float boosted = std::clamp(c + 0.5f * c * (1 - c), 0.0f, 1.0f);
        const float light = std::pow(boosted, 1 / 1.8f);
        const float dark = 1 - std::pow(1 - boosted, 1 / 1.8f);
        t[l * 256 + i] = dark + (light - dark) * lum;
      }
    }
    return t;
  }();
  return table.data();
}

struct Sampled {
  float r, g, b, a;
};

// Bilinear (or texel-centre) sample of an image, clamped to its edges,
// returned as r, g, b, a.
Sampled SampleImage(const TextureView& image, float u, float v, bool nearest) {
  const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
  if (nearest) {
    const std::int32_t x = std::clamp(static_cast<std::int32_t>(std::floor(u * w)), 0,
                                      static_cast<std::int32_t>(image.width) - 1);
    const std::int32_t y = std::clamp(static_cast<std::int32_t>(std::floor(v * h)), 0,
                                      static_cast<std::int32_t>(image.height) - 1);
    float px[4];
    LoadRgba(image, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), px);
    return {px[0], px[1], px[2], px[3]};
  }
  const float fx = u * w - 0.5f, fy = v * h - 0.5f;
  const float flx = std::floor(fx), fly = std::floor(fy);
  const float tx = fx - flx, ty = fy - fly;
  const std::int32_t maxX = static_cast<std::int32_t>(image.width) - 1, maxY = static_cast<std::int32_t>(image.height) - 1;
  const std::int32_t x0 = std::clamp(static_cast<std::int32_t>(flx), 0, maxX), x1 = std::clamp(static_cast<std::int32_t>(flx) + 1, 0, maxX);
  const std::int32_t y0 = std::clamp(static_cast<std::int32_t>(fly), 0, maxY), y1 = std::clamp(static_cast<std::int32_t>(fly) + 1, 0, maxY);
  if (image.format == PixelFormat::BGRA8Unorm) {
    const auto* base = static_cast<const std::uint8_t*>(image.pixels);
    const std::uint8_t* r0 = base + std::size_t(y0) * image.rowBytes;
    const std::uint8_t* r1 = base + std::size_t(y1) * image.rowBytes;
    const std::uint8_t *a = r0 + x0 * 4, *b = r0 + x1 * 4, *c = r1 + x0 * 4, *d = r1 + x1 * 4;
    const float w00 = (1 - tx) * (1 - ty), w10 = tx * (1 - ty), w01 = (1 - tx) * ty, w11 = tx * ty;
    constexpr float k = 1.0f / 255.0f;
    return {(a[2] * w00 + b[2] * w10 + c[2] * w01 + d[2] * w11) * k,
            (a[1] * w00 + b[1] * w10 + c[1] * w01 + d[1] * w11) * k,
            (a[0] * w00 + b[0] * w10 + c[0] * w01 + d[0] * w11) * k,
            (a[3] * w00 + b[3] * w10 + c[3] * w01 + d[3] * w11) * k};
  }
  float p00[4], p10[4], p01[4], p11[4];
  LoadRgba(image, x0, y0, p00);
  LoadRgba(image, x1, y0, p10);
  LoadRgba(image, x0, y1, p01);
  LoadRgba(image, x1, y1, p11);
  float out[4];
  for (int i = 0; i < 4; ++i) {
    const float top = p00[i] + (p10[i] - p00[i]) * tx, bottom = p01[i] + (p11[i] - p01[i]) * tx;
    out[i] = top + (bottom - top) * ty;
  }
  return {out[0], out[1], out[2], out[3]};
}

float SampleAtlas(const TextureView& atlas, float u, float v) {
  const float fx = u * atlas.width - 0.5f, fy = v * atlas.height - 0.5f;
  const float flx = std::floor(fx), fly = std::floor(fy);
  const float tx = fx - flx, ty = fy - fly;
  const std::int32_t maxX = static_cast<std::int32_t>(atlas.width) - 1, maxY = static_cast<std::int32_t>(atlas.height) - 1;
  const std::int32_t ix = static_cast<std::int32_t>(flx), iy = static_cast<std::int32_t>(fly);
  const std::int32_t x0 = std::clamp(ix, 0, maxX), x1 = std::clamp(ix + 1, 0, maxX);
  const std::int32_t y0 = std::clamp(iy, 0, maxY), y1 = std::clamp(iy + 1, 0, maxY);
  const auto* base = static_cast<const std::uint8_t*>(atlas.pixels);
  const std::uint8_t* r0 = base + std::size_t(y0) * atlas.rowBytes;
  const std::uint8_t* r1 = base + std::size_t(y1) * atlas.rowBytes;
  const float top = r0[x0] + (r0[x1] - r0[x0]) * tx;
  const float bottom = r1[x0] + (r1[x1] - r1[x0]) * tx;
  return (top + (bottom - top) * ty) * (1.0f / 255.0f);
}

// The shaded colour of one fragment: straight colour and alpha (coverage
// applied), or alpha <= 0 for a discarded fragment.
template <std::uint32_t kShape>
inline Sampled Shade(const UiDrawBindings& bindings, const InstanceSetup& s, float px, float py, float u, float v,
                     const float* contrast) {
  const float* col = s.color;
  if constexpr (kShape == 7) {
    const float unit = std::max(1.0f, std::floor(s.radius + 0.5f));
    const std::uint32_t cx = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::floor(px / unit)) & 7);
    const std::uint32_t cy = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::floor(py / unit)) & 7);
    const std::uint32_t id = static_cast<std::uint32_t>(std::lround(s.stroke / bindings.frame.dpiScale));
    if (!PatternInk(id, cx, cy)) return {0, 0, 0, 0};
    return {col[0], col[1], col[2], col[3]};
  } else if constexpr (kShape == 5) {
    if (bindings.image.Empty()) return {0, 0, 0, 0};
    const float uu = s.uv[0] + (s.uv[2] - s.uv[0]) * u, vv = s.uv[1] + (s.uv[3] - s.uv[1]) * v;
    Sampled c = SampleImage(bindings.image, uu, vv, (s.imageFlags & 2) != 0);
    if (bindings.range.imagePremultiplied) {
      if (c.a > 0.0001f) {
        c.r /= c.a;
        c.g /= c.a;
        c.b /= c.a;
      } else {
        c.r = c.g = c.b = 0;
      }
    }
    const std::uint32_t m = s.colorMatrix < bindings.colorMatrixCount ? s.colorMatrix : 0;
    const bool linearSource = (s.imageFlags & 1) != 0;
    if (m != 0 || linearSource) {
      if (!linearSource) {
        c.r = SrgbToLinear(c.r);
        c.g = SrgbToLinear(c.g);
        c.b = SrgbToLinear(c.b);
      }
      if (m != 0 && bindings.colorMatrices != nullptr) {
        const float* k = bindings.colorMatrices[m].m;
        const float r = c.r * k[0] + c.g * k[4] + c.b * k[8] + c.a * k[12] + k[16];
        const float g = c.r * k[1] + c.g * k[5] + c.b * k[9] + c.a * k[13] + k[17];
        const float b = c.r * k[2] + c.g * k[6] + c.b * k[10] + c.a * k[14] + k[18];
        const float a = c.r * k[3] + c.g * k[7] + c.b * k[11] + c.a * k[15] + k[19];
        c = {r, g, b, std::clamp(a, 0.0f, 1.0f)};
      }
      c.r = LinearToSrgb(std::max(c.r, 0.0f));
      c.g = LinearToSrgb(std::max(c.g, 0.0f));
      c.b = LinearToSrgb(std::max(c.b, 0.0f));
    }
    return {c.r * col[0], c.g * col[1], c.b * col[2], c.a * col[3]};
  } else if constexpr (kShape == 6) {
    float w0 = u, w1 = v, w2 = 1 - u - v;
    float d0x = s.a, d0y = s.c, d1x = s.b, d1y = s.d;  // derivatives of w0, w1 by X and Y
    if (!(s.edgeMask & 1)) w0 = 1;
    if (!(s.edgeMask & 2)) w1 = 1;
    if (!(s.edgeMask & 4)) w2 = 1;
    float d = w0, fw = std::fabs(d0x) + std::fabs(d0y);
    if (w1 < d) {
      d = w1;
      fw = std::fabs(d1x) + std::fabs(d1y);
    }
    if (w2 < d) {
      d = w2;
      fw = std::fabs(d0x + d1x) + std::fabs(d0y + d1y);
    }
    if (d >= 1) return {col[0], col[1], col[2], col[3]};
    const float w = std::max(fw, kTiny);
    return {col[0], col[1], col[2], col[3] * Smoothstep(-w, w, d)};
  } else {
    const float lx = (u - 0.5f) * s.sizeX, ly = (v - 0.5f) * s.sizeY;
    // Derivatives of the local position by device X and Y.
    const float lxX = s.sizeX * s.a, lxY = s.sizeX * s.c, lyX = s.sizeY * s.b, lyY = s.sizeY * s.d;
    float coverage = 1;
    if constexpr (kShape == 3) {
      const float cx = std::clamp(0.5f - (std::fabs(lx) - s.halfX) / std::max(std::fabs(lxX) + std::fabs(lxY), kTiny), 0.0f, 1.0f);
      const float cy = std::clamp(0.5f - (std::fabs(ly) - s.halfY) / std::max(std::fabs(lyX) + std::fabs(lyY), kTiny), 0.0f, 1.0f);
      coverage = cx * cy;
    } else if constexpr (kShape == 4) {
      float c = SampleAtlas(bindings.atlas, s.uv[0] + (s.uv[2] - s.uv[0]) * u, s.uv[1] + (s.uv[3] - s.uv[1]) * v);
      if (s.radius > 0.25f * bindings.frame.dpiScale && contrast != nullptr) {
        const float f = c * 255.0f;
        const int i = std::min(static_cast<int>(f), 254);
        const float t = f - i;
        c = contrast[i] + (contrast[i + 1] - contrast[i]) * t;
      }
      coverage = c;
    } else if constexpr (kShape == 1 || kShape == 2) {
      const float hx = s.halfX, hy = s.halfY;
      const float r = kShape == 2 ? std::min(hx, hy) : std::min({s.radius, hx, hy});
      const float qx = std::fabs(lx) - (hx - r), qy = std::fabs(ly) - (hy - r);
      const float mx = std::max(qx, 0.0f), my = std::max(qy, 0.0f);
      const float outside = std::sqrt(mx * mx + my * my);
      const float dist = outside + std::min(std::max(qx, qy), 0.0f) - r;
      // Gradient of the distance in local units, then by device X and Y.
      float gx, gy;
      if (outside > 0) {
        gx = mx / outside;
        gy = my / outside;
      } else if (qx > qy) {
        gx = 1;
        gy = 0;
      } else {
        gx = 0;
        gy = 1;
      }
      gx = lx < 0 ? -gx : gx;
      gy = ly < 0 ? -gy : gy;
      const float dX = gx * lxX + gy * lyX, dY = gx * lxY + gy * lyY;
      const float w = std::max(std::sqrt(dX * dX + dY * dY), kTiny);
      const float edge = s.stroke > 0 ? std::fabs(dist) - s.stroke / 2 : dist;
      coverage = std::clamp(0.5f - edge / w, 0.0f, 1.0f);
    } else if constexpr (kShape == 0) {
      if (s.stroke > 0) {
        const float nx = s.halfX - std::fabs(lx), ny = s.halfY - std::fabs(ly);
        const bool byX = nx < ny;
        const float n = byX ? nx : ny;
        const float fw = byX ? std::fabs(lxX) + std::fabs(lxY) : std::fabs(lyX) + std::fabs(lyY);
        coverage = std::clamp(0.5f - (n - s.stroke) / std::max(fw, kTiny), 0.0f, 1.0f);
      }
    }
    return {col[0], col[1], col[2], col[3] * coverage};
  }
}

// Linear blend of two packed 8-bit-per-channel pixels, weight w of 256 on q.
inline std::uint32_t Lerp8888(std::uint32_t p, std::uint32_t q, std::uint32_t w) {
  const std::uint32_t iw = 256 - w;
  const std::uint32_t rb = (((p & 0x00FF00FFu) * iw + (q & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
  const std::uint32_t ga = (((p >> 8) & 0x00FF00FFu) * iw + ((q >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
  return rb | ga;
}

// An opaque B G R A texel as a texel of the target.
template <typename Target>
inline typename Target::Texel ToTargetTexel(std::uint32_t bgra) {
  if constexpr (std::is_same_v<Target, Bgra8Target>) {
    return bgra;
  } else {
    const float c[4] = {((bgra >> 16) & 0xFF) / 255.0f, ((bgra >> 8) & 0xFF) / 255.0f, (bgra & 0xFF) / 255.0f, 1.0f};
    return Target::Pack(c);
  }
}

// The pixels [lo, hi) of a row covered in full by one colour.
template <typename Target>
inline void BlendSpan(typename Target::Texel* row, std::int32_t lo, std::int32_t hi, const float* color) {
  if (hi <= lo) return;
  if (color[3] >= 1.0f) {
    std::fill(row + lo, row + hi, Target::Pack(color));
    return;
  }
  if (!(color[3] > 0)) return;
  if constexpr (std::is_same_v<Target, Bgra8Target>) {
    const std::uint32_t r8 = ToUnorm8(color[0]), g8 = ToUnorm8(color[1]), b8 = ToUnorm8(color[2]);
    const std::uint32_t a8 = ToUnorm8(color[3]);
    for (std::int32_t x = lo; x < hi; ++x) Target::Blend8(row[x], r8, g8, b8, a8);
  } else {
    for (std::int32_t x = lo; x < hi; ++x) Target::BlendStraight(row[x], color[0], color[1], color[2], color[3]);
  }
}

// The part [lo, hi) of a row of a rounded rectangle or circle fill that lies
// fully inside the shape (axis-aligned instances only); empty when none.
void InteriorSpan(const InstanceSetup& s, std::uint32_t shape, double sRow, double ly, std::int32_t& lo,
                  std::int32_t& hi) {
  const double hx = s.halfX, hy = s.halfY;
  const double r = shape == 2 ? std::min(hx, hy) : std::min({double{s.radius}, hx, hy});
  // Full coverage needs the distance at most -w/2, w the gradient length.
  const double m = 0.5 * std::max(std::fabs(double{s.sizeX} * s.a), std::fabs(double{s.sizeY} * s.d)) + 1e-3;
  const double qy = std::fabs(ly) - (hy - r);
  double halfSpan;
  if (qy <= 0) {
    if (std::fabs(ly) > hy - m) {
      hi = lo;
      return;
    }
    halfSpan = hx - m;
  } else {
    const double room = (r - m) * (r - m) - qy * qy;
    if (r - m <= 0 || room < 0) {
      hi = lo;
      return;
    }
    halfSpan = std::min(hx - r + std::sqrt(room), hx - m);
  }
  if (halfSpan <= 0 || s.sizeX <= 0) {
    hi = lo;
    return;
  }
  const double half = halfSpan / s.sizeX;
  Constrain(s.a, sRow, 0.5 - half, 0.5 + half, lo, hi);
}

template <typename Target, std::uint32_t kShape>
void ShadeInstance(const UiDrawBindings& bindings, const InstanceSetup& s, const TextureView& target,
                   std::int32_t rowBegin, std::int32_t rowEnd) {
  const std::int32_t y0 = std::max(s.y0, rowBegin), y1 = std::min(s.y1, rowEnd);
  const float* contrast = nullptr;
  if constexpr (kShape == 4) {
    const float lum = 0.299f * s.color[0] + 0.587f * s.color[1] + 0.114f * s.color[2];
    contrast = ContrastTable() + std::clamp(static_cast<int>(lum * 255.0f + 0.5f), 0, 255) * 256;
  }
  const bool axisAligned = s.b == 0 && s.c == 0 && !s.clipShape;
  // A plain rectangle fill covers its whole span.
  const bool plainFill = kShape == 0 && s.stroke <= 0 && !s.clipShape;
  const bool roundFill = (kShape == 1 || kShape == 2) && s.stroke <= 0 && axisAligned;
  // Glyphs drawn one atlas texel per pixel, texel centres on pixel centres,
  // read their coverage straight from the atlas.
  bool texelExact = false;
  double texelX0 = 0;
  // Alpha byte per coverage byte for this colour, kept per thread while
  // consecutive glyphs share a colour.
  struct AlphaTable {
    float alpha = -1;
    float luminance = -1;
    bool text = false;
    std::uint8_t values[256];
  };
  thread_local AlphaTable table;
  const std::uint8_t* alphaOf = table.values;
  if constexpr (kShape == 4) {
    const double du = (double{s.uv[2]} - s.uv[0]) * bindings.atlas.width * s.a;
    const double dv = (double{s.uv[3]} - s.uv[1]) * bindings.atlas.height * s.d;
    if (axisAligned && std::fabs(du - 1) < 1e-4 && std::fabs(dv - 1) < 1e-4) {
      // Texel coordinate (as a real) at pixel 0's centre.
      texelX0 = (s.uv[0] + (s.uv[2] - s.uv[0]) * (s.a * 0.5 + s.e)) * static_cast<double>(bindings.atlas.width) - 0.5;
      const double fracX = texelX0 - std::floor(texelX0 + 0.5);
      texelExact = std::fabs(fracX) < 2e-3;
    }
    const bool text = s.radius > 0.25f * bindings.frame.dpiScale;
    const float luminance = static_cast<float>(contrast - ContrastTable());  // the table row picked above
    if (texelExact && (table.alpha != s.color[3] || table.text != text || (text && table.luminance != luminance))) {
      for (int i = 0; i < 256; ++i) {
        const float coverage = text ? contrast[i] : i * (1.0f / 255.0f);
        table.values[i] = static_cast<std::uint8_t>(ToUnorm8(s.color[3] * coverage));
      }
      table.alpha = s.color[3];
      table.text = text;
      table.luminance = luminance;
    }
  }
  // Images without grading, filtering bilinearly from BGRA8 texels, take a
  // row-at-a-time sampler.
  bool imageFast = false;
  if constexpr (kShape == 5) {
    const std::uint32_t m = s.colorMatrix < bindings.colorMatrixCount ? s.colorMatrix : 0;
    imageFast = axisAligned && m == 0 && s.imageFlags == 0 && !bindings.image.Empty() &&
                bindings.image.format == PixelFormat::BGRA8Unorm;
  }
  for (std::int32_t y = y0; y < y1; ++y) {
    const double yc = y + 0.5;
    std::int32_t lo = s.x0, hi = s.x1;
    const double sRow = double{s.c} * yc + s.e, tRow = double{s.d} * yc + s.f;
    if constexpr (kShape == 6) {
      const double inf = INFINITY;
      Constrain(s.a, sRow, 0, inf, lo, hi);
      Constrain(s.b, tRow, 0, inf, lo, hi);
      Constrain(-(double{s.a} + s.b), 1 - sRow - tRow, 0, inf, lo, hi);
    } else {
      Constrain(s.a, sRow, 0, 1, lo, hi);
      Constrain(s.b, tRow, 0, 1, lo, hi);
    }
    if (hi <= lo) continue;
    auto* row = reinterpret_cast<typename Target::Texel*>(static_cast<std::uint8_t*>(target.pixels) +
                                                          std::size_t(y) * target.rowBytes);
    if (plainFill) {
      BlendSpan<Target>(row, lo, hi, s.color);
      continue;
    }
    std::int32_t innerLo = hi, innerHi = hi;  // pixels from innerLo to innerHi need no shading
    if (roundFill) {
      innerLo = lo;
      innerHi = hi;
      InteriorSpan(s, kShape, sRow, (tRow - 0.5) * s.sizeY, innerLo, innerHi);
      if (innerHi <= innerLo) innerLo = innerHi = hi;
    }
    if constexpr (kShape == 4) {
      if (texelExact) {
        const double v = s.uv[1] + (s.uv[3] - s.uv[1]) * tRow;
        const double texelY = v * bindings.atlas.height - 0.5;
        const std::int64_t ty = static_cast<std::int64_t>(std::floor(texelY + 0.5));
        if (std::fabs(texelY - static_cast<double>(ty)) < 2e-3 && ty >= 0 && ty < bindings.atlas.height) {
          const std::uint8_t* texels =
              static_cast<const std::uint8_t*>(bindings.atlas.pixels) + std::size_t(ty) * bindings.atlas.rowBytes;
          const std::int64_t tx0 = static_cast<std::int64_t>(std::floor(texelX0 + 0.5));
          const std::uint32_t r8 = ToUnorm8(s.color[0]), g8 = ToUnorm8(s.color[1]), b8 = ToUnorm8(s.color[2]);
          const std::int32_t from = static_cast<std::int32_t>(std::max<std::int64_t>(lo, -tx0));
          const std::int32_t to =
              static_cast<std::int32_t>(std::min<std::int64_t>(hi, std::int64_t{bindings.atlas.width} - tx0));
          for (std::int32_t x = from; x < to; ++x) {
            const std::uint8_t value = texels[tx0 + x];
            if (value == 0) continue;
            const std::uint32_t a8 = alphaOf[value];
            if (a8 == 0) continue;
            if constexpr (std::is_same_v<Target, Bgra8Target>) {
              Target::Blend8(row[x], r8, g8, b8, a8);
            } else {
              Target::BlendStraight(row[x], s.color[0], s.color[1], s.color[2], a8 * (1.0f / 255.0f));
            }
          }
          continue;
        }
      }
    }
    if constexpr (kShape == 5) {
      if (imageFast) {
        const TextureView& image = bindings.image;
        const float fy = static_cast<float>((s.uv[1] + (s.uv[3] - s.uv[1]) * tRow) * image.height - 0.5);
        const float fly = std::floor(fy);
        const float ty = fy - fly;
        const std::int32_t maxY = static_cast<std::int32_t>(image.height) - 1;
        const std::int32_t iy = static_cast<std::int32_t>(fly);
        const auto* base = static_cast<const std::uint8_t*>(image.pixels);
        const std::uint8_t* r0 = base + std::size_t(std::clamp(iy, 0, maxY)) * image.rowBytes;
        const std::uint8_t* r1 = base + std::size_t(std::clamp(iy + 1, 0, maxY)) * image.rowBytes;
        const std::int32_t maxX = static_cast<std::int32_t>(image.width) - 1;
        const float uScale = (s.uv[2] - s.uv[0]) * image.width;
        const bool premultiplied = bindings.range.imagePremultiplied != 0;
        const float opacity = s.color[3];
        const std::uint32_t wy = static_cast<std::uint32_t>(ty * 256.0f + 0.5f);
        const float fx0 = static_cast<float>(s.uv[0] * image.width + uScale * sRow) - 0.5f;
        const float fxStep = static_cast<float>(uScale * s.a);
        for (std::int32_t x = lo; x < hi; ++x) {
          const float fx = fx0 + fxStep * (x + 0.5f);
          std::int32_t ix = static_cast<std::int32_t>(fx);
          if (fx < static_cast<float>(ix)) --ix;  // floor
          const std::uint32_t wx = static_cast<std::uint32_t>((fx - static_cast<float>(ix)) * 256.0f + 0.5f);
          const std::int32_t x0 = std::clamp(ix, 0, maxX), x1 = std::clamp(ix + 1, 0, maxX);
          std::uint32_t p00, p10, p01, p11;
          std::memcpy(&p00, r0 + x0 * 4, 4);
          std::memcpy(&p10, r0 + x1 * 4, 4);
          std::memcpy(&p01, r1 + x0 * 4, 4);
          std::memcpy(&p11, r1 + x1 * 4, 4);
          const std::uint32_t texel = Lerp8888(Lerp8888(p00, p10, wx), Lerp8888(p01, p11, wx), wy);
          const std::uint32_t a8 = texel >> 24;
          if (a8 == 255 && opacity >= 1.0f) {
            row[x] = ToTargetTexel<Target>(texel);
            continue;
          }
          const float a = a8 * (1.0f / 255.0f) * opacity;
          if (!(a > 0)) continue;
          float c[3] = {((texel >> 16) & 0xFF) * (1.0f / 255.0f), ((texel >> 8) & 0xFF) * (1.0f / 255.0f),
                        (texel & 0xFF) * (1.0f / 255.0f)};
          if (premultiplied) {
            const float inv = 255.0f / a8;
            c[0] *= inv;
            c[1] *= inv;
            c[2] *= inv;
          }
          Target::BlendStraight(row[x], c[0], c[1], c[2], std::min(a, 1.0f));
        }
        continue;
      }
    }
    for (std::int32_t x = lo; x < hi; ++x) {
      if (x == innerLo) {
        BlendSpan<Target>(row, innerLo, innerHi, s.color);
        x = innerHi - 1;
        continue;
      }
      const float px = x + 0.5f, py = static_cast<float>(yc);
      if (s.clipShape) {
        const float qx = px * s.ca + py * s.cc + s.ce, qy = px * s.cb + py * s.cd + s.cf;
        if (std::fabs(qx) >= 1 || std::fabs(qy) >= 1) continue;
      }
      const float u = static_cast<float>(s.a * px + sRow), v = static_cast<float>(s.b * px + tRow);
      const Sampled c = Shade<kShape>(bindings, s, px, py, u, v, contrast);
      if (!(c.a > 0)) continue;
      Target::BlendStraight(row[x], c.r, c.g, c.b, std::min(c.a, 1.0f));
    }
  }
}

template <typename Target>
void ShadeAll(const UiDrawBindings& bindings, const InstanceSetup* setups, std::size_t count,
              const TextureView& target, std::int32_t rowBegin, std::int32_t rowEnd) {
  for (std::size_t i = 0; i < count; ++i) {
    const InstanceSetup& s = setups[i];
    if (s.y1 <= rowBegin || s.y0 >= rowEnd || s.x1 <= s.x0) continue;
    switch (s.shape) {
      case 0: ShadeInstance<Target, 0>(bindings, s, target, rowBegin, rowEnd); break;
      case 1: ShadeInstance<Target, 1>(bindings, s, target, rowBegin, rowEnd); break;
      case 2: ShadeInstance<Target, 2>(bindings, s, target, rowBegin, rowEnd); break;
      case 3: ShadeInstance<Target, 3>(bindings, s, target, rowBegin, rowEnd); break;
      case 4: ShadeInstance<Target, 4>(bindings, s, target, rowBegin, rowEnd); break;
      case 5: ShadeInstance<Target, 5>(bindings, s, target, rowBegin, rowEnd); break;
      case 6: ShadeInstance<Target, 6>(bindings, s, target, rowBegin, rowEnd); break;
      case 7: ShadeInstance<Target, 7>(bindings, s, target, rowBegin, rowEnd); break;
      default: break;
    }
  }
}

}  // namespace

bool PatternInk(std::uint32_t id, std::uint32_t cx, std::uint32_t cy) {
  switch (id) {
    case 0: return (cx + cy) % 2 == 0;
    case 1: return cx % 2 == 0 && cy % 2 == 0;
    case 2: return !(cx % 2 == 0 && cy % 2 == 0);
    case 3: return cy % 2 == 0;
    case 4: return cx == ((0x0015F872u >> (3 * cy)) & 7u);
    case 5: return cx == ((0x002F2F05u >> (3 * cy)) & 7u);
    case 6: return cx == 0 && cy == 0;
    default: return false;
  }
}

float SrgbToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float LinearToSrgb(float c) { return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f; }

void RunUiVertexStage(const UiDrawBindings& bindings, std::uint32_t targetWidth, std::uint32_t targetHeight,
                      std::vector<InstanceSetup>& out) {
  out.resize(bindings.instanceCount);
  for (std::uint32_t i = 0; i < bindings.instanceCount; ++i) {
    const std::uint64_t index = std::uint64_t{bindings.frame.baseInstance} + i;
    if (bindings.primitives == nullptr || index >= bindings.primitiveCount) {
      out[i] = InstanceSetup{};
      continue;
    }
    SetupInstance(bindings, bindings.primitives[index], targetWidth, targetHeight, out[i]);
  }
}

void RunUiFragmentStage(const UiDrawBindings& bindings, const InstanceSetup* setups, std::size_t count,
                        const TextureView& target, std::uint32_t rowBegin, std::uint32_t rowEnd) {
  if (target.Empty()) return;
  rowEnd = std::min(rowEnd, target.height);
  if (rowBegin >= rowEnd) return;
  if (target.format == PixelFormat::BGRA8Unorm) {
    ShadeAll<Bgra8Target>(bindings, setups, count, target, static_cast<std::int32_t>(rowBegin),
                          static_cast<std::int32_t>(rowEnd));
  } else if (target.format == PixelFormat::RGBA16Float) {
    ShadeAll<Rgba16fTarget>(bindings, setups, count, target, static_cast<std::int32_t>(rowBegin),
                            static_cast<std::int32_t>(rowEnd));
  }
}

void RunLayerComposite(const LayerParameters& parameters, const TextureView& artwork, const TextureView& target,
                       std::uint32_t rowBegin, std::uint32_t rowEnd) {
  if (artwork.Empty() || target.Empty() || target.format != PixelFormat::BGRA8Unorm) return;
  rowEnd = std::min({rowEnd, target.height, artwork.height});
  const std::uint32_t width = std::min(target.width, artwork.width);
  const float opacity = parameters.opacity;
  for (std::uint32_t y = rowBegin; y < rowEnd; ++y) {
    auto* row = reinterpret_cast<Bgra8Target::Texel*>(static_cast<std::uint8_t*>(target.pixels) +
                                                      std::size_t(y) * target.rowBytes);
    for (std::uint32_t x = 0; x < width; ++x) {
      float s[4];
      LoadRgba(artwork, x, y, s);
      if (!(s[3] > 0)) continue;  // contributes nothing under premultiplied over
      float out[4];
      if (parameters.mode == 0) {
        for (int i = 0; i < 4; ++i) out[i] = s[i] * opacity;
      } else {
        float d[4];
        Bgra8Target::Unpack(row[x], d);
        float ss[3], dd[3];
        for (int i = 0; i < 3; ++i) {
          ss[i] = std::clamp(s[i] / s[3], 0.0f, 1.0f);
          dd[i] = d[3] > 0 ? std::clamp(d[i] / d[3], 0.0f, 1.0f) : 0.0f;
        }
        const float a = s[3] * opacity;
        for (int i = 0; i < 3; ++i) {
          float blended;
          if (parameters.mode == 1) {
            blended = ss[i] * dd[i];
          } else if (parameters.mode == 2) {
            blended = ss[i] + dd[i] - ss[i] * dd[i];
          } else {
            blended = dd[i] < 0.5f ? 2 * ss[i] * dd[i] : 1 - 2 * (1 - ss[i]) * (1 - dd[i]);
          }
          const float mixed = ss[i] + (blended - ss[i]) * std::clamp(d[3], 0.0f, 1.0f);
          out[i] = mixed * a;
        }
        out[3] = a;
      }
      Bgra8Target::BlendPremultiplied(row[x], out);
    }
  }
}

void ClearRows(const TextureView& target, std::uint32_t rowBegin, std::uint32_t rowEnd) {
  if (target.Empty()) return;
  rowEnd = std::min(rowEnd, target.height);
  const std::size_t bytes = std::size_t{target.width} * BytesPerPixel(target.format);
  for (std::uint32_t y = rowBegin; y < rowEnd; ++y) {
    std::memset(static_cast<std::uint8_t*>(target.pixels) + std::size_t(y) * target.rowBytes, 0, bytes);
  }
}

std::uint32_t BytesPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::R8Unorm: return 1;
    case PixelFormat::BGRA8Unorm: return 4;
    case PixelFormat::RGBA16Float: return 8;
  }
  return 0;
}

}  // namespace shaders::ui
