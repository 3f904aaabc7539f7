#include "reelmint/engine/frame_plan_features.h"

#include "reelmint/engine/program_frame_plan.h"

namespace rmt::engine {

void AttachAudioFeatures(FeatureStore* store, const project::MediaItem& media, const project::Clip& clip,
                         ProgramVideoLayerPlan& layer) {
  (void)media;
  (void)clip;
  if (store == nullptr) layer.featuresPending = true;
}

}  // namespace rmt::engine
