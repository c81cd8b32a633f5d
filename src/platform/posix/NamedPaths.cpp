/*
 * Looks at, resolves and makes named paths. Lookups stat the path as named. Making folders opens
 * the longest existing prefix by name, then creates the rest one bare name at a time through the
 * handle just opened, with no re-walk of the path. The two checks probe whether a folder could be
 * made, or a file written beside a target, and leave nothing behind.
 */
#include "platform/posix/NamedPaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/posix/FileWriting.h"
#include "platform/posix/NamedFiles.h"

namespace veltrix::platform {
namespace {

// A lone "/" is kept; "a//" becomes "a".
std::string WithoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

/// The parent of an absolute or relative path without a trailing "/"; "" at the top.
std::string ParentOf(const std::string& path) {
  // Examples: "a/b" gives "a", "/a" gives "/", "/" gives "", and "a" gives ".".
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path == "/" ? std::string() : "/";
  return path.substr(0, slash);
}

/// Makes the bare name `name` in `folder` (an existing one is fine) and opens it.
FsResult<FolderHandle> MakeChild(const FolderHandle& folder, const std::string& name, const std::string& shown,
                                 mode_t mode) {
  if (!IsBareName(name)) return FsError::System(EINVAL, "creating the folder", shown);
  // An existing name is accepted here; opening it through Child decides whether it is usable.
  if (::mkdirat(folder.fd(), name.c_str(), mode) != 0 && errno != EEXIST) {
    return FsError::System(errno, "creating the folder", shown);
  }
  FsResult<FolderHandle> child = folder.Child(name);
  if (!child) return FsError::System(child.error().code, "creating the folder", shown);
  return child;
}

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Folder;
  if (S_ISLNK(mode)) return EntryKind::Link;
  return EntryKind::Other;
}

}  // namespace

FsResult<NamedEntry> LookAtNamed(const std::string& path, FinalLink finalLink) {
  if (path.empty() || path.find('\0') != std::string::npos) return FsError::System(ENOENT, "looking at", path);
  struct stat st {};
  // stat looks through a final link, while lstat reports the link itself.
  const int looked = finalLink == FinalLink::Follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (looked != 0) return FsError::System(errno, "looking at", path);
  return NamedEntry{KindOf(st.st_mode), StampOf(st)};
}

bool PathExists(const std::string& path) { return LookAtNamed(path, FinalLink::Keep).ok(); }

bool FolderExists(const std::string& path) {
  const FsResult<NamedEntry> entry = LookAtNamed(path);
  return entry && entry->kind == EntryKind::Folder;
}

std::optional<FileIdentity> IdentityOfNamed(const std::string& path) {
  const FsResult<NamedEntry> entry = LookAtNamed(path);
  if (!entry) return std::nullopt;
  return entry->stamp.id;
}

