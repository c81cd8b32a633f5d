#pragma once

// The open folders of a scan, shared by the walk and every comparing thread.
//
// A search folder is opened as the user named it (and must still be the
// folder the walk saw); every other folder is reached from the nearest folder
// the cache holds, by bare names, never following a link, and must have the
// identity the walk recorded. The walk hands over each folder it listed while
// there is room, so the comparison rarely opens a folder at all. When the
// cache is full, a file in a folder it does not hold is opened with one
// confined lookup from the nearest held folder (no link followed, never
// leaving it), and the file opened must be the one the walk recorded (same
// device and inode). Only so many folders stay open: all but an eighth of the
// open-file limit (at least 1024 kept free), a quarter of a limit of 4096 or
// less. Implemented in src/platform/posix.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <vector>

#include "platform/ComparedFile.h"
#include "platform/FileRecord.h"
#include "platform/FolderHandle.h"
#include "platform/FsResult.h"

namespace veltrix::platform {

/// Where a folder lies, as the cache needs to reach it.
struct FolderPlace {
  /// Its parent's number; a search folder is its own parent.
  std::uint32_t parent = 0;
  /// Its full path, ending in "/"; a folder's path begins with its parent's.
  std::string_view path;
  /// What the walk saw; unknown (0) skips the check.
  FileIdentity identity;
};

/// The folders a scan knows, by number. Must not change while the cache
/// reads it.
class FolderTree {
 public:
  virtual ~FolderTree() = default;
  virtual FolderPlace Place(std::uint32_t folder) const = 0;
};

class FolderHandleCache {
 public:
  using Held = std::shared_ptr<const FolderHandle>;

  /// All but an eighth of the open-file limit (at least 1024 left), a quarter
  /// of a limit of 4096 or less.
  static std::size_t DefaultCapacity();

  explicit FolderHandleCache(std::size_t capacity = DefaultCapacity()) : capacity_(capacity) {}
  FolderHandleCache(const FolderHandleCache&) = delete;
  FolderHandleCache& operator=(const FolderHandleCache&) = delete;

  /// Keeps at most `capacity` folders open besides the search folders.
  void LimitCapacity(std::size_t capacity);
  /// Folders held, search folders not counted.
  std::size_t size() const;

  /// The folder when the cache holds it, else null.
  Held Find(std::uint32_t folder) const;

  /// Offers an open, checked folder. A search folder is always kept; another
  /// only while there is room (else it is closed when the last user lets go).
  /// Returns the handle the cache holds for the folder, or the one offered.
  Held Keep(std::uint32_t folder, FolderHandle handle, bool searchFolder = false);

  /// The folder, held or opened from the nearest held folder above it (and
  /// kept when there is room). The system's error when it is gone, has
  /// become a link, or is now another folder (ESTALE).
  FsResult<Held> Folder(const FolderTree& tree, std::uint32_t folder);

  /// Opens the file `name` (a bare name) of `folder` for comparing its
  /// content: read-only, never following a link, never blocking on a pipe.
  /// Through the folder when it is held or there is room to hold it; else by
  /// one confined lookup from the nearest held folder, and then the file must
  /// have identity `expected` (ESTALE otherwise; unknown skips the check).
  /// The system's error (EMFILE or ENFILE when the process is out of file
  /// descriptors) when it can't be opened.
  FsResult<ComparedFile> OpenForComparing(const FolderTree& tree, std::uint32_t folder,
                                          std::string_view name, FileIdentity expected);

  /// Closes the half of the folders kept last (search folders stay), for a
  /// process out of file descriptors. A folder in use stays open until its
  /// user lets go.
  void CloseHalf();

  /// Files opened by one confined lookup, not through their folder.
  std::size_t filesOpenedBelow() const;

 private:
  Held FindLocked(std::uint32_t folder) const;
  /// The nearest held folder at or above `folder` (opening the search folder
  /// when it is not held) and its number.
  FsResult<Held> NearestHeld(const FolderTree& tree, std::uint32_t folder, std::uint32_t& at);
  bool HasRoom() const;

  // Shared while a folder is looked up and a file opened through it (the
  // comparing threads at once); exclusive while the folders held change, so
  // no folder is closed under an open.
  mutable std::shared_mutex mutex_;
  std::size_t capacity_;
  std::vector<Held> held_;            // by folder number
  std::vector<int> fds_;              // the descriptor of each held folder, -1 for none: the fast look-up
  std::vector<std::uint32_t> order_;  // the folders kept (not search folders), oldest first
  std::atomic<std::size_t> belowOpens_{0};
};

}  // namespace veltrix::platform
