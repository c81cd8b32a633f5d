#include "platform/posix/PosixInFlightRecovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "paths/PathHelpers.h"
#include "platform/FileDescriptor.h"
#include "platform/posix/FileWriting.h"
#include "platform/posix/FolderHandle.h"
#include "platform/posix/PosixTrash.h"
#include "platform/posix/RenameAt.h"
#include "platform/posix/ScannedFileAccess.h"
#include "platform/posix/TrashInfo.h"

namespace veltrix::platform {
namespace {

using State = InFlightOutcome::State;

InFlightOutcome NotDone(std::string note) { return {State::NotDone, {}, std::nullopt, std::move(note)}; }
InFlightOutcome NeedsUser(std::string note) { return {State::NeedsUser, {}, std::nullopt, std::move(note)}; }
InFlightOutcome Done(std::string to, std::optional<FileStamp> result, std::string note) {
  return {State::Done, std::move(to), result, std::move(note)};
}

/// Joins what was done on the way ("removed an unfinished copy") with the
/// outcome's own note.
InFlightOutcome WithEarlier(InFlightOutcome outcome, const std::string& earlier) {
  if (!earlier.empty()) outcome.note = earlier + "; " + outcome.note;
  return outcome;
}

/// A path's folder, opened as named, and its bare name in it.
FsResult<ReachedFile> OpenPlace(const std::string& path) {
  std::string folder = paths::GetFolderPart(path);
  std::string name = paths::GetFileNamePart(path);
  if (folder.empty() || !IsBareName(name)) return FsError::System(EINVAL, "opening the folder of", path);
  FsResult<FolderHandle> handle = FolderHandle::Open(folder);
  if (!handle) return FsError::System(handle.error().code, "opening the folder of", path);
  return ReachedFile{std::move(handle.value()), std::move(folder), std::move(name)};
}

std::optional<struct stat> Entry(const FolderHandle& folder, const std::string& name) {
  if (!folder.valid() || name.empty()) return std::nullopt;
  return StatAt(folder.fd(), name);
}

/// The regular file `stamp` describes: same inode, size and modification time.
bool IsFile(const std::optional<struct stat>& st, const FileStamp& stamp) {
  return st && S_ISREG(st->st_mode) && StampOf(*st).SameFileAndContentTimes(stamp);
}

bool IsInode(const std::optional<struct stat>& st, const FileIdentity& id) {
  return st && id.known() && StampOf(*st).id == id;
}

bool SameInode(const std::optional<struct stat>& a, const std::optional<struct stat>& b) {
  return a && b && StampOf(*a).id == StampOf(*b).id;
}

/// True when the two regular files hold the same bytes.
bool SameBytes(const FolderHandle& folderA, const std::string& nameA, const FolderHandle& folderB,
               const std::string& nameB) {
  constexpr int kOpen = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  const FileDescriptor a(::openat(folderA.fd(), nameA.c_str(), kOpen));
  const FileDescriptor b(::openat(folderB.fd(), nameB.c_str(), kOpen));
  struct stat sa {};
  struct stat sb {};
  if (!a.valid() || !b.valid() || ::fstat(a.get(), &sa) != 0 || ::fstat(b.get(), &sb) != 0) return false;
  if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size) return false;
  std::vector<char> bufferA(1 << 16);
  std::vector<char> bufferB(1 << 16);
  for (;;) {
    const ssize_t gotA = ::read(a.get(), bufferA.data(), bufferA.size());
    if (gotA < 0) return false;
    if (gotA == 0) return ::read(b.get(), bufferB.data(), 1) == 0;
    std::size_t gotB = 0;
    while (gotB < static_cast<std::size_t>(gotA)) {
      const ssize_t got = ::read(b.get(), bufferB.data() + gotB, static_cast<std::size_t>(gotA) - gotB);
      if (got <= 0) return false;
      gotB += static_cast<std::size_t>(got);
    }
    if (std::memcmp(bufferA.data(), bufferB.data(), static_cast<std::size_t>(gotA)) != 0) return false;
  }
}

/// Gives the private entry `hidden` of `place`'s folder back its own name,
/// never over anything.
InFlightOutcome PutBack(const ReachedFile& place, const std::string& hidden) {
  if (RenameNoReplaceAt(place.folder.fd(), hidden, place.folder.fd(), place.name)) {
    return NotDone("put back under its name");
  }
  if (errno == EEXIST) {
    return NeedsUser("its name is taken by another file; it waits as " + place.folderPath + hidden);
  }
  return NeedsUser("could not be put back from " + place.folderPath + hidden + ": " + std::strerror(errno));
}

bool Unlink(const ReachedFile& place, const std::string& name) {
  return ::unlinkat(place.folder.fd(), name.c_str(), 0) == 0;
}

std::string CannotOpen(const std::string& path, const FsError& error) {
  return "the folder of " + path + " can't be opened: " + error.SystemText();
}

// --- removal ---------------------------------------------------------------

InFlightOutcome ResolveDelete(const InFlightAct& act) {
  const auto place = OpenPlace(act.path);
  if (!place) return NeedsUser(CannotOpen(act.path, place.error()));
  const std::string claimed = PrivateName("removing", act.token);
  const auto nameSt = Entry(place->folder, place->name);
  if (const auto claimedSt = Entry(place->folder, claimed)) {
    // A claim made by link and unlink stopped half-way: two names of one file.
    if (SameInode(claimedSt, nameSt) && Unlink(*place, claimed)) return NotDone("still in place; not removed");
    return PutBack(*place, claimed);
  }
  if (IsFile(nameSt, act.stamp)) return NotDone("still in place; not removed");
  if (!nameSt) return Done({}, std::nullopt, "was removed");
  return NeedsUser("another file has its name now; this one was not found");
}

// --- move, and the move back -----------------------------------------------

InFlightOutcome ResolveMove(const std::string& from, const std::string& to, const FileStamp& stamp,
                            const std::string& token) {
  const auto source = OpenPlace(from);
  const auto target = OpenPlace(to);
  if (!source && !target) return NeedsUser(CannotOpen(from, source.error()));
  static const FolderHandle kNone;
  const FolderHandle& sourceFolder = source ? source->folder : kNone;
  const FolderHandle& targetFolder = target ? target->folder : kNone;
  const std::string claimed = PrivateName("removing", token);
  const std::string copying = PrivateName("copying", token);
  auto sourceSt = Entry(sourceFolder, source ? source->name : std::string());
  auto claimedSt = Entry(sourceFolder, claimed);
  const auto copySt = Entry(targetFolder, copying);
  std::string earlier;

  // A claim made by link and unlink stopped half-way: the extra name goes.
  if (claimedSt && SameInode(claimedSt, sourceSt) && Unlink(*source, claimed)) claimedSt.reset();

  const bool originalVerified = IsFile(sourceSt, stamp) || IsFile(claimedSt, stamp);
  if (copySt) {
    if (!originalVerified) {
      return NeedsUser("an unfinished copy waits as " + target->folderPath + copying +
                       "; the file it was made from was not found");
    }
    if (!Unlink(*target, copying)) {
      return NeedsUser("an unfinished copy at " + target->folderPath + copying + " could not be removed: " +
                       std::strerror(errno));
    }
    earlier = "removed an unfinished copy";
  }
  // Looked at after the copy went: a copy put in place by link and unlink
  // had two names until then.
  const auto targetSt = Entry(targetFolder, target ? target->name : std::string());
  if (claimedSt) {
    // Moved by copy, the source claimed for removal: when the copy at the
    // target holds the same bytes, the move is finished.
    if (targetSt && !SameInode(targetSt, claimedSt) && S_ISREG(targetSt->st_mode) &&
        SameBytes(sourceFolder, claimed, targetFolder, target->name)) {
      if (!Unlink(*source, claimed)) {
        return NeedsUser("the moved file's original at " + source->folderPath + claimed +
                         " could not be removed: " + std::strerror(errno));
      }
      return WithEarlier(Done(to, StampOf(*targetSt), "finished: the copy is at the target, the original went"),
                         earlier);
    }
    return WithEarlier(PutBack(*source, claimed), earlier);
  }
  if (IsFile(sourceSt, stamp)) {
    // A rename by link and unlink stopped half-way: the target already is the file.
    if (SameInode(sourceSt, targetSt)) {
      if (!Unlink(*source, source->name)) return NeedsUser("two names of one file; the old one stays: " + from);
      return WithEarlier(Done(to, StampOf(*targetSt), "finished: the old name went"), earlier);
    }
    // A complete copy at the target while the original never went: the copy goes.
    if (targetSt && S_ISREG(targetSt->st_mode) && targetSt->st_size == stamp.size &&
        StampOf(*targetSt).mtimeNs == stamp.mtimeNs && targetSt->st_nlink == 1 &&
        SameBytes(sourceFolder, source->name, targetFolder, target->name)) {
      if (!Unlink(*target, target->name)) {
        return NeedsUser("a copy at " + to + " could not be removed: " + std::strerror(errno));
      }
      return WithEarlier(NotDone("still in place; the copy at the target was removed"), earlier);
    }
    return WithEarlier(NotDone("still in place; not moved"), earlier);
  }
  // Gone from its place: at the target as itself (a rename) or as a copy.
  if (targetSt && S_ISREG(targetSt->st_mode) &&
      (IsFile(targetSt, stamp) ||
       (targetSt->st_size == stamp.size && StampOf(*targetSt).mtimeNs == stamp.mtimeNs))) {
    return WithEarlier(Done(to, StampOf(*targetSt), "was moved"), earlier);
  }
  return WithEarlier(NeedsUser("found neither at " + from + " nor at " + to), earlier);
}

// --- hard link, and its undo -----------------------------------------------

InFlightOutcome ResolveHardlink(const InFlightAct& act) {
  const auto place = OpenPlace(act.path);
  if (!place) return NeedsUser(CannotOpen(act.path, place.error()));
  const std::string linking = PrivateName("linking", act.token);
  const auto nameSt = Entry(place->folder, place->name);
  const auto linkSt = Entry(place->folder, linking);
  const FileIdentity keeper = act.keeperStamp.id;
  if (linkSt) {
    if (IsFile(linkSt, act.stamp)) {
      // After the swap: the private name holds the duplicate's own inode.
      if (IsInode(nameSt, keeper)) {
        if (!Unlink(*place, linking)) {
          return NeedsUser("the duplicate's old copy at " + place->folderPath + linking + " could not be removed: " +
                           std::strerror(errno));
        }
        return Done(act.path, StampOf(*nameSt), "finished: the duplicate's old copy went");
      }
      return PutBack(*place, linking);
    }
    if (IsInode(linkSt, keeper)) {
      // Before the swap (or after a swap back): an extra name of the kept
      // file, removed while the kept file keeps another name.
      const auto keptPlace = OpenPlace(act.keeper);
      const bool keeperInPlace =
          keptPlace && IsInode(Entry(keptPlace->folder, keptPlace->name), keeper) && linkSt->st_nlink >= 2;
      if (!keeperInPlace) return NeedsUser("a link to the kept file waits as " + place->folderPath + linking);
      if (!Unlink(*place, linking)) {
        return NeedsUser("a link at " + place->folderPath + linking + " could not be removed: " + std::strerror(errno));
      }
      if (IsInode(nameSt, keeper)) return Done(act.path, StampOf(*nameSt), "removed an unfinished link; it was linked");
      if (IsFile(nameSt, act.stamp)) return NotDone("removed an unfinished link; the file is as it was");
      return NeedsUser("removed an unfinished link; another file has its name now");
    }
    return NeedsUser(place->folderPath + linking + " holds a file this act did not make");
  }
  if (IsInode(nameSt, keeper)) return Done(act.path, StampOf(*nameSt), "was linked");
  if (IsFile(nameSt, act.stamp)) return NotDone("as it was; not linked");
  if (!nameSt) return NeedsUser("no longer there");
  return NeedsUser("another file has its name now");
}

InFlightOutcome ResolveRestoreOwnCopy(const InFlightAct& act) {
  const auto place = OpenPlace(act.path);
  if (!place) return NeedsUser(CannotOpen(act.path, place.error()));
  const FileIdentity linkedTo = act.stamp.id.known() ? act.stamp.id : act.keeperStamp.id;
  const std::string copying = PrivateName("copying", act.token);
  const auto nameSt = Entry(place->folder, place->name);
  const auto copySt = Entry(place->folder, copying);
  if (copySt) {
    if (IsInode(copySt, linkedTo)) {
      // After the swap: the private name is one more name of the kept file.
      if (nameSt && S_ISREG(nameSt->st_mode) && !IsInode(nameSt, linkedTo)) {
        if (copySt->st_nlink < 2 || !Unlink(*place, copying)) {
          return NeedsUser("the kept file's extra name " + place->folderPath + copying + " stays");
        }
        return Done(act.path, StampOf(*nameSt), "finished: it has its own copy again");
      }
      return PutBack(*place, copying);
    }
    // Before the swap: our unfinished copy, removed while the name still is the link.
    if (IsInode(nameSt, linkedTo)) {
      if (!Unlink(*place, copying)) {
        return NeedsUser("an unfinished copy at " + place->folderPath + copying + " could not be removed: " +
                         std::strerror(errno));
      }
      return NotDone("removed an unfinished copy; still a link to the kept file");
    }
    return NeedsUser("an unfinished copy waits as " + place->folderPath + copying);
  }
  if (IsInode(nameSt, linkedTo)) return NotDone("still a link to the kept file");
  if (nameSt && S_ISREG(nameSt->st_mode) && nameSt->st_size == act.stamp.size) {
    return Done(act.path, StampOf(*nameSt), "has its own copy again");
  }
  if (!nameSt) return NeedsUser("no longer there");
  return NeedsUser("another file has its name now");
}

// --- the trash, and restoring from it --------------------------------------

/// The .trashinfo `name` of `info`, as text (its first few kilobytes).
std::optional<std::string> ReadInfo(const FolderHandle& info, const std::string& name) {
  const FileDescriptor fd(::openat(info.fd(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd.valid()) return std::nullopt;
  std::string text(8192, '\0');
  const ssize_t got = ::read(fd.get(), text.data(), text.size());
  if (got < 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(got));
  return text;
}

/// Writes the .trashinfo of a trashed file anew: none was there, or a power
/// cut left it empty.
bool WriteInfo(const TrashFolder& trash, const std::string& infoName, const std::string& infoPath) {
  if (const auto st = Entry(trash.info, infoName); st && S_ISREG(st->st_mode) && st->st_size == 0) {
    ::unlinkat(trash.info.fd(), infoName.c_str(), 0);
  }
  FileDescriptor fd(::openat(trash.info.fd(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             0600));
  if (!fd.valid()) return false;
  return WriteAll(fd.get(), TrashInfoText(infoPath, std::time(nullptr))) && ::fsync(fd.get()) == 0 && fd.Close();
}

InFlightOutcome ResolveTrash(const InFlightAct& act) {
  const auto place = OpenPlace(act.path);
  const std::string name = paths::GetFileNamePart(act.path);
  if (!IsBareName(name)) return NeedsUser("not a file's path: " + act.path);
  const auto nameSt = place ? Entry(place->folder, place->name) : std::nullopt;
  const bool inPlace = IsFile(nameSt, act.stamp);
  const std::vector<std::string> candidates = TrashEntryCandidates(name, act.token);

  std::string earlier;
  const auto search = [&](const TrashFolder& trash) -> std::optional<InFlightOutcome> {
    const std::optional<std::string> infoPath =
        place ? TrashInfoPathFor(trash, *place, act.path) : std::optional<std::string>(act.path);
    for (const std::string& entry : candidates) {
      const std::string infoName = entry + std::string(kTrashInfoEnding);
      const auto fileSt = Entry(trash.files, entry);
      const auto info = ReadInfo(trash.info, infoName);
      if (IsFile(fileSt, act.stamp)) {
        const std::string to = trash.root + "/files/" + entry;
        if (info && !info->empty()) return Done(to, StampOf(*fileSt), "is in the trash");
        if (infoPath && WriteInfo(trash, infoName, *infoPath)) {
          return Done(to, StampOf(*fileSt), "is in the trash; its trash information was written");
        }
        return Done(to, StampOf(*fileSt), "is in the trash, without its trash information");
      }
      // A claimed .trashinfo whose file never arrived: removed while the
      // file is verified in place, if it is this act's (empty, or its Path=).
      if (!fileSt && info && inPlace && infoPath &&
          (info->empty() || info->find("\nPath=" + PercentEncodePath(*infoPath) + "\n") != std::string::npos) &&
          ::unlinkat(trash.info.fd(), infoName.c_str(), 0) == 0) {
        earlier = "removed an unfinished trash entry";
      }
    }
    return std::nullopt;
  };
  const auto home = HomeTrashFor(act.stamp.id.device);
  if (home) {
    if (auto found = search(*home)) return WithEarlier(std::move(*found), earlier);
  }
  // The mount's own trash (also for a bind mount of the home trash's
  // device); not made just to look, when the file is in its place anyway.
  if (place && (!home || !inPlace)) {
    if (const auto mount = MountTrashFor(*place); mount && (!home || mount->root != home->root)) {
      if (auto found = search(*mount)) return WithEarlier(std::move(*found), earlier);
    }
  }
  if (inPlace) return WithEarlier(NotDone("still in place; not trashed"), earlier);
  if (!nameSt) return NeedsUser("found neither at its place nor in the trash");
  return NeedsUser("another file has its name now; this one was not found in the trash");
}

InFlightOutcome ResolveRestoreFromTrash(const InFlightAct& act) {
  const auto place = OpenPlace(act.path);
  if (!place) return NeedsUser(CannotOpen(act.path, place.error()));
  const auto nameSt = Entry(place->folder, place->name);
  // The trash entry as recorded: ".../files/NAME", its info/ beside files/.
  const std::string entryName = paths::GetFileNamePart(act.target);
  std::string filesFolder = paths::GetFolderPart(act.target);
  if (!filesFolder.empty()) filesFolder.pop_back();
  // Any of them missing is an invalid handle: nothing is found in it.
  const FsResult<FolderHandle> root = FolderHandle::Open(paths::GetFolderPart(filesFolder));
  const bool isFiles = paths::GetFileNamePart(filesFolder) == "files" && IsBareName(entryName);
  const FolderHandle files = root && isFiles ? root->Child("files").value_or(FolderHandle()) : FolderHandle();
  const FolderHandle info = root && isFiles ? root->Child("info").value_or(FolderHandle()) : FolderHandle();
  const std::string infoName = entryName + std::string(kTrashInfoEnding);

  if (IsFile(nameSt, act.stamp)) {
    if (info.valid() && Entry(info, infoName) && !Entry(files, entryName)) {
      ::unlinkat(info.fd(), infoName.c_str(), 0);
      return Done(act.path, StampOf(*nameSt), "finished: restored, its trash information removed");
    }
    return Done(act.path, StampOf(*nameSt), "was restored");
  }
  if (IsFile(Entry(files, entryName), act.stamp)) return NotDone("still in the trash; not restored");
  if (!nameSt) return NeedsUser("found neither in the trash nor at " + act.path);
  return NeedsUser("another file has its name now; this one was not found in the trash");
}

}  // namespace

InFlightOutcome PosixInFlightRecovery::Resolve(const InFlightAct& act) {
  if (act.kind != InFlightKind::Reflink && !IsUsableToken(act.token)) {
    return NeedsUser("the journal's tag for this act can't be part of a name: " + act.token);
  }
  switch (act.kind) {
    case InFlightKind::Trash: return ResolveTrash(act);
    case InFlightKind::Delete: return ResolveDelete(act);
    case InFlightKind::Move: return ResolveMove(act.path, act.target, act.stamp, act.token);
    case InFlightKind::MoveBack: return ResolveMove(act.target, act.path, act.stamp, act.token);
    case InFlightKind::Hardlink: return ResolveHardlink(act);
    case InFlightKind::Reflink: return NotDone("shared extents change no content; nothing to resolve");
    case InFlightKind::RestoreFromTrash: return ResolveRestoreFromTrash(act);
    case InFlightKind::RestoreOwnCopy: return ResolveRestoreOwnCopy(act);
  }
  return NeedsUser("an act of an unknown kind");
}

}  // namespace veltrix::platform
