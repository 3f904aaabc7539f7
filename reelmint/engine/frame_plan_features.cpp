#include "reelmint/engine/frame_plan_features.h"

#include "reelmint/engine/feature_store.h"
#include "reelmint/engine/program_frame_plan.h"

namespace rmt::engine {

void AttachAudioFeatures(FeatureStore* store, const project::MediaItem& media, const project::Clip& clip,
                         ProgramVideoLayerPlan& layer) {
  if (store == nullptr) {
    layer.featuresPending = true;
    return;
  }
  FeatureKey key = FeatureKey::From(media, clip.streamIndex);
  layer.audioFeatures = store->Find(key);
  if (layer.audioFeatures || store->Failed(key)) return;
  store->NoteWanted(clip.sourceId, std::move(key));
  layer.featuresPending = true;
}

}  // namespace rmt::engine
