#include "scan/CandidateFiles.h"

#include <cerrno>

#include "platform/posix/FolderHandle.h"

namespace veltrix::scan {

int CandidateFiles::OpenFile(const FilePath& path, int flags) {
  if (path.folderIndex == FileTable::kNoFolder) {
    errno = EINVAL;
    return -1;
  }
  const int fd = folders_.OpenFile(tree_, path.folderIndex, path.name, flags, path.identity);
  if (fd >= 0 || (errno != EMFILE && errno != ENFILE) || folders_.size() == 0) return fd;
  folders_.CloseHalf();
  return folders_.OpenFile(tree_, path.folderIndex, path.name, flags, path.identity);
}

std::optional<struct stat> CandidateFiles::StatFile(const FilePath& path) {
  if (path.folderIndex == FileTable::kNoFolder) {
    errno = EINVAL;
    return std::nullopt;
  }
  const platform::FolderHandleCache::Held folder = folders_.Folder(tree_, path.folderIndex);
  if (folder == nullptr) return std::nullopt;
  return platform::StatAt(folder->fd(), path.name);
}

}  // namespace veltrix::scan
