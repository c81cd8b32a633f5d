#pragma once

#include <string>

#include "platform/FileRecord.h"

namespace veltrix::platform {

/// The desktop's wastebasket (the freedesktop.org trash on Linux).
class Trash {
 public:
  virtual ~Trash() = default;
  /// Moves one scanned file into the trash, provided it is still the file the
  /// scan saw (unchanged since the scan). True only when the file has left its
  /// place; `trashedAs`, when given, receives where it now lies in the trash.
  virtual bool MoveToTrash(const ScannedFile& file, std::string* trashedAs = nullptr) = 0;
};

}  // namespace veltrix::platform
