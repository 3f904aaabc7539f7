#pragma once
// The compositor speed probe: how much slower this machine's frame
// compositor runs an effect pass than the reference machine the media side's
// composite-cost estimates were made on. The result scales those estimates
// (rmt::media::SetCompositorSpeedRatio).
//
// A device is measured at most once per process: the first queue to probe a
// device measures it, every later probe of that device (on any queue) is a
// no-op. Thread-safe.

#include <functional>
#include <memory>
#include <optional>

namespace zo::ui {
class GraphicsDevice;
}
namespace rmt::gfx {
class VideoCompositor;
}

namespace rmt::engine {

/// Side of the built-in measurement's test picture. The reference figures
/// are per 1920 × 1080 composite; the measurement scales its difference by
/// the pixel ratio so that it stays short on a software device.
inline constexpr int kCompositorProbeWidth = 64;
inline constexpr int kCompositorProbeHeight = 36;

/// The ratio from the best plain and best effect pass times (milliseconds
/// per 1920 × 1080 composite): none when the effect costs nothing measurable,
/// else max(difference / 0.0881 / 1.35, 1).
std::optional<double> CompositorSpeedRatioFromPasses(double plainMs, double effectMs);

/// Measures `compositor` (configured with `device`) with a zoom blur effect;
/// none when the device is not a full adapter, the compositor does not run on
/// the GPU, or any step fails.
std::optional<double> MeasureCompositorSpeedRatio(gfx::VideoCompositor& compositor,
                                                  const std::shared_ptr<zo::ui::GraphicsDevice>& device);

/// Runs `measure` unless `device` was probed before in this process, and
/// hands a ratio it returns to rmt::media::SetCompositorSpeedRatio. A second
/// caller for the same device while the first measures waits for it. True
/// when this call measured. A null device is never probed.
bool ProbeCompositorSpeedOnce(const std::shared_ptr<zo::ui::GraphicsDevice>& device,
                              const std::function<std::optional<double>()>& measure);

/// Forgets which devices were probed, for tests.
void ResetCompositorSpeedProbesForTesting();

}  // namespace rmt::engine
