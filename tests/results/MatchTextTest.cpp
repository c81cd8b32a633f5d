/*
 * Checks the match line shown in the preview pane and the accuracy's name. Each named accuracy
 * level has its own text and name, while a sample count outside those levels (7 here) or an
 * unknown accuracy gives empty strings. A similar-picture group reports how many of 64 bits
 * differ, whatever the accuracy.
 */
#include "results/MatchText.h"

#include <gtest/gtest.h>

#include "scan/ScanSettings.h"

namespace veltrix::results {
namespace {

TEST(MatchText, ThePreviewLineSaysHowTheListWasMatched) {
  const struct {
    scan::Accuracy accuracy;
    const char* line;
    const char* name;
  } cases[] = {
      {scan::kAccuracyExact, "Match: every byte compared", "exact"},
      {scan::kAccuracyLow, "Match: sampled at 50 positions (Low)", "low"},
      {scan::kAccuracyModerate, "Match: sampled at 5000 positions (Moderate)", "moderate"},
      {scan::kAccuracyHigh, "Match: sampled at 30000 positions (High)", "high"},
      {scan::Accuracy::Samples(7), "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accuracy);
    EXPECT_EQ(MatchLine(c.accuracy), c.line);
    EXPECT_EQ(AccuracyName(c.accuracy), c.name);
  }
  EXPECT_EQ(MatchLine(std::nullopt), "") << "a list whose accuracy is unknown says nothing";
}

// For a similar picture the accuracy is not used, even when it is unknown.
TEST(MatchText, ASimilarPictureSaysHowManyBitsDiffer) {
  EXPECT_EQ(MatchLine(scan::kAccuracyExact, scan::GroupMatch::SimilarPicture, 4),
            "Match: similar picture (4 of 64 bits differ)");
  EXPECT_EQ(MatchLine(std::nullopt, scan::GroupMatch::SimilarPicture, 0), "Match: similar picture (0 of 64 bits differ)");
}

}  // namespace
}  // namespace veltrix::results
