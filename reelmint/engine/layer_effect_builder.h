#pragma once
// The plan renderer's effect builder over the layer effect stack builder and
// the generator builders.

namespace rmt::engine {

class LayerEffectBuilder;

/// A stateless builder shared by every render thread. The output look is
/// built with clip id 0 at the plan's time.
LayerEffectBuilder& ProgramLayerEffectBuilder();

}  // namespace rmt::engine
