/*
 * Checks how SettingsModel moves settings between settings.ini, the dialog state and the record
 * that scans use. LoadSettings fills the dialog and record and restores the category caption.
 * AcceptSettingsDialog copies the dialog into the record and writes every key.
 * CancelSettingsDialog writes nothing and leaves the record as it was. CopySettingsFromDialog runs
 * at each scan start, so values that were cancelled still reach the next scan until LoadSettings
 * reloads the dialog. ToScanRequest and ToScanSettings turn the record into scan input, and two
 * parsers check the numbers stored in the file.
 */
#include "settings/SettingsModel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "formats/FormatCategories.h"
#include "settings/SettingsStore.h"
#include "support/TempTree.h"

namespace veltrix::settings {
namespace {

using testing::TempTree;

// Takes N - 1 bytes so embedded zero bytes are kept and only the final terminator is dropped;
// building the string from a plain pointer would stop at the first zero.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

std::string Caption(int index) { return std::string(formats::CategoryAt(index)->caption); }
/// The caption in force until a category is chosen or restored.
std::string AllFiles() { return Caption(formats::kAllFiles); }

struct LoadCase {
  const char* name;
  std::optional<std::string> file;  // nullopt: no settings.ini
  SettingsRecord record;
  SettingsDialogState dialog;
  std::string caption;
};

// The value-initialized dialog and record that a load with nothing usable must leave in place.
constexpr SettingsDialogState kDesigned{};
constexpr SettingsRecord kUntouched{};

// Built on the first call and reused by later calls.
const std::vector<LoadCase>& LoadCases() {
  // A missing or unparsable slider stops loading, so the record and dialog stay untouched, yet
  // IncludeFormat is still restored. Fractions are cut, so 12345.9 becomes 12345. A box is set
  // only by "1". Among the options the last "True" read wins, and lower-case "true" selects
  // nothing. IncludeFormat must be a plain in-range number, and "03" fails. Section and key names
  // match in any case.
  static const std::vector<LoadCase> cases = {
      {"no file", std::nullopt, kUntouched, kDesigned, AllFiles()},
      {"slider missing: loading stops, but the category is restored",
       "[Settings]\noptHigh=True\nchkHiddenFiles=1\n[Include]\nIncludeFormat=8\n",
       {.lgFormat = 8}, kDesigned, Caption(8)},
      {"slider not a number", "[Settings]\nsldMaxResults=50000abc\noptHigh=True\n", kUntouched,
       kDesigned, AllFiles()},
      {"slider below the range", "[Settings]\nsldMaxResults=999\noptHigh=True\n", kUntouched,
       kDesigned, AllFiles()},
      {"slider above the range", "[Settings]\nsldMaxResults=900001\noptHigh=True\n", kUntouched,
       kDesigned, AllFiles()},
      {"slider with a fraction is truncated; boxes other than \"1\" are cleared",
       "[Settings]\nsldMaxResults=  12345.9\noptLow=True\nchkCrashProtection=yes\n"
       "chkZeroByteFiles=1\nchkHiddenFiles=-1\nchkReadOnlyFiles=1\n",
       {12345, scan::kAccuracyLow, false, true, false, true, 0, 0, true},
       {12345, AccuracyOption::Low, false, true, false, true}, AllFiles()},
      {"Moderate and High both True: the later one wins",
       "[Settings]\nsldMaxResults=70000\noptLow=False\noptModerate=True\noptHigh=True\n"
       "chkCrashProtection=1\n",
       {70000, scan::kAccuracyHigh, true, false, false, false, 0, 0, true},
       {70000, AccuracyOption::High, true, false, false, false}, AllFiles()},
      {"all options False: none selected, the record's accuracy keeps its value",
       "[Settings]\nsldMaxResults=70000\noptLow=False\noptModerate=False\noptHigh=False\n"
       "chkCrashProtection=1\n",
       {70000, scan::kAccuracyExact, true, false, false, false, 0, 0, true},
       {70000, AccuracyOption::None, true, false, false, false}, AllFiles()},
      {"\"true\" in lower case selects nothing",
       "[Settings]\nsldMaxResults=70000\noptLow=true\nchkCrashProtection=1\n",
       {70000, scan::kAccuracyExact, true, false, false, false, 0, 0, true},
       {70000, AccuracyOption::None, true, false, false, false}, AllFiles()},
      {"optExact after optHigh",
       "[Settings]\nsldMaxResults=70000\noptHigh=True\noptExact=True\nchkCrashProtection=1\n",
       {70000, scan::kAccuracyExact, true, false, false, false, 0, 0, true},
       {70000, AccuracyOption::Exact, true, false, false, false}, AllFiles()},
      {"the content cache turned off (a file without the key leaves it on)",
       "[Settings]\nsldMaxResults=70000\nchkRememberContents=0\n",
       {70000, scan::kAccuracyExact, false, false, false, false, 0, 0, false},
       {70000, AccuracyOption::None, false, false, false, false, 0, false}, AllFiles()},
      {"Similar pictures at a chosen level",
       "[Settings]\nsldMaxResults=70000\noptFileContents=False\noptSimilarPictures=True\n"
       "cboSimilarity=very-similar\n",
       {70000, scan::kAccuracyExact, false, false, false, false, 0, 0, true, true, pictures::SimilarityLevel::VerySimilar},
       {70000, AccuracyOption::None, false, false, false, false, 0, true, CompareOption::SimilarPictures,
        pictures::SimilarityLevel::VerySimilar},
       AllFiles()},
      {"Similar pictures needs exactly \"True\"; a level that is not a level word reads as Similar",
       "[Settings]\nsldMaxResults=70000\noptSimilarPictures=true\ncboSimilarity=Very similar\n",
       {70000, scan::kAccuracyExact, false, false, false, false, 0, 0, true, false, pictures::SimilarityLevel::Similar},
       {70000, AccuracyOption::None, false, false, false, false, 0, true, CompareOption::FileContents,
        pictures::SimilarityLevel::Similar},
       AllFiles()},
      {"IncludeFormat=10 is no category", "[Include]\nIncludeFormat=10\n", kUntouched, kDesigned,
       AllFiles()},
      {"IncludeFormat=03 is no category", "[Include]\nIncludeFormat=03\n", kUntouched, kDesigned,
       AllFiles()},
      {"section and key names in another case",
       "[settings]\nSLDMAXRESULTS=900000\nOptModerate=True\nCHKZEROBYTEFILES=1\n"
       "[INCLUDE]\nincludeformat=2\n",
       {900000, scan::kAccuracyModerate, false, true, false, false, 2, 0, true},
       {900000, AccuracyOption::Moderate, false, true, false, false}, Caption(2)},
      {"garbled binary file",
       Bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR[Sett\0ings]\nsldMaxResults\xff=7\n\0[\n=\n"),
       kUntouched, kDesigned, AllFiles()},
  };
  return cases;
}

TEST(LoadSettings, LoadsEachFileIntoRecordDialogAndCategory) {
  // Each case gets a fresh folder, so no file carries over from one case to the next.
  for (const LoadCase& c : LoadCases()) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    if (c.file) tree.write("settings.ini", *c.file);
    SettingsStore store(tree.folder());
    SettingsModel model(store);

    model.LoadSettings();

    EXPECT_EQ(model.record, c.record);
    EXPECT_EQ(model.dialog, c.dialog);
    EXPECT_EQ(model.format.lblIncludeFormats(), c.caption);
  }
}

TEST(LoadSettings, FirstScanWithoutFileUsesTheDialogsDesignedState) {
  TempTree tree;
  SettingsStore store(tree.folder());
  SettingsModel model(store);
  model.LoadSettings();

  // The dialog's designed state becomes the record here, which gives 50000 results, Low accuracy
  // and crash protection on.
  model.CopySettingsFromDialog();  // what every scan start does

  const scan::ScanRequest request = ToScanRequest(model.record, false);
  EXPECT_EQ(request.settings.maxResults, 50000);
  EXPECT_EQ(request.settings.accuracy, scan::kAccuracyLow);
  EXPECT_TRUE(request.settings.crashProtection);
  EXPECT_FALSE(request.settings.searchZeroByte);
  EXPECT_FALSE(request.settings.searchHidden);
  EXPECT_FALSE(request.settings.searchReadOnly);
  EXPECT_EQ(request.formatCategory, 0);
  EXPECT_FALSE(request.includeSubFolders);
}

TEST(SettingsDialog, OkWritesEveryKeyAndTheyLoadBack) {
  TempTree tree;
  SettingsStore store(tree.folder());
  SettingsModel model(store);
  model.LoadSettings();
  // Fields given in the order max results, accuracy, crash protection, zero-byte, hidden,
  // read-only.
  model.dialog = {123456, AccuracyOption::High, false, true, true, false};

  model.AcceptSettingsDialog();

  EXPECT_EQ(model.record, (SettingsRecord{123456, scan::kAccuracyHigh, false, true, true, false, 0, 0, true}));
  // Keys are written in a fixed order: options as True or False, boxes as 1 or 0, the level as a
  // lower-case word.
  EXPECT_EQ(testing::readFile(tree.path("settings.ini")),
            "[Settings]\n"
            "sldMaxResults=123456\n"
            "optLow=False\n"
            "optModerate=False\n"
            "optHigh=True\n"
            "optExact=False\n"
            "chkCrashProtection=0\n"
            "chkZeroByteFiles=1\n"
            "chkHiddenFiles=1\n"
            "chkReadOnlyFiles=0\n"
            "spnSkipSmallerKB=0\n"
            "chkRememberContents=1\n"
            "optFileContents=True\n"
            "optSimilarPictures=False\n"
            "cboSimilarity=similar\n");

  SettingsModel reloaded(store);
  reloaded.LoadSettings();
  // A reload must give back the dialog and record exactly as they were accepted.
  EXPECT_EQ(reloaded.dialog, model.dialog);
  EXPECT_EQ(reloaded.record, model.record);
}

TEST(SettingsDialog, OkKeepsUnknownLinesAndOtherSections) {
  TempTree tree;
  tree.write("settings.ini",
             "; written by hand\n"
             "[SubFolder]\n"
             "isCheckSubFolders=True\n"
             "\n"
             "[SETTINGS]\n"
             "Theme = dark\n"
             "SldMaxResults = 2000\n"
             "not a key line\n"
             "\n"
             "[Include]\n"
             "IncludeFormat=5\n");
  SettingsStore store(tree.folder());
  SettingsModel model(store);
  model.LoadSettings();
  ASSERT_EQ(model.dialog.sldMaxResults, 2000);
  model.dialog.sldMaxResults = 3000;

  model.AcceptSettingsDialog();

  // The existing key is changed in place, keeping its case and spacing. The missing keys go at the
  // end of the section, ahead of its blank line, and all other lines stay as they were.
  EXPECT_EQ(testing::readFile(tree.path("settings.ini")),
            "; written by hand\n"
            "[SubFolder]\n"
            "isCheckSubFolders=True\n"
            "\n"
            "[SETTINGS]\n"
            "Theme = dark\n"
            "SldMaxResults = 3000\n"
            "not a key line\n"
            "optLow=False\n"
            "optModerate=False\n"
            "optHigh=False\n"
            "optExact=False\n"
            "chkCrashProtection=0\n"
            "chkZeroByteFiles=0\n"
            "chkHiddenFiles=0\n"
            "chkReadOnlyFiles=0\n"
            "spnSkipSmallerKB=0\n"
            "chkRememberContents=1\n"
            "optFileContents=True\n"
            "optSimilarPictures=False\n"
            "cboSimilarity=similar\n"
            "\n"
            "[Include]\n"
            "IncludeFormat=5\n");
}

TEST(SettingsDialog, CancelWritesNothing) {
  TempTree tree;
  SettingsStore store(tree.folder());
  SettingsModel model(store);
  model.LoadSettings();
  model.dialog.accuracy = AccuracyOption::High;

  model.CancelSettingsDialog();

  EXPECT_FALSE(std::filesystem::exists(tree.path("settings.ini")));
  // The dialog change does not reach the record on Cancel.
  EXPECT_EQ(model.record, kUntouched);
}

TEST(SettingsDialog, CancelledValuesReachTheNextScanUntilTheDialogIsReloaded) {
  TempTree tree;
  const std::string saved =
      "[Settings]\nsldMaxResults=50000\noptLow=True\noptModerate=False\noptHigh=False\n"
      "chkCrashProtection=1\nchkZeroByteFiles=0\nchkHiddenFiles=0\nchkReadOnlyFiles=0\n";
  tree.write("settings.ini", saved);
  SettingsStore store(tree.folder());
  SettingsModel model(store);
  model.LoadSettings();
  ASSERT_EQ(model.record.accuracy, scan::kAccuracyLow);

  model.dialog.accuracy = AccuracyOption::High;
  model.CancelSettingsDialog();
  EXPECT_EQ(model.record.accuracy, scan::kAccuracyLow);
  model.CopySettingsFromDialog();  // the next scan start

  // Cancel kept the dialog's High, and the scan start copies it into the record even though the
  // file still says Low.
  EXPECT_EQ(ToScanSettings(model.record).accuracy, scan::kAccuracyHigh);
  EXPECT_EQ(testing::readFile(tree.path("settings.ini")), saved);

  model.LoadSettings();  // opening the dialog again
  // Reloading replaces the cancelled dialog values with the stored ones.
  EXPECT_EQ(model.dialog.accuracy, AccuracyOption::Low);
}

TEST(SimilarPictures, AreSavedLoadBackAndScanPhotoImagesWhateverTheCategory) {
  TempTree tree;
  tree.write("settings.ini", "[Include]\nIncludeFormat=7\n");
  SettingsStore store(tree.folder());
  SettingsModel model(store);
  model.LoadSettings();
  ASSERT_EQ(model.IncludeFormatsCaption(), Caption(7));
  model.dialog.compare = CompareOption::SimilarPictures;
  model.dialog.cboSimilarity = pictures::SimilarityLevel::LooselySimilar;

  // The caption follows the dialog at once: the next scan takes its choice,
  // OK or Cancel.
  EXPECT_EQ(model.IncludeFormatsCaption(), "Similar pictures: " + Caption(formats::kPhotoCategory));
  EXPECT_EQ(model.format.lblIncludeFormats(), Caption(7)) << "the chosen category is kept for File contents";

  model.AcceptSettingsDialog();
  EXPECT_TRUE(model.record.isSimilarPictures);
  EXPECT_EQ(model.record.similarity, pictures::SimilarityLevel::LooselySimilar);
  const std::string file = testing::readFile(tree.path("settings.ini"));
  EXPECT_NE(file.find("optFileContents=False\noptSimilarPictures=True\ncboSimilarity=loosely-similar\n"),
            std::string::npos)
      << file;
  const scan::ScanRequest request = ToScanRequest(model.record, true);
  // Similar pictures scans the photo category while lgFormat keeps 7 for a later return to File
  // contents.
  EXPECT_EQ(request.formatCategory, formats::kPhotoCategory);
  EXPECT_EQ(model.record.lgFormat, 7);

  SettingsModel reloaded(store);
  reloaded.LoadSettings();
  EXPECT_EQ(reloaded.dialog, model.dialog);
  EXPECT_EQ(reloaded.record, model.record);

  // Back to File contents: the category chosen on Step 1 is searched again.
  reloaded.dialog.compare = CompareOption::FileContents;
  reloaded.CopySettingsFromDialog();
  // Once the dialog is copied back to File contents, the stored category 7 is searched again.
  EXPECT_EQ(ToScanRequest(reloaded.record, true).formatCategory, 7);
  EXPECT_EQ(reloaded.IncludeFormatsCaption(), Caption(7));
}

TEST(ParseMaxResults, AcceptsOnlyCleanDecimalNumbersInRange) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  // Accepted range is 1000 to 900000 after cutting the fraction: 900000.99 passes as 900000, while
  // 999.99 fails as 999. Leading spaces, '+' and a trailing '.' are allowed; exponents, inner
  // spaces, '-' and overflow are not.
  const Case cases[] = {
      {"50000", 50000},      {"  12345.9 ", 12345}, {"1000", 1000},       {"900000.99", 900000},
      {"+2000", 2000},       {"2000.", 2000},       {"", std::nullopt},   {"50000abc", std::nullopt},
      {"1e5", std::nullopt}, {"5 000", std::nullopt}, {".", std::nullopt}, {"-5000", std::nullopt},
      {"999.99", std::nullopt}, {"99999999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseMaxResults(c.text), c.value);
  }
}

}  // namespace
}  // namespace veltrix::settings

