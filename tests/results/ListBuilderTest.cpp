/*
 * Tests CreateResultList, which turns a scan's DuplicateTable into the shown result list. It
 * orders each group's rows, colours groups alternately, checks every row but each group's first,
 * and writes progress and summary texts to the surface. A Step3Fixture supplies the list, a
 * surface that logs every status text, and a yielder. The yielder counts its calls and can run an
 * action, so a test can throw at a chosen yield and reach the sorting and loading failure paths.
 */
#include "results/ListBuilder.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "results/ResultsTestSupport.h"

namespace veltrix::results {
namespace {

using testing::MakeTable;
using testing::Step3Fixture;

// Groups of 3, 2 and 4 files, in the order a scan could list them.
scan::DuplicateTable SampleTable() {
  return MakeTable({
      // Folders that differ only in case are different folders; equal folders
      // that are not neighbours keep their table order.
      {"/M/b0", 100, 0},
      {"/m/z1", 100, 0},
      {"/M/a2", 100, 0},
      // Neighbours in one folder are ordered by full path.
      {"/p/zeta", 2048, 1},
      {"/p/alpha", 2048, 1},
      // A file in another folder sorts by its folder among them.
      {"/q/zz", 5, 2},
      {"/q/aa", 5, 2},
      {"/q/m/x", 5, 2},
      {"/a/last", 5, 2},
  });
}

constexpr std::string_view kSampleSummary =
    "Step 3. Manage Duplicates  -  Original Files: 42;     Duplicates: 9;     "
    "Disk Space Used: 4.31 KB;     Selected: 6 / 9    ( 2.21 KB ) ";

// Counts list resets and removals to show how the build refreshes the list.
class CountingListener : public ResultListListener {
 public:
  void OnReset() override { ++resets; }
  void OnRowsChanged(std::size_t, std::size_t) override {}
  void OnRowsAboutToBeRemoved(std::size_t, std::size_t) override { ++removals; }
  void OnRowsRemoved() override {}
  int resets = 0;
  int removals = 0;
};

TEST(ListBuilder, OrdersGroupsByFolderThenColoursAndSelectsAllButTheFirst) {
  Step3Fixture f;
  CountingListener listener;
  f.list.SetListener(&listener);

  EXPECT_EQ(CreateResultList(SampleTable(), f.context, {}), BuildOutcome::Built);

  struct Expected {
    std::string_view fullPath;
    bool checked;
    RowColor background;
  };
  // Groups keep their number order and alternate white and light blue. Within group 2, /a/last's
  // folder sorts before the /q/ rows, and in each group only the first row is unchecked.
  const std::vector<Expected> expected{
      {"/M/b0", false, kWhite},      {"/M/a2", true, kWhite},     {"/m/z1", true, kWhite},
      {"/p/alpha", false, kLightBlue}, {"/p/zeta", true, kLightBlue},
      {"/a/last", false, kWhite},    {"/q/aa", true, kWhite},     {"/q/m/x", true, kWhite},
      {"/q/zz", true, kWhite},
  };
  ASSERT_EQ(f.list.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const ResultRow& row = f.list.at(i);
    EXPECT_EQ(row.fullPath, expected[i].fullPath);
    EXPECT_EQ(row.checked, expected[i].checked);
    EXPECT_EQ(row.background, expected[i].background);
    EXPECT_FALSE(row.managed);
  }

  // The Path cell keeps the folder's trailing slash, a size under 1 KB reads in bytes, and an
  // unresolved row shows No.
  const ResultRow& first = f.list.at(0);
  EXPECT_EQ(first.CellText(ResultColumn::FileName), "b0");
  EXPECT_EQ(first.CellText(ResultColumn::Path), "/M/");
  EXPECT_EQ(first.CellText(ResultColumn::Group), "0");
  EXPECT_EQ(first.CellText(ResultColumn::Size), "100 bytes");
  EXPECT_EQ(first.CellText(ResultColumn::SizeByte), "100");
  EXPECT_EQ(first.CellText(ResultColumn::Managed), "No");

  EXPECT_EQ(f.surface.status, kSampleSummary);
  EXPECT_TRUE(f.surface.gridVisible);
  EXPECT_FALSE(f.surface.progressVisible);
  EXPECT_EQ(f.surface.banner, Banner::None);
  // The build clears the preview pane once.
  EXPECT_EQ(f.surface.previewClears, 1);
  // The clear at the start, then the whole list at once.
  EXPECT_EQ(listener.resets, 2);
  EXPECT_EQ(listener.removals, 0);
}

TEST(ListBuilder, PassesTheDecimalPointToSizeTexts) {
  Step3Fixture f;
  // With ',' as the decimal point, 1536 bytes is 1.5 KB, which reads 1,50 KB, and the two copies
  // total 3,00 KB.
  f.context.summary.decimalPoint = ',';
  CreateResultList(MakeTable({{"/a/x", 1536, 0}, {"/b/x", 1536, 0}}), f.context, {});
  EXPECT_EQ(f.list.at(0).sizeText, "1,50 KB");
  EXPECT_NE(f.surface.status.find("Disk Space Used: 3,00 KB"), std::string::npos);
}

TEST(ListBuilder, CrashProtectionAddsTwoYieldsPerEntryAndOnePerRow) {
  Step3Fixture without;
  CreateResultList(SampleTable(), without.context, {.crashProtection = false, .checkFile = {}});
  Step3Fixture with;
  CreateResultList(SampleTable(), with.context, {.crashProtection = true, .checkFile = {}});
  // SampleTable has 9 entries. Crash protection adds two yields per entry while sorting and one
  // per row while loading: 3 × 9 = 27.
  EXPECT_EQ(with.yielder.count - without.yielder.count, 3 * 9);
}

TEST(ListBuilder, EmptyTableGoesFromFiftyToOneHundredAndShowsNoRows) {
  Step3Fixture f;
  // A row left from an earlier list must be cleared even when the new table is empty.
  f.list.Reset({testing::MakeRow("/old/x", 0, 1, false, true)});

  EXPECT_EQ(CreateResultList(MakeTable({}), f.context, {}), BuildOutcome::Built);

  EXPECT_TRUE(f.list.empty());
  // With no rows, progress goes straight from 50% to 100%, and then the empty summary is shown.
  const std::vector<std::string> expected{
      "Creating list. Please wait...",
      "Creating list - 50%",
      "Creating list - 100%",
      "Step 3. Manage Duplicates  -  Original Files: 42;     Duplicates: 0;     "
      "Disk Space Used: 0 bytes;     Selected: 0 / 0    ( 0 bytes ) ",
  };
  EXPECT_EQ(f.surface.texts, expected);
}

TEST(ListBuilder, ProgressTextsClimbInWholeNumbersNotOncePerRow) {
  Step3Fixture f;
  std::vector<testing::TableEntry> entries;
  // 400 rows in 200 groups of two, so there are more rows than percent steps.
  for (int i = 0; i < 400; ++i) entries.push_back({"/d" + std::to_string(i) + "/f", 7, i / 2});
  CreateResultList(MakeTable(entries), f.context, {});

  std::vector<std::string> progress;
  for (const std::string& text : f.surface.texts) {
    if (!text.starts_with("Creating list - ")) continue;
    // Repeats are collapsed, which leaves each percentage from 0 to 100 once.
    if (progress.empty() || progress.back() != text) progress.push_back(text);
  }
  ASSERT_EQ(progress.size(), 101u);
  for (int p = 0; p <= 100; ++p) EXPECT_EQ(progress[p], "Creating list - " + std::to_string(p) + "%");
  // Fewer than 110 status changes for 400 rows shows the surface is not written for every row.
  EXPECT_LT(f.surface.statusChanges, 110);
}

TEST(ListBuilder, FailureWhileSortingLeavesTheGridEmptyAndShown) {
  Step3Fixture f;
  // With crash protection on, the third yield comes during sorting, so the build reports
  // SortFailed.
  f.yielder.action = [](long count) {
    if (count == 3) throw std::runtime_error("out of memory");
  };

  EXPECT_EQ(CreateResultList(SampleTable(), f.context, {.crashProtection = true, .checkFile = {}}),
            BuildOutcome::SortFailed);

  EXPECT_TRUE(f.list.empty());
  EXPECT_TRUE(f.surface.gridVisible);
  EXPECT_FALSE(f.surface.progressVisible);
  EXPECT_EQ(f.surface.banner, Banner::None);
  EXPECT_NE(f.surface.status.find("Duplicates: 0;"), std::string::npos);
}

TEST(ListBuilder, FailureWhileLoadingKeepsTheRowsSoFarUnchecked) {
  Step3Fixture f;
  // Two yields per entry fill the sort list; the third row's yield fails.
  f.yielder.action = [](long count) {
    // Yield 2 × 9 + 3 = 21 is the 18 sorting yields plus three loading yields, after which the
    // list holds three rows, the third being /m/z1.
    if (count == 2 * 9 + 3) throw std::runtime_error("out of memory");
  };

  EXPECT_EQ(CreateResultList(SampleTable(), f.context, {.crashProtection = true, .checkFile = {}}),
            BuildOutcome::LoadFailed);

  ASSERT_EQ(f.list.size(), 3u);
  EXPECT_EQ(f.list.at(2).fullPath, "/m/z1");
  // After a loading failure no row stays checked, so the summary reads Selected: 0 / 3.
  for (const ResultRow& row : f.list.rows()) EXPECT_FALSE(row.checked);
  EXPECT_TRUE(f.surface.gridVisible);
  EXPECT_NE(f.surface.status.find("Selected: 0 / 3"), std::string::npos);
}

}  // namespace
}  // namespace veltrix::results
