#include "zo/audio/stereo_phase.h"

#include <algorithm>
#include <cmath>

#include "zo/audio/audio_sample_snapshot.h"

namespace zo::audio {
namespace {

constexpr double kTiny = 2.220446049250313e-16;  // 2^-52

}  // namespace

StereoPhaseResult AnalyzeStereoPhase(const float* samples, uint64_t frames, int channels) {
  StereoPhaseResult result;
  if (samples == nullptr || frames == 0 || channels <= 0) return result;
  const size_t stride = static_cast<size_t>(channels);
  double ss = 0, mm = 0, ll = 0, lr = 0, rr = 0;
  for (uint64_t i = 0; i < frames; ++i) {
    const float* frame = samples + i * stride;
    const double l = frame[0];
    const double r = channels >= 2 ? frame[1] : frame[0];
    if (!std::isfinite(l) || !std::isfinite(r)) continue;
    const double side = (l - r) / 2;
    const double mid = (l + r) / 2;
    ss += side * side;
    mm += mid * mid;
    ll += l * l;
    lr += l * r;
    rr += r * r;
  }
  if (ll + rr <= kTiny) return result;
  result.valid = true;
  const double d = std::sqrt(ll * rr);
  result.correlation = d > kTiny ? static_cast<float>(std::clamp(lr / d, -1.0, 1.0)) : 0.0f;
  result.midLevel = static_cast<float>(std::sqrt(mm / static_cast<double>(frames)));
  result.sideLevel = static_cast<float>(std::sqrt(ss / static_cast<double>(frames)));
  return result;
}

StereoPhaseResult AnalyzeStereoPhase(const AudioSampleWindow& window) {
  if (window.sequence == 0 || window.frames == 0 || (window.channels != 1 && window.channels != 2)) return {};
  return AnalyzeStereoPhase(window.samples.data(), std::min(window.frames, kSampleSnapshotMaxFrames),
                            static_cast<int>(window.channels));
}

}  // namespace zo::audio
