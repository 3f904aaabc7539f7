#pragma once
// Effect entries that draw new picture content: overlays (grain, dither,
// halftone, bokeh, dust, light leaks, gradient washes, noise, paper, shadow
// patterns), backdrop scenes and particle systems. Each starts from the
// default entry of the layer effect stack and never writes the mix slot.
//
// Overlays and backdrops read their parameters either from an effect or from
// a generator's parameter list through GeneratedParamView; both sources give
// the same entry for the same parameters. Pure; any thread.

#include <cstdint>
#include <string_view>
#include <vector>

#include "reelmint/gfx/composite_request.h"
#include "reelmint/project/effect_type.h"

namespace rmt::project {
struct BackdropInstance;
struct Effect;
struct EffectParam;
}  // namespace rmt::project

namespace rmt::engine {

/// A read-only view of an effect type and a parameter list (a backdrop
/// clip's settings). The list must outlive the view.
struct GeneratedParamView {
  project::EffectType type{};
  const std::vector<project::EffectParam>* params = nullptr;

  /// The first parameter whose name equals `name` exactly, or null.
  const project::EffectParam* Find(std::wstring_view name) const;
  /// That parameter's curve at `ticks`, or 0 when there is none.
  double Evaluate(std::wstring_view name, long long ticks) const;
};

/// The overlay entry (kind 10) of an effect: overlay index, blend, opacity,
/// ramp source, seed from `programTicks` and `seedId`, clock, the family's
/// slots from 6 on, light-leak motion and the "Gradient" ramp.
gfx::CompositeEffect BuildOverlayEffect(const project::Effect& effect, long long effectTicks,
                                        long long programTicks, uint64_t seedId);
gfx::CompositeEffect BuildOverlayEffectFrom(const project::Effect& source, long long effectTicks,
                                            long long programTicks, uint64_t seedId);
gfx::CompositeEffect BuildOverlayEffectFrom(const GeneratedParamView& source, long long effectTicks,
                                            long long programTicks, uint64_t seedId);

/// The backdrop entry (kind 14): the overlay entry's shared slots and ramp,
/// the backdrop index, a seed fixed per `seedId` and backdrop, the clock
/// `programTicks` scaled by "Speed" (slot 95 set when the scene is frozen) and
/// the generator slots.
gfx::CompositeEffect BuildBackdropEffect(const project::Effect& effect, long long effectTicks,
                                         long long programTicks, uint64_t seedId);
gfx::CompositeEffect BuildBackdropEffect(const project::BackdropInstance& backdrop, long long effectTicks,
                                         long long programTicks, uint64_t seedId);

/// Writes the generator slots 6..17 of a backdrop; null does nothing.
void PackBackdropGeneratorParameters(const project::Effect& source, long long effectTicks,
                                     gfx::CompositeEffect* compositeEffect);
void PackBackdropGeneratorParameters(const GeneratedParamView& source, long long effectTicks,
                                     gfx::CompositeEffect* compositeEffect);

/// The particle entry (kind 15): the particle block from the parameters at
/// `effectTicks`, its time `clockTicks` in seconds and the "Color" ramp
/// sampled at sixteen even steps. The overloads use `effectTicks` as the
/// clock.
gfx::CompositeEffect BuildParticleEffect(const std::vector<project::EffectParam>& parameterList,
                                         long long effectTicks, long long clockTicks);
gfx::CompositeEffect BuildParticleEffect(const project::Effect& effect, long long effectTicks);
gfx::CompositeEffect BuildParticleEffect(const std::vector<project::EffectParam>& parameterList,
                                         long long effectTicks);

}  // namespace rmt::engine
