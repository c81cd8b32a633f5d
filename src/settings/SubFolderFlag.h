#pragma once

// The sub-directory toggle on Step 1 and the flag the folder walk reads.

#include <string_view>

namespace veltrix::settings {

class SettingsStore;

inline constexpr std::string_view kSubFolderSection = "SubFolder";
inline constexpr std::string_view kSubFolderKey = "isCheckSubFolders";

class SubFolderFlag {
 public:
  /// Search the sub-directories. The toggle shows the On picture exactly
  /// when this is true. Without a stored value it starts false (Off).
  bool isCheckSubFolders() const { return isCheckSubFolders_; }

  /// Start-up: exactly "True" or "False" sets the flag; any other stored
  /// text, or none, leaves it as it is.
  void LoadSubFolderFlag(const SettingsStore& store);

  /// A click on the toggle or its caption: flips the flag and saves it at once.
  void Toggle(SettingsStore& store);

 private:
  bool isCheckSubFolders_ = false;
};

}  // namespace veltrix::settings
