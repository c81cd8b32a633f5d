/*
 * Keeps the sub-directory flag in step with the SubFolder section. Loading accepts only the two
 * exact words, and each toggle saves the new value at once, ignoring whether the save succeeded.
 */
#include "settings/SubFolderFlag.h"

#include <string>

#include "settings/SettingsStore.h"

namespace veltrix::settings {

void SubFolderFlag::LoadSubFolderFlag(const SettingsStore& store) {
  const std::string stored = store.ReadIni(kSubFolderSection, kSubFolderKey);
  if (stored == "True") isCheckSubFolders_ = true;
  if (stored == "False") isCheckSubFolders_ = false;
}

void SubFolderFlag::Toggle(SettingsStore& store) {
  isCheckSubFolders_ = !isCheckSubFolders_;
  store.SaveIni(kSubFolderSection, kSubFolderKey, isCheckSubFolders_ ? "True" : "False");
}

}  // namespace veltrix::settings
