#pragma once

// The freedesktop.org trash, reached through folder handles: the home trash
// for files on its file system, otherwise the trash at the top of the file's
// own mount. A file is never copied to another file system to be trashed.

#include <string>

#include "platform/Trash.h"

namespace veltrix::platform {

class PosixTrash final : public Trash {
 public:
  bool MoveToTrash(const ScannedFile& file, std::string* trashedAs = nullptr) override;

  /// Called between the check and the move into the trash, for tests that
  /// change the file system at exactly that moment.
  void SetBetweenCheckAndAct(void (*hook)(void*), void* context) {
    betweenHook_ = hook;
    betweenContext_ = context;
  }

 private:
  void (*betweenHook_)(void*) = nullptr;
  void* betweenContext_ = nullptr;
};

/// $XDG_DATA_HOME, or ~/.local/share when it is unset or empty.
std::string XdgDataHome();

}  // namespace veltrix::platform
