/*
 * Moves the settings dialog's values between settings.ini, the dialog state and the
 * SettingsRecord, and turns the record into a scan request. LoadSettings reads every key first,
 * restores the format choice, then fills the dialog and copies it into the record through
 * CopySettingsFromDialog. AcceptSettingsDialog copies the dialog into the record and writes every
 * key of the section in one SaveIniValues call. ToScanSettings and ToScanRequest only read the
 * record, so they see whatever the last load or accept left there.
 */
#include "settings/SettingsModel.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/FormatCategories.h"
#include "settings/SettingsStore.h"

namespace veltrix::settings {
namespace {

// Option buttons are stored as "True"/"False" and check boxes as "1"/"0"; loading compares the
// read text exactly, so "true" does not match kTrue.
constexpr std::string_view kTrue = "True";
constexpr std::string_view kFalse = "False";
constexpr std::string_view kChecked = "1";
constexpr std::string_view kCleared = "0";

// Ties one option button to its key in the file.
struct OptionKey {
  AccuracyOption option;
  std::string_view key;
};
// Load order and save order: the last one reading "True" wins.
constexpr std::array<OptionKey, 4> kOptionKeys{{
    {AccuracyOption::Low, "optLow"},
    {AccuracyOption::Moderate, "optModerate"},
    {AccuracyOption::High, "optHigh"},
    {AccuracyOption::Exact, "optExact"},
}};

constexpr std::string_view kMaxResultsKey = "sldMaxResults";
constexpr std::string_view kCrashProtectionKey = "chkCrashProtection";
constexpr std::string_view kZeroByteKey = "chkZeroByteFiles";
constexpr std::string_view kHiddenKey = "chkHiddenFiles";
constexpr std::string_view kReadOnlyKey = "chkReadOnlyFiles";
constexpr std::string_view kSkipSmallerKey = "spnSkipSmallerKB";
constexpr std::string_view kRememberContentsKey = "chkRememberContents";
constexpr std::string_view kFileContentsKey = "optFileContents";
constexpr std::string_view kSimilarPicturesKey = "optSimilarPictures";
constexpr std::string_view kSimilarityKey = "cboSimilarity";

// Trims spaces and tabs only; an all-blank text gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// An empty text passes too, so callers check for emptiness themselves where it matters.
bool IsDigits(std::string_view text) {
  return text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

// Takes an optional sign, digits and an optional fraction of digits. For example, " -12.9 " splits
// into whole "12" and fraction "9" and becomes -12 before the range check. ".5" gives 0 and "5."
// gives 5, while "." and "" fail because both parts are empty, and "1e3" fails the digit check.
std::optional<int> ParseMaxResults(std::string_view text) {
  text = TrimBlanks(text);
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || negative)) text.remove_prefix(1);
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction =
      dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (!IsDigits(whole) || !IsDigits(fraction) || (whole.empty() && fraction.empty())) {
    return std::nullopt;
  }
  // Truncating drops the fraction; a negative number is out of range anyway.
  std::int64_t value = 0;
  if (!whole.empty()) {
    // from_chars fails on a digit run too long for int64, so such a number is rejected rather than
    // wrapped.
    const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), value);
    if (error != std::errc() || end != whole.data() + whole.size()) return std::nullopt;
  }
  // The parsed value is never negative before this, so negating it cannot overflow.
  if (negative) value = -value;
  // A value the slider can't hold is treated like a missing one rather than
  // clamped: it was not written by the program, and guessing which end the
  // user meant would be wrong half the time.
  if (value < kMinMaxResults || value > kMaxMaxResults) return std::nullopt;
  return static_cast<int>(value);
}

// Only plain digits up to kMaxSkipSmallerKB count: " 64 " gives 64, but "+64", "6.4", "" and an
// oversized number all give 0 rather than an error.
int ParseSkipSmallerKB(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty() || !IsDigits(text)) return 0;
  int value = 0;
  // A number beyond int's range makes from_chars fail, which also yields 0.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > kMaxSkipSmallerKB) return 0;
  return value;
}

