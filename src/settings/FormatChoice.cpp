/*
 * Keeps Step 1's format category in step across the stored "IncludeFormat" text, record.lgFormat
 * and the shown caption. It also hands the format dialog a one-time pending selection, which
 * Restore sets and SelectionForOpening or Accept clears.
 */
#include "settings/FormatChoice.h"

#include "formats/FormatCategories.h"
#include "settings/SettingsRecord.h"
#include "settings/SettingsStore.h"

namespace veltrix::settings {

std::optional<int> ParseIncludeFormat(std::string_view text) {
  // Only a single digit passes, and the digit's code minus '0' gives the index, so "7" becomes 7.
  if (text.size() != 1 || text.front() < '0' || text.front() > '9') return std::nullopt;
  return text.front() - '0';
}

FormatChoice::FormatChoice()
    : caption_(formats::CategoryAt(formats::kAllFiles)->caption) {}

void FormatChoice::Restore(std::string_view storedText, SettingsRecord& record) {
  const std::optional<int> index = ParseIncludeFormat(storedText);
  if (!index) return;
  record.lgFormat = *index;
  caption_ = std::string(formats::CategoryAt(*index)->caption);
  pendingSelection_ = *index;
}

int FormatChoice::SelectionForOpening() {
  const int selection = pendingSelection_.value_or(formats::kAllFiles);
  pendingSelection_.reset();
  return selection;
}

void FormatChoice::Accept(int selectedIndex, SettingsRecord& record, SettingsStore& store) {
  const formats::FormatCategory* category = formats::CategoryAt(selectedIndex);
  if (category == nullptr) return;
  record.lgFormat = selectedIndex;
  pendingSelection_.reset();
  caption_ = std::string(category->caption);
  // The index is saved as its decimal text, which ParseIncludeFormat reads back; the record and
  // the caption change before the save.
  store.SaveIni(kIncludeSection, kIncludeFormatKey, std::to_string(selectedIndex));
}

}  // namespace veltrix::settings
