/*
 * Carries out actions on scanned files: removing, copying, moving and renaming, plus forwarding
 * hard-link, extent-sharing and own-copy requests. Each file is reached through a folder handle
 * and a bare name. A name is first claimed by a no-replace rename, and only then is the claimed
 * entry compared with the scan's stamp; a file that had slipped in is renamed back and reported as
 * changed since the scan. Copies are written under a temporary name, flushed, and renamed into
 * place without replacing anything. A move that becomes a copy ends with a checked removal of the
 * source, and the copy is taken away again if that removal fails.
 */
#include "platform/posix/PosixFileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "paths/PathHelpers.h"
#include "platform/posix/AtomicReplace.h"
#include "platform/posix/FileLinking.h"
#include "platform/posix/FileWriting.h"
#include "platform/posix/FolderHandle.h"
#include "platform/posix/RenameAt.h"
#include "platform/posix/ScannedFileAccess.h"

namespace veltrix::platform {
namespace {

constexpr const char* kRemoving = "removing";
constexpr const char* kMoving = "moving";

/// True when the entry `name` of `folder` is the file `expected` describes,
/// with its size and modification time (a rename changes only the ctime).
bool Holds(int folder, const std::string& name, const FileStamp& expected) {
  // Size and modification time are compared rather than ctime, since the claiming rename itself
  // changes the ctime.
  const auto st = StatAt(folder, name);
  return st && S_ISREG(st->st_mode) && StampOf(*st).SameFileAndContentTimes(expected);
}

/// The folder a target path names, opened as named, and the target's bare name.
struct Target {
  FolderHandle folder;
  std::string name;
};

FsResult<Target> OpenTarget(const std::string& target) {
  std::string folder = paths::GetFolderPart(target);
  std::string name = paths::GetFileNamePart(target);
  // A target with no folder part is placed in the current folder.
  if (folder.empty()) folder = "./";
  if (!IsBareName(name)) return FsError::System(EINVAL, "opening the folder to move into", folder);
  FsResult<FolderHandle> handle = FolderHandle::Open(folder);
  if (!handle) return FsError::System(handle.error().code, "opening the folder to move into", folder);
  return Target{std::move(handle.value()), std::move(name)};
}

/// Removes a temporary name when the scope ends, unless it was put into place.
class TemporaryName {
 public:
  TemporaryName(int folder, std::string name) : folder_(folder), name_(std::move(name)) {}
  ~TemporaryName() {
    // Every early return in CopyInto therefore removes the temporary; only Release keeps it.
    if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
  }
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  const std::string& name() const { return name_; }
  void Release() { name_.clear(); }

 private:
  int folder_;
  std::string name_;
};

/// Opens the reached file for reading, checked to be the scanned file, unchanged.
FileDescriptor OpenChecked(const ReachedFile& reached, const FileStamp& stamp, struct stat& st) {
  // O_NONBLOCK keeps a FIFO that took the name from stalling here, and the S_ISREG check then
  // rejects it.
  FileDescriptor in(::openat(reached.folder.fd(), reached.name.c_str(),
                             O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (!in.valid()) return {};
  if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode) || !StampOf(st).Unchanged(stamp)) {
    // ESTALE is how callers learn the file changed; MoveByCopy maps it to ChangedSinceScan.
    errno = ESTALE;
    return {};
  }
  return in;
}

/// Creates the new file `name` in `folder` for writing, private to the user;
/// a taken name fails with EEXIST.
FileDescriptor CreateNewAt(int folder, const std::string& name) {
  // O_EXCL together with O_NOFOLLOW fails on any existing entry, a link included, so nothing is
  // written through someone else's file.
  return FileDescriptor(
      ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR));
}

/// Copies an open file into `out`, the new file `temporaryName` of
/// `targetFolder`, keeping its times and permissions, flushed; then puts it
/// under `targetName`, never replacing anything. The temporary name never
/// outlives a failure. The stamp of the placed copy.
std::optional<FileStamp> CopyInto(int in, const struct stat& st, int targetFolder, FileDescriptor out,
                                  const std::string& temporaryName, const std::string& targetName, bool linkOnly) {
  TemporaryName temporary(targetFolder, temporaryName);
  // The times are taken from the stamp seen before copying, so the copy gets the source's access
  // and modification times.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (!CopyContent(in, out.get())) return std::nullopt;
  // The source must not have changed while it was read.
  struct stat after {};
  if (::fstat(in, &after) != 0) return std::nullopt;
  // A second fstat after the read catches a source that was written to during the copy.
  if (!StampOf(after).Unchanged(StampOf(st))) {
    errno = ESTALE;
    return std::nullopt;
  }
  // The source's mode is applied only after the content is written, so the copy stays owner-only
  // (0600) while it is incomplete.
  if (::fchmod(out.get(), st.st_mode & 07777) != 0) return std::nullopt;
  if (::futimens(out.get(), times) != 0) return std::nullopt;
  // The flush happens before the rename, so the placed name never refers to unflushed content.
  if (::fsync(out.get()) != 0) return std::nullopt;
  struct stat written {};
  if (::fstat(out.get(), &written) != 0) return std::nullopt;
  // close is checked because it can report a failed write.
  if (!out.Close()) return std::nullopt;
  // A taken target name fails with EEXIST, and the destructor then removes the temporary.
  if (!RenameNoReplaceAt(targetFolder, temporary.name(), targetFolder, targetName, linkOnly)) return std::nullopt;
  temporary.Release();
  // The placed name's stamp is preferred; the one fstat saw before the close is the fallback.
  if (const auto placed = StatAt(targetFolder, targetName)) return StampOf(*placed);
  return StampOf(written);
}

/// A failure to put the file into place at `target`: a taken name, the
/// source gone, or the system's error.
FsError PlacingFailure(int error, const std::string& source, const std::string& target) {
  if (error == ENOENT) return FsError::Stays(StayReason::NoLongerThere, source);
  if (error == ESTALE) return FsError::Stays(StayReason::ChangedSinceScan, source);
  // A taken name is reported against the target path; any other error against the source.
  return FsError::System(error, kMoving, error == EEXIST ? target : source);
}

}  // namespace

