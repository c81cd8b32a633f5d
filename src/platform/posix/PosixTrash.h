#pragma once

// The freedesktop.org trash, reached through folder handles: the home trash
// for files on its file system, otherwise the trash at the top of the file's
// own mount. A file is never copied to another file system to be trashed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Trash.h"
#include "platform/posix/FolderHandle.h"

namespace veltrix::platform {

class PosixTrash final : public Trash {
 public:
  FsResult<TrashedFile> MoveToTrash(const ScannedFile& file, std::string_view token) override;
  FsResult<FileStamp> RestoreFromTrash(const std::string& trashedPath, const FileStamp& stamp,
                                       const std::string& originalPath) override;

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

struct ReachedFile;

/// A trash folder, its files/ and info/ folders open.
struct TrashFolder {
  std::string root;    // its full path
  std::string topdir;  // the top of the mount it serves; empty for the home trash
  FolderHandle files;
  FolderHandle info;
};

/// The home trash, when it is on the device `device` (a file is never copied
/// to another file system to be trashed: EXDEV). Missing trash folders are made.
FsResult<TrashFolder> HomeTrashFor(std::uint64_t device);

/// The trash at the top of the mount holding the folder `reached`:
/// "$topdir/.Trash/$uid" when "$topdir/.Trash" is a real folder with the
/// sticky bit, otherwise "$topdir/.Trash-$uid". Missing trash folders are made.
FsResult<TrashFolder> MountTrashFor(const ReachedFile& reached);

/// What the .trashinfo's Path= says for the file `reached` (whose full path
/// is `originalPath`) in `trash`: the full path in the home trash, the path
/// below the mount's top in a mount's trash; nullopt when it lies outside.
std::optional<std::string> TrashInfoPathFor(const TrashFolder& trash, const ReachedFile& reached,
                                            std::string_view originalPath);

/// $XDG_DATA_HOME, or ~/.local/share when it is unset or empty.
std::string XdgDataHome();

}  // namespace veltrix::platform
