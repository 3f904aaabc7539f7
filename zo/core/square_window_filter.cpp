#include "zo/core/square_window_filter.h"

#include <algorithm>
#include <limits>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64)
#define ZO_WINDOW_FILTER_X86 1
#include <immintrin.h>
#endif

namespace zo::infer::detail {
namespace {

// The scalar pick has exactly the semantics of MAXPS / MINPS (the second
// operand wins unless the first is strictly greater / smaller), so every path
// selects the same bits even for signed zeros.
template <WindowOp kOp>
inline float Pick(float a, float b) {
  if constexpr (kOp == WindowOp::kMax) {
    return a > b ? a : b;
  } else {
    return a < b ? a : b;
  }
}

template <WindowOp kOp>
constexpr float Identity() {
  return kOp == WindowOp::kMax ? -std::numeric_limits<float>::infinity()
                               : std::numeric_limits<float>::infinity();
}

// ---- Scalar path: monotonic queue ------------------------------------------

// Filters one line of n values read with `stride` into `out` (also strided).
// `queue` holds at least n indices; every index enters it once, so a plain
// array with a head and a tail is enough.
template <WindowOp kOp>
void QueueLine(const float* in, size_t inStride, float* out, size_t outStride, size_t n, size_t radius,
               size_t* queue) {
  size_t head = 0;
  size_t tail = 0;
  for (size_t j = 0; j < n + radius; ++j) {
    if (j < n) {
      const float v = in[j * inStride];
      // Drop queued values the new one dominates; the front stays the extreme.
      while (tail > head && Pick<kOp>(in[queue[tail - 1] * inStride], v) == v) --tail;
      queue[tail++] = j;
    }
    if (j >= radius) {
      const size_t i = j - radius;
      while (queue[head] + radius < i) ++head;
      out[i * outStride] = in[queue[head] * inStride];
    }
  }
}

template <WindowOp kOp>
void QueueRows(const float* in, float* out, size_t width, size_t height, size_t radius) {
  std::vector<size_t> queue(width);
  for (size_t y = 0; y < height; ++y) {
    QueueLine<kOp>(in + y * width, 1, out + y * width, 1, width, radius, queue.data());
  }
}

template <WindowOp kOp>
void QueueColumns(const float* in, float* out, size_t width, size_t height, size_t radius) {
  std::vector<size_t> queue(height);
  for (size_t x = 0; x < width; ++x) {
    QueueLine<kOp>(in + x, width, out + x, width, height, radius, queue.data());
  }
}

// ---- Vector path: van Herk / Gil-Werman ------------------------------------
//
// A line of n values is extended by `radius` identity values on each side and
// cut into blocks of p = 2 * radius + 1. With P the running extreme from each
// block's start and S the running extreme to each block's end, the window
// [i, i + 2 * radius] of the extended line is Pick(S[i], P[i + 2 * radius]):
// it spans at most two blocks, S covers the part in the first and P the part
// in the second.

using PickRowsFn = void (*)(float* dst, const float* a, const float* b, size_t n);

template <WindowOp kOp>
void PickRowsPlain(float* dst, const float* a, const float* b, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] = Pick<kOp>(a[i], b[i]);
}

#ifdef ZO_WINDOW_FILTER_X86
template <WindowOp kOp>
void PickRowsSse2(float* dst, const float* a, const float* b, size_t n) {
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128 va = _mm_loadu_ps(a + i);
    const __m128 vb = _mm_loadu_ps(b + i);
    _mm_storeu_ps(dst + i, kOp == WindowOp::kMax ? _mm_max_ps(va, vb) : _mm_min_ps(va, vb));
  }
  for (; i < n; ++i) dst[i] = Pick<kOp>(a[i], b[i]);
}

template <WindowOp kOp>
__attribute__((target("avx2"))) void PickRowsAvx2(float* dst, const float* a, const float* b, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256 va = _mm256_loadu_ps(a + i);
    const __m256 vb = _mm256_loadu_ps(b + i);
    _mm256_storeu_ps(dst + i, kOp == WindowOp::kMax ? _mm256_max_ps(va, vb) : _mm256_min_ps(va, vb));
  }
  for (; i < n; ++i) dst[i] = Pick<kOp>(a[i], b[i]);
}
#endif

template <WindowOp kOp>
PickRowsFn PickRowsFor(WindowFilterPath path) {
#ifdef ZO_WINDOW_FILTER_X86
  if (path == WindowFilterPath::kAvx2) return &PickRowsAvx2<kOp>;
  if (path == WindowFilterPath::kSse2) return &PickRowsSse2<kOp>;
#else
  (void)path;
#endif
  return &PickRowsPlain<kOp>;
}

