#include "platform/posix/PosixTrash.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/FileDescriptor.h"
#include "platform/posix/FolderHandle.h"
#include "platform/posix/RenameAt.h"
#include "platform/posix/ScannedFileAccess.h"
#include "platform/posix/TrashInfo.h"
#include "platform/posix/FileWriting.h"
#include "platform/posix/NamedPaths.h"
#include "paths/PathHelpers.h"

namespace veltrix::platform {
namespace {

/// The sub-folder `name` of `parent`, created private to the user when
/// missing; never a link, and it must belong to the user.
FsResult<FolderHandle> OpenOwnFolder(const FolderHandle& parent, const std::string& name) {
  const auto fail = [&](int error) { return FsError::System(error, "opening the trash folder", name); };
  if (::mkdirat(parent.fd(), name.c_str(), 0700) != 0 && errno != EEXIST) return fail(errno);
  FsResult<FolderHandle> folder = parent.Child(name);
  if (!folder) return folder;
  struct stat st {};
  if (::fstat(folder->fd(), &st) != 0) return fail(errno);
  if (st.st_uid != ::getuid()) return fail(EPERM);
  return folder;
}

/// Opens (creating them when missing) the files/ and info/ folders of the
/// trash at `root`.
FsResult<TrashFolder> OpenTrashParts(const FolderHandle& root, std::string rootPath, std::string topdir) {
  FsResult<FolderHandle> files = OpenOwnFolder(root, "files");
  if (!files) return FsError::System(files.error().code, "opening the trash folder", rootPath + "/files");
  FsResult<FolderHandle> info = OpenOwnFolder(root, "info");
  if (!info) return FsError::System(info.error().code, "opening the trash folder", rootPath + "/info");
  return TrashFolder{std::move(rootPath), std::move(topdir), std::move(files.value()), std::move(info.value())};
}

FsResult<TrashFolder> OpenHomeTrash() {
  const std::string dataHome = XdgDataHome();
  if (dataHome.empty()) return FsError::System(ENOENT, "finding the home trash", "$XDG_DATA_HOME");
  // The user's own data folder is reached as named, links and all; what is
  // missing of it is made private to the user, as the XDG base directory
  // rules ask.
  const FsResult<FolderHandle> root = MakeAndOpenFolders(dataHome + "/Trash", {}, 0700);
  if (!root) return root.error();
  return OpenTrashParts(*root, dataHome + "/Trash", {});
}

/// The mount a folder belongs to, as the kernel numbers mounts.
std::optional<std::uint64_t> MountIdOf(int folder) {
  struct statx sx {};
  if (::statx(folder, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &sx) != 0) {
    return std::nullopt;
  }
  if ((sx.stx_mask & STATX_MNT_ID) == 0) return std::nullopt;
  return sx.stx_mnt_id;
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

/// A mount point as /proc/self/mountinfo writes it, with its escapes ("\040"
/// for a space) turned back into bytes.
std::string UnescapeMountPoint(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const bool escape = field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
                        IsOctal(field[i + 2]) && IsOctal(field[i + 3]);
    if (escape) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

/// Where the mount numbered `mountId` is mounted in this process's view.
std::optional<std::string> MountPointOf(std::uint64_t mountId) {
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  while (std::getline(mounts, line)) {
    // "36 35 98:0 /root /mount/point options ...": id, parent, device, root, mount point.
    std::istringstream fields(line);
    std::uint64_t id = 0;
    std::string parent, device, root, mountPoint;
    if (!(fields >> id >> parent >> device >> root >> mountPoint)) continue;
    if (id == mountId) return UnescapeMountPoint(mountPoint);
  }
  return std::nullopt;
}

/// A folder's full path as the kernel knows it, provided that path still
/// opens the very same folder.
std::optional<std::string> RealPathOf(const FolderHandle& folder) {
  char target[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(folder.fd());
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target || target[0] != '/') {
    return std::nullopt;
  }
  std::string path(target, static_cast<std::size_t>(length));
  const FsResult<FolderHandle> again = FolderHandle::Open(path);
  if (!again || again->identity() != folder.identity()) return std::nullopt;
  return path;
}

/// The path of the file relative to `topdir`, as a mount trash's Path= holds it.
std::optional<std::string> PathBelow(const std::string& topdir, const ReachedFile& reached) {
  const std::string prefix = topdir == "/" ? topdir : topdir + "/";
  std::vector<std::string> folders;
  if (const auto real = RealPathOf(reached.folder)) folders.push_back(*real == "/" ? *real : *real + "/");
  folders.push_back(reached.folderPath);
  for (const std::string& folder : folders) {
    if (folder.compare(0, prefix.size(), prefix) == 0) return folder.substr(prefix.size()) + reached.name;
  }
  return std::nullopt;
}

/// The trash at the top of the mount holding `reached`: "$topdir/.Trash/$uid"
/// when "$topdir/.Trash" is a real folder with the sticky bit, otherwise
/// "$topdir/.Trash-$uid".
FsResult<TrashFolder> OpenMountTrash(const ReachedFile& reached) {
  const auto notFound = [&](int error) {
    return FsError::System(error, "finding the top of the mount of", reached.folderPath);
  };
  const auto mountId = MountIdOf(reached.folder.fd());
  if (!mountId) return notFound(ENOTSUP);
  const auto topdir = MountPointOf(*mountId);
  if (!topdir) return notFound(ENOENT);
  const FsResult<FolderHandle> top = FolderHandle::Open(*topdir);
  if (!top) return top.error();
  if (MountIdOf(top->fd()) != mountId) return notFound(EXDEV);

  const std::string uid = std::to_string(::getuid());
  const std::string base = *topdir == "/" ? "" : *topdir;
  if (const auto shared = StatAt(top->fd(), ".Trash"); shared && S_ISDIR(shared->st_mode) &&
                                                       (shared->st_mode & S_ISVTX) != 0) {
    if (const FsResult<FolderHandle> sharedFolder = top->Child(".Trash", StampOf(*shared).id)) {
      if (const FsResult<FolderHandle> own = OpenOwnFolder(*sharedFolder, uid)) {
        if (auto trash = OpenTrashParts(*own, base + "/.Trash/" + uid, *topdir)) return trash;
      }
    }
  }
  const FsResult<FolderHandle> own = OpenOwnFolder(*top, ".Trash-" + uid);
  if (!own) return FsError::System(own.error().code, "opening the trash folder", base + "/.Trash-" + uid);
  return OpenTrashParts(*own, base + "/.Trash-" + uid, *topdir);
}

/// Removes a claimed .trashinfo when its scope ends, unless kept.
class InfoClaim {
 public:
  InfoClaim(const FolderHandle& info, std::string name) : info_(info), name_(std::move(name)) {}
  ~InfoClaim() {
    if (!kept_) ::unlinkat(info_.fd(), name_.c_str(), 0);
  }
  InfoClaim(const InfoClaim&) = delete;
  InfoClaim& operator=(const InfoClaim&) = delete;
  void Keep() { kept_ = true; }

 private:
  const FolderHandle& info_;
  std::string name_;
  bool kept_ = false;
};

/// What moving into one trash came to: the entry, or why not; `otherFileSystem`
/// when this trash can't take the file and the next one may.
struct IntoTrash {
  std::optional<FsResult<TrashedFile>> result;
  bool otherFileSystem = false;
};

constexpr const char* kTrashing = "moving to the trash";

/// Moves the reached file into `trash`: first claims a free .trashinfo name
/// (never replacing one), then renames the file into files/ under the same
/// name (never replacing anything), then checks that what arrived is the
/// scanned file. Anything that goes wrong on the way undoes what was done.
IntoTrash MoveInto(const TrashFolder& trash, const ReachedFile& reached, const FileStamp& stamp,
                   std::string_view infoPath, std::string_view fullPath, std::string_view token) {
  const std::string path(fullPath);
  const std::string info = TrashInfoText(infoPath, std::time(nullptr));
  for (const std::string& entry : TrashEntryCandidates(reached.name, token)) {
    const std::string infoName = entry + std::string(kTrashInfoEnding);
    FileDescriptor infoFile(::openat(trash.info.fd(), infoName.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!infoFile.valid()) {
      if (errno == EEXIST) continue;
      return {FsError::System(errno, "writing the trash's information file", trash.root + "/info/" + infoName)};
    }
    InfoClaim claim(trash.info, infoName);
    // Not flushed one by one (a flush per file made a large batch take
    // minutes): the journal announces the act first, and recovery writes a
    // .trashinfo that a power cut left empty or missing.
    if (!WriteAll(infoFile.get(), info) || !infoFile.Close()) {
      return {FsError::System(errno, "writing the trash's information file", trash.root + "/info/" + infoName)};
    }
    if (!RenameNoReplaceAt(reached.folder.fd(), reached.name, trash.files.fd(), entry)) {
      if (errno == EEXIST) continue;  // a file without its .trashinfo holds the name
      if (errno == EXDEV) return {std::nullopt, true};
      if (errno == ENOENT) return {FsError::Stays(StayReason::NoLongerThere, path)};
      return {FsError::System(errno, kTrashing, path)};
    }
    const auto arrived = StatAt(trash.files.fd(), entry);
    if (!arrived || !S_ISREG(arrived->st_mode) || !StampOf(*arrived).SameFileAndContentTimes(stamp)) {
      // Another file took the name between the check and the rename (a kept
      // copy renamed over it, say): it goes back. Should that fail, its
      // .trashinfo stays so it can be restored from the trash.
      if (!RenameNoReplaceAt(trash.files.fd(), entry, reached.folder.fd(), reached.name)) {
        const int error = errno;
        claim.Keep();
        return {FsError::System(error, "putting back a file that took the name of the one to trash", path)};
      }
      return {FsError::Stays(StayReason::ChangedSinceScan, path)};
    }
    claim.Keep();
    return {TrashedFile{trash.root + "/files/" + entry, StampOf(*arrived)}};
  }
  return {FsError::System(EEXIST, kTrashing, path)};
}

/// The folder part and the bare name of `path`; nullopt unless the name is bare.
std::optional<std::pair<std::string, std::string>> SplitPath(std::string_view path) {
  std::string folder = paths::GetFolderPart(path);
  std::string name = paths::GetFileNamePart(path);
  if (folder.empty() || !IsBareName(name)) return std::nullopt;
  return std::make_pair(std::move(folder), std::move(name));
}

}  // namespace

FsResult<TrashFolder> HomeTrashFor(std::uint64_t device) {
  FsResult<TrashFolder> home = OpenHomeTrash();
  if (!home) return home;
  if (home->files.identity().device != device) return FsError::System(EXDEV, "using the home trash", home->root);
  return home;
}

FsResult<TrashFolder> MountTrashFor(const ReachedFile& reached) { return OpenMountTrash(reached); }

std::optional<std::string> TrashInfoPathFor(const TrashFolder& trash, const ReachedFile& reached,
                                            std::string_view originalPath) {
  if (trash.topdir.empty()) return std::string(originalPath);
  return PathBelow(trash.topdir, reached);
}

std::string XdgDataHome() {
  // Relative values are invalid by the XDG rules and ignored.
  const char* configured = std::getenv("XDG_DATA_HOME");
  if (configured != nullptr && configured[0] == '/') return configured;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share";
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return std::string(found->pw_dir) + "/.local/share";
  }
  return {};
}

FsResult<TrashedFile> PosixTrash::MoveToTrash(const ScannedFile& file, std::string_view token) {
  const std::string path(file.path);
  if (path.empty() || path.front() != '/') return FsError::System(EINVAL, kTrashing, path);
  if (!token.empty() && !IsUsableToken(token)) return FsError::System(EINVAL, "naming the trash entry", path);
  const auto reached = ReachFolder(file);
  if (!reached) return ReachFailure(reached.error().code, kTrashing, path);
  if (!IsBareName(reached->name)) return FsError::System(EINVAL, kTrashing, path);
  const FileStamp& stamp = file.record.stamp;
  if (auto skip = StateFailure(StateAt(*reached, stamp), path)) return std::move(*skip);
  if (betweenHook_ != nullptr) betweenHook_(betweenContext_);

  if (const auto home = HomeTrashFor(stamp.id.device)) {
    IntoTrash into = MoveInto(*home, *reached, stamp, path, path, token);
    if (into.result) return std::move(*into.result);
    // The same device through another mount (a bind mount): that mount's
    // own trash takes the file.
  }
  const auto mount = MountTrashFor(*reached);
  if (!mount) return FsError::System(mount.error().code, "opening the trash of the file's mount", path);
  const auto infoPath = TrashInfoPathFor(*mount, *reached, path);
  if (!infoPath) return FsError::System(EXDEV, "finding the file below the top of its mount", path);
  IntoTrash into = MoveInto(*mount, *reached, stamp, *infoPath, path, token);
  if (into.result) return std::move(*into.result);
  return FsError::System(EXDEV, kTrashing, path);
}

FsResult<FileStamp> PosixTrash::RestoreFromTrash(const std::string& trashedPath, const FileStamp& stamp,
                                                 const std::string& originalPath) {
  constexpr const char* kRestoring = "restoring from the trash";
  const auto entry = SplitPath(trashedPath);
  const auto original = SplitPath(originalPath);
  if (!entry || !original) return FsError::System(EINVAL, kRestoring, entry ? originalPath : trashedPath);
  // The trash as recorded: ".../Trash/files/NAME", its info/ beside files/.
  std::string filesFolder = entry->first;
  filesFolder.pop_back();
  const auto trashRoot = SplitPath(filesFolder);
  if (!trashRoot || trashRoot->second != "files") return FsError::System(EINVAL, kRestoring, trashedPath);
  const FsResult<FolderHandle> root = FolderHandle::Open(trashRoot->first);
  const FsResult<FolderHandle> opened = root ? root->Child("files") : root.error();
  if (!opened) {
    const int error = opened.error().code;
    if (error == ENOENT || error == ENOTDIR || error == ELOOP) return FsError::Stays(StayReason::NotInTrash, trashedPath);
    return FsError::System(error, kRestoring, trashedPath);
  }
  const FolderHandle& files = *opened;
  const auto there = StatAt(files.fd(), entry->second);
  if (!there || !S_ISREG(there->st_mode) || !StampOf(*there).SameFileAndContentTimes(stamp)) {
    // Emptied from the trash, restored by hand, or another file of that
    // name since: what lies there is not ours to move.
    return FsError::Stays(StayReason::NotInTrash, trashedPath);
  }
  const FsResult<FolderHandle> openedInto = FolderHandle::Open(original->first);
  if (!openedInto) return FsError::System(openedInto.error().code, "opening the folder to restore into", original->first);
  const FolderHandle& into = *openedInto;
  if (!RenameNoReplaceAt(files.fd(), entry->second, into.fd(), original->second)) {
    const int error = errno;
    if (error == EEXIST) return FsError::Stays(StayReason::NameTaken, originalPath);
    if (error == ENOENT) return FsError::Stays(StayReason::NotInTrash, trashedPath);
    return FsError::System(error, kRestoring, originalPath);
  }
  const auto arrived = StatAt(into.fd(), original->second);
  if (!arrived || !S_ISREG(arrived->st_mode) || !StampOf(*arrived).SameFileAndContentTimes(stamp)) {
    // Another file took the entry's name in the trash at that moment: back it goes.
    if (!RenameNoReplaceAt(into.fd(), original->second, files.fd(), entry->second)) {
      return FsError::System(errno, "putting back into the trash a file that took the entry's name", originalPath);
    }
    return FsError::Stays(StayReason::NotInTrash, trashedPath);
  }
  // The file is back; its entry's information goes with it.
  if (const FsResult<FolderHandle> info = root->Child("info")) {
    const std::string infoName = entry->second + std::string(kTrashInfoEnding);
    ::unlinkat(info->fd(), infoName.c_str(), 0);
  }
  return StampOf(*arrived);
}

}  // namespace veltrix::platform
