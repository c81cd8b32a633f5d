/*
 * Runs ResultTableModel over a ResultList while the results functions build, edit and prune that
 * list. QAbstractItemModelTester checks the model's consistency, and QSignalSpy counts resets,
 * inserts and dataChanged signals. The model is built on the fixture's list, so changes made only
 * through the list or a Step3Context must still reach the view as model signals. A message handler
 * collects every Qt warning, so the test fails if any is emitted.
 */
#include "results/qt/ResultTableModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QFont>
#include <QSignalSpy>

#include <string>
#include <vector>

#include "platform/Yielder.h"
#include "results/ListBuilder.h"
#include "results/Selection.h"
#include "scan/ScanTables.h"
#include "support/QtApplication.h"
#include "support/RecordingStep3Surface.h"

namespace veltrix::results {
namespace {

// Holds the warnings and worse that RecordWarning collects during one test; debug and info
// messages are ignored.
std::vector<QString> g_warnings;

void RecordWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtDebugMsg && type != QtInfoMsg) g_warnings.push_back(message);
}

/// Groups of 3 and 2 files; every path lies in its own folder.
scan::DuplicateTable SmallTable() {
  scan::DuplicateTable table(16);
  // Rows 0–2 of the built list are the x.jpg files and rows 3–4 the y.txt files, and the later row
  // indices in the tests rely on this.
  for (const char* path : {"/d/a/x.jpg", "/d/b/x.jpg", "/d/c/x.jpg"}) table.Add({path, 100, 0, {}});
  for (const char* path : {"/d/a/y.txt", "/d/b/y.txt"}) table.Add({path, 7, 1, {}});
  return table;
}

class ResultTableModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureQApplication();
    g_warnings.clear();
    // The handler is installed for each test and the previous one is restored in TearDown, so
    // collection is limited to this test.
    previousHandler = qInstallMessageHandler(RecordWarning);
  }
  void TearDown() override { qInstallMessageHandler(previousHandler); }

  // Builds a fresh context over the fixture's list, surface and yielder each time it is called.
  Step3Context Context() { return {list, surface, yielder, {"5", '.'}}; }
  QModelIndex Cell(int row, ResultColumn column) { return model.index(row, static_cast<int>(column)); }

  QtMessageHandler previousHandler = nullptr;
  ResultList list;
  RecordingStep3Surface surface;
  platform::NullYielder yielder;
  // Declared last, so the model is built after the list it reads and destroyed before it.
  ResultTableModel model{list};
};

