#pragma once

#include <string>

namespace veltrix::platform {

/// The desktop's wastebasket (the freedesktop.org trash on Linux).
class Trash {
 public:
  virtual ~Trash() = default;
  /// Moves one file into the trash. True only when the file has left its place.
  virtual bool MoveToTrash(const std::string& path) = 0;
};

}  // namespace veltrix::platform