FsResult<std::string> CurrentFolder() {
  std::vector<char> buffer(4096);
  // The buffer doubles on ERANGE, 4096 then 8192 and so on, until the path fits.
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return FsError::System(errno, "looking at", ".");
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

FsResult<std::string> AbsolutePath(const std::string& path) {
  if (path.starts_with('/')) return path;
  const FsResult<std::string> current = CurrentFolder();
  // An empty path yields the current folder itself.
  if (!current || path.empty()) return current;
  // "/home" with "x" gives "/home/x"; with "/" as the current folder it gives "/x".
  return *current + (current->ends_with('/') ? "" : "/") + path;
}

FsResult<std::string> ResolvedPath(const std::string& path) {
  char real[PATH_MAX];
  if (path.empty()) return FsError::System(ENOENT, "resolving", path);
  if (::realpath(path.c_str(), real) == nullptr) return FsError::System(errno, "resolving", path);
  return std::string(real);
}

FsStatus CheckFolderCanBeMade(const std::string& path) {
  std::string existing = WithoutSlash(path);
  struct stat info {};
  // Walks up to the deepest part that exists. E.g. "/a/b/c" with only /a present stats c, then
  // /a/b, then /a. It gives up when a stat fails with anything but ENOENT, or once "/" is passed.
  while (::stat(existing.c_str(), &info) != 0) {
    const std::string parent = ParentOf(existing);
    if (errno != ENOENT || parent.empty()) return FsError::System(errno, "creating the folder", path);
    existing = parent;
  }
  if (!S_ISDIR(info.st_mode)) return FsError::Refused("is not a folder", existing);
  // The deepest existing folder must allow both writing and search for a folder to be made below
  // it.
  if (::access(existing.c_str(), W_OK | X_OK) != 0) return FsError::System(errno, "writing into", existing);
  return {};
}

FsStatus CheckCanWriteBeside(const std::string& target) {
  struct stat info {};
  // An existing device or FIFO is accepted without a probe, since writing goes into it.
  if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    // A device or FIFO is written into; a folder is no file.
    if (S_ISDIR(info.st_mode)) return FsError::System(EISDIR, "writing", target);
    return {};
  }
  // A link is resolved so that the folder probed is the one its target lives in; when resolving
  // fails, for example because the target does not exist yet, the path is used as given.
  const std::string resolved = ResolvedPath(target).value_or(target);
  const std::size_t slash = resolved.rfind('/');
  // The folder path keeps its trailing "/"; a name with no slash is probed in ".".
  const std::string folderPath = slash == std::string::npos ? "." : resolved.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
  const FsResult<FolderHandle> folder = FolderHandle::Open(folderPath);
  if (!folder) return FsError::System(folder.error().code, "writing", target);
  std::string temporary;
  const FileDescriptor probe = CreateTemporaryAt(folder->fd(), name, 0600, temporary);
  if (!probe.valid()) return FsError::System(errno, "writing", target);
  ::unlinkat(folder->fd(), temporary.c_str(), 0);
  return {};
}

FsResult<FolderHandle> MakeAndOpenFolders(const std::string& named, std::string_view below, mode_t mode) {
  // The longest part of `named` that exists is opened as named; the rest is made.
  std::string existing = WithoutSlash(named);
  std::vector<std::string> missing;
  FsResult<FolderHandle> opened = FolderHandle::Open(existing);
  while (!opened) {
    const std::string parent = ParentOf(existing);
    const int error = opened.error().code;
    if (error != ENOENT || parent.empty()) return FsError::System(error, "creating the folder", named);
    // With no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole name is taken.
    missing.push_back(existing.substr(existing.rfind('/') + 1));
    existing = parent;
    opened = FolderHandle::Open(existing);
  }
  FolderHandle folder = std::move(opened.value());
  // reached only builds the paths shown in errors.
  std::string reached = existing == "/" ? existing : existing + "/";
  for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
    if (name->empty() || *name == ".") continue;  // "a//b", "a/./b"
    reached += *name + "/";
    FsResult<FolderHandle> child = MakeChild(folder, *name, reached, mode);
    if (!child) return child.error();
    folder = std::move(child.value());
  }
  // Unlike the named parts, these are not filtered, so an empty or "." part reaches MakeChild and
  // is checked there.
  while (!below.empty()) {
    const std::size_t slash = below.find('/');
    const std::string name(below.substr(0, slash));
    below.remove_prefix(slash == std::string_view::npos ? below.size() : slash + 1);
    reached += name + "/";
    FsResult<FolderHandle> child = MakeChild(folder, name, reached, mode);
    if (!child) return child.error();
    folder = std::move(child.value());
  }
  return folder;
}

FsStatus MakeFolders(const std::string& named, std::string_view below, mode_t mode) {
  const FsResult<FolderHandle> made = MakeAndOpenFolders(named, below, mode);
  if (!made) return made.error();
  return {};
}

FsResult<std::string> ReadNamedFile(const std::string& path, std::size_t limit) {
  const FsResult<FileDescriptor> file = OpenNamedForReading(path, /*regularOnly=*/true);
  if (!file) return file.error();
  FsResult<std::string> content = ReadAll(file->get(), limit);
  // The error is labelled again with the path, because ReadAll reports none.
  if (!content) return FsError::System(content.error().code, "reading", path);
  return content;
}

}  // namespace veltrix::platform
