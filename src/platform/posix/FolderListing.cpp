#include "platform/posix/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/posix/FileDescriptor.h"
#include "platform/posix/FolderHandle.h"

namespace veltrix::platform {
namespace {

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

bool ListFolder(int folderFd, bool wantSubFolders, const NameFilter& wantFile,
                FolderListing& listing, std::string& error) {
  listing.files.clear();
  listing.subFolders.clear();
  listing.unexamined = 0;
  listing.unexaminedError = 0;
  // A listing of its own: the folder's descriptor is the caller's and stays open.
  platform::FileDescriptor opened(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened.valid()) {
    error = std::strerror(errno);
    return false;
  }
  const int fd = opened.get();
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
  if (!dir) {
    error = std::strerror(errno);
    return false;
  }
  opened.release();  // the DIR owns it now

  const auto unexamined = [&](int code) {
    if (listing.unexamined++ == 0) listing.unexaminedError = code;
  };
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) break;
    const char* name = entry->d_name;
    if (IsDotOrDotDot(name)) continue;
    const unsigned char type = entry->d_type;
    if (type == DT_LNK) continue;
    if (type == DT_DIR && !wantSubFolders) continue;
    if (type != DT_REG && type != DT_DIR && type != DT_UNKNOWN) continue;
    const bool candidateFile = type != DT_DIR && wantFile(name);
    if (type == DT_REG && !candidateFile) continue;
    struct stat st {};
    if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) unexamined(errno);  // ENOENT: vanished meanwhile
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      if (wantSubFolders) listing.subFolders.push_back({name, platform::StampOf(st).id});
      continue;
    }
    if (!S_ISREG(st.st_mode) || !candidateFile) continue;
    ListedFile file;
    file.name = name;
    file.stamp = platform::StampOf(st);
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
  std::sort(listing.files.begin(), listing.files.end(),
            [](const ListedFile& a, const ListedFile& b) { return a.name < b.name; });
  std::sort(listing.subFolders.begin(), listing.subFolders.end(),
            [](const ListedFolder& a, const ListedFolder& b) { return a.name < b.name; });
  return true;
}

}  // namespace veltrix::platform
