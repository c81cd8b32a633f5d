#pragma once

#include <string>
#include <string_view>

#include "platform/FileOperations.h"

namespace veltrix::platform {

struct ReachedFile;

/// File operations through folder handles. Names never get replaced: a file
/// is put into place with renameat2(RENAME_NOREPLACE), or link + unlink on
/// file systems without it. A file is removed or moved away only after its
/// name was claimed (renamed to a private name, or to its target) and what
/// the claim took was checked to be the scanned file; otherwise it goes back.
class PosixFileOperations : public FileOperations {
 public:
  bool Exists(const std::string& path) override;
  bool IsWriteProtected(const std::string& path) override;
  FileState Check(const ScannedFile& file) override;
  std::optional<ScanRecord> RecordNow(const std::string& path) override;
  FsStatus RemoveFile(const ScannedFile& file, std::string_view token) override;
  bool CopyFile(const ScannedFile& source, const std::string& target) override;
  bool RenameFile(const ScannedFile& source, const std::string& target) override;
  /// Renames; across file systems (or when SetMoveByCopy is on) copies from a
  /// checked descriptor and removes the source as RemoveFile does.
  FsResult<FileStamp> MoveFile(const ScannedFile& source, const std::string& target,
                               std::string_view token) override;
  FsResult<LinkDone> ReplaceWithHardLink(const ScannedFile& duplicate, const ScannedFile& keeper, bool dryRun,
                                         std::string_view token) override;
  FsResult<LinkDone> ShareExtents(const ScannedFile& duplicate, const ScannedFile& keeper, bool dryRun) override;
  FsResult<FileStamp> RestoreOwnCopy(const std::string& path, const FileStamp& linkedTo,
                                     const FileAttributes& attributes, std::string_view token) override;
  bool WriteFileReplacing(const std::string& path, std::string_view content) override;

  /// Makes every move take the copy-then-remove path, as between two file
  /// systems; for tests.
  void SetMoveByCopy(bool on) { moveByCopy_ = on; }
  /// Puts names into place with link() + unlink() only, as on file systems
  /// without RENAME_NOREPLACE; for tests.
  void SetLinkOnly(bool on) { linkOnly_ = on; }
  /// Called between the check and the act, for tests that change the file
  /// system at exactly that moment.
  void SetBetweenCheckAndAct(void (*hook)(void*), void* context) {
    betweenHook_ = hook;
    betweenContext_ = context;
  }

 private:
  FsResult<FileStamp> Relocate(const ScannedFile& source, const std::string& target, bool allowCopy,
                               std::string_view token);
  FsResult<FileStamp> MoveByCopy(const ScannedFile& source, const ReachedFile& from, int targetFolder,
                                 const std::string& targetName, const std::string& target, std::string_view token);
  FsStatus RemoveReached(const ReachedFile& reached, const FileStamp& stamp, std::string_view path,
                         std::string_view token);
  void BetweenCheckAndAct() {
    if (betweenHook_ != nullptr) betweenHook_(betweenContext_);
  }

  bool moveByCopy_ = false;
  bool linkOnly_ = false;
  void (*betweenHook_)(void*) = nullptr;
  void* betweenContext_ = nullptr;
};

}  // namespace veltrix::platform
