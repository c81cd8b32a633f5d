#pragma once

// The settings record, the settings dialog's controls and the format choice,
// kept in step with settings.ini. The Qt dialogs sit on this model and only
// mirror its state.

#include <optional>
#include <string_view>

#include "scan/ScanSettings.h"
#include "settings/FormatChoice.h"
#include "settings/SettingsRecord.h"

namespace veltrix::settings {

class SettingsStore;

inline constexpr std::string_view kSettingsSection = "Settings";

/// A stored "sldMaxResults" as the slider value it stands for: a decimal
/// number with an optional fraction, truncated ("12345.9" gives 12345),
/// blanks around it allowed. nullopt for anything else ("50000abc", "",
/// "1e5") and for a number outside kMinMaxResults..kMaxMaxResults.
std::optional<int> ParseMaxResults(std::string_view text);

/// The accuracy value an option stands for; nullopt for None.
std::optional<scan::Accuracy> AccuracyOf(AccuracyOption option);

/// Step 1's format caption with Similar pictures chosen starts with this,
/// followed by the Photo Images caption: the scan takes that category then.
inline constexpr std::string_view kSimilarPicturesCaptionPrefix = "Similar pictures: ";

/// The largest "Skip files smaller than" value, in KB.
inline constexpr int kMaxSkipSmallerKB = 1 << 30;

/// A stored "spnSkipSmallerKB": decimal digits with blanks around them, up to
/// kMaxSkipSmallerKB; anything else reads as 0 (off).
int ParseSkipSmallerKB(std::string_view text);

class SettingsModel {
 public:
  explicit SettingsModel(SettingsStore& store) : store_(store) {}

  SettingsRecord record;       // what the next scan uses
  SettingsDialogState dialog;  // the dialog's controls: the working copy
  FormatChoice format;         // lblIncludeFormats and the format dialog

  /// Loads settings.ini into the dialog, the format choice and the record.
  /// The category is restored first; then a missing, non-numeric or
  /// out-of-range "sldMaxResults" ends the loading, leaving the dialog and
  /// the record as they are. Otherwise the last accuracy option reading
  /// exactly "True" (optLow, optModerate, optHigh, optExact) is selected, or
  /// none; the check boxes are checked by exactly "1"; "Skip files smaller
  /// than" is read by ParseSkipSmallerKB; Similar pictures is chosen by
  /// "optSimilarPictures" reading exactly "True" (File contents otherwise),
  /// at the level "cboSimilarity" names (Similar otherwise); and the dialog is
  /// copied into the record.
  void LoadSettings();

  /// Copies the dialog into the record. With no accuracy option selected,
  /// the record's accuracy keeps its value. lgFormat is not touched.
  void CopySettingsFromDialog();

  /// OK of the settings dialog: copies the dialog into the record and saves
  /// its keys ("sldMaxResults", "optLow", "optModerate", "optHigh",
  /// "optExact", the four check boxes, "spnSkipSmallerKB",
  /// "chkRememberContents", then "optFileContents", "optSimilarPictures" and
  /// "cboSimilarity", the level's command-line word) in one write.
  void AcceptSettingsDialog();

  /// Cancel of the settings dialog: nothing is written and the record is
  /// not touched. The changed controls stay in `dialog`, so the next scan
  /// start (CopySettingsFromDialog) uses them until LoadSettings runs again.
  void CancelSettingsDialog() {}

  /// lblIncludeFormats as Step 1 shows it: the chosen category's caption or,
  /// with Similar pictures chosen in the dialog (what the next scan takes),
  /// kSimilarPicturesCaptionPrefix and the Photo Images caption.
  std::string IncludeFormatsCaption() const;

  /// OK of the format dialog with the option at `selectedIndex` selected.
  void AcceptFormatDialog(int selectedIndex) { format.Accept(selectedIndex, record, store_); }
  /// The option the format dialog selects when it opens.
  int FormatDialogSelectionOnOpen() { return format.SelectionForOpening(); }

 private:
  SettingsStore& store_;
};

/// The record as the scan's own settings.
scan::ScanSettings ToScanSettings(const SettingsRecord& record);

/// A scan request carrying the record's settings, its format category (Photo
/// Images for similar pictures) and the sub-directory flag; the caller adds
/// the folders, and the picture comparison for similar pictures.
scan::ScanRequest ToScanRequest(const SettingsRecord& record, bool isCheckSubFolders);

}  // namespace veltrix::settings
