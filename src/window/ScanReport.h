#pragma once

// What the window tells the user once a scan has ended: the folders and
// files it had to leave out, and a walk cut short by Max Results or by the
// table's capacity. Collected during the scan, shown in one message after it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/FolderWalk.h"

namespace veltrix::window {

/// Names listed per kind; the rest are counted.
inline constexpr std::size_t kProblemsNamed = 5;

class ScanReport {
 public:
  /// A folder that exists but could not be listed or entered. A folder that
  /// no longer exists (the reason is the system's "No such file or
  /// directory") adds nothing and says nothing.
  void AddFolderError(std::string_view folder, std::string_view reason);
  /// A file that was found but could not be read; or, with the picture
  /// comparison's reasons, a picture that could not be decoded (damaged, not
  /// a picture, or too large), which is listed apart.
  void AddFileError(std::string_view path, std::string_view reason);

  int skippedFolders() const { return folders_.count; }
  int skippedFiles() const { return files_.count; }

  /// The message after the scan, or nothing when there is nothing to say.
  /// `filesCollected` is the number of files the walk took.
  std::optional<std::string> Message(scan::WalkEnd walkEnd, std::int64_t filesCollected) const;

 private:
  struct Kind {
    int count = 0;
    std::vector<std::string> named;
    void Add(std::string_view path);
  };
  Kind folders_;
  Kind files_;
  Kind pictures_;
};

/// The walk stopped at the Max Results setting or at the table's capacity:
/// the sentence saying so, or nothing for a walk that ended by itself.
std::optional<std::string> LimitMessage(scan::WalkEnd walkEnd, std::int64_t filesCollected);

}  // namespace veltrix::window
