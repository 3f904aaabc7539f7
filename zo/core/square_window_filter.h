#pragma once
// Separable square-window maximum / minimum filter over a float plane, used to
// grow or shrink a scored region. Every output value is the maximum (or
// minimum) of the input values in [x - r, x + r] x [y - r, y + r], the window
// cut at the plane's edges. The cost per value does not depend on the radius.
//
// Two implementations give bit-identical results for inputs without NaN or
// negative zero:
// - Scalar: a monotonic queue of indices per row, then per column.
// - Vector: the van Herk / Gil-Werman block prefix and suffix extremes, with
//   the column pass running across whole rows in SSE2 or AVX2 lanes.
// Pure functions; safe on any thread.

#include <cstddef>

namespace zo::infer::detail {

enum class WindowOp { kMax, kMin };

enum class WindowFilterPath {
  kScalar,  // monotonic queue, no vector instructions
  kSse2,    // 4 lanes (x86-64 baseline)
  kAvx2,    // 8 lanes, chosen at run time when the processor has it
};

// True when the path can run on this processor and build.
bool WindowFilterPathSupported(WindowFilterPath path);

// The fastest supported path.
WindowFilterPath BestWindowFilterPath();

// Filters `plane` (width x height floats, rows without padding) in place: a
// pass along every row into a temporary plane, then along every column back.
// A radius of 0, or an empty plane, leaves it unchanged. An unsupported path
// falls back to the scalar one.
void SquareWindowFilter(float* plane, size_t width, size_t height, size_t radius, WindowOp op,
                        WindowFilterPath path);

}  // namespace zo::infer::detail
