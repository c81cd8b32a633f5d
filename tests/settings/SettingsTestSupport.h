#pragma once

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace veltrix::testing {

/// Sets (or, with nullopt, unsets) an environment variable for the life of
/// the object, then puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

/// Permission bits stop nobody running as root (or with CAP_DAC_OVERRIDE).
inline bool PermissionsAreEnforced(const std::string& readOnlyPath, int mode) {
  return geteuid() != 0 && access(readOnlyPath.c_str(), mode) != 0;
}

}  // namespace veltrix::testing
