#pragma once
// Logarithmically spaced frequency bands: converting band levels from one
// layout to another and smoothing them across neighbouring bands. Pure
// computation on the caller's spans; no allocation.

#include <cstdint>
#include <span>

namespace zo::audio {

// `count` bands spaced evenly on a log-frequency scale from `lowHz` to
// `highHz`. Valid with 1..4096 bands, 0 < lowHz < highHz, both finite; every
// operation fails (0, false) on an invalid layout.
struct BandLayout {
  uint32_t count = 0;
  float lowHz = 0;
  float highHz = 0;

  bool Valid() const;
  // Edge 0 is lowHz and edge `count` highHz exactly; 0 past the last edge.
  double EdgeHz(uint32_t edge) const;
  // The fractional band position of a frequency, not clamped; 0 for hz ≤ 0.
  double PositionOf(double hz) const;
};

// Levels of `source` (in `sourceLayout`) as overlap-weighted means over the
// bands of `targetLayout`, written to `target`. False (nothing written) for an
// invalid layout or a span whose length is not its layout's band count.
bool ResampleBands(std::span<const float> source, const BandLayout& sourceLayout, const BandLayout& targetLayout,
                   std::span<float> target);

// Smooths `values` in place with a three-tap kernel (side weight amount/4),
// one pass below about 0.5, two from 0.5, three at 1 (amount capped at 1).
// Nothing for fewer than 3 values, amount ≤ 0 or a short scratch span.
void SmoothBands(std::span<float> values, float amount, std::span<float> scratch);

}  // namespace zo::audio
