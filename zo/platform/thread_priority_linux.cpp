#include "zo/platform/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace zo::platform {
namespace {

// Linux has no per-thread service classes; the nearest control is the nice value,
// which setpriority applies to a single thread when given its thread id. The
// classes map to: utility 10, background 19, interactive and normal 0.
// An unprivileged thread may always raise its nice value but may not lower it
// again (that needs CAP_SYS_NICE or RLIMIT_NICE), so a worker that once went to
// utility stays there when it later asks for interactive. Callers only express a
// preference, so a refused change is ignored.
constexpr int kUtilityNice = 10;
constexpr int kBackgroundNice = 19;
constexpr int kInteractiveNice = 0;
constexpr int kNormalNice = 0;

void SetCurrentThreadNice(int nice) {
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice);
}

}  // namespace

void SetCurrentThreadUtilityPriority() { SetCurrentThreadNice(kUtilityNice); }
void SetCurrentThreadBackgroundPriority() { SetCurrentThreadNice(kBackgroundNice); }
void SetCurrentThreadInteractivePriority() { SetCurrentThreadNice(kInteractiveNice); }
void SetCurrentThreadNormalPriority() { SetCurrentThreadNice(kNormalNice); }

}  // namespace zo::platform
