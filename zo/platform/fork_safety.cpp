#include "zo/platform/fork_safety.h"

namespace zo::platform {

void EndForkedCopiesWithoutTeardown() {}

ForkForExecScope::ForkForExecScope() = default;
ForkForExecScope::~ForkForExecScope() = default;

}  // namespace zo::platform
