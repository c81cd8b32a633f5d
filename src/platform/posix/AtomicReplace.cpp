#include "platform/posix/AtomicReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "paths/PathHelpers.h"
#include "platform/posix/FileDescriptor.h"
#include "platform/posix/FileWriting.h"

namespace veltrix::platform {
namespace {

/// The file a write must replace: the target of a symbolic link, so the link
/// itself survives. False (errno ENOENT) for a link that leads nowhere.
bool ResolveTarget(const std::string& path, std::string& target) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
    target = path;
    return true;
  }
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return false;
  target = resolved;
  return true;
}

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view content) {
  std::string target;
  if (!ResolveTarget(path, target)) return false;
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  // A bare name is a name in the current folder.
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string baseName = slash == std::string::npos ? target : target.substr(slash + 1);

  FileDescriptor folderFd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folderFd.valid()) return false;
  std::string tempName;
  // 0666 narrowed by the umask, as for any new file.
  FileDescriptor temp = CreateTemporaryAt(folderFd.get(), baseName, 0666, tempName);
  if (!temp.valid()) return false;

  const bool written = WriteAll(temp.get(), content) &&
                       (!exists || ::fchmod(temp.get(), old.st_mode & 07777) == 0) &&
                       ::fsync(temp.get()) == 0;
  const bool closed = temp.Close();
  if (!written || !closed ||
      ::renameat(folderFd.get(), tempName.c_str(), folderFd.get(), baseName.c_str()) != 0) {
    const int error = errno;
    ::unlinkat(folderFd.get(), tempName.c_str(), 0);
    errno = error;
    return false;
  }
  ::fsync(folderFd.get());
  return true;
}

std::string WriteToTarget(const std::string& target, std::string_view content) {
  if (target == "-") return WriteAll(STDOUT_FILENO, content) ? std::string() : Reason(errno);
  if (target.empty()) return Reason(ENOENT);

  // Look at what the name leads to without opening it for writing: opening a
  // FIFO would wait for a reader, and a regular file is not written in place.
  FileDescriptor looked(::open(target.c_str(), O_PATH | O_CLOEXEC));
  if (!looked.valid()) {
    const int error = errno;
    struct stat link {};
    if (error == ENOENT && ::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      char pointee[PATH_MAX] = {};
      const ssize_t length = ::readlink(target.c_str(), pointee, sizeof pointee - 1);
      return fmt::format("it is a symbolic link to {}, which does not exist; the link is left as it is",
                         paths::DisplayPath(length > 0 ? std::string_view(pointee, length) : "?"));
    }
    if (error != ENOENT) return Reason(error);
    // Nothing there yet: created like a replaced file.
    return ReplaceFileAtomically(target, content) ? std::string() : Reason(errno);
  }
  struct stat info {};
  if (::fstat(looked.get(), &info) != 0) return Reason(errno);
  if (S_ISREG(info.st_mode)) {
    return ReplaceFileAtomically(target, content) ? std::string() : Reason(errno);
  }
  if (S_ISDIR(info.st_mode)) return Reason(EISDIR);

  // A device, FIFO, pipe, terminal or socket: written into, never replaced.
  // Opened again through the looked-at descriptor, so it is the same object.
  const std::string reopen = fmt::format("/proc/self/fd/{}", looked.get());
  int fd = ::open(reopen.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  // Without /proc: the name again, checked to be still the same object below.
  if (fd < 0 && errno == ENOENT) fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  FileDescriptor out(fd);
  struct stat opened {};
  if (out.valid() && (::fstat(out.get(), &opened) != 0 || opened.st_dev != info.st_dev ||
                      opened.st_ino != info.st_ino)) {
    return "it changed while it was opened";
  }
  if (!out.valid()) {
    const int error = errno;
    if (S_ISSOCK(info.st_mode)) return "it is a socket, which can't be opened for writing";
    return Reason(error);
  }
  if (!WriteAll(out.get(), content)) return Reason(errno);
  if (!out.Close()) return Reason(errno);
  return {};
}

}  // namespace veltrix::platform
