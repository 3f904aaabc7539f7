#pragma once
// The file form of a mask: one object with its edge settings and curves, its
// option curves under "optionCurves", and its contours with their points,
// object score images and tracked frames.

#include <string>

#include "reelmint/project/mask.h"
#include "zo/platform/json.h"

namespace rmt::project {

// With `full` false the object score images and the tracked frames are left
// out (their counts stay); that summary form is for reports and does not read
// back when it holds an object contour. Never fails.
zo::platform::Json MaskJson(const Mask& mask, bool full);

// Reads the full form into a fresh mask, enforcing the file limits (64
// contours, 4096 points, 65,536 curve keys, 8192 tracked frames) while
// reading and ValidateMask afterwards. `out` is replaced only on success; on
// failure `error` (may be null) holds one sentence.
bool ReadMask(const zo::platform::Json& value, Mask* out, std::string* error);

}  // namespace rmt::project
