#pragma once
// The audio features a layer that draws audio gets from the feature store.

namespace rmt::project {
struct Clip;
struct MediaItem;
}  // namespace rmt::project

namespace rmt::engine {

class FeatureStore;
struct ProgramVideoLayerPlan;

/// Sets the layer's features from the store, or notes them as wanted and
/// marks the layer pending; without a store the layer is pending.
void AttachAudioFeatures(FeatureStore* store, const project::MediaItem& media, const project::Clip& clip,
                         ProgramVideoLayerPlan& layer);

}  // namespace rmt::engine
