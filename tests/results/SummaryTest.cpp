/*
 * Checks the Step 3 status text for a three-row list, and the compact form of that text, which
 * collapses runs of spaces to one and drops the padding inside the parentheses and at the end.
 */
#include "results/Summary.h"

#include <gtest/gtest.h>

#include "results/ResultsTestSupport.h"

namespace veltrix::results {
namespace {

using testing::MakeRow;

TEST(Step3Summary, TheCompactLineKeepsEveryPieceWithSingleSpaces) {
  ResultList list;
  list.Reset({MakeRow("/a/x", 0, 2048, false, false), MakeRow("/b/x", 0, 2048, false, true),
              MakeRow("/c/x", 0, 2048, true, true)});
  platform::NullYielder yielder;
  // Disk space counts only the two unmanaged rows: 2 × 2048 = 4096 bytes, shown as 4.00 KB.
  // Selected counts the one checked unmanaged row out of three, 2.00 KB.
  const std::string full = Step3SummaryText(list, yielder, {"14318", '.'});
  EXPECT_EQ(full,
            "Step 3. Manage Duplicates  -  Original Files: 14318;     Duplicates: 3;     "
            "Disk Space Used: 4.00 KB;     Selected: 1 / 3    ( 2.00 KB ) ");
  EXPECT_EQ(CompactSummaryText(full),
            "Step 3. Manage Duplicates - Original Files: 14318; Duplicates: 3; "
            "Disk Space Used: 4.00 KB; Selected: 1 / 3 (2.00 KB)");
  // Empty text, and text without the padded separators, come back unchanged.
  EXPECT_EQ(CompactSummaryText(""), "");
  EXPECT_EQ(CompactSummaryText("Creating list - 50%"), "Creating list - 50%");
}

}  // namespace
}  // namespace veltrix::results
