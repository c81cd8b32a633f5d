#include "platform/posix/AtomicReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

#include <fmt/format.h>

#include "paths/PathHelpers.h"
#include "platform/posix/FileDescriptor.h"

namespace veltrix::platform {
namespace {

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

/// The file a write must replace: the target of a symbolic link, so the link
/// itself survives.
std::string ResolveTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

/// Creates a new file with a name no other file has, in `folder`. The mode
/// 0666 is narrowed by the umask as for any new file.
int CreateUniqueFile(const std::string& folder, const std::string& baseName, std::string& tempPath) {
  std::random_device seed;
  std::mt19937 generator(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = fmt::format("{}.{}.tmp-{:08x}", folder, baseName, generator());
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void SyncFolder(const std::string& folder) {
  FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view content) {
  const std::string target = ResolveTarget(path);
  const std::string folder = paths::GetFolderPart(target);
  const std::string baseName = paths::GetFileNamePart(target);

  std::string tempPath;
  FileDescriptor temp(CreateUniqueFile(folder, baseName, tempPath));
  if (!temp.valid()) return false;

  struct stat old {};
  const bool keepMode = ::stat(target.c_str(), &old) == 0;
  const bool written = WriteAll(temp.get(), content) &&
                       (!keepMode || ::fchmod(temp.get(), old.st_mode & 07777) == 0) &&
                       ::fsync(temp.get()) == 0;
  const bool closed = temp.Close();
  if (!written || !closed || ::rename(tempPath.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(tempPath.c_str());
    errno = error;
    return false;
  }
  SyncFolder(folder);
  return true;
}

}  // namespace veltrix::platform
