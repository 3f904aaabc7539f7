#include "zo/platform/fork_safety.h"

namespace zo::platform {

void EndForkedCopiesWithoutTeardown() {}

}  // namespace zo::platform