bool PosixFileOperations::Exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool PosixFileOperations::IsWriteProtected(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

FileState PosixFileOperations::Check(const ScannedFile& file) { return CheckScanned(file); }

std::optional<ScanRecord> PosixFileOperations::RecordNow(const std::string& path) {
  return platform::RecordNow(path);
}

FsStatus PosixFileOperations::RemoveReached(const ReachedFile& reached, const FileStamp& stamp,
                                            std::string_view path, std::string_view token) {
  const std::string fullPath(path);
  const int folder = reached.folder.fd();
  const std::string claimed = PrivateNameOf("removing", token);
  // An empty claim name means PrivateNameOf could make none from this token.
  if (claimed.empty()) return FsError::System(EINVAL, "naming the claim of", fullPath);
  // Claim the name first: whatever is renamed onto it afterwards stays.
  if (!RenameNoReplaceAt(folder, reached.name, folder, claimed, linkOnly_)) {
    if (errno == ENOENT) return FsError::Stays(StayReason::NoLongerThere, fullPath);
    return FsError::System(errno, kRemoving, fullPath);
  }
  // The check runs on the claimed name, so a file swapped in before the claim is caught here
  // instead of being deleted.
  if (!Holds(folder, claimed, stamp)) {
    // The claim took another file (one renamed over it after the check): it goes back.
    if (!RenameNoReplaceAt(folder, claimed, folder, reached.name, linkOnly_)) {
      return FsError::System(errno, "putting back under its name the file at " + reached.folderPath + claimed,
                             fullPath);
    }
    return FsError::Stays(StayReason::ChangedSinceScan, fullPath);
  }
  if (::unlinkat(folder, claimed.c_str(), 0) == 0) return {};
  const int error = errno;
  // The failed removal puts the file back on a best-effort basis; the unlink's error is the one
  // reported.
  RenameNoReplaceAt(folder, claimed, folder, reached.name, linkOnly_);
  return FsError::System(error, kRemoving, fullPath);
}

FsStatus PosixFileOperations::RemoveFile(const ScannedFile& file, std::string_view token) {
  const auto reached = ReachFolder(file);
  if (!reached) return ReachFailure(reached.error().code, kRemoving, file.path);
  if (!IsBareName(reached->name)) return FsError::System(EINVAL, kRemoving, std::string(file.path));
  if (auto skip = StateFailure(StateAt(*reached, file.record.stamp), file.path)) return std::move(*skip);
  BetweenCheckAndAct();
  return RemoveReached(*reached, file.record.stamp, file.path, token);
}

bool PosixFileOperations::CopyFile(const ScannedFile& source, const std::string& target) {
  // A target that already exists is refused up front; the no-replace rename in CopyInto still
  // catches one that appears later.
  if (target.empty() || Exists(target)) return false;
  const auto reached = ReachFolder(source);
  if (!reached) return false;
  struct stat st {};
  const FileDescriptor in = OpenChecked(*reached, source.record.stamp, st);
  if (!in.valid()) return false;
  auto into = OpenTarget(target);
  if (!into) return false;
  std::string temporaryName;
  FileDescriptor out = CreateTemporaryAt(into->folder.fd(), into->name, S_IRUSR | S_IWUSR, temporaryName);
  if (!out.valid()) return false;
  return CopyInto(in.get(), st, into->folder.fd(), std::move(out), temporaryName, into->name, linkOnly_).has_value();
}

bool PosixFileOperations::RenameFile(const ScannedFile& source, const std::string& target) {
  // A rename never falls back to copying, so a target on another filesystem fails with EXDEV.
  return Relocate(source, target, false, {}).ok();
}

FsResult<FileStamp> PosixFileOperations::MoveFile(const ScannedFile& source, const std::string& target,
                                                  std::string_view token) {
  return Relocate(source, target, true, token);
}

FsResult<FileStamp> PosixFileOperations::Relocate(const ScannedFile& source, const std::string& target,
                                                  bool allowCopy, std::string_view token) {
  const std::string path(source.path);
  if (target.empty()) return FsError::System(EINVAL, kMoving, path);
  if (!token.empty() && !IsUsableToken(token)) return FsError::System(EINVAL, "naming the copy of", path);
  const auto reached = ReachFolder(source);
  if (!reached) return ReachFailure(reached.error().code, kMoving, path);
  if (!IsBareName(reached->name)) return FsError::System(EINVAL, kMoving, path);
  const FileStamp& stamp = source.record.stamp;
  if (auto skip = StateFailure(StateAt(*reached, stamp), path)) return std::move(*skip);
  auto into = OpenTarget(target);
  if (!into) return FsError::System(into.error().code, "opening the folder to move into", paths::GetFolderPart(target));
  BetweenCheckAndAct();
  // With moveByCopy_ set, every move copies, even on one filesystem.
  if (allowCopy && moveByCopy_) return MoveByCopy(source, *reached, into->folder.fd(), into->name, target, token);
  if (!RenameNoReplaceAt(reached->folder.fd(), reached->name, into->folder.fd(), into->name, linkOnly_)) {
    // Only EXDEV, meaning a target on another filesystem, turns a move into a copy.
    if (errno != EXDEV || !allowCopy) return PlacingFailure(errno, path, target);
    return MoveByCopy(source, *reached, into->folder.fd(), into->name, target, token);
  }
  // The rename was the claim: what it took must be the scanned file.
  if (const auto moved = StatAt(into->folder.fd(), into->name);
      moved && S_ISREG(moved->st_mode) && StampOf(*moved).SameFileAndContentTimes(stamp)) {
    return StampOf(*moved);
  }
  // The moved entry was not the scanned file, so it goes back under its old name.
  if (!RenameNoReplaceAt(into->folder.fd(), into->name, reached->folder.fd(), reached->name, linkOnly_)) {
    return FsError::System(errno, "putting back a file that took the name of the one to move", target);
  }
  return FsError::Stays(StayReason::ChangedSinceScan, path);
}

FsResult<FileStamp> PosixFileOperations::MoveByCopy(const ScannedFile& source, const ReachedFile& from,
                                                    int targetFolder, const std::string& targetName,
                                                    const std::string& target, std::string_view token) {
  const std::string path(source.path);
  const FileStamp& stamp = source.record.stamp;
  struct stat st {};
  const FileDescriptor in = OpenChecked(from, stamp, st);
  if (!in.valid()) {
    if (errno == ENOENT) return FsError::Stays(StayReason::NoLongerThere, path);
    // ELOOP comes from O_NOFOLLOW when the name has become a link, which counts as a change since
    // the scan.
    if (errno == ESTALE || errno == ELOOP) return FsError::Stays(StayReason::ChangedSinceScan, path);
    return FsError::System(errno, "reading", path);
  }
  const std::string temporaryName = PrivateNameOf("copying", token);
  if (temporaryName.empty()) return FsError::System(EINVAL, "naming the copy of", path);
  FileDescriptor out = CreateNewAt(targetFolder, temporaryName);
  if (!out.valid()) return FsError::System(errno, "copying", target);
  const auto copy = CopyInto(in.get(), st, targetFolder, std::move(out), temporaryName, targetName, linkOnly_);
  if (!copy) {
    if (errno == ESTALE) return FsError::Stays(StayReason::ChangedSinceScan, path);
    // EEXIST means the target name was taken at the final rename.
    return FsError::System(errno, errno == EEXIST ? kMoving : "copying", errno == EEXIST ? target : path);
  }
  // Through RemoveFile, so the source is claimed and checked like any removal.
  FsStatus removed = RemoveFile(source, token);
  if (removed.ok()) return *copy;
  // The source stays, so the move did not happen: our copy goes again.
  if (const auto placed = StatAt(targetFolder, targetName); placed && StampOf(*placed).id == copy->id) {
    ::unlinkat(targetFolder, targetName.c_str(), 0);
  }
  return removed.error();
}

FsResult<LinkDone> PosixFileOperations::ReplaceWithHardLink(const ScannedFile& duplicate, const ScannedFile& keeper,
                                                            bool dryRun, std::string_view token) {
  return LinkToKeeper(duplicate, keeper, dryRun, token);
}

FsResult<LinkDone> PosixFileOperations::ShareExtents(const ScannedFile& duplicate, const ScannedFile& keeper,
                                                     bool dryRun) {
  return ShareKeepersExtents(duplicate, keeper, dryRun);
}

FsResult<FileStamp> PosixFileOperations::RestoreOwnCopy(const std::string& path, const FileStamp& linkedTo,
                                                        const FileAttributes& attributes, std::string_view token) {
  return GiveOwnCopy(path, linkedTo, attributes, token);
}

bool PosixFileOperations::WriteFileReplacing(const std::string& path, std::string_view content) {
  if (path.empty()) return false;
  // Success is an empty string returned by WriteToTarget.
  return WriteToTarget(path, content).empty();
}

}  // namespace veltrix::platform
