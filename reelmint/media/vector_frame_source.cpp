#include "reelmint/media/vector_frame_source.h"

#include "reelmint/media/svg_frame_source.h"

namespace rmt::media {
namespace {

VectorFrameSourceOpeners& Openers() {
  static VectorFrameSourceOpeners openers = [] {
    VectorFrameSourceOpeners svg;
    svg.svgAnimation = OpenSvgAnimationSource;
    svg.svgStill = OpenSvgStillFrame;
    return svg;
  }();
  return openers;
}

}  // namespace

void SetVectorFrameSourceOpeners(VectorFrameSourceOpeners openers) { Openers() = std::move(openers); }

const VectorFrameSourceOpeners& CurrentVectorFrameSourceOpeners() { return Openers(); }

}  // namespace rmt::media
