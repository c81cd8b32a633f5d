#pragma once

// Whole-file reads and crash-safe whole-file replacement for settings.ini.

#include <cstddef>
#include <string>

#include "platform/NamedPaths.h"

namespace veltrix::settings {

/// Larger files are not settings the program wrote; they are treated as
/// unreadable rather than loaded into memory.
inline constexpr std::size_t kMaxSettingsFileBytes = 1024 * 1024;

enum class FileState { Missing, Read, Unreadable };

struct FileContent {
  FileState state = FileState::Missing;
  std::string bytes;  // empty unless state is Read
};

/// Reads a whole file, opened without waiting (a FIFO never blocks). Anything
/// but a regular file, a file that can't be opened or read, and a file above
/// kMaxSettingsFileBytes all count as Unreadable.
FileContent ReadWholeFile(const std::string& path);

/// Writes settings.ini: see platform::ReplaceFileAtomically.
using platform::ReplaceFileAtomically;

/// What is under the name of settings.ini.
enum class SettingsFileKind {
  Absent,    // nothing: the file is created at the first save
  Regular,   // a regular file, or a link to one
  Unusable,  // a folder, FIFO, device, socket, a link to nothing, or not reachable
};
SettingsFileKind InspectSettingsFile(const std::string& path);

}  // namespace veltrix::settings
