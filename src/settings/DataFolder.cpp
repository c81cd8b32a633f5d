#include "settings/DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "paths/PathHelpers.h"

namespace veltrix::settings {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string Absolute(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? std::string() : absolute.string();
}

}  // namespace

std::string LocateDataFolder() {
  if (const std::string own = Environment("VELTRIX_DATA_DIR"); !own.empty()) {
    const std::string absolute = Absolute(own);
    return absolute.empty() ? std::string() : paths::AddBackslash(absolute);
  }
  if (const std::string config = Environment("XDG_CONFIG_HOME"); config.starts_with('/')) {
    return paths::AddBackslash(config) + kDataFolderName + "/";
  }
  if (const std::string home = Environment("HOME"); !home.empty()) {
    const std::string absolute = Absolute(home);
    if (absolute.empty()) return {};
    return paths::AddBackslash(absolute) + ".config/" + kDataFolderName + "/";
  }
  return {};
}

bool CreateFolderWithParents(const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return paths::FolderExists(folder);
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
