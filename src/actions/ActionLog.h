#pragma once

// actions.log in the data folder: one JSON object per line for every file the
// window or the command line trashed, deleted, moved or replaced by a link
// (hardlink, reflink), written before the action returns. It answers "what
// did it remove?" and is the ground for an undo. Paths that are not valid UTF-8 carry their exact bytes, as in the
// JSON duplicate list: "path" as text and "path_bytes" in base64 (likewise
// "to"/"to_bytes" and "keeper"/"keeper_bytes").

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/posix/FileDescriptor.h"

namespace veltrix::actions {

struct ActionRecord {
  std::string action;  // "trash", "delete", "move", "hardlink" or "reflink"
  std::string path;    // where the file was
  std::string to;      // where it went: the file in the trash, the move's target; "" for delete
  std::string keeper;  // the copy with the same content that stays; "" when none did
};

/// One line of the log (with its final "\n"): time (ISO 8601, UTC), action,
/// path, to and keeper.
std::string ActionLogLine(const ActionRecord& record, std::chrono::system_clock::time_point when);

class ActionLog {
 public:
  /// A log at `path`; an empty path writes nothing and warns once.
  explicit ActionLog(std::string path);
  /// actions.log in the data folder.
  static ActionLog InDataFolder();

  /// Appends one entry (O_APPEND, one write). A failure (full disk, no
  /// permission) never stops the action: the first one of this log is told
  /// to `onFailure` once, later ones say nothing.
  void Append(const ActionRecord& record);

  /// Receives the one warning text.
  std::function<void(std::string_view warning)> onFailure;

 private:
  void Fail(int error);
  std::string path_;
  platform::FileDescriptor fd_;
  bool failed_ = false;
};

}  // namespace veltrix::actions
