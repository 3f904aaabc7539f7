#include "reelmint/engine/layer_effect_builder.h"

#include "reelmint/engine/composite_layer_assembly.h"
#include "reelmint/engine/layer_effect_stack.h"
#include "reelmint/engine/overlay_effect_builders.h"
#include "reelmint/engine/program_frame_plan.h"
#include "reelmint/project/generator_instance.h"

namespace rmt::engine {
namespace {

class StackEffectBuilder final : public LayerEffectBuilder {
 public:
  std::vector<gfx::CompositeEffect> BuildLayerEffects(const LayerEffectInputs& inputs) override {
    if (inputs.clip == nullptr) return {};
    return engine::BuildLayerEffects(*inputs.clip, inputs.media, inputs.sourceTime, inputs.pictureWidth,
                                     inputs.pictureHeight, inputs.clipTime, inputs.programTime,
                                     inputs.overrideEffect,
                                     inputs.previewFlags != nullptr ? *inputs.previewFlags : EffectPreviewFlags{});
  }
  gfx::CompositeEffect BuildBackdropEffect(const project::BackdropInstance& backdrop, long long clipTime,
                                           long long generatorTime, uint64_t clipId) override {
    return engine::BuildBackdropEffect(backdrop, clipTime, generatorTime, clipId);
  }
  gfx::CompositeEffect BuildParticleEffect(const project::ParticleInstance& particle, long long clipTime,
                                           long long generatorTime) override {
    return engine::BuildParticleEffect(particle.params, clipTime, generatorTime);
  }
  gfx::CompositeEffect BuildLookEffect(const project::Effect& look, long long time) override {
    return engine::BuildLookEffect(look, time, 0, time);
  }
};

}  // namespace

LayerEffectBuilder& ProgramLayerEffectBuilder() {
  static StackEffectBuilder builder;
  return builder;
}

}  // namespace rmt::engine
