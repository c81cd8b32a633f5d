/*
 * Raises the soft limit on open files up to the hard limit, capped at 65536; if getrlimit or
 * setrlimit fails, the limit stays as it was.
 */
#include "platform/posix/ProcessLimits.h"

#include <sys/resource.h>

#include <algorithm>

namespace veltrix::platform {

void RaiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 65536);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace veltrix::platform