namespace veltrix::settings {
namespace {

TEST(SkipSmaller, IsKeptInSettingsIniAndReachesTheScan) {
  TempTree tree;
  SettingsStore store(tree.folder());
  SettingsModel model(store);
  model.LoadSettings();
  EXPECT_EQ(ToScanSettings(model.record).minSize, 0);  // off until set

  // The spinner counts KB, so 64 is stored as 64 in the file and becomes 64 * 1024 = 65536 bytes
  // in the record and scan settings.
  model.dialog.spnSkipSmallerKB = 64;
  model.AcceptSettingsDialog();
  EXPECT_NE(testing::readFile(tree.path("settings.ini")).find("spnSkipSmallerKB=64\n"), std::string::npos);

  SettingsModel reloaded(store);
  reloaded.LoadSettings();
  EXPECT_EQ(reloaded.dialog.spnSkipSmallerKB, 64);
  EXPECT_EQ(reloaded.record.minFileSize, 64 * 1024);
  EXPECT_EQ(ToScanSettings(reloaded.record).minSize, 64 * 1024);
}

TEST(SkipSmaller, AStoredValueThatIsNotACountReadsAsOff) {
  // 1073741824 (1 << 30) is the largest accepted value and one more reads as 0, as do negative,
  // suffixed, empty and overflowing text; surrounding spaces are allowed.
  const std::pair<std::string_view, int> cases[] = {
      {"0", 0}, {" 12 ", 12}, {"1073741824", 1 << 30}, {"1073741825", 0}, {"-5", 0},
      {"12k", 0}, {"", 0}, {"99999999999999999999", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseSkipSmallerKB(text), value) << text;
}

}  // namespace
}  // namespace veltrix::settings
