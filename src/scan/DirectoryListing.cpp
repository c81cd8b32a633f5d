/*
 * Lists one folder through a single descriptor. The folder is opened, stat'ed for its own
 * identity, then read entry by entry, and fstatat looks each name up relative to that same
 * descriptor. Entries whose type readdir reports are sorted out without a stat, and files get a
 * stat only when their name passes the filter. On any failure the file and sub-folder lists are
 * left empty and `error` holds the system's text.
 */
#include "scan/DirectoryListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace veltrix::scan {
namespace {

// Only the first three bytes are checked, so a name such as "..x" is kept.
bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Closes the stream on every return after fdopendir succeeds, and closedir also closes `fd`. The
// earlier error paths close `fd` themselves for that reason.
class DirCloser {
 public:
  explicit DirCloser(DIR* dir) : dir_(dir) {}
  ~DirCloser() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  DirCloser(const DirCloser&) = delete;
  DirCloser& operator=(const DirCloser&) = delete;

 private:
  DIR* dir_;
};

}  // namespace

bool ListFolder(const std::string& folder, bool followLink, bool wantSubFolders,
                const NameFilter& wantFile, FolderListing& listing, std::string& error) {
  listing.files.clear();
  listing.subFolders.clear();
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  // O_NOFOLLOW makes open fail when the last component of the folder path is a symbolic link.
  if (!followLink) flags |= O_NOFOLLOW;
  const int fd = ::open(folder.c_str(), flags);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat folderStat {};
  if (::fstat(fd, &folderStat) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  listing.identity = {folderStat.st_dev, folderStat.st_ino};
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  DirCloser closer(dir);

  for (;;) {
    // readdir returns null both at the end and on error. errno, cleared before each call, tells
    // the two apart after the loop.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const char* name = entry->d_name;
    if (IsDotOrDotDot(name)) continue;
    unsigned char type = entry->d_type;
    if (type == DT_LNK) continue;
    if (type == DT_DIR) {
      if (wantSubFolders) listing.subFolders.emplace_back(name);
      continue;
    }
    // DT_UNKNOWN comes from file systems that leave d_type unset. Such entries are stat'ed even
    // when the filter rejects the name, because they may be folders.
    if (type != DT_REG && type != DT_UNKNOWN) continue;
    const bool candidateFile = wantFile(name);
    if (type == DT_REG && !candidateFile) continue;
    struct stat st {};
    // With AT_SYMLINK_NOFOLLOW, a link of unknown type is not stat'ed as its target. It is then
    // skipped below as neither a folder nor a regular file.
    if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // vanished meanwhile
    if (S_ISDIR(st.st_mode)) {
      if (wantSubFolders) listing.subFolders.emplace_back(name);
      continue;
    }
    if (!S_ISREG(st.st_mode) || !candidateFile) continue;
    ListedFile file;
    file.name = name;
    file.size = st.st_size;
    file.identity = {st.st_dev, st.st_ino};
    file.readOnly = (st.st_mode & S_IWUSR) == 0;
    file.hardLinked = st.st_nlink > 1;
    listing.files.push_back(std::move(file));
  }
  if (errno != 0) {
    error = std::strerror(errno);
    listing.files.clear();
    listing.subFolders.clear();
    return false;
  }
  // readdir's order is unspecified, so both lists are sorted here; std::string comparison gives
  // the bytewise order.
  std::sort(listing.files.begin(), listing.files.end(),
            [](const ListedFile& a, const ListedFile& b) { return a.name < b.name; });
  std::sort(listing.subFolders.begin(), listing.subFolders.end());
  return true;
}

}  // namespace veltrix::scan
