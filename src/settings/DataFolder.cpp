/*
 * Finds where the data folder belongs from the environment and creates it. InitDataFolder runs
 * setLogPath first and then copies its result into strSettingsPath, so both stay empty when no
 * usable folder can be found or made.
 */
#include "settings/DataFolder.h"

#include <cstdlib>

#include "paths/PathHelpers.h"
#include "platform/NamedPaths.h"

namespace veltrix::settings {
namespace {

// An unset variable and an empty one both give an empty string, so callers treat them alike.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

std::string LocateDataFolder() {
  if (const std::string own = Environment("VELTRIX_DATA_DIR"); !own.empty()) {
    const platform::FsResult<std::string> absolute = platform::AbsolutePath(own);
    return absolute ? paths::AddBackslash(*absolute) : std::string();
  }
  // Only an absolute XDG_CONFIG_HOME is taken, and as it already starts with '/' it is used
  // without being resolved.
  if (const std::string config = Environment("XDG_CONFIG_HOME"); config.starts_with('/')) {
    return paths::AddBackslash(config) + kDataFolderName + "/";
  }
  if (const std::string home = Environment("HOME"); !home.empty()) {
    const platform::FsResult<std::string> absolute = platform::AbsolutePath(home);
    if (!absolute) return {};
    return paths::AddBackslash(*absolute) + ".config/" + kDataFolderName + "/";
  }
  return {};
}

bool CreateFolderWithParents(const std::string& folder) {
  return !folder.empty() && platform::MakeFolders(folder).ok();
}

void DataFolder::InitDataFolder() {
  strLogFolder.clear();
  setLogPath();
  strSettingsPath = strLogFolder;
}

void DataFolder::setLogPath() {
  const std::string folder = LocateDataFolder();
  strLogFolder = CreateFolderWithParents(folder) ? folder : std::string();
}

}  // namespace veltrix::settings
