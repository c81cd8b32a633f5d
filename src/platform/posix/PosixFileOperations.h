#pragma once

#include <string>
#include <string_view>

#include "platform/FileOperations.h"

namespace veltrix::platform {

/// File operations with POSIX calls. Names never get replaced: copies are
/// written under a temporary name in the target folder and then linked into
/// place with renameat2(RENAME_NOREPLACE), or link() + unlink() on file systems
/// without it.
class PosixFileOperations : public FileOperations {
 public:
  bool Exists(const std::string& path) override;
  bool IsWriteProtected(const std::string& path) override;
  bool RemoveFile(const std::string& path) override;
  bool CopyFile(const std::string& source, const std::string& target) override;
  bool RenameFile(const std::string& source, const std::string& target) override;
  /// Renames; across file systems (or when SetMoveByCopy is on) copies through
  /// CopyFile and removes the source through RemoveFile.
  bool MoveFile(const std::string& source, const std::string& target) override;
  bool WriteFileReplacing(const std::string& path, std::string_view content) override;

  /// Makes every move take the copy-then-remove path, as between two file
  /// systems; for tests.
  void SetMoveByCopy(bool on) { moveByCopy_ = on; }
  /// Puts names into place with link() + unlink() only, as on file systems
  /// without RENAME_NOREPLACE; for tests.
  void SetLinkOnly(bool on) { linkOnly_ = on; }

 private:
  bool MoveByCopy(const std::string& source, const std::string& target);

  bool moveByCopy_ = false;
  bool linkOnly_ = false;
};

}  // namespace veltrix::platform
