#pragma once

// Step 3's "Largest Groups First", kept in settings.ini between runs.

#include <string_view>

namespace veltrix::settings {

class SettingsStore;

inline constexpr std::string_view kStep3Section = "Step3";
inline constexpr std::string_view kLargestGroupsFirstKey = "LargestGroupsFirst";

/// True exactly when "True" is stored; off by default.
bool LoadLargestGroupsFirst(const SettingsStore& store);
/// Saves the choice at once, as "True" or "False".
void SaveLargestGroupsFirst(SettingsStore& store, bool on);

}  // namespace veltrix::settings
