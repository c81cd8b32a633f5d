#pragma once

#include <string>

#include "platform/Trash.h"

namespace veltrix::platform {

/// The freedesktop.org trash through QFile::moveToTrash.
class QtTrash final : public Trash {
 public:
  /// Creates the XDG data folder first: Qt 6.4 puts the trash's files/ folder
  /// under the current folder when that folder does not exist yet.
  bool MoveToTrash(const std::string& path) override;
};

/// $XDG_DATA_HOME, or ~/.local/share when it is unset or empty.
std::string XdgDataHome();

}  // namespace veltrix::platform
