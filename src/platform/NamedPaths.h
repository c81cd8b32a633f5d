#pragma once

// Paths the user or the program named (a search, exclude or target folder, an
// output file, settings.ini, the data folder), taken as named: a link in the
// path is followed. What is asked about them before any work starts, whole
// named files read and replaced, and the making of a named folder: whatever
// is made below the part that already exists is made by bare names under
// held handles, never through a link. Implemented in src/platform/posix.

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileRecord.h"
#include "platform/FsResult.h"

namespace veltrix::platform {

/// What a name leads to. `Link` only when a final link is kept, not followed.
enum class EntryKind { File, Folder, Link, Other };

struct NamedEntry {
  EntryKind kind = EntryKind::Other;
  FileStamp stamp;
};

/// Whether a link that ends the path is followed (as named) or looked at itself.
enum class FinalLink { Follow, Keep };

/// What `path` leads to now; the system's error (ENOENT: nothing there) when
/// it can't be looked at.
FsResult<NamedEntry> LookAtNamed(const std::string& path, FinalLink finalLink = FinalLink::Follow);

/// True when the path names an existing file or folder (a dangling link counts
/// as existing, since the name is taken).
bool PathExists(const std::string& path);
/// True when `path` leads to a folder now (links followed); false for files
/// and on any error.
bool FolderExists(const std::string& path);

/// The folder the program runs in.
FsResult<std::string> CurrentFolder();
/// `path` taken from the current folder when it is relative; as written
/// otherwise (nothing resolved, "." and ".." kept). The error when the
/// current folder can't be known.
FsResult<std::string> AbsolutePath(const std::string& path);

/// The identity of what `path` names (links followed); nothing when it can't
/// be looked at.
std::optional<FileIdentity> IdentityOfNamed(const std::string& path);

/// `path` with every link resolved (realpath); the system's error when it
/// does not exist or can't be reached.
FsResult<std::string> ResolvedPath(const std::string& path);

/// Whether the folder `path` exists and can be written into, or could be
/// made below its nearest existing folder. The error says why not: the
/// system's error, or "is not a folder" with the path of what stands in the way.
FsStatus CheckFolderCanBeMade(const std::string& path);

/// Whether a file can be written beside (or as) `target`: a temporary file is
/// made in its folder and removed at once.
FsStatus CheckCanWriteBeside(const std::string& target);

/// Makes the folder `named` (taken as named; missing parts below the part
/// that exists are made one by one under held handles, with `mode` less the
/// umask) and then `below` ("a/b/" or "") inside it by bare names, never
/// through a link. An existing folder is fine.
FsStatus MakeFolders(const std::string& named, std::string_view below = {}, mode_t mode = 0777);

/// The whole content of the regular file `path`, opened without waiting (a
/// FIFO never blocks): EINVAL for anything but a regular file, EISDIR for a
/// folder, EFBIG when it holds more than `limit` bytes.
FsResult<std::string> ReadNamedFile(const std::string& path, std::size_t limit);

/// Replaces the regular file `path`, or creates it when nothing is there,
/// crash-safely: the new content is written to a temporary file beside it,
/// flushed to disk and renamed over it, so the file always holds either its
/// old or its new content in full. An existing file keeps its permission bits
/// (a new one gets 0666 less the umask); when `path` is a symbolic link, the
/// file it points to is replaced and the link stays. On any failure `path` is
/// left untouched and the temporary file removed; `path` naming something that
/// is not a regular file (EINVAL, EISDIR) and a link to nothing (ENOENT) are
/// failures too.
FsStatus ReplaceFileAtomically(const std::string& path, std::string_view content);

}  // namespace veltrix::platform