// Row pass: the block scans run along the row one value at a time, the
// combining step runs in lanes.
template <WindowOp kOp>
void BlockRows(const float* in, float* out, size_t width, size_t height, size_t radius, PickRowsFn pick) {
  const size_t block = 2 * radius + 1;
  const size_t extended = width + 2 * radius;
  std::vector<float> prefix(extended);
  std::vector<float> suffix(extended);
  for (size_t y = 0; y < height; ++y) {
    const float* row = in + y * width;
    auto at = [&](size_t t) { return t >= radius && t < radius + width ? row[t - radius] : Identity<kOp>(); };
    for (size_t t = 0; t < extended; ++t) {
      prefix[t] = t % block == 0 ? at(t) : Pick<kOp>(prefix[t - 1], at(t));
    }
    for (size_t t = extended; t-- > 0;) {
      suffix[t] = (t + 1 == extended || (t + 1) % block == 0) ? at(t) : Pick<kOp>(suffix[t + 1], at(t));
    }
    pick(out + y * width, suffix.data(), prefix.data() + 2 * radius, width);
  }
}

// Column pass: strips of columns, every step a whole strip row in lanes.
template <WindowOp kOp>
void BlockColumns(const float* in, float* out, size_t width, size_t height, size_t radius, PickRowsFn pick) {
  constexpr size_t kStrip = 64;
  const size_t block = 2 * radius + 1;
  const size_t extended = height + 2 * radius;
  std::vector<float> prefix(extended * kStrip);
  std::vector<float> suffix(extended * kStrip);
  const std::vector<float> identity(kStrip, Identity<kOp>());
  for (size_t x0 = 0; x0 < width; x0 += kStrip) {
    const size_t n = std::min(kStrip, width - x0);
    auto at = [&](size_t t) {
      return t >= radius && t < radius + height ? in + (t - radius) * width + x0 : identity.data();
    };
    for (size_t t = 0; t < extended; ++t) {
      float* p = prefix.data() + t * kStrip;
      if (t % block == 0) {
        std::copy_n(at(t), n, p);
      } else {
        pick(p, p - kStrip, at(t), n);
      }
    }
    for (size_t t = extended; t-- > 0;) {
      float* s = suffix.data() + t * kStrip;
      if (t + 1 == extended || (t + 1) % block == 0) {
        std::copy_n(at(t), n, s);
      } else {
        pick(s, s + kStrip, at(t), n);
      }
    }
    for (size_t y = 0; y < height; ++y) {
      pick(out + y * width + x0, suffix.data() + y * kStrip, prefix.data() + (y + 2 * radius) * kStrip, n);
    }
  }
}

template <WindowOp kOp>
void FilterPlane(float* plane, size_t width, size_t height, size_t radius, WindowFilterPath path) {
  std::vector<float> temp(width * height);
  // A window reaching past both ends of a line covers the whole line, so the
  // radius of each pass never needs to exceed its line length - 1.
  const size_t rowRadius = std::min(radius, width - 1);
  const size_t columnRadius = std::min(radius, height - 1);
  const PickRowsFn pick = PickRowsFor<kOp>(path);
  const bool scalar = path == WindowFilterPath::kScalar;
  if (rowRadius == 0) {
    std::copy_n(plane, width * height, temp.data());
  } else if (scalar) {
    QueueRows<kOp>(plane, temp.data(), width, height, rowRadius);
  } else {
    BlockRows<kOp>(plane, temp.data(), width, height, rowRadius, pick);
  }
  if (columnRadius == 0) {
    std::copy_n(temp.data(), width * height, plane);
  } else if (scalar) {
    QueueColumns<kOp>(temp.data(), plane, width, height, columnRadius);
  } else {
    BlockColumns<kOp>(temp.data(), plane, width, height, columnRadius, pick);
  }
}

}  // namespace

bool WindowFilterPathSupported(WindowFilterPath path) {
  switch (path) {
    case WindowFilterPath::kScalar:
      return true;
#ifdef ZO_WINDOW_FILTER_X86
    case WindowFilterPath::kSse2:
      return true;
    case WindowFilterPath::kAvx2:
      return __builtin_cpu_supports("avx2");
#else
    case WindowFilterPath::kSse2:
    case WindowFilterPath::kAvx2:
      return false;
#endif
  }
  return false;
}

WindowFilterPath BestWindowFilterPath() {
  static const WindowFilterPath best = [] {
    if (WindowFilterPathSupported(WindowFilterPath::kAvx2)) return WindowFilterPath::kAvx2;
    if (WindowFilterPathSupported(WindowFilterPath::kSse2)) return WindowFilterPath::kSse2;
    return WindowFilterPath::kScalar;
  }();
  return best;
}

void SquareWindowFilter(float* plane, size_t width, size_t height, size_t radius, WindowOp op,
                        WindowFilterPath path) {
  if (radius == 0 || width == 0 || height == 0) return;
  if (!WindowFilterPathSupported(path)) path = WindowFilterPath::kScalar;
  if (op == WindowOp::kMax) {
    FilterPlane<WindowOp::kMax>(plane, width, height, radius, path);
  } else {
    FilterPlane<WindowOp::kMin>(plane, width, height, radius, path);
  }
}

}  // namespace zo::infer::detail
