#include "reelmint/gfx/smart_transition_programs_common.h"

#include "reelmint/gfx/transition_recorder.h"

namespace rmt::gfx::detail {

void RecordStandardPass(const TransitionRenderContext& context, TransitionRecorder& recorder,
                        const std::array<float, 8>& lanes) {
  TransitionShaderConstants constants = CommonTransitionConstants(context.context);
  constants.params = lanes;
  recorder.Add(StandardTransitionPass(context, constants));
}

}  // namespace rmt::gfx::detail
