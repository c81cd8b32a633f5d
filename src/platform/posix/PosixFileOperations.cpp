#include "platform/posix/PosixFileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "paths/PathHelpers.h"
#include "platform/posix/AtomicReplace.h"
#include "platform/posix/FileWriting.h"
#include "platform/posix/FolderHandle.h"
#include "platform/posix/RenameAt.h"
#include "platform/posix/ScannedFileAccess.h"

namespace veltrix::platform {
namespace {

bool PlaceNoReplace(int fromDir, const std::string& from, int toDir, const std::string& to,
                    bool linkOnly) {
  return RenameNoReplaceAt(fromDir, from, toDir, to, linkOnly);
}

/// True when the entry `name` of `folder` is the file `expected` describes,
/// with its size and modification time (a rename changes only the ctime).
bool Holds(int folder, const std::string& name, const FileStamp& expected) {
  const auto st = StatAt(folder, name);
  return st && S_ISREG(st->st_mode) && StampOf(*st).SameFileAndContentTimes(expected);
}


/// The folder a target path names, opened as named, and the target's bare name.
struct Target {
  FolderHandle folder;
  std::string name;
};

std::optional<Target> OpenTarget(const std::string& target) {
  std::string folder = paths::GetFolderPart(target);
  std::string name = paths::GetFileNamePart(target);
  if (folder.empty()) folder = "./";
  if (!IsBareName(name)) {
    errno = EINVAL;
    return std::nullopt;
  }
  FolderHandle handle = FolderHandle::OpenNamed(folder);
  if (!handle.valid()) return std::nullopt;
  return Target{std::move(handle), std::move(name)};
}

/// Removes a temporary name when the scope ends, unless it was put into place.
class TemporaryName {
 public:
  TemporaryName(int folder, std::string name) : folder_(folder), name_(std::move(name)) {}
  ~TemporaryName() {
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
  FileDescriptor in(::openat(reached.folder.fd(), reached.name.c_str(),
                             O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (!in.valid()) return {};
  if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode) || !StampOf(st).Unchanged(stamp)) {
    errno = ESTALE;
    return {};
  }
  return in;
}

/// Copies an open file into `targetFolder` under `targetName`, keeping its
/// times and permissions; never replaces anything and never leaves half a
/// file under the target name.
bool CopyInto(int in, const struct stat& st, int targetFolder, const std::string& targetName,
              bool linkOnly, FileIdentity* placed = nullptr) {
  std::string temporaryName;
  FileDescriptor out = CreateTemporaryAt(targetFolder, targetName, S_IRUSR | S_IWUSR, temporaryName);
  if (!out.valid()) return false;
  TemporaryName temporary(targetFolder, temporaryName);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (!CopyContent(in, out.get())) return false;
  if (::fchmod(out.get(), st.st_mode & 07777) != 0) return false;
  if (::futimens(out.get(), times) != 0) return false;
  if (::fsync(out.get()) != 0) return false;
  struct stat written {};
  if (placed != nullptr && ::fstat(out.get(), &written) == 0) *placed = StampOf(written).id;
  if (!out.Close()) return false;
  if (!PlaceNoReplace(targetFolder, temporary.name(), targetFolder, targetName, linkOnly)) return false;
  temporary.Release();
  return true;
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

bool PosixFileOperations::RemoveReached(const ReachedFile& reached, const FileStamp& stamp) {
  const int folder = reached.folder.fd();
  // Claim the name first: whatever is renamed onto it afterwards stays.
  const std::string claimed = PrivateName("removing");
  if (!PlaceNoReplace(folder, reached.name, folder, claimed, linkOnly_)) return false;
  if (Holds(folder, claimed, stamp) && ::unlinkat(folder, claimed.c_str(), 0) == 0) return true;
  const int error = errno;
  PlaceNoReplace(folder, claimed, folder, reached.name, linkOnly_);
  errno = error == 0 ? ESTALE : error;
  return false;
}

bool PosixFileOperations::RemoveFile(const ScannedFile& file) {
  const auto reached = ReachFolder(file);
  if (!reached || StateAt(*reached, file.record.stamp) != FileState::Unchanged) return false;
  BetweenCheckAndAct();
  return RemoveReached(*reached, file.record.stamp);
}

bool PosixFileOperations::CopyFile(const ScannedFile& source, const std::string& target) {
  if (target.empty() || Exists(target)) return false;
  const auto reached = ReachFolder(source);
  if (!reached) return false;
  struct stat st {};
  const FileDescriptor in = OpenChecked(*reached, source.record.stamp, st);
  if (!in.valid()) return false;
  auto into = OpenTarget(target);
  return into && CopyInto(in.get(), st, into->folder.fd(), into->name, linkOnly_);
}

bool PosixFileOperations::RenameFile(const ScannedFile& source, const std::string& target) {
  return Relocate(source, target, false);
}

bool PosixFileOperations::MoveFile(const ScannedFile& source, const std::string& target) {
  return Relocate(source, target, true);
}

bool PosixFileOperations::Relocate(const ScannedFile& source, const std::string& target,
                                   bool allowCopy) {
  if (target.empty()) return false;
  const auto reached = ReachFolder(source);
  if (!reached || StateAt(*reached, source.record.stamp) != FileState::Unchanged) return false;
  auto into = OpenTarget(target);
  if (!into) return false;
  const FileStamp& stamp = source.record.stamp;
  BetweenCheckAndAct();
  if (allowCopy && moveByCopy_) return MoveByCopy(source, *reached, into->folder.fd(), into->name);
  if (!PlaceNoReplace(reached->folder.fd(), reached->name, into->folder.fd(), into->name, linkOnly_)) {
    if (errno != EXDEV || !allowCopy) return false;
    return MoveByCopy(source, *reached, into->folder.fd(), into->name);
  }
  // The rename was the claim: what it took must be the scanned file.
  if (Holds(into->folder.fd(), into->name, stamp)) return true;
  PlaceNoReplace(into->folder.fd(), into->name, reached->folder.fd(), reached->name, linkOnly_);
  errno = ESTALE;
  return false;
}

bool PosixFileOperations::MoveByCopy(const ScannedFile& source, const ReachedFile& from,
                                     int targetFolder, const std::string& targetName) {
  const FileStamp& stamp = source.record.stamp;
  struct stat st {};
  const FileDescriptor in = OpenChecked(from, stamp, st);
  if (!in.valid()) return false;
  FileIdentity copyIdentity;
  if (!CopyInto(in.get(), st, targetFolder, targetName, linkOnly_, &copyIdentity)) return false;
  if (RemoveFile(source)) return true;
  // The source stays, so the move did not happen: take our copy back.
  const int error = errno;
  if (const auto copy = StatAt(targetFolder, targetName); copy && StampOf(*copy).id == copyIdentity) {
    ::unlinkat(targetFolder, targetName.c_str(), 0);
  }
  errno = error;
  return false;
}

bool PosixFileOperations::WriteFileReplacing(const std::string& path, std::string_view content) {
  if (path.empty()) return false;
  return WriteToTarget(path, content).empty();
}

}  // namespace veltrix::platform
