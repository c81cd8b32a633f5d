/*
 * Small path-level helpers: telling what a name holds without following a link, creating an empty
 * owner-only file unless the name already exists, and renaming a file to a free ".old" name
 * without replacing anything.
 */
#include "platform/DataFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <stdio.h>

namespace veltrix::platform {

NameKind KindOfName(const std::string& path) {
  struct stat st {};
  if (fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    // Only a missing name counts as Absent; any other stat failure, such as a permission error, is
    // Other, as are links and folders.
    return errno == ENOENT ? NameKind::Absent : NameKind::Other;
  }
  return S_ISREG(st.st_mode) ? NameKind::RegularFile : NameKind::Other;
}

FsStatus CreatePrivateFile(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  // An existing entry counts as success, so repeated calls are harmless; any other failure carries
  // its errno and the path.
  if (fd < 0) return errno == EEXIST ? FsStatus() : FsStatus(FsError::System(errno, "creating", path));
  close(fd);
  return {};
}

FsResult<std::string> MoveAside(const std::string& path) {
  // Tries "path.old", then "path.old2" through "path.old9"; RENAME_NOREPLACE makes a taken name
  // fail with EEXIST instead of being replaced, and the loop moves to the next name.
  for (int n = 1; n <= 9; ++n) {
    std::string aside = path + ".old";
    if (n > 1) aside += std::to_string(n);
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    if (errno != EEXIST) return FsError::System(errno, "moving aside", path);
  }
  // All nine names were taken.
  return FsError::System(EEXIST, "moving aside", path);
}

}  // namespace veltrix::platform
