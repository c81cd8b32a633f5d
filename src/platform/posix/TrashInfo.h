#pragma once

// The text side of the freedesktop.org trash: the names files get in a trash
// folder and the .trashinfo file that says where each came from.

#include <ctime>
#include <string>
#include <string_view>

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

}  // namespace veltrix::platform
