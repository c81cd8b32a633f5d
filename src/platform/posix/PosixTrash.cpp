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

#include "platform/posix/FileDescriptor.h"
#include "platform/posix/FolderHandle.h"
#include "platform/posix/RenameAt.h"
#include "platform/posix/ScannedFileAccess.h"
#include "platform/posix/TrashInfo.h"
#include "platform/posix/FileWriting.h"

namespace veltrix::platform {
namespace {

/// How many names are tried in one trash before giving up.
constexpr int kNameTries = 1000;

/// A trash folder, its files/ and info/ folders open.
struct TrashFolder {
  std::string root;    // its full path
  std::string topdir;  // the top of the mount it serves; empty for the home trash
  FolderHandle files;
  FolderHandle info;
};

enum class Outcome { Trashed, Failed, OtherFileSystem };

/// Creates `folder` and any missing parents, new ones private to the user as
/// the XDG base directory rules ask. The user's own data folder is reached as
/// named, links and all.
bool MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

/// The sub-folder `name` of `parent`, created private to the user when
/// missing; never a link, and it must belong to the user.
FolderHandle OpenOwnFolder(const FolderHandle& parent, const std::string& name) {
  if (::mkdirat(parent.fd(), name.c_str(), 0700) != 0 && errno != EEXIST) return {};
  FolderHandle folder = parent.OpenChild(name);
  struct stat st {};
  if (!folder.valid() || ::fstat(folder.fd(), &st) != 0) return {};
  if (st.st_uid != ::getuid()) {
    errno = EPERM;
    return {};
  }
  return folder;
}

/// Opens (creating them when missing) the files/ and info/ folders of the
/// trash at `root`.
std::optional<TrashFolder> OpenTrashParts(const FolderHandle& root, std::string rootPath, std::string topdir) {
  TrashFolder trash{std::move(rootPath), std::move(topdir), OpenOwnFolder(root, "files"),
                    OpenOwnFolder(root, "info")};
  if (!trash.files.valid() || !trash.info.valid()) return std::nullopt;
  return trash;
}

std::optional<TrashFolder> OpenHomeTrash() {
  const std::string dataHome = XdgDataHome();
  if (dataHome.empty() || !MakeFolders(dataHome + "/Trash")) return std::nullopt;
  const FolderHandle root = FolderHandle::OpenNamed(dataHome + "/Trash");
  if (!root.valid()) return std::nullopt;
  return OpenTrashParts(root, dataHome + "/Trash", {});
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
  if (FolderHandle::OpenNamed(path).identity() != folder.identity()) return std::nullopt;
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
std::optional<TrashFolder> OpenMountTrash(const ReachedFile& reached) {
  const auto mountId = MountIdOf(reached.folder.fd());
  if (!mountId) return std::nullopt;
  const auto topdir = MountPointOf(*mountId);
  if (!topdir) return std::nullopt;
  const FolderHandle top = FolderHandle::OpenNamed(*topdir);
  if (!top.valid() || MountIdOf(top.fd()) != mountId) return std::nullopt;

  const std::string uid = std::to_string(::getuid());
  const std::string base = *topdir == "/" ? "" : *topdir;
  if (const auto shared = StatAt(top.fd(), ".Trash"); shared && S_ISDIR(shared->st_mode) &&
                                                      (shared->st_mode & S_ISVTX) != 0) {
    const FolderHandle sharedFolder = top.OpenChild(".Trash", StampOf(*shared).id);
    if (sharedFolder.valid()) {
      const FolderHandle own = OpenOwnFolder(sharedFolder, uid);
      if (own.valid()) {
        if (auto trash = OpenTrashParts(own, base + "/.Trash/" + uid, *topdir)) return trash;
      }
    }
  }
  const FolderHandle own = OpenOwnFolder(top, ".Trash-" + uid);
  if (!own.valid()) return std::nullopt;
  return OpenTrashParts(own, base + "/.Trash-" + uid, *topdir);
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

/// Moves the reached file into `trash`: first claims a free .trashinfo name
/// (never replacing one), then renames the file into files/ under the same
/// name (never replacing anything), then checks that what arrived is the
/// scanned file. Anything that goes wrong on the way undoes what was done.
Outcome MoveInto(const TrashFolder& trash, const ReachedFile& reached, const FileStamp& stamp,
                 std::string_view originalPath, std::string* trashedAs) {
  const std::string info = TrashInfoText(originalPath, std::time(nullptr));
  for (int attempt = 1; attempt <= kNameTries; ++attempt) {
    const std::string entry = TrashEntryName(reached.name, attempt);
    const std::string infoName = entry + std::string(kTrashInfoEnding);
    FileDescriptor infoFile(::openat(trash.info.fd(), infoName.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!infoFile.valid()) {
      if (errno == EEXIST) continue;
      return Outcome::Failed;
    }
    InfoClaim claim(trash.info, infoName);
    if (!WriteAll(infoFile.get(), info) || ::fsync(infoFile.get()) != 0 || !infoFile.Close()) {
      return Outcome::Failed;
    }
    if (!RenameNoReplaceAt(reached.folder.fd(), reached.name, trash.files.fd(), entry)) {
      if (errno == EEXIST) continue;  // a file without its .trashinfo holds the name
      return errno == EXDEV ? Outcome::OtherFileSystem : Outcome::Failed;
    }
    const auto arrived = StatAt(trash.files.fd(), entry);
    if (!arrived || !S_ISREG(arrived->st_mode) || !StampOf(*arrived).SameFileAndContentTimes(stamp)) {
      // Another file took the name between the check and the rename: it goes
      // back. Should that fail, its .trashinfo stays so it can be restored.
      if (!RenameNoReplaceAt(trash.files.fd(), entry, reached.folder.fd(), reached.name)) claim.Keep();
      return Outcome::Failed;
    }
    claim.Keep();
    if (trashedAs != nullptr) *trashedAs = trash.root + "/files/" + entry;
    return Outcome::Trashed;
  }
  return Outcome::Failed;
}

}  // namespace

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

bool PosixTrash::MoveToTrash(const ScannedFile& file, std::string* trashedAs) {
  if (file.path.empty() || file.path.front() != '/') return false;
  const auto reached = ReachFolder(file);
  if (!reached || !IsBareName(reached->name)) return false;
  const FileStamp& stamp = file.record.stamp;
  if (StateAt(*reached, stamp) != FileState::Unchanged) return false;
  if (betweenHook_ != nullptr) betweenHook_(betweenContext_);

  if (const auto home = OpenHomeTrash(); home && home->files.identity().device == stamp.id.device) {
    const Outcome outcome = MoveInto(*home, *reached, stamp, file.path, trashedAs);
    if (outcome != Outcome::OtherFileSystem) return outcome == Outcome::Trashed;
    // The same device through another mount (a bind mount): that mount's own
    // trash takes the file.
  }
  const auto trash = OpenMountTrash(*reached);
  if (!trash) return false;
  const auto relative = PathBelow(trash->topdir, *reached);
  if (!relative) return false;
  return MoveInto(*trash, *reached, stamp, *relative, trashedAs) == Outcome::Trashed;
}

}  // namespace veltrix::platform
