/*
 * Opens and stamps files of the scan's table through the shared folder-handle cache, and maps each
 * folder to its volume key, remembering one key per device.
 */
#include "scan/CandidateFiles.h"

#include <cerrno>

#include "platform/VolumeKey.h"

namespace veltrix::scan {
namespace {

platform::FsError NotInTable(const FilePath& path) {
  return platform::FsError::System(EINVAL, "opening", std::string(path.name));
}

}  // namespace

platform::FsResult<platform::ComparedFile> CandidateFiles::OpenFile(const FilePath& path) {
  if (path.folderIndex == FileTable::kNoFolder) return NotInTable(path);
  auto file = folders_.OpenForComparing(tree_, path.folderIndex, path.name, path.identity);
  // Out of descriptors (EMFILE for the process, ENFILE system-wide) while folders are cached: half
  // of them are closed and the open is tried once more.
  if (!file && (file.error().code == EMFILE || file.error().code == ENFILE) && folders_.size() > 0) {
    folders_.CloseHalf();
    file = folders_.OpenForComparing(tree_, path.folderIndex, path.name, path.identity);
  }
  // Only successful opens are recorded, by the name's address, which TakeFilesOpened deduplicates.
  if (file) opened_.push_back(path.name.data());
  return file;
}

const std::string& VolumeKeys::Of(std::uint32_t folder) {
  const std::uint64_t device = table_.Folder(folder).identity.device;
  auto known = byDevice_.find(device);
  if (known == byDevice_.end()) {
    const auto held = folders_.Folder(tree_, folder);
    // Without a folder handle, the key is derived from the device number alone.
    known = byDevice_.emplace(device, held ? platform::VolumeKeyOf(**held) : platform::VolumeKeyOfDevice(device)).first;
  }
  return known->second;
}

platform::FsResult<platform::EntryStamp> CandidateFiles::StampFile(const FilePath& path) {
  if (path.folderIndex == FileTable::kNoFolder) return NotInTable(path);
  const auto folder = folders_.Folder(tree_, path.folderIndex);
  if (!folder) return folder.error();
  return platform::StampAt(**folder, path.name);
}

}  // namespace veltrix::scan
