/*
 * Renames between open folders without overwriting. It tries renameat2 with RENAME_NOREPLACE
 * first. If the kernel or file system refuses that flag, it makes a hard link under the new name
 * and then unlinks the old one.
 */
#include "platform/posix/RenameAt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace veltrix::platform {
namespace {

// Only these errors mean the flag itself was refused and fall through to the link path; EEXIST,
// EXDEV and the rest are returned as they are.
bool IsUnsupportedFlag(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP; }

int RenameNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
#ifdef SYS_renameat2
  return static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, RENAME_NOREPLACE));
#else
  errno = ENOSYS;
  return -1;
#endif
}

bool SameEntry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool RenameNoReplaceAt(int fromFolder, const std::string& from, int toFolder, const std::string& to,
                       bool linkOnly) {
  if (!linkOnly) {
    if (RenameNoReplace(fromFolder, from.c_str(), toFolder, to.c_str()) == 0) return true;
    if (!IsUnsupportedFlag(errno)) return false;
  }

  // No RENAME_NOREPLACE here: a hard link fails on an existing name. The old
  // name is removed only while it still names the linked file.
  if (::linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) != 0) return false;
  struct stat linked {};
  struct stat source {};
  // EBUSY is the error when a stat fails or the old name no longer names the linked inode; the new
  // link is then removed, so nothing has moved.
  int error = EBUSY;
  if (::fstatat(toFolder, to.c_str(), &linked, AT_SYMLINK_NOFOLLOW) == 0 &&
      ::fstatat(fromFolder, from.c_str(), &source, AT_SYMLINK_NOFOLLOW) == 0 && SameEntry(linked, source)) {
    if (::unlinkat(fromFolder, from.c_str(), 0) == 0) return true;
    error = errno;
  }
  ::unlinkat(toFolder, to.c_str(), 0);
  errno = error;
  return false;
}

}  // namespace veltrix::platform
