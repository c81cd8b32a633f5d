#pragma once

// Small path-text helpers shared by the scan, the result list and the file
// actions. Paths are byte strings as the file system gave them (usually UTF-8,
// but any bytes are kept); "/" is the only separator. Folder paths in lists and
// tables end in "/".

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veltrix::paths {

inline constexpr char kSeparator = '/';

/// The path with a trailing "/" (unchanged when it already ends in one).
/// An empty text becomes "/".
std::string AddBackslash(std::string_view path);
/// The text up to and including the last "/"; empty when there is none.
std::string GetFolderPart(std::string_view path);
/// The text after the last "/"; empty when there is none.
std::string GetFileNamePart(std::string_view path);
/// The name after the last "/" (the whole text when there is none). Without
/// keepExtension the part from the name's last dot on is dropped; a name
/// without a dot (or whose only dot is its first character, as in ".bashrc")
/// is returned whole.
std::string GetNameFromPath(std::string_view path, bool keepExtension);
/// "." and the text after the last dot of the whole text; "." and the whole
/// text when it has no dot. Folder names are not skipped.
std::string GetDotExtension(std::string_view text);
/// The text after the last dot of the whole text; empty without a dot.
std::string GetExtension(std::string_view text);

/// The extension of a file *name*, for numbered names and renames: the part
/// from the name's last dot on ("." included), or empty when the name has no
/// dot (or only a leading one). Unlike GetDotExtension it never reaches into
/// the folder part.
std::string NameExtension(std::string_view fileName);

/// True when `text` equals an entry of `searchFolders` exactly (case counts).
bool IsInSearchFolders(std::string_view text, const std::vector<std::string>& searchFolders);

/// True when `path` is `folder` itself or lies inside it. Both end in "/";
/// the comparison is exact, so "/data/" covers "/data/old/" but not "/database/".
bool IsSameOrInside(std::string_view path, std::string_view folder);

/// The length (1 to 4) of the valid UTF-8 sequence that starts at `text[at]`,
/// or 0 when the byte there does not start one (a stray, overlong or
/// surrogate sequence, or one cut off by the end of the text).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);
/// True when every byte of `text` belongs to a valid UTF-8 sequence.
bool IsValidUtf8(std::string_view text);

/// True when `name` is one bare file name: not empty, no "/", no NUL, not
/// "." or "..".
bool IsBareName(std::string_view name);

/// A path made fit to show: bytes that are not valid UTF-8 become U+FFFD.
std::string DisplayPath(std::string_view path);

}  // namespace veltrix::paths
