/*
 * Checks how ScanReport turns folder and file errors into the message shown after a scan walk, and
 * how GroupedCount prints counts with digits in groups of three. Each test adds errors by path,
 * with a strerror text or a picture reason, then compares the whole text of Message(end, count)
 * with the expected one.
 */
#include "window/ScanReport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "paths/Formatters.h"
#include "pictures/SimilarPictureStage.h"

namespace veltrix::window {
namespace {

TEST(ScanReport, SaysNothingForACleanScanOrAVanishedFolder) {
  ScanReport report;
  // A report with nothing added gives no message at all, not an empty string.
  EXPECT_EQ(report.Message(scan::WalkEnd::Complete, 10), std::nullopt);
  // A folder that no longer exists (ENOENT) is neither counted nor named, so the report stays
  // silent.
  report.AddFolderError("/gone/", std::strerror(ENOENT));
  EXPECT_EQ(report.skippedFolders(), 0);
  EXPECT_EQ(report.Message(scan::WalkEnd::Complete, 10), std::nullopt);
}

TEST(ScanReport, CountsFoldersAndFilesAndNamesTheFirstFew) {
  ScanReport report;
  report.AddFolderError("/locked/", std::strerror(EACCES));
  // Seven file errors: five paths are listed and the other two are summed up as "... and 2 more".
  for (int i = 0; i < 7; ++i) report.AddFileError("/data/f" + std::to_string(i), std::strerror(EIO));
  const std::string message = *report.Message(scan::WalkEnd::Complete, 10);
  EXPECT_EQ(message,
            "1 folder could not be read and was skipped:\n/locked/\n\n"
            "7 files could not be read and were skipped:\n/data/f0\n/data/f1\n/data/f2\n/data/f3\n"
            "/data/f4\n... and 2 more.");
}

TEST(ScanReport, PicturesThatCouldNotBeDecodedAreNamedApartFromUnreadableFiles) {
  ScanReport report;
  report.AddFileError("/p/gone.jpg", std::strerror(ENOENT));
  // The two picture reasons are kept apart from read errors: skippedFiles counts only the ENOENT
  // file, and the pictures get their own paragraph after it.
  report.AddFileError("/p/broken.jpg", pictures::kUndecodableReason);
  report.AddFileError("/p/bomb.png", pictures::kTooLargeReason);
  EXPECT_EQ(*report.Message(scan::WalkEnd::Complete, 3),
            "1 file could not be read and was skipped:\n/p/gone.jpg\n\n"
            "2 pictures could not be decoded and were left out:\n/p/broken.jpg\n/p/bomb.png");
  EXPECT_EQ(report.skippedFiles(), 1);
}

TEST(ScanReport, AWalkCutShortSaysSoFirst) {
  ScanReport report;
  report.AddFolderError("/a/", std::strerror(EACCES));
  report.AddFolderError("/b/", std::strerror(ENOTDIR));
  // MaxResults puts the limit sentence first, with the count grouped as 50,000, and the folder
  // paragraph follows it.
  const std::string message = *report.Message(scan::WalkEnd::MaxResults, 50000);
  EXPECT_EQ(message,
            "The search stopped after 50,000 files because of the Max Results setting. Raise it "
            "in Settings to search every file.\n\n"
            "2 folders could not be read and were skipped:\n/a/\n/b/");
  // TableFull also names the grouped count, while Stopped gives no limit sentence.
  EXPECT_NE(LimitMessage(scan::WalkEnd::TableFull, 900002)->find("900,002 files"), std::string::npos);
  EXPECT_EQ(LimitMessage(scan::WalkEnd::Stopped, 3), std::nullopt);
}

TEST(ScanReport, GroupsDigitsInThrees) {
  EXPECT_EQ(paths::GroupedCount(0), "0");
  EXPECT_EQ(paths::GroupedCount(999), "999");
  EXPECT_EQ(paths::GroupedCount(1000), "1,000");
  EXPECT_EQ(paths::GroupedCount(900000), "900,000");
  EXPECT_EQ(paths::GroupedCount(1234567), "1,234,567");
}

}  // namespace
}  // namespace veltrix::window