// None maps to nullopt, which CopySettingsFromDialog takes as a sign to leave record.accuracy as
// it was.
std::optional<scan::Accuracy> AccuracyOf(AccuracyOption option) {
  switch (option) {
    case AccuracyOption::Low: return scan::kAccuracyLow;
    case AccuracyOption::Moderate: return scan::kAccuracyModerate;
    case AccuracyOption::High: return scan::kAccuracyHigh;
    case AccuracyOption::Exact: return scan::kAccuracyExact;
    case AccuracyOption::None: break;
  }
  return std::nullopt;
}

void SettingsModel::LoadSettings() {
  // Every key is read into locals up front; the dialog and the record change only once the
  // max-results value has parsed.
  const auto read = [&](std::string_view key) { return store_.ReadIni(kSettingsSection, key); };
  const std::string maxResults = read(kMaxResultsKey);
  std::array<std::string, kOptionKeys.size()> options;
  for (std::size_t i = 0; i < kOptionKeys.size(); ++i) options[i] = read(kOptionKeys[i].key);
  const std::string crashProtection = read(kCrashProtectionKey);
  const std::string zeroByte = read(kZeroByteKey);
  const std::string hidden = read(kHiddenKey);
  const std::string readOnly = read(kReadOnlyKey);
  const std::string skipSmaller = read(kSkipSmallerKey);
  const std::string rememberContents = read(kRememberContentsKey);
  const std::string similarPictures = read(kSimilarPicturesKey);
  const std::string similarity = read(kSimilarityKey);

  // The format choice has its own section and check, and it is restored even when the rest of this
  // section is rejected below.
  format.Restore(store_.ReadIni(kIncludeSection, kIncludeFormatKey), record);

  // The max-results value gates the whole section: when it is missing or invalid, every other
  // dialog field keeps its value too, even ones that would parse.
  const std::optional<int> slider = ParseMaxResults(maxResults);
  if (!slider) return;  // the dialog and the record keep what they hold
  dialog.sldMaxResults = *slider;

  // Starts at None, so when no option key reads "True" no button is selected and the record keeps
  // its previous accuracy.
  dialog.accuracy = AccuracyOption::None;
  for (std::size_t i = 0; i < kOptionKeys.size(); ++i) {
    if (options[i] == kTrue) dialog.accuracy = kOptionKeys[i].option;
  }
  dialog.chkCrashProtection = crashProtection == kChecked;
  dialog.chkZeroByteFiles = zeroByte == kChecked;
  dialog.chkHiddenFiles = hidden == kChecked;
  dialog.chkReadOnlyFiles = readOnly == kChecked;
  dialog.spnSkipSmallerKB = ParseSkipSmallerKB(skipSmaller);
  // On unless turned off: a settings file from before the cache has no key.
  dialog.chkRememberContents = rememberContents != kCleared;
  // File contents unless Similar pictures reads exactly "True": a file from
  // before the picture mode has neither key.
  dialog.compare = similarPictures == kTrue ? CompareOption::SimilarPictures : CompareOption::FileContents;
  // The similarity word is trimmed before lookup, and an unknown or missing word falls back to the
  // default level.
  dialog.cboSimilarity = pictures::LevelFromWord(TrimBlanks(similarity)).value_or(pictures::kDefaultSimilarity);

  // The record changes only here, after the dialog is filled, so the two agree after a successful
  // load.
  CopySettingsFromDialog();
}

