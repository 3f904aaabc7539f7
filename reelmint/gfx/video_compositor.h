#pragma once
// VideoCompositor: turns one composite request into one finished picture on
// the shared graphics device. One call encodes every pass of the frame into
// one command buffer (layers bottom first, the output colour effects at their
// boundary, the present step), publishes the output as written by it, commits,
// and waits only when asked to.
//
// Thread affinity: an instance is used by one thread at a time; every user
// keeps its own. Several instances share one device and serialise their
// submissions through its submission lock. A returned picture's owner keeps
// its output slot leased until the last copy (or a GPU reader holding it) lets
// go, on any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "reelmint/gfx/composite_request.h"

namespace zo::ui {
class GraphicsDevice;
}

namespace rmt::gfx {

/// Held Backdrop cache telemetry: hits, misses, bytes and count of entries
/// that hold a plate.
struct BackdropCacheTelemetryRecord {
  std::uint64_t backdropHits = 0;
  std::uint64_t backdropMisses = 0;
  std::uint64_t heldBytes = 0;
  std::uint64_t heldEntries = 0;
};

class VideoCompositor {
 public:
  VideoCompositor();
  ~VideoCompositor();
  VideoCompositor(const VideoCompositor&) = delete;
  VideoCompositor& operator=(const VideoCompositor&) = delete;

  /// Takes the device; another device than the current one drops every
  /// pipeline, slot, cache and the last error.
  void Configure(std::shared_ptr<zo::ui::GraphicsDevice> device);

  /// Renders `request`; empty on failure with LastError set. With
  /// `waitForCompletion` a failed GPU frame is this call's failure; without,
  /// the next composite that leases the same slot reports it.
  std::optional<CompositeSurface> Composite(const CompositeRequest& request, bool waitForCompletion);

  /// The sentence of the last failure; emptied by every Composite.
  const std::string& LastError() const;

  BackdropCacheTelemetryRecord BackdropCacheTelemetry() const;
  /// No GPU timing is measured: always -1.
  double LastBackdropGpuNanoseconds() const { return -1.0; }
  void MeasureNextBackdropGpuTime() {}
  void MeasureNextBackdropCompositeGpuTime() {}

  void FailNextEffectResourceAllocationForTest();
  std::size_t OutputSlotCountForTest() const;
  std::uint64_t OutputSlotBytesForTest() const;
  /// The native handle of the last committed command buffer, or null.
  void* LastCommandBufferForTest() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

/// The compositor always runs on the (software) GPU device.
bool CompositorRunsOnGpu();

}  // namespace rmt::gfx
