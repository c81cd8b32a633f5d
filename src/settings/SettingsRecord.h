#pragma once

// The settings record the main window keeps for the next scan, and the state
// of the settings dialog's controls, which are the working copy the record is
// refreshed from.

#include <cstdint>

#include "pictures/SimilarityLevel.h"
#include "scan/Accuracy.h"

namespace veltrix::settings {

/// Range and designed value of the Max Results slider.
inline constexpr int kMinMaxResults = 1000;
inline constexpr int kMaxMaxResults = 900000;
inline constexpr int kDesignedMaxResults = 50000;

/// The record's members all start at zero/false (accuracy at Exact): the
/// first scan gets its values from the dialog's designed state, through
/// CopySettingsFromDialog.
struct SettingsRecord {
  int intMaxResults = 0;
  scan::Accuracy accuracy = scan::Accuracy::Exact();  // intAccuracy, from the option buttons
  bool isCrashProtection = false;
  bool isSearchZeroByte = false;
  bool isSearchHidden = false;
  bool isSearchReadOnly = false;
  int lgFormat = 0;  // format category, 0 to 9
  std::int64_t minFileSize = 0;  // bytes; smaller files are left out of the scan; 0: none
  bool isRememberContents = false;  // the content cache is used (and fed) at Exact
  /// Similar pictures: the photos are hashed and grouped by likeness in place
  /// of the content comparison, whatever the format category.
  bool isSimilarPictures = false;
  pictures::SimilarityLevel similarity = pictures::kDefaultSimilarity;

  bool operator==(const SettingsRecord&) const = default;
};

/// The accuracy option button that is selected. A settings file can leave
/// all of them cleared, hence None.
enum class AccuracyOption { None, Low, Moderate, High, Exact };

/// What a scan compares ("Compare:" in the settings dialog).
enum class CompareOption { FileContents, SimilarPictures };

/// The controls of the settings dialog, in their designed state.
struct SettingsDialogState {
  int sldMaxResults = kDesignedMaxResults;
  AccuracyOption accuracy = AccuracyOption::Low;
  bool chkCrashProtection = true;
  bool chkZeroByteFiles = false;
  bool chkHiddenFiles = false;
  bool chkReadOnlyFiles = false;
  int spnSkipSmallerKB = 0;  // "Skip files smaller than", in KB (1024 bytes); 0: off
  bool chkRememberContents = true;  // "Remember file contents between scans"
  CompareOption compare = CompareOption::FileContents;  // optFileContents / optSimilarPictures
  pictures::SimilarityLevel cboSimilarity = pictures::kDefaultSimilarity;

  bool operator==(const SettingsDialogState&) const = default;
};

}  // namespace veltrix::settings
