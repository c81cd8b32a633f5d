/*
 * Lists a folder through the caller's own handle with raw getdents64. It keeps regular files that
 * pass the caller's name filter and, when asked, subfolders, and drops links and everything else.
 * All kept names are packed into one shared string, and each entry records its offset and length
 * there. Every candidate is confirmed with fstatat, without following links, before it is kept.
 * Entries that cannot be examined are counted, with the first error saved; a failed read empties
 * the listing, and both lists are sorted by name before returning.
 */
#include "platform/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <tuple>
#include <utility>

#include "platform/FileDescriptor.h"
#include "platform/posix/FolderHandle.h"

namespace veltrix::platform {
namespace {

// Matches only "." and ".." exactly; a name such as "..x" fails the third test and is kept.
bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// 32 KiB handed to each getdents64 call; a large folder takes several calls.
constexpr std::size_t kListingBuffer = 32 << 10;

/// One entry as getdents64 returns it.
struct LinuxDirent64 {
  std::uint64_t d_ino;
  std::int64_t d_off;
  // The whole record's length, padding included, which the loop adds to step to the next entry.
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

}  // namespace

FsStatus ListFolder(const FolderHandle& folder, bool wantSubFolders, const NameFilter& wantFile,
                    FolderListing& listing) {
  listing.files.clear();
  listing.names.clear();
  listing.subFolders.clear();
  listing.unexamined = 0;
  listing.unexaminedError = 0;
  // Read through the caller's descriptor itself, from the start: no second
  // open of the folder. Only its read position moves.
  const int fd = folder.fd();
  const auto fail = [](int error) { return FsError::System(error, "listing the folder", {}); };
  // Without the rewind, a handle that was listed before would continue from its old position, and
  // getdents64 would return nothing.
  if (::lseek(fd, 0, SEEK_SET) != 0) return fail(errno);
  // Allocated once per thread and reused by every listing on that thread.
  thread_local std::unique_ptr<char[]> buffer(new char[kListingBuffer]);

  const auto unexamined = [&](int code) {
    // Every failure adds to the count, but only the first one's code is saved.
    if (listing.unexamined++ == 0) listing.unexaminedError = code;
  };
  int readError = 0;
  for (;;) {
    // Returns the number of bytes filled, 0 at the end of the folder, or -1 with errno set.
    const long got = ::syscall(SYS_getdents64, fd, buffer.get(), kListingBuffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) readError = errno;
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer.get() + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (IsDotOrDotDot(name)) continue;
      const unsigned char type = entry->d_type;
      if (type == DT_LNK) continue;
      if (type == DT_DIR && !wantSubFolders) continue;
      // DT_UNKNOWN, from a filesystem that does not report types, goes on to fstatat, which
      // decides the type.
      if (type != DT_REG && type != DT_DIR && type != DT_UNKNOWN) continue;
      // A DT_UNKNOWN entry may turn out to be a folder, so candidateFile can be true for one; the
      // S_ISDIR branch below takes it first.
      const bool candidateFile = type != DT_DIR && wantFile(name);
      if (type == DT_REG && !candidateFile) continue;
      struct stat st {};
      // AT_SYMLINK_NOFOLLOW makes a DT_UNKNOWN link show up as a link, which the S_ISREG test then
      // drops.
      if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) unexamined(errno);  // ENOENT: vanished meanwhile
        continue;
      }
      const auto keepName = [&] {
        const std::size_t length = std::strlen(name);
        // The offset is taken before the append; no separator is added, so only the stored length
        // marks where a name ends.
        const auto at = static_cast<std::uint32_t>(listing.names.size());
        listing.names.append(name, length);
        return std::pair{at, static_cast<std::uint32_t>(length)};
      };
      if (S_ISDIR(st.st_mode)) {
        if (!wantSubFolders) continue;
        const auto [at, length] = keepName();
        listing.subFolders.push_back({at, length, platform::StampOf(st).id});
        continue;
      }
      if (!S_ISREG(st.st_mode) || !candidateFile) continue;
      ListedFile file;
      std::tie(file.nameAt, file.nameLength) = keepName();
      file.stamp = platform::StampOf(st);
      file.readOnly = (st.st_mode & S_IWUSR) == 0;
      file.hardLinked = st.st_nlink > 1;
      listing.files.push_back(std::move(file));
    }
  }
  // A read error drops even the entries already collected, so the caller never sees a partial
  // listing.
  if (readError != 0) {
    listing.files.clear();
    listing.names.clear();
    listing.subFolders.clear();
    return fail(readError);
  }
  std::sort(listing.files.begin(), listing.files.end(),
            [&listing](const ListedFile& a, const ListedFile& b) { return listing.Name(a) < listing.Name(b); });
  std::sort(listing.subFolders.begin(), listing.subFolders.end(),
            [&listing](const ListedFolder& a, const ListedFolder& b) { return listing.Name(a) < listing.Name(b); });
  return {};
}

}  // namespace veltrix::platform
