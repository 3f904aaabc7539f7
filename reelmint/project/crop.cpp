#include "reelmint/project/crop.h"

namespace rmt::project {
namespace {

bool KeylessZero(const zo::Curve& curve) { return curve.keys.empty() && curve.constant == 0.0; }

}  // namespace

bool Crop::IsDefault() const {
  return KeylessZero(left) && KeylessZero(top) && KeylessZero(right) && KeylessZero(bottom);
}

}  // namespace rmt::project
