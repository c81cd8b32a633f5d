#pragma once

// The text side of the freedesktop.org trash: the names files get in a trash
// folder and the .trashinfo file that says where each came from.

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace veltrix::platform {

/// The ending of every entry in a trash's info/ folder.
inline constexpr std::string_view kTrashInfoEnding = ".trashinfo";

/// `path` percent-encoded byte by byte, as a .trashinfo's Path= holds it:
/// letters, digits, "-", "_", ".", "~" and "/" stay, every other byte
/// (spaces, "%", bytes that are not UTF-8) becomes "%XX".
std::string PercentEncodePath(std::string_view path);

/// The whole content of a .trashinfo for a file from `path` (absolute, or
/// relative to the top of its mount), deleted at `deletedAt` (local time).
std::string TrashInfoText(std::string_view path, std::time_t deletedAt);

/// The name for the `attempt`-th try (1, 2, ...) to find a free name in a
/// trash for a file called `name`: `name`, then `name.2`, `name.3`... A name
/// too long to carry ".trashinfo" is shortened first (on a character
/// boundary when it is UTF-8, keeping its extension when there is room), so
/// every result plus ".trashinfo" is a valid file name.
std::string TrashEntryName(std::string_view name, int attempt);

/// How many numbered names (the plain name, then ".2" ...) a trash tries
/// before it takes a tagged one.
inline constexpr int kNumberedTrashNames = 9;

/// A name for `name` with `tag` put before its extension ("report.TAG.pdf",
/// "notes.TAG" without one), shortened as TrashEntryName does so that it plus
/// ".trashinfo" is a valid file name; the tag is never cut.
std::string TrashTaggedName(std::string_view name, std::string_view tag);

/// Every name a file called `name` may take in a trash, in the order they are
/// tried: the plain name, the numbered ones, then names tagged with the act's
/// `token` (its first 8 characters, the whole of it, and the whole with "x"),
/// which no other act takes. The same list tells, after a crash, where to look.
std::vector<std::string> TrashEntryCandidates(std::string_view name, std::string_view token);

}  // namespace veltrix::platform
