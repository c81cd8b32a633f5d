#pragma once

// settings.ini in one folder: the only way the program reads or writes it.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrix::settings {

inline constexpr std::string_view kSettingsFileName = "settings.ini";
/// The advisory lock file beside settings.ini that saves take.
inline constexpr std::string_view kSettingsLockName = "settings.lock";
/// Longest value ReadIni gives back; longer stored values are cut.
inline constexpr std::size_t kMaxValueLength = 400;

class SettingsStore {
 public:
  /// `folder` ends in "/". An empty folder (the data folder could not be set
  /// up) makes a store that reads only empty values and never writes. So
  /// does a folder whose settings.ini is there but is not a regular file (a
  /// FIFO, a folder, a device, a link to nothing): it is never read nor
  /// replaced, and problem() says so.
  explicit SettingsStore(std::string folder);

  /// Empty, or the one line to show at start why settings are neither read
  /// nor saved.
  const std::string& problem() const { return problem_; }

  const std::string& folder() const { return folder_; }
  /// The folder followed by "settings.ini"; empty for a store without folder.
  std::string filePath() const;

  /// The stored value, trimmed of blanks, cut at kMaxValueLength characters,
  /// without NUL characters; empty text when the file, the section or the key
  /// is missing, or the file can't be read.
  std::string ReadIni(std::string_view section, std::string_view key) const;

  /// Stores one value, creating the file, the section and the key as needed.
  /// The new file replaces the old one in one step, under the advisory lock
  /// of kSettingsLockName, so saves of two processes both land; on failure (no folder,
  /// read-only folder, full disk, a file that exists but can't be read, an
  /// entry that would break the file's lines) nothing changes and false is
  /// returned. Callers may ignore the result: a lost write only means the
  /// value is not there at the next start.
  bool SaveIni(std::string_view section, std::string_view key, std::string_view value);

  /// Several values of one section in one replacement of the file: the same
  /// result as SaveIni for each in turn, but all or none reach the disk.
  bool SaveIniValues(std::string_view section,
                     const std::vector<std::pair<std::string, std::string>>& keyValues);

 private:
  std::string folder_;
  std::string problem_;
};

}  // namespace veltrix::settings
