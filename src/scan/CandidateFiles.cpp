#include "scan/CandidateFiles.h"

#include <cerrno>

#include "platform/posix/FolderHandle.h"
#include "platform/posix/VolumeKey.h"

namespace veltrix::scan {

int CandidateFiles::OpenFile(const FilePath& path, int flags) {
  if (path.folderIndex == FileTable::kNoFolder) {
    errno = EINVAL;
    return -1;
  }
  int fd = folders_.OpenFile(tree_, path.folderIndex, path.name, flags, path.identity);
  if (fd < 0 && (errno == EMFILE || errno == ENFILE) && folders_.size() > 0) {
    folders_.CloseHalf();
    fd = folders_.OpenFile(tree_, path.folderIndex, path.name, flags, path.identity);
  }
  if (fd >= 0) opened_.insert(path.name.data());
  return fd;
}

std::string CandidateFiles::VolumeOf(std::uint32_t folder) {
  const platform::FolderHandleCache::Held held = folders_.Folder(tree_, folder);
  return platform::VolumeKeyOf(held != nullptr ? held->fd() : -1, tree_.Place(folder).identity.device);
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
