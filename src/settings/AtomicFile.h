#pragma once

// Whole-file reads and crash-safe whole-file replacement for settings.ini.

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrix::settings {

/// Larger files are not settings the program wrote; they are treated as
/// unreadable rather than loaded into memory.
inline constexpr std::size_t kMaxSettingsFileBytes = 1024 * 1024;

enum class FileState { Missing, Read, Unreadable };

struct FileContent {
  FileState state = FileState::Missing;
  std::string bytes;  // empty unless state is Read
};

/// Reads a whole file. A folder, a file that can't be opened or read, and a
/// file above kMaxSettingsFileBytes all count as Unreadable.
FileContent ReadWholeFile(const std::string& path);

/// Writes `content` to a new temporary file beside `path`, flushes it to disk
/// and renames it over `path`, so `path` always holds either the old or the
/// new content in full. An existing file keeps its permission bits; when
/// `path` is a symbolic link, the file it points to is replaced and the link
/// stays. False on any failure, which leaves `path` untouched and removes the
/// temporary file.
bool ReplaceFileAtomically(const std::string& path, std::string_view content);

}  // namespace veltrix::settings