void SettingsModel::CopySettingsFromDialog() {
  record.intMaxResults = dialog.sldMaxResults;
  if (const std::optional<scan::Accuracy> accuracy = AccuracyOf(dialog.accuracy)) record.accuracy = *accuracy;
  record.isCrashProtection = dialog.chkCrashProtection;
  record.isSearchZeroByte = dialog.chkZeroByteFiles;
  record.isSearchHidden = dialog.chkHiddenFiles;
  record.isSearchReadOnly = dialog.chkReadOnlyFiles;
  // Converts KB to bytes, so 64 becomes 65536; widening to int64 before multiplying keeps a large
  // spin value from overflowing int.
  record.minFileSize = std::int64_t{dialog.spnSkipSmallerKB} * 1024;
  record.isRememberContents = dialog.chkRememberContents;
  record.isSimilarPictures = dialog.compare == CompareOption::SimilarPictures;
  record.similarity = dialog.cboSimilarity;
}

std::string SettingsModel::IncludeFormatsCaption() const {
  // In Similar pictures mode the caption ignores the stored category and names the photo category
  // after a prefix, matching ToScanRequest, which scans photos only in that mode.
  if (dialog.compare != CompareOption::SimilarPictures) return format.lblIncludeFormats();
  return std::string(kSimilarPicturesCaptionPrefix) +
         std::string(formats::CategoryAt(formats::kPhotoCategory)->caption);
}

void SettingsModel::AcceptSettingsDialog() {
  // The record takes the dialog values before anything is written.
  CopySettingsFromDialog();

  const auto box = [](bool checked) { return std::string(checked ? kChecked : kCleared); };
  std::vector<std::pair<std::string, std::string>> values;
  values.emplace_back(kMaxResultsKey, std::to_string(dialog.sldMaxResults));
  // Every option key is written, and exactly one reads "True" unless the accuracy is None, in
  // which case all read "False" and loading selects none.
  for (const OptionKey& option : kOptionKeys) {
    values.emplace_back(option.key, dialog.accuracy == option.option ? kTrue : kFalse);
  }
  values.emplace_back(kCrashProtectionKey, box(dialog.chkCrashProtection));
  values.emplace_back(kZeroByteKey, box(dialog.chkZeroByteFiles));
  values.emplace_back(kHiddenKey, box(dialog.chkHiddenFiles));
  values.emplace_back(kReadOnlyKey, box(dialog.chkReadOnlyFiles));
  values.emplace_back(kSkipSmallerKey, std::to_string(dialog.spnSkipSmallerKB));
  values.emplace_back(kRememberContentsKey, box(dialog.chkRememberContents));
  const bool pictures = dialog.compare == CompareOption::SimilarPictures;
  // The two compare keys are always written as opposites of each other.
  values.emplace_back(kFileContentsKey, pictures ? kFalse : kTrue);
  values.emplace_back(kSimilarPicturesKey, pictures ? kTrue : kFalse);
  // The similarity level is stored as its word, which LevelFromWord maps back on load.
  values.emplace_back(kSimilarityKey, pictures::LevelWord(dialog.cboSimilarity));
  // All keys go out in one call, in the order built here.
  store_.SaveIniValues(kSettingsSection, values);
}

// Copies the record field by field; isRememberContents, the compare mode and similarity are not
// carried into ScanSettings.
scan::ScanSettings ToScanSettings(const SettingsRecord& record) {
  scan::ScanSettings settings;
  settings.maxResults = record.intMaxResults;
  settings.accuracy = record.accuracy;
  settings.crashProtection = record.isCrashProtection;
  settings.searchZeroByte = record.isSearchZeroByte;
  settings.searchHidden = record.isSearchHidden;
  settings.searchReadOnly = record.isSearchReadOnly;
  settings.minSize = record.minFileSize;
  return settings;
}

scan::ScanRequest ToScanRequest(const SettingsRecord& record, bool isCheckSubFolders) {
  scan::ScanRequest request;
  request.includeSubFolders = isCheckSubFolders;
  // Similar pictures look at photos only, whatever Step 1's category.
  request.formatCategory = record.isSimilarPictures ? formats::kPhotoCategory : record.lgFormat;
  request.settings = ToScanSettings(record);
  return request;
}

}  // namespace veltrix::settings
