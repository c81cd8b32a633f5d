/*
 * Reads and writes settings.ini in one folder. The constructor inspects the file once and records
 * a problem when it exists but is unusable; from then on, and for a store with no folder, ReadIni
 * returns empty text and saves return false. ReadIni reads the whole file on each call, then cuts,
 * strips NULs and trims the value it finds. SaveIniValues checks every entry before locking,
 * inspects and rereads the file under the lock, applies the values to that text and replaces the
 * file in one step.
 */
#include "settings/SettingsStore.h"

#include <algorithm>
#include <optional>

#include "platform/FileLock.h"
#include "settings/AtomicFile.h"
#include "settings/IniFile.h"
#include "paths/PathHelpers.h"

namespace veltrix::settings {

SettingsStore::SettingsStore(std::string folder) : folder_(std::move(folder)) {
  // Without a folder there is nothing to inspect; problem_ stays empty and the empty folder alone
  // blocks reads and writes.
  if (folder_.empty()) return;
  if (InspectSettingsFile(filePath()) == SettingsFileKind::Unusable) {
    problem_ = paths::DisplayPath(filePath()) +
               " is not a regular file; settings are neither read nor saved";
  }
}

std::string SettingsStore::filePath() const {
  if (folder_.empty()) return {};
  return folder_ + std::string(kSettingsFileName);
}

std::string SettingsStore::ReadIni(std::string_view section, std::string_view key) const {
  if (folder_.empty() || !problem_.empty()) return {};
  const FileContent file = ReadWholeFile(filePath());
  if (file.state != FileState::Read) return {};
  const std::optional<std::string> stored = FindIniValue(file.bytes, section, key);
  if (!stored) return {};

  // The cut comes before the NULs are erased, so a value can come back shorter than
  // kMaxValueLength. Only spaces are trimmed: "  ab  " gives "ab", and a value of only spaces
  // gives empty text.
  std::string value = stored->substr(0, kMaxValueLength);
  std::erase(value, '\0');
  const std::size_t first = value.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::size_t last = value.find_last_not_of(' ');
  return value.substr(first, last - first + 1);
}

bool SettingsStore::SaveIni(std::string_view section, std::string_view key,
                            std::string_view value) {
  return SaveIniValues(section, {{std::string(key), std::string(value)}});
}

bool SettingsStore::SaveIniValues(
    std::string_view section, const std::vector<std::pair<std::string, std::string>>& keyValues) {
  if (folder_.empty() || !problem_.empty()) return false;
  // Every entry is checked before the lock is taken, so one rejected entry fails the whole call
  // without writing anything.
  const bool storable = std::ranges::all_of(keyValues, [&](const auto& entry) {
    return IsStorableEntry(section, entry.first, entry.second);
  });
  if (!storable) return false;

  const platform::FileLock lock = platform::FileLock::Exclusive(folder_, kSettingsLockName);
  if (!lock.held()) return false;
  // Only a regular file is replaced; a file that exists but can't be read in
  // full is left alone: rewriting it from nothing would throw away whatever
  // it holds.
  if (InspectSettingsFile(filePath()) == SettingsFileKind::Unusable) return false;
  FileContent file = ReadWholeFile(filePath());
  // Any state but Unreadable goes on, with file.bytes as the starting text.
  if (file.state == FileState::Unreadable) return false;

  std::string text = std::move(file.bytes);
  // Each entry is applied to the text the previous one produced, in list order, and nothing is
  // written until all have been applied.
  for (const auto& [key, value] : keyValues) text = SetIniValue(text, section, key, value);
  return ReplaceFileAtomically(filePath(), text).ok();
}

}  // namespace veltrix::settings
