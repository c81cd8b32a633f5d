#pragma once

#include <unistd.h>

#include <string>

#include "support/ScopedEnv.h"

namespace veltrix::testing {

/// Permission bits stop nobody running as root (or with CAP_DAC_OVERRIDE).
inline bool PermissionsAreEnforced(const std::string& readOnlyPath, int mode) {
  return geteuid() != 0 && access(readOnlyPath.c_str(), mode) != 0;
}

}  // namespace veltrix::testing
