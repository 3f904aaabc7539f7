#include "zo/platform/app_sandbox.h"

namespace zo::platform {

bool AppSandboxActive() { return false; }

}  // namespace zo::platform