TEST_F(ResultTableModelTest, StaysConsistentThroughBuildToggleResolveAndClear) {
  // Fatal mode stops the test at the first inconsistency the tester finds in the model's signals
  // or answers.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
  const scan::DuplicateTable table = SmallTable();

  ASSERT_EQ(CreateResultList(table, Context(), {}), BuildOutcome::Built);
  EXPECT_EQ(model.rowCount(), 5);
  EXPECT_EQ(inserts.count(), 0) << "a build resets the model, it never inserts row by row";
  EXPECT_GE(resets.count(), 1);
  // The Path column shows the folder with its trailing slash, not the full path.
  EXPECT_EQ(model.data(Cell(1, ResultColumn::Path)).toString(), "/d/b/");
  // The columns that only carry data for the program are not the view's.
  EXPECT_EQ(model.columnCount(), 5);
  // The Managed and FullPath columns lie past the five view columns, so they give no data and no
  // header.
  EXPECT_FALSE(model.data(Cell(1, ResultColumn::Managed)).isValid());
  EXPECT_FALSE(model.headerData(static_cast<int>(ResultColumn::FullPath), Qt::Horizontal).isValid());
  // Only the Check column answers CheckStateRole, and it mirrors each row's checked flag.
  EXPECT_EQ(model.data(Cell(0, ResultColumn::Check), Qt::CheckStateRole), Qt::Unchecked);
  EXPECT_EQ(model.data(Cell(1, ResultColumn::Check), Qt::CheckStateRole), Qt::Checked);
  EXPECT_FALSE(model.data(Cell(1, ResultColumn::FileName), Qt::CheckStateRole).isValid());
  EXPECT_FALSE(model.data(model.index(99, 0)).isValid());
  EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Path");
  // Row 3 opens the second group, so it carries that group's background.
  EXPECT_EQ(model.data(Cell(3, ResultColumn::Size), Qt::BackgroundRole).value<QColor>(),
            QColor(224, 237, 255));

  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy edits(&model, &ResultTableModel::checkBoxEdited);
  // An edit through setData updates the list, emits checkBoxEdited once and emits a single
  // dataChanged limited to CheckStateRole.
  ASSERT_TRUE(model.setData(Cell(0, ResultColumn::Check), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(list.at(0).checked);
  EXPECT_EQ(edits.count(), 1);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes[0][2].value<QList<int>>(), QList<int>{Qt::CheckStateRole});

  changes.clear();
  // Marking row 1 managed through the list alone must still signal the model. The signal carries
  // the font and foreground roles but not the background, because the group colour stays.
  list.SetManaged(1);
  ASSERT_EQ(changes.count(), 1);
  const auto roles = changes[0][2].value<QList<int>>();
  EXPECT_TRUE(roles.contains(Qt::FontRole));
  EXPECT_TRUE(roles.contains(Qt::ForegroundRole));
  EXPECT_FALSE(roles.contains(Qt::BackgroundRole));
  EXPECT_TRUE(model.data(Cell(1, ResultColumn::FileName), Qt::FontRole).value<QFont>().strikeOut());
  EXPECT_EQ(model.data(Cell(1, ResultColumn::FileName), Qt::ForegroundRole).value<QColor>(),
            QColor(120, 120, 120));
  // A managed row loses its checkbox: it has no check state, it is not user-checkable, and setData
  // refuses edits to it.
  EXPECT_FALSE(model.data(Cell(1, ResultColumn::Check), Qt::CheckStateRole).isValid());
  EXPECT_FALSE(model.flags(Cell(1, ResultColumn::Check)).testFlag(Qt::ItemIsUserCheckable));
  EXPECT_FALSE(model.setData(Cell(1, ResultColumn::Check), Qt::Unchecked, Qt::CheckStateRole));

  // With rows 1 and 4 both managed, ClearResolved removes three rows through the list, and the
  // model must follow.
  list.SetManaged(4);
  ClearResolved(Context());
  // Row 4 was deleted, so row 3 was its group's lone survivor: both go, with row 1.
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(list.at(0).fullPath, "/d/a/x.jpg");
  EXPECT_EQ(list.at(1).fullPath, "/d/c/x.jpg");
  // After the removal, row 1 of the model shows the folder of /d/c/x.jpg.
  EXPECT_EQ(model.data(Cell(1, ResultColumn::Path)).toString(), "/d/c/");

  // Any warning, including those raised by the model tester, fails the test, and the first one is
  // printed.
  EXPECT_TRUE(g_warnings.empty()) << g_warnings.front().toStdString();
}

TEST_F(ResultTableModelTest, PathsThatAreNotUtf8AreShownWithReplacementCharacters) {
  // The name holds a byte that is invalid as UTF-8. The view shows U+FFFD in its place, while the
  // list keeps the original bytes.
  list.Reset({ResultRow{"caf\xE9.txt", "/d/", 0, "1 bytes", 1, "/d/caf\xE9.txt", false, false, kWhite, {}}});
  EXPECT_EQ(model.data(Cell(0, ResultColumn::FileName)).toString(), QString::fromUtf8("caf\uFFFD.txt"));
  EXPECT_EQ(list.at(0).fullPath, "/d/caf\xE9.txt");
}

}  // namespace
}  // namespace veltrix::results
