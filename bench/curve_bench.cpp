// Curve::Evaluate cost per call for linear and Bezier segments on short and
// long key lists. Times step through the keyed range so the binary search and
// the Bezier sampler see varying inputs.
#include <benchmark/benchmark.h>

#include "zo/core/curve.h"
#include "zo/core/tick_time.h"

namespace {

constexpr long long kKeySpacing = zo::kTicksPerSecond / 25;  // one key per frame

zo::Curve MakeCurve(int keyCount, zo::Interpolation interpolation) {
  zo::Curve curve;
  for (int i = 0; i < keyCount; ++i) {
    curve.SetKey(i * kKeySpacing, (i * 37) % 11, interpolation);
  }
  return curve;
}

void EvaluateCurve(benchmark::State& state, zo::Interpolation interpolation) {
  const int keyCount = static_cast<int>(state.range(0));
  const zo::Curve curve = MakeCurve(keyCount, interpolation);
  const long long span = (keyCount - 1) * kKeySpacing;
  // A step that is not a multiple of the key spacing, so times fall inside
  // segments rather than on keys.
  const long long step = kKeySpacing / 7 + 12'345;
  long long t = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(curve.Evaluate(t));
    t += step;
    if (t >= span) t -= span;
  }
}

void BM_EvaluateLinear(benchmark::State& state) { EvaluateCurve(state, zo::Interpolation::Linear); }
void BM_EvaluateBezier(benchmark::State& state) { EvaluateCurve(state, zo::Interpolation::Bezier); }

BENCHMARK(BM_EvaluateLinear)->Arg(2)->Arg(1000)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_EvaluateBezier)->Arg(2)->Arg(1000)->Unit(benchmark::kNanosecond);

}  // namespace
