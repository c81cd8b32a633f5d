#pragma once

#include <string>
#include <utility>
#include <vector>

namespace veltrix::cache {

/// A scan's warnings about the cache: each said once.
class CacheWarnings {
 public:
  void Add(std::string text);
  std::vector<std::string> Take() { return std::exchange(texts_, {}); }

 private:
  std::vector<std::string> texts_;
};

}  // namespace veltrix::cache
