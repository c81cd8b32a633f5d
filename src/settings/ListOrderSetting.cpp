/*
 * Stores Step 3's largest-groups-first choice as "True" or "False" in section "Step3"; any other
 * stored text, a missing key included, reads as off.
 */
#include "settings/ListOrderSetting.h"

#include "settings/SettingsStore.h"

namespace veltrix::settings {

bool LoadLargestGroupsFirst(const SettingsStore& store) {
  return store.ReadIni(kStep3Section, kLargestGroupsFirstKey) == "True";
}

void SaveLargestGroupsFirst(SettingsStore& store, bool on) {
  store.SaveIni(kStep3Section, kLargestGroupsFirstKey, on ? "True" : "False");
}

}  // namespace veltrix::settings
