#pragma once
// The file form of a clip's motion (its "motion" object) and of the nested
// texture-space transform ("uv"). Keys at their defaults are left out as the
// reader supplies the same defaults, so a written and re-read motion is equal.

#include <cstdint>
#include <string>

#include "reelmint/project/motion.h"
#include "zo/platform/json.h"

namespace rmt::project {

// The motion object written inline by the clip writer. Never fails.
zo::platform::Json MotionJson(const Motion& motion);
zo::platform::Json UvTransformJson(const UvTransform& uv);

bool ReadMotion(const zo::platform::Json& value, Motion* out, std::string* error);
bool ReadUvTransform(const zo::platform::Json& value, UvTransform* out, std::string* error);

// Exact match of "stretch", "aspectFit", "aspectFill"; anything else is None.
ScaleMode ScaleModeFromName(const std::string& name);
// Exact match of "smooth" (1) and "sharp" (2); anything else is 0 (auto).
int32_t ScaleFilterFromName(const std::string& name);

}  // namespace rmt::project
