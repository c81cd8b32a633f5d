#pragma once

// The format category chosen on Step 1: its storage as "Include" /
// "IncludeFormat", its caption in lblIncludeFormats, and which option the
// format dialog shows selected when it opens.

#include <optional>
#include <string>
#include <string_view>

namespace veltrix::settings {

class SettingsStore;
struct SettingsRecord;

inline constexpr std::string_view kIncludeSection = "Include";
inline constexpr std::string_view kIncludeFormatKey = "IncludeFormat";

/// The category index of a stored "IncludeFormat": exactly one of "0" to
/// "9", so "03", "10" and " 3" are not categories.
std::optional<int> ParseIncludeFormat(std::string_view text);

class FormatChoice {
 public:
  /// Until a category is chosen or restored, the first one (All Files) is in
  /// force and its caption shows, so a first scan on a fresh profile works.
  FormatChoice();

  /// The caption shown in lblIncludeFormats: always the caption of lgFormat.
  const std::string& lblIncludeFormats() const { return caption_; }

  /// Start-up (and every LoadSettings): a valid stored category becomes
  /// record.lgFormat, the caption, and the option the format dialog shows
  /// at its next opening. Anything else leaves lgFormat, the caption and the
  /// dialog's pending option as they are, so the caption and lgFormat never
  /// disagree (lgFormat is 0, All Files, until a category is chosen).
  void Restore(std::string_view storedText, SettingsRecord& record);

  /// The option to select when the format dialog opens: the restored
  /// category at the first opening after Restore, All Files at every later
  /// one, whatever lgFormat is.
  int SelectionForOpening();

  /// OK of the format dialog with the option at `selectedIndex` selected:
  /// sets lgFormat and the caption and saves "IncludeFormat". An index
  /// outside 0 to 9 changes nothing. Cancel has no counterpart: it changes
  /// nothing.
  void Accept(int selectedIndex, SettingsRecord& record, SettingsStore& store);

 private:
  std::string caption_;
  std::optional<int> pendingSelection_;
};

}  // namespace veltrix::settings
