/*
 * Reads settings.ini whole and tells what lies under its name, keeping a missing name (ENOENT)
 * apart from every other failure.
 */
#include "settings/AtomicFile.h"

#include <cerrno>

namespace veltrix::settings {

FileContent ReadWholeFile(const std::string& path) {
  platform::FsResult<std::string> read = platform::ReadNamedFile(path, kMaxSettingsFileBytes);
  if (!read) return {read.error().code == ENOENT ? FileState::Missing : FileState::Unreadable, {}};
  return {FileState::Read, std::move(read.value())};
}

SettingsFileKind InspectSettingsFile(const std::string& path) {
  platform::FsResult<platform::NamedEntry> entry = platform::LookAtNamed(path, platform::FinalLink::Keep);
  if (!entry) return entry.error().code == ENOENT ? SettingsFileKind::Absent : SettingsFileKind::Unusable;
  // A link is looked at again, followed this time, so only a link that ends at a regular file
  // counts as Regular.
  if (entry->kind == platform::EntryKind::Link) entry = platform::LookAtNamed(path);
  return entry && entry->kind == platform::EntryKind::File ? SettingsFileKind::Regular : SettingsFileKind::Unusable;
}

}  // namespace veltrix::settings
