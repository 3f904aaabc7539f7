#pragma once
// TransitionRenderer draws one frame of a Smart Transition on the shared
// graphics device. The excursion driver turns the request into a validated
// plan, recorded passes and a pool slot; the renderer refuses what it cannot
// draw yet (depth, geometry, shadow maps, supersampling, generators), makes
// the slot's surfaces, an output and the pipelines, encodes every pass into
// one command buffer, publishes the output write and commits without waiting.
// Consumers order their reads behind it through the GPU write registry.
//
// Invariants: the output is RGBA16 float, premultiplied linear BT.709; at
// most two outputs of a slot are held by consumers at once; a failure leaves
// one sentence in LastError and releases only the failed frame's slot.
//
// Thread affinity: one thread at a time (the frame queue worker that owns
// it); the renderer takes no lock.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "reelmint/gfx/transition_plan.h"
#include "reelmint/project/color_description.h"

namespace zo::ui {
class GraphicsDevice;
}

namespace rmt::gfx {

class SmartTransitionProgram;

/// The picture of a successful Render. The record does not own `texture`;
/// `keeper` keeps it alive, and the output out of reuse, while anyone holds it.
struct TransitionSurface {
  void* texture = nullptr;
  std::shared_ptr<void> keeper;
  std::int32_t width = 0;
  std::int32_t height = 0;
  project::ColorInfo color{project::ColorMatrix::Rgb, project::ColorRange::Full, project::ColorTransfer::Linear,
                           project::ColorPrimaries::Bt709, 16};
  std::uint8_t bitDepth = 16;
};

/// What the renderer keeps resident.
struct TransitionResidency {
  std::uint64_t residentBytes = 0;  ///< from the pool
  std::uint64_t residentSlots = 0;  ///< from the pool
  std::uint32_t pipelines = 0;      ///< cached pipelines
  bool ready = false;               ///< the device state exists
  bool reserved = false;            ///< always false
};

class TransitionRenderer {
 public:
  TransitionRenderer();
  ~TransitionRenderer();
  TransitionRenderer(const TransitionRenderer&) = delete;
  TransitionRenderer& operator=(const TransitionRenderer&) = delete;

  /// The same device object does nothing; another one (or null) starts over
  /// with nothing kept: slots, surfaces, pipelines, counters, last error and
  /// the test fixture setting.
  void Configure(std::shared_ptr<zo::ui::GraphicsDevice> device);
  /// Empty on failure, with one sentence in LastError. Never waits for the GPU.
  std::optional<TransitionSurface> Render(const TransitionRenderRequest& request);
  /// Advances the pool and frees the slots it steps out.
  void StepResidency();
  /// Drops every GPU object but the device; the next Render rebuilds.
  void Release();
  TransitionResidency Residency() const;

  const std::string& LastError() const;
  std::uint32_t LastPassCount() const;
  std::uint32_t LastSurfaceCount() const;
  /// GPU objects created: device state set-ups, surface textures, pipelines.
  std::uint64_t CreationCount() const;

  /// While set, every pipeline built draws the built-in crossfade instead of
  /// the package's fragment. Pipelines of both kinds stay cached apart.
  void SetTestFixtureShaderEnabled(bool enabled);
  /// How the driver finds programs; for tests.
  void SetProgramLookupForTesting(const SmartTransitionProgram* (*lookup)(std::string_view packageId));

 private:
  using ProgramLookup = const SmartTransitionProgram* (*)(std::string_view packageId);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  ProgramLookup lookup_ = nullptr;  // kept across Configure
};

}  // namespace rmt::gfx
