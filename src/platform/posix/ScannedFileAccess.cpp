/*
 * Finds a scanned file again and compares it with its recorded stamp. The scan root is reopened
 * from the first rootLength characters of the path and must keep its recorded identity; the walk
 * to the file's folder starts beneath it. The state checks, the checked open for reading and the
 * error mapping all start from that reached folder and the file's bare name. ScannedFileChecker
 * keeps reached folders between calls, so files in one folder share one walk. RecordNow goes the
 * other way: it builds a fresh record that treats the file's own folder as the root.
 */
#include "platform/posix/ScannedFileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "paths/PathHelpers.h"

namespace veltrix::platform {

FsResult<ReachedFile> ReachFolder(const ScannedFile& file) {
  const ScanRecord& record = file.record;
  const std::string folder = paths::GetFolderPart(file.path);
  const auto fail = [&](int error) { return FsError::System(error, "opening the folder of", std::string(file.path)); };
  // rootLength counts the root's characters within the path. For example, root "/data" (5) and
  // file "/data/a/b.txt" give the folder "/data/a/", a walk of "/a/" beneath the root and the name
  // "b.txt". A root longer than the folder part cannot be reached.
  if (!record.known() || record.rootLength > folder.size()) return fail(ENOENT);
  const FsResult<FolderHandle> root = FolderHandle::Open(std::string(file.path.substr(0, record.rootLength)));
  if (!root) return fail(root.error().code);
  // A different folder now sitting at the root path gives ESTALE, which ReachFailure reports as
  // changed since the scan.
  if (root->identity() != record.root) return fail(ESTALE);
  FsResult<FolderHandle> reached = root->Beneath(folder.substr(record.rootLength));
  if (!reached) return fail(reached.error().code);
  return ReachedFile{std::move(reached.value()), std::string(folder), std::string(file.path.substr(folder.size()))};
}

FsError ReachFailure(int error, std::string doing, std::string_view path) {
  switch (error) {
    case ENOENT: return FsError::Stays(StayReason::NoLongerThere, std::string(path));
    case ENOTDIR:
    case ELOOP:
    case ESTALE:
    case EXDEV:  // the kernel's confined walk would have left the search folder
      return FsError::Stays(StayReason::ChangedSinceScan, std::string(path));
    default: return FsError::System(error, std::move(doing), std::string(path));
  }
}

std::optional<FsError> StateFailure(FileState state, std::string_view path) {
  switch (state) {
    case FileState::Unchanged: return std::nullopt;
    case FileState::Changed: return FsError::Stays(StayReason::ChangedSinceScan, std::string(path));
    case FileState::Gone: return FsError::Stays(StayReason::NoLongerThere, std::string(path));
  }
  return std::nullopt;
}

FileState StateAt(const ReachedFile& reached, const FileStamp& expected) {
  const auto st = StatAt(reached.folder.fd(), reached.name);
  if (!st) return FileState::Gone;
  // A non-regular entry under the name counts as the scanned file changed only when it still has
  // the scanned identity; with another identity, the scanned file is gone.
  if (!S_ISREG(st->st_mode)) return StampOf(*st).id == expected.id ? FileState::Changed : FileState::Gone;
  return StampOf(*st).Unchanged(expected) ? FileState::Unchanged : FileState::Changed;
}

FileState CheckScanned(const ScannedFile& file) {
  const auto reached = ReachFolder(file);
  if (!reached) return FileState::Gone;
  return StateAt(*reached, file.record.stamp);
}

FileState ScannedFileChecker::Check(const ScannedFile& file) {
  const std::string folder = paths::GetFolderPart(file.path);
  std::string key(folder);
  // The key joins the folder text with the raw bytes of the root's identity and the root length,
  // so the same folder text under another root or another root split is reached separately.
  key.append(reinterpret_cast<const char*>(&file.record.root), sizeof file.record.root);
  key.append(std::to_string(file.record.rootLength));
  auto found = folders_.find(key);
  if (found == folders_.end()) {
    // The cache is dropped whole at kKeptFolders entries, which bounds the folder handles it keeps
    // open. A failed reach is cached too, so later files in that folder report Gone without
    // retrying.
    if (folders_.size() >= kKeptFolders) folders_.clear();
    found = folders_.emplace(std::move(key), ReachFolder(file)).first;
  }
  if (!found->second) return FileState::Gone;
  ReachedFile& reached = found->second.value();
  // One cached entry serves every file of the folder, so only its name changes per call.
  reached.name = std::string(file.path.substr(folder.size()));
  return StateAt(reached, file.record.stamp);
}

FsResult<FileDescriptor> OpenScannedForReading(const ScannedFile& file, bool requireUnchanged) {
  const auto reached = ReachFolder(file);
  if (!reached) return FsError::System(reached.error().code, "opening", std::string(file.path));
  if (!IsBareName(reached->name)) return FsError::System(EINVAL, "opening", std::string(file.path));
  // O_NOFOLLOW refuses a link under the name, and O_NONBLOCK stops a FIFO from blocking the open;
  // the file's type is checked after fstat.
  FileDescriptor fd(::openat(reached->folder.fd(), reached->name.c_str(),
                             O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return FsError::System(errno, "opening", std::string(file.path));
  const FileStamp now = StampOf(st);
  const FileStamp& expected = file.record.stamp;
  // Without requireUnchanged, only the same file identity is needed, so a file modified since the
  // scan still opens.
  const bool same = requireUnchanged ? now.Unchanged(expected) : now.id == expected.id;
  if (!S_ISREG(st.st_mode) || !same) return FsError::System(ESTALE, "opening", std::string(file.path));
  return fd;
}

std::optional<ScanRecord> RecordNow(const std::string& path) {
  const std::string folder = paths::GetFolderPart(path);
  // A path with no folder part, or one that ends in a separator, names no file.
  if (folder.empty() || folder.size() == path.size()) {
    errno = EINVAL;
    return std::nullopt;
  }
  const FsResult<FolderHandle> opened = FolderHandle::Open(std::string(folder));
  if (!opened) {
    errno = opened.error().code;
    return std::nullopt;
  }
  const FolderHandle& handle = *opened;
  const auto st = StatAt(handle.fd(), std::string_view(path).substr(folder.size()));
  if (!st) return std::nullopt;
  if (!S_ISREG(st->st_mode)) {
    errno = EINVAL;
    return std::nullopt;
  }
  ScanRecord record;
  // The file's own folder becomes the root, so a later ReachFolder reopens that folder and walks
  // an empty remainder beneath it.
  record.rootLength = static_cast<std::uint32_t>(folder.size());
  record.root = handle.identity();
  record.stamp = StampOf(*st);
  return record;
}

}  // namespace veltrix::platform
