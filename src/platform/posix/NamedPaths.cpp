#include "platform/posix/NamedPaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/posix/FileWriting.h"

namespace veltrix::platform {
namespace {

std::string WithoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

/// The parent of an absolute or relative path without a trailing "/"; "" at the top.
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path == "/" ? std::string() : "/";
  return path.substr(0, slash);
}

/// Makes the bare name `name` in `folder` (an existing one is fine) and opens it.
FsResult<FolderHandle> MakeChild(const FolderHandle& folder, const std::string& name, const std::string& shown) {
  if (!IsBareName(name)) return FsError::System(EINVAL, "creating the folder", shown);
  if (::mkdirat(folder.fd(), name.c_str(), 0777) != 0 && errno != EEXIST) {
    return FsError::System(errno, "creating the folder", shown);
  }
  FolderHandle child = folder.OpenChild(name);
  if (!child.valid()) return FsError::System(errno, "creating the folder", shown);
  return child;
}

}  // namespace

std::optional<FileIdentity> IdentityOfNamed(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return StampOf(st).id;
}

std::string ResolvedPath(const std::string& path) {
  char real[PATH_MAX];
  if (path.empty() || ::realpath(path.c_str(), real) == nullptr) return {};
  return real;
}

FsStatus CheckFolderCanBeMade(const std::string& path) {
  std::string existing = WithoutSlash(path);
  struct stat info {};
  while (::stat(existing.c_str(), &info) != 0) {
    const std::string parent = ParentOf(existing);
    if (errno != ENOENT || parent.empty()) return FsError::System(errno, "creating the folder", path);
    existing = parent;
  }
  if (!S_ISDIR(info.st_mode)) return FsError::Refused("is not a folder", existing);
  if (::access(existing.c_str(), W_OK | X_OK) != 0) return FsError::System(errno, "writing into", existing);
  return {};
}

FsStatus CheckCanWriteBeside(const std::string& target) {
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    // A device or FIFO is written into; a folder is no file.
    if (S_ISDIR(info.st_mode)) return FsError::System(EISDIR, "writing", target);
    return {};
  }
  std::string resolved = ResolvedPath(target);
  if (resolved.empty()) resolved = target;
  const std::size_t slash = resolved.rfind('/');
  const std::string folderPath = slash == std::string::npos ? "." : resolved.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
  const FolderHandle folder = FolderHandle::OpenNamed(folderPath);
  if (!folder.valid()) return FsError::System(errno, "writing", target);
  std::string temporary;
  const FileDescriptor probe = CreateTemporaryAt(folder.fd(), name, 0600, temporary);
  if (!probe.valid()) return FsError::System(errno, "writing", target);
  ::unlinkat(folder.fd(), temporary.c_str(), 0);
  return {};
}

FsResult<FolderHandle> MakeFolders(const std::string& named, std::string_view below) {
  // The longest part of `named` that exists is opened as named; the rest is made.
  std::string existing = WithoutSlash(named);
  std::vector<std::string> missing;
  FolderHandle folder = FolderHandle::OpenNamed(existing);
  while (!folder.valid()) {
    const std::string parent = ParentOf(existing);
    if (errno != ENOENT || parent.empty()) return FsError::System(errno, "creating the folder", named);
    missing.push_back(existing.substr(existing.rfind('/') + 1));
    existing = parent;
    folder = FolderHandle::OpenNamed(existing);
  }
  std::string reached = existing == "/" ? existing : existing + "/";
  for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
    reached += *name + "/";
    FsResult<FolderHandle> child = MakeChild(folder, *name, reached);
    if (!child) return child.error();
    folder = std::move(child.value());
  }
  while (!below.empty()) {
    const std::size_t slash = below.find('/');
    const std::string name(below.substr(0, slash));
    below.remove_prefix(slash == std::string_view::npos ? below.size() : slash + 1);
    reached += name + "/";
    FsResult<FolderHandle> child = MakeChild(folder, name, reached);
    if (!child) return child.error();
    folder = std::move(child.value());
  }
  return folder;
}

}  // namespace veltrix::platform
