#include "reelmint/media/vector_frame_source.h"

namespace rmt::media {
namespace {

VectorFrameSourceOpeners& Openers() {
  static VectorFrameSourceOpeners openers;
  return openers;
}

}  // namespace

void SetVectorFrameSourceOpeners(VectorFrameSourceOpeners openers) { Openers() = std::move(openers); }

const VectorFrameSourceOpeners& CurrentVectorFrameSourceOpeners() { return Openers(); }

}  // namespace rmt::media
