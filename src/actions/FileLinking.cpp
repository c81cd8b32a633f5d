/*
 * Frees a duplicate's space either by making its name a hard link to the keeper, or by asking the
 * kernel to share the keeper's extents with it through FIDEDUPERANGE. Both reach each file through
 * its open folder and refuse unless each is still a regular file matching its scan stamp, the two
 * are different files, and they are on one device. A hard link also needs the same owner, group
 * and permission bits. The new link is made under a private name and swapped in with
 * RENAME_EXCHANGE, so the duplicate's name is never left empty. A dry run makes these checks
 * without changing any file.
 */
#include "actions/FileLinking.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/posix/FileDescriptor.h"
#include "platform/posix/FileWriting.h"
#include "platform/posix/FolderHandle.h"
#include "platform/posix/ScannedFileAccess.h"

namespace veltrix::actions {
namespace {

using platform::FileStamp;
using platform::ScannedFile;
using platform::StampOf;
using platform::StatAt;

/// One call shares at most this much; btrfs takes 16 MiB a call.
constexpr std::int64_t kDedupeChunk = 16 * 1024 * 1024;

/// A file reached through its folder and looked at now.
struct Seen {
  // Keeps the folder open, so later calls relative to it reach the same folder that was checked.
  platform::ReachedFile at;
  struct stat st {};
};

/// Reaches `file` and checks it is the file its record describes, unchanged.
std::optional<Seen> Look(const ScannedFile& file, LinkOutcome& outcome) {
  auto reached = platform::ReachFolder(file);
  if (!reached) {
    outcome.refused = LinkRefusal::Gone;
    return std::nullopt;
  }
  const auto st = StatAt(reached->folder.fd(), reached->name);
  if (!st) {
    outcome.refused = LinkRefusal::Gone;
    return std::nullopt;
  }
  if (!S_ISREG(st->st_mode) || !StampOf(*st).Unchanged(file.record.stamp)) {
    outcome.refused = LinkRefusal::Changed;
    return std::nullopt;
  }
  return Seen{std::move(*reached), *st};
}

/// Both files as their records say, and the refusals every link shares.
bool LookAtBoth(const ScannedFile& duplicate, const ScannedFile& keeper, LinkOutcome& outcome,
                std::optional<Seen>& dup, std::optional<Seen>& kept) {
  dup = Look(duplicate, outcome);
  if (!dup) return false;
  kept = Look(keeper, outcome);
  if (!kept) return false;
  // Equal ids mean both names already reach one file, so there is nothing to link or share.
  if (StampOf(dup->st).id == StampOf(kept->st).id) {
    outcome.refused = LinkRefusal::SameFile;
    return false;
  }
  if (dup->st.st_dev != kept->st.st_dev) {
    outcome.refused = LinkRefusal::OtherFileSystem;
    return false;
  }
  return true;
}


std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace

LinkOutcome ReplaceWithHardLink(const ScannedFile& duplicate, const ScannedFile& keeper, bool dryRun) {
  LinkOutcome outcome;
  std::optional<Seen> dup;
  std::optional<Seen> kept;
  if (!LookAtBoth(duplicate, keeper, outcome, dup, kept)) return outcome;
  // After linking, the duplicate's name shows the keeper's owner and mode, so both must already
  // match; 07777 also covers the setuid, setgid and sticky bits.
  if (dup->st.st_uid != kept->st.st_uid || dup->st.st_gid != kept->st.st_gid ||
      (dup->st.st_mode & 07777) != (kept->st.st_mode & 07777)) {
    outcome.refused = LinkRefusal::OtherOwnerOrMode;
    return outcome;
  }
  if (dryRun) {
    outcome.done = true;
    // Only a duplicate with a single name frees space; with a link count of 2 another name keeps
    // the data, so 0 bytes are counted.
    outcome.bytesFreed = dup->st.st_nlink == 1 ? dup->st.st_size : 0;
    return outcome;
  }

  const int folder = dup->at.folder.fd();
  const FileStamp keeperStamp = StampOf(kept->st);
  std::string temporary;
  // Up to 16 fresh private names are tried; only a name collision (EEXIST) tries again, and any
  // other error ends the link.
  for (int tries = 0; tries < 16 && temporary.empty(); ++tries) {
    const std::string name = platform::PrivateName("linking");
    // linkat without AT_SYMLINK_FOLLOW links the entry itself, never a link's target.
    if (::linkat(kept->at.folder.fd(), kept->at.name.c_str(), folder, name.c_str(), 0) == 0) {
      temporary = name;
    } else if (errno != EEXIST) {
      outcome.error = errno == EXDEV ? "a hard link can't cross file systems" : ErrorText(errno);
      return outcome;
    }
  }
  if (temporary.empty()) {
    outcome.error = ErrorText(EEXIST);
    return outcome;
  }
  const auto linked = StatAt(folder, temporary);
  // The temporary name must reach the same file as the keeper's stamp, with the same content
  // times, before it can replace the duplicate.
  if (!linked || !StampOf(*linked).SameFileAndContentTimes(keeperStamp)) {
    // The keeper's name was taken by something else in between: our new name goes.
    ::unlinkat(folder, temporary.c_str(), 0);
    outcome.refused = LinkRefusal::Changed;
    return outcome;
  }
  // The exchange swaps both names in one step: the duplicate's name now reaches the keeper, and
  // the temporary name holds the old duplicate.
  if (::renameat2(folder, temporary.c_str(), folder, dup->at.name.c_str(), RENAME_EXCHANGE) != 0) {
    const int error = errno;
    ::unlinkat(folder, temporary.c_str(), 0);
    outcome.error = error == EINVAL ? "the file system can't swap two names (RENAME_EXCHANGE)" : ErrorText(error);
    return outcome;
  }
  // The temporary name now holds what the duplicate's name held.
  const auto swapped = StatAt(folder, temporary);
  // The old file is unlinked only after it is confirmed to be the scanned duplicate; its link
  // count is read before the unlink to decide the bytes freed.
  if (swapped && S_ISREG(swapped->st_mode) && StampOf(*swapped).SameFileAndContentTimes(duplicate.record.stamp) &&
      ::unlinkat(folder, temporary.c_str(), 0) == 0) {
    outcome.done = true;
    outcome.bytesFreed = swapped->st_nlink == 1 ? swapped->st_size : 0;
    // Linking changes the keeper's link count, so its stamp is read again, but only while its name
    // still reaches the same file.
    if (const auto now = StatAt(kept->at.folder.fd(), kept->at.name); now && StampOf(*now).id == keeperStamp.id) {
      outcome.keeperNow = StampOf(*now);
    }
    return outcome;
  }
  // Not the scanned file (or it would not go): the names go back as they were.
  const int error = errno;
  ::renameat2(folder, temporary.c_str(), folder, dup->at.name.c_str(), RENAME_EXCHANGE);
  if (const auto back = StatAt(folder, temporary); back && StampOf(*back).id == keeperStamp.id) {
    ::unlinkat(folder, temporary.c_str(), 0);
  }
  // The error is reported only when the swapped-out file was the duplicate and would not unlink;
  // otherwise something else held the name, and the link is refused as Changed.
  if (swapped && StampOf(*swapped).SameFileAndContentTimes(duplicate.record.stamp)) {
    outcome.error = ErrorText(error);
  } else {
    outcome.refused = LinkRefusal::Changed;
  }
  return outcome;
}

LinkOutcome ShareExtents(const ScannedFile& duplicate, const ScannedFile& keeper, bool dryRun) {
  LinkOutcome outcome;
  std::optional<Seen> dup;
  std::optional<Seen> kept;
  if (!LookAtBoth(duplicate, keeper, outcome, dup, kept)) return outcome;

  // O_NOFOLLOW refuses a symbolic link at the name, and O_NONBLOCK keeps the open from waiting if
  // the name now holds a FIFO.
  constexpr int kOpen = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  const platform::FileDescriptor source(::openat(kept->at.folder.fd(), kept->at.name.c_str(), O_RDONLY | kOpen));
  if (!source.valid()) {
    outcome.error = "the kept file can't be opened: " + ErrorText(errno);
    return outcome;
  }
  const platform::FileDescriptor target(::openat(dup->at.folder.fd(), dup->at.name.c_str(), O_WRONLY | kOpen));
  if (!target.valid()) {
    outcome.error = "can't be opened for writing: " + ErrorText(errno);
    return outcome;
  }
  struct stat st {};
  // The stamps are checked again on the open descriptors, so the files being shared are the ones
  // that match their records, whatever happened to the names after Look.
  if (::fstat(source.get(), &st) != 0 || !StampOf(st).Unchanged(keeper.record.stamp) ||
      ::fstat(target.get(), &st) != 0 || !StampOf(st).Unchanged(duplicate.record.stamp)) {
    outcome.refused = LinkRefusal::Changed;
    return outcome;
  }

  // A dry run asks for nothing to be shared: that tells whether the file
  // system can share at all, and changes nothing.
  const std::int64_t size = dryRun ? 0 : duplicate.record.stamp.size;
  // The buffer holds the request header plus one destination entry, matching dest_count of 1.
  std::vector<unsigned char> buffer(sizeof(file_dedupe_range) + sizeof(file_dedupe_range_info));
  auto* range = reinterpret_cast<file_dedupe_range*>(buffer.data());
  std::int64_t offset = 0;
  bool first = true;
  // The loop runs at least once, so a dry run with size 0 still makes one call. A 40 MiB file is
  // asked for in chunks of 16, 16 and 8 MiB, and each step advances by what the kernel reports as
  // shared.
  while (offset < size || first) {
    first = false;
    // The kernel writes status and bytes_deduped into the buffer, so it is cleared before each
    // request.
    std::fill(buffer.begin(), buffer.end(), 0);
    range->src_offset = static_cast<__u64>(offset);
    range->src_length = static_cast<__u64>(std::min(size - offset, kDedupeChunk));
    range->dest_count = 1;
    range->info[0].dest_fd = target.get();
    range->info[0].dest_offset = static_cast<__u64>(offset);
    int error = 0;
    if (::ioctl(source.get(), FIDEDUPERANGE, range) != 0) {
      error = errno;
    } else if (range->info[0].status < 0) {
      error = -range->info[0].status;
    }
    // EINVAL counts as "can't share" only on the first chunk; later it is reported as a plain
    // error.
    if (error == EOPNOTSUPP || error == ENOTTY || error == ENOSYS || (error == EINVAL && offset == 0)) {
      outcome.error =
          "this file system can't share extents (FIDEDUPERANGE; btrfs and xfs made with reflink can); "
          "nothing was changed";
      return outcome;
    }
    if (error != 0) {
      outcome.error = ErrorText(error);
      return outcome;
    }
    if (range->info[0].status == FILE_DEDUPE_RANGE_DIFFERS) {
      outcome.error = "the kernel found the contents differ; nothing was changed";
      return outcome;
    }
    if (dryRun) break;
    // A round that shares nothing would never advance the offset, so it ends the run with an
    // error.
    if (range->info[0].bytes_deduped == 0) {
      outcome.error = "the kernel shared nothing";
      return outcome;
    }
    offset += static_cast<std::int64_t>(range->info[0].bytes_deduped);
  }
  outcome.done = true;
  // The full recorded size is reported as freed, whatever the duplicate's link count, and also for
  // a dry run.
  outcome.bytesFreed = duplicate.record.stamp.size;
  return outcome;
}

}  // namespace veltrix::actions
