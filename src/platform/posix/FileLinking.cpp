/*
 * Carries out three acts on a scanned duplicate: making its name a hard link to the keeper,
 * sharing the keeper's extents through FIDEDUPERANGE, and undoing a link by giving a name its own
 * copy. Each act reaches the files through folder handles and compares what it finds with the
 * scan's stamps (Look, LookAtBoth), refusing with a Stays reason when anything differs. New
 * entries go under a private name and are swapped in with RENAME_EXCHANGE; the entry swapped out
 * is checked afterwards, and the swap is reversed when it was not the expected file.
 */
#include "platform/posix/FileLinking.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "paths/PathHelpers.h"
#include "platform/FileDescriptor.h"
#include "platform/posix/FileWriting.h"
#include "platform/posix/FolderHandle.h"
#include "platform/posix/ScannedFileAccess.h"

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

namespace veltrix::platform {
namespace {

/// One call shares at most this much; btrfs takes 16 MiB a call.
constexpr std::int64_t kDedupeChunk = 16 * 1024 * 1024;

// Verbs for the error messages, one per act.
constexpr const char* kLinking = "making a hard link";
constexpr const char* kSharing = "sharing extents";
constexpr const char* kRestoring = "giving the name its own copy";

/// A file reached through its folder and looked at now.
struct Seen {
  // `at` is the folder handle and bare name that later *at calls go through; `st` is taken without
  // following a link.
  ReachedFile at;
  struct stat st {};
};

/// Reaches `file` and checks it is the file its record describes, unchanged.
FsResult<Seen> Look(const ScannedFile& file, const char* doing) {
  auto reached = ReachFolder(file);
  if (!reached) return ReachFailure(reached.error().code, doing, file.path);
  // StatAt does not follow a symlink, so a name replaced by a link fails the S_ISREG check below.
  const auto st = StatAt(reached->folder.fd(), reached->name);
  if (!st) return FsError::Stays(StayReason::NoLongerThere, std::string(file.path));
  // The stamp holds device and inode, size, mtime and ctime (StampOf); Unchanged compares it with
  // the one recorded at the scan.
  if (!S_ISREG(st->st_mode) || !StampOf(*st).Unchanged(file.record.stamp)) {
    return FsError::Stays(StayReason::ChangedSinceScan, std::string(file.path));
  }
  return Seen{std::move(reached.value()), *st};
}

/// Both files as their records say, and the refusals every link shares.
std::optional<FsError> LookAtBoth(const ScannedFile& duplicate, const ScannedFile& keeper, const char* doing,
                                  std::optional<Seen>& dup, std::optional<Seen>& kept) {
  // The duplicate is looked at first, so its error is the one returned when both fail.
  auto d = Look(duplicate, doing);
  if (!d) return d.error();
  auto k = Look(keeper, doing);
  if (!k) return k.error();
  dup = std::move(d.value());
  kept = std::move(k.value());
  const std::string path(duplicate.path);
  // Two names of one inode are already linked, so there is nothing to do.
  if (StampOf(dup->st).id == StampOf(kept->st).id) return FsError::Stays(StayReason::SameFile, path);
  // Neither a hard link nor shared extents can join files on different devices.
  if (dup->st.st_dev != kept->st.st_dev) return FsError::Stays(StayReason::OtherFileSystem, path);
  return std::nullopt;
}

FileAttributes AttributesOf(const struct stat& st) {
  const auto nanoseconds = [](const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  };
  // 07777 keeps the permission, set-id and sticky bits without the file type; the times are
  // nanoseconds since the epoch.
  return {static_cast<std::uint32_t>(st.st_mode & 07777), static_cast<std::uint32_t>(st.st_uid),
          static_cast<std::uint32_t>(st.st_gid), nanoseconds(st.st_atim), nanoseconds(st.st_mtim)};
}

struct timespec TimeOf(std::int64_t nanoseconds) {
  struct timespec t {};
  t.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
  t.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
  // Division truncates toward zero, so a time before the epoch leaves a negative remainder:
  // -1,500,000,000 ns gives tv_sec -1 and tv_nsec -500,000,000, normalised here to tv_sec -2 and
  // tv_nsec 500,000,000.
  if (t.tv_nsec < 0) {
    t.tv_nsec += 1'000'000'000;
    --t.tv_sec;
  }
  return t;
}

// Atomically swaps two names in the same folder; both must exist, or it fails with ENOENT.
int Exchange(int folder, const std::string& a, const std::string& b) {
  return ::renameat2(folder, a.c_str(), folder, b.c_str(), RENAME_EXCHANGE);
}

}  // namespace

FsResult<LinkDone> LinkToKeeper(const ScannedFile& duplicate, const ScannedFile& keeper, bool dryRun,
                                std::string_view token) {
  const std::string path(duplicate.path);
  std::optional<Seen> dup;
  std::optional<Seen> kept;
  if (auto refused = LookAtBoth(duplicate, keeper, kLinking, dup, kept)) return std::move(*refused);
  // After linking, the duplicate's name shows the keeper's owner and mode, so only files that
  // already share them are linked.
  if (dup->st.st_uid != kept->st.st_uid || dup->st.st_gid != kept->st.st_gid ||
      (dup->st.st_mode & 07777) != (kept->st.st_mode & 07777)) {
    return FsError::Stays(StayReason::OtherOwnerOrMode, path);
  }
  LinkDone done;
  done.before = AttributesOf(dup->st);
  if (dryRun) {
    // Only the last name of an inode frees its space; a duplicate with other links frees nothing.
    done.bytesFreed = dup->st.st_nlink == 1 ? dup->st.st_size : 0;
    return done;
  }
  // With a token the name is fixed, so an interrupted act leaves an entry that can be found again;
  // an unusable token gives an empty name.
  const std::string temporary = PrivateNameOf("linking", token);
  if (temporary.empty()) return FsError::System(EINVAL, "naming the link of", path);

  const int folder = dup->at.folder.fd();
  const FileStamp keeperStamp = StampOf(kept->st);
  // linkat without AT_SYMLINK_FOLLOW links the entry itself, never a link's target.
  if (::linkat(kept->at.folder.fd(), kept->at.name.c_str(), folder, temporary.c_str(), 0) != 0) {
    // EXDEV from linkat is reported as another file system, though the stat devices matched.
    if (errno == EXDEV) return FsError::Stays(StayReason::OtherFileSystem, path);
    if (errno == ENOENT) return FsError::Stays(StayReason::NoLongerThere, std::string(keeper.path));
    return FsError::System(errno, kLinking, path);
  }
  // The new entry is checked rather than the keeper's name, because linkat bound whatever inode
  // that name held at that moment.
  const auto linked = StatAt(folder, temporary);
  if (!linked || !StampOf(*linked).SameFileAndContentTimes(keeperStamp)) {
    // The keeper's name was taken by something else in between: our new name goes.
    ::unlinkat(folder, temporary.c_str(), 0);
    return FsError::Stays(StayReason::ChangedSinceScan, std::string(keeper.path));
  }
  // After the exchange, the duplicate's name points at the keeper's inode at once; the name is
  // never missing in between.
  if (Exchange(folder, temporary, dup->at.name) != 0) {
    const int error = errno;
    ::unlinkat(folder, temporary.c_str(), 0);
    // ENOENT here means the duplicate's name vanished after it was looked at.
    if (error == ENOENT) return FsError::Stays(StayReason::NoLongerThere, path);
    return FsError::System(error, "swapping the link with the duplicate's name (RENAME_EXCHANGE)", path);
  }
  // The temporary name now holds what the duplicate's name held.
  const auto swapped = StatAt(folder, temporary);
  // Only the scanned duplicate may be unlinked: a file that took the duplicate's name in between
  // fails this comparison and is swapped back, not deleted.
  const bool wasDuplicate =
      swapped && S_ISREG(swapped->st_mode) && StampOf(*swapped).SameFileAndContentTimes(duplicate.record.stamp);
  if (wasDuplicate && ::unlinkat(folder, temporary.c_str(), 0) == 0) {
    // st_nlink was read before the unlink, so 1 means this was the last name and its size is
    // freed.
    done.bytesFreed = swapped->st_nlink == 1 ? swapped->st_size : 0;
    // The keeper's stamp is reported only while its name still holds the same inode; the new link
    // changed its ctime.
    if (const auto now = StatAt(kept->at.folder.fd(), kept->at.name); now && StampOf(*now).id == keeperStamp.id) {
      done.keeperNow = StampOf(*now);
    }
    if (const auto now = StatAt(folder, dup->at.name)) done.duplicateNow = StampOf(*now);
    return done;
  }
  // Not the scanned file (or it would not go): the names go back as they were.
  const int error = errno;
  // Swapping back returns whatever the temporary name holds to the duplicate's name; the temporary
  // name is removed only if it holds the keeper's inode again, so another file under it is never
  // removed.
  Exchange(folder, temporary, dup->at.name);
  if (const auto back = StatAt(folder, temporary); back && StampOf(*back).id == keeperStamp.id) {
    ::unlinkat(folder, temporary.c_str(), 0);
  }
  // The right file was there but would not go, so this is a system error rather than a refusal.
  if (wasDuplicate) return FsError::System(error, kLinking, path);
  return FsError::Stays(StayReason::ChangedSinceScan, path);
}

FsResult<LinkDone> ShareKeepersExtents(const ScannedFile& duplicate, const ScannedFile& keeper, bool dryRun) {
  const std::string path(duplicate.path);
  std::optional<Seen> dup;
  std::optional<Seen> kept;
  if (auto refused = LookAtBoth(duplicate, keeper, kSharing, dup, kept)) return std::move(*refused);

  // O_NOFOLLOW refuses a link in place of either name; O_NONBLOCK keeps a name turned into a fifo
  // from blocking the open.
  constexpr int kOpen = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  const FileDescriptor source(::openat(kept->at.folder.fd(), kept->at.name.c_str(), O_RDONLY | kOpen));
  if (!source.valid()) return FsError::System(errno, "opening the kept file", std::string(keeper.path));
  // Write access is asked for the destination of FIDEDUPERANGE; no bytes are written through it.
  const FileDescriptor target(::openat(dup->at.folder.fd(), dup->at.name.c_str(), O_WRONLY | kOpen));
  if (!target.valid()) return FsError::System(errno, "opening for writing", path);
  struct stat st {};
  // The open descriptors are checked against the scan stamps again, so they are the files looked
  // at, not replacements made since.
  if (::fstat(source.get(), &st) != 0 || !StampOf(st).Unchanged(keeper.record.stamp) ||
      ::fstat(target.get(), &st) != 0 || !StampOf(st).Unchanged(duplicate.record.stamp)) {
    return FsError::Stays(StayReason::ChangedSinceScan, path);
  }
  LinkDone done;
  done.before = AttributesOf(dup->st);

  // A dry run asks for nothing to be shared: that tells whether the file
  // system can share at all, and changes nothing.
  const std::int64_t size = dryRun ? 0 : duplicate.record.stamp.size;
  // One file_dedupe_range header followed by one info record for the single destination; it is
  // zeroed before each call because the kernel writes its results into it.
  std::vector<unsigned char> buffer(sizeof(file_dedupe_range) + sizeof(file_dedupe_range_info));
  auto* range = reinterpret_cast<file_dedupe_range*>(buffer.data());
  std::int64_t offset = 0;
  bool first = true;
  // `first` forces one call even when size is 0, so a dry run or an empty file still asks the
  // kernel once; a 40 MiB file takes calls at 0, 16 MiB and 32 MiB, the last for 8 MiB, when each
  // call shares all it was asked.
  while (offset < size || first) {
    first = false;
    std::fill(buffer.begin(), buffer.end(), 0);
    range->src_offset = static_cast<__u64>(offset);
    range->src_length = static_cast<__u64>(std::min(size - offset, kDedupeChunk));
    range->dest_count = 1;
    range->info[0].dest_fd = target.get();
    range->info[0].dest_offset = static_cast<__u64>(offset);
    int error = 0;
    // Failure comes two ways: the ioctl fails with errno, or it succeeds and leaves a negative
    // errno in the destination's status.
    if (::ioctl(source.get(), FIDEDUPERANGE, range) != 0) {
      error = errno;
    } else if (range->info[0].status < 0) {
      error = -range->info[0].status;
    }
    // EINVAL on the first call is taken as no support; after earlier calls succeeded, it is a real
    // error.
    if (error == EOPNOTSUPP || error == ENOTTY || error == ENOSYS || (error == EINVAL && offset == 0)) {
      return FsError::Refused(
          "this file system can't share extents (FIDEDUPERANGE; btrfs and xfs made with reflink can); "
          "nothing was changed",
          path);
    }
    if (error != 0) return FsError::System(error, kSharing, path);
    // Checked after the errors: FILE_DEDUPE_RANGE_DIFFERS is a non-negative status, not an error
    // code.
    if (range->info[0].status == FILE_DEDUPE_RANGE_DIFFERS) {
      // The kernel compared the bytes itself and found them different.
      return FsError::Stays(StayReason::NotDuplicate, path);
    }
    // A dry run stops after its one empty request.
    if (dryRun) break;
    // A call that shared nothing would repeat forever at the same offset.
    if (range->info[0].bytes_deduped == 0) return FsError::System(EIO, "sharing extents (the kernel shared nothing)", path);
    // The kernel may share less than asked; the next call starts where it stopped.
    offset += static_cast<std::int64_t>(range->info[0].bytes_deduped);
  }
  // Counted as the duplicate's whole recorded size, in a dry run too.
  done.bytesFreed = duplicate.record.stamp.size;
  if (const auto now = StatAt(dup->at.folder.fd(), dup->at.name)) done.duplicateNow = StampOf(*now);
  if (const auto now = StatAt(kept->at.folder.fd(), kept->at.name)) done.keeperNow = StampOf(*now);
  return done;
}

FsResult<FileStamp> GiveOwnCopy(const std::string& path, const FileStamp& linkedTo, const FileAttributes& attributes,
                                std::string_view token) {
  const std::string folderPath = paths::GetFolderPart(path);
  const std::string name = paths::GetFileNamePart(path);
  // The name must be one component beside a known folder, so every later call can go through the
  // folder handle.
  if (folderPath.empty() || !IsBareName(name)) return FsError::System(EINVAL, kRestoring, path);
  const std::string temporary = PrivateNameOf("copying", token);
  if (temporary.empty()) return FsError::System(EINVAL, "naming the copy of", path);
  const FsResult<FolderHandle> opened = FolderHandle::Open(folderPath);
  if (!opened) {
    if (opened.error().code == ENOENT) return FsError::Stays(StayReason::NoLongerThere, path);
    return FsError::System(opened.error().code, "opening the folder of", path);
  }
  const FolderHandle& folder = *opened;
  // Still a link to the kept file: the same inode, the same size.
  const auto isLinkedFile = [&](const struct stat& st) {
    return S_ISREG(st.st_mode) && StampOf(st).id == linkedTo.id && st.st_size == linkedTo.size;
  };
  // The copy reads from this descriptor, so its bytes come from the inode checked below even if
  // the name changes meanwhile.
  FileDescriptor in(::openat(folder.fd(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (!in.valid()) {
    if (errno == ENOENT) return FsError::Stays(StayReason::NoLongerThere, path);
    // ELOOP from O_NOFOLLOW means the name is now a symlink.
    if (errno == ELOOP) return FsError::Stays(StayReason::ChangedSinceScan, path);
    return FsError::System(errno, "opening", path);
  }
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return FsError::System(errno, "opening", path);
  if (!isLinkedFile(st)) return FsError::Stays(StayReason::ChangedSinceScan, path);

  // Created exclusively and owner-only; the wanted mode is set only after the owner, below.
  FileDescriptor out(::openat(folder.fd(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              S_IRUSR | S_IWUSR));
  if (!out.valid()) return FsError::System(errno, "creating the copy of", path);
  bool placed = false;
  // Removes the temporary copy on every return until `placed` says the copy holds the name or must
  // stay.
  struct Cleanup {
    const FolderHandle& folder;
    const std::string& name;
    bool& placed;
    ~Cleanup() {
      if (!placed) ::unlinkat(folder.fd(), name.c_str(), 0);
    }
  } cleanup{folder, temporary, placed};

  // errno comes from the failed read or write, or is EIO for a write of zero bytes.
  if (!CopyContent(in.get(), out.get())) return FsError::System(errno, "copying", path);
  struct stat read {};
  // The linked file must still have the same inode, size and mtime after the copy, or the copy may
  // mix old and new bytes.
  if (::fstat(in.get(), &read) != 0 || !isLinkedFile(read) || read.st_mtim.tv_sec != st.st_mtim.tv_sec ||
      read.st_mtim.tv_nsec != st.st_mtim.tv_nsec) {
    return FsError::Stays(StayReason::ChangedSinceScan, path);
  }
  // The owner first: a change of owner clears the set-id bits the mode then sets.
  if (::fchown(out.get(), attributes.uid, attributes.gid) != 0) {
    const int error = errno;
    struct stat mine {};
    // A failed chown is accepted only as EPERM when the copy already has the wanted owner and
    // group, as when the caller is that owner.
    const bool already = ::fstat(out.get(), &mine) == 0 && mine.st_uid == attributes.uid && mine.st_gid == attributes.gid;
    if (error != EPERM || !already) return FsError::System(error, "giving back the owner of", path);
  }
  if (::fchmod(out.get(), attributes.mode & 07777) != 0) return FsError::System(errno, "giving back the permissions of", path);
  // atime first, then mtime, the order futimens takes.
  const struct timespec times[2] = {TimeOf(attributes.atimeNs), TimeOf(attributes.mtimeNs)};
  if (::futimens(out.get(), times) != 0) return FsError::System(errno, "giving back the times of", path);
  // Flushed before the swap, so the name is never given a copy whose data is not yet on disk.
  if (::fsync(out.get()) != 0) return FsError::System(errno, "writing the copy of", path);
  struct stat written {};
  // The copy's stamp, kept as the result in case the name can't be looked at after the swap.
  if (::fstat(out.get(), &written) != 0) return FsError::System(errno, "writing the copy of", path);
  // close can report a delayed write error, so its result counts.
  if (!out.Close()) return FsError::System(errno, "writing the copy of", path);

  // The name must still be the link at the moment of the swap; the swap is
  // checked afterwards too, and undone when it took something else.
  if (const auto now = StatAt(folder.fd(), name); !now) {
    return FsError::Stays(StayReason::NoLongerThere, path);
  } else if (!isLinkedFile(*now)) {
    return FsError::Stays(StayReason::ChangedSinceScan, path);
  }
  // Between the check above and this exchange the name can still change; the check of `swapped`
  // below catches that.
  if (Exchange(folder.fd(), temporary, name) != 0) {
    if (errno == ENOENT) return FsError::Stays(StayReason::NoLongerThere, path);
    return FsError::System(errno, "swapping the copy with the name (RENAME_EXCHANGE)", path);
  }
  // After the exchange, the temporary name holds what the name held, which must be the linked
  // file.
  const auto swapped = StatAt(folder.fd(), temporary);
  if (!swapped || !isLinkedFile(*swapped)) {
    // Something else had taken the name: it gets it back, and our copy goes.
    if (Exchange(folder.fd(), temporary, name) != 0) {
      placed = true;  // our copy holds the name now; the other file waits under the temporary name
      return FsError::System(errno, "putting back a file that took the name", path);
    }
    return FsError::Stays(StayReason::ChangedSinceScan, path);
  }
  // The extra name of the kept file goes; the kept file keeps its own name.
  if (::unlinkat(folder.fd(), temporary.c_str(), 0) != 0) {
    // The copy already holds the name; the extra link stays, and the error says where it is.
    return FsError::System(errno, "removing the link left at " + folderPath + temporary, path);
  }
  // Set after the unlink, so the cleanup leaves the temporary name alone from here on.
  placed = true;
  if (const auto now = StatAt(folder.fd(), name)) return StampOf(*now);
  // Used when the name can't be stat'ed now: the copy's stamp from before the close.
  return StampOf(written);
}

}  // namespace veltrix::platform
