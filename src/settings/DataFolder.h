#pragma once

// The program's data folder, which holds settings.ini.

#include <string>

namespace veltrix::settings {

inline constexpr const char* kDataFolderName = "Veltrix";

/// Where the data folder belongs, ending in "/": $VELTRIX_DATA_DIR when set
/// and non-empty, else $XDG_CONFIG_HOME/Veltrix/, else $HOME/.config/Veltrix/.
/// A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask; a relative
/// VELTRIX_DATA_DIR or HOME is taken from the current folder. Empty when
/// none of them gives a place.
std::string LocateDataFolder();

/// Creates `folder` and any missing parents, each below the one before
/// through its handle, never through a link (see platform::MakeFolders).
/// True when it is a folder afterwards (also when it existed already).
bool CreateFolderWithParents(const std::string& folder);

/// The main window's data-folder members and the start-up step that sets them.
struct DataFolder {
  std::string strLogFolder;     // the data folder, ending in "/"; empty when unusable
  std::string strSettingsPath;  // the folder of settings.ini, set once from strLogFolder

  /// First start-up step: computes and creates the folder, then fixes
  /// strSettingsPath.
  void InitDataFolder();
  /// Computes strLogFolder and creates the folder with its parents. When no
  /// place is known or the folder can't be created, strLogFolder stays empty,
  /// and a SettingsStore on it reads nothing and writes nothing: the program
  /// runs on its built-in defaults instead of scattering settings.ini into the
  /// current folder.
  void setLogPath();
};

}  // namespace veltrix::settings
