/*
 * Checks three small settings. The format category is chosen through SettingsModel: accepting the
 * dialog writes IncludeFormat and updates the label. A stored category is offered only at the
 * first opening after a load, and All Files after that. SubFolderFlag saves its value on every
 * Toggle and loads only an exact True or False, while section and key names may differ in case.
 * LargestGroupsFirst is on only after a stored exact True.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/FormatCategories.h"
#include "settings/FormatChoice.h"
#include "settings/ListOrderSetting.h"
#include "settings/SettingsModel.h"
#include "settings/SettingsStore.h"
#include "settings/SubFolderFlag.h"
#include "support/TempTree.h"

namespace veltrix::settings {
namespace {

using testing::readFile;
using testing::TempTree;

// CategoryAt's result is dereferenced, so only indexes inside the table may be passed.
std::string Caption(int index) { return std::string(formats::CategoryAt(index)->caption); }

TEST(FormatChoice, OkStoresTheCategoryAndLaterOpeningsStartWithAllFiles) {
  TempTree tree;
  SettingsStore store(tree.folder());
  SettingsModel model(store);
  model.LoadSettings();
  EXPECT_EQ(model.FormatDialogSelectionOnOpen(), formats::kAllFiles);

  model.AcceptFormatDialog(8);

  EXPECT_EQ(model.record.lgFormat, 8);
  EXPECT_EQ(model.format.lblIncludeFormats(), Caption(8));
  // Accepting the dialog writes only the Include section, with the chosen index.
  EXPECT_EQ(readFile(tree.path("settings.ini")), "[Include]\nIncludeFormat=8\n");
  // Opened again and cancelled: All Files shows, Video stays in force.
  EXPECT_EQ(model.FormatDialogSelectionOnOpen(), formats::kAllFiles);
  EXPECT_EQ(model.record.lgFormat, 8);
  EXPECT_EQ(model.format.lblIncludeFormats(), Caption(8));
}

TEST(FormatChoice, StartUpSelectsTheStoredCategoryAtTheFirstOpeningOnly) {
  TempTree tree;
  tree.write("settings.ini", "[Include]\nIncludeFormat=3\n");
  SettingsStore store(tree.folder());
  SettingsModel model(store);

  model.LoadSettings();

  EXPECT_EQ(model.record.lgFormat, 3);
  EXPECT_EQ(model.format.lblIncludeFormats(), Caption(3));
  EXPECT_EQ(model.FormatDialogSelectionOnOpen(), 3);
  // The stored category is offered once; the second opening shows All Files again.
  EXPECT_EQ(model.FormatDialogSelectionOnOpen(), formats::kAllFiles);
}

TEST(FormatChoice, IndexOutsideTheTableChangesNothing) {
  TempTree tree;
  SettingsStore store(tree.folder());
  SettingsModel model(store);
  // Both 10 and -1 lie outside the table, so neither the record, the label nor the file changes.
  model.AcceptFormatDialog(10);
  model.AcceptFormatDialog(-1);
  EXPECT_EQ(model.record.lgFormat, 0);
  EXPECT_EQ(model.format.lblIncludeFormats(), Caption(formats::kAllFiles));
  EXPECT_FALSE(std::filesystem::exists(tree.path("settings.ini")));
}

TEST(FormatChoice, ReloadWithoutStoredCategoryKeepsLabelAndIndexInAgreement) {
  TempTree tree;
  SettingsStore store(tree.folder());
  SettingsModel model(store);
  model.AcceptFormatDialog(8);
  std::filesystem::remove(tree.path("settings.ini"));  // as if that write had failed

  // LoadSettings finds no IncludeFormat and keeps the category already in memory together with its
  // caption.
  model.LoadSettings();  // opening the settings dialog

  EXPECT_EQ(model.record.lgFormat, 8);
  EXPECT_EQ(model.format.lblIncludeFormats(), Caption(8));
}

TEST(SubFolderFlag, TogglingTwiceFromTheStartStoresTrueThenFalse) {
  TempTree tree;
  SettingsStore store(tree.folder());
  SubFolderFlag flag;
  flag.LoadSubFolderFlag(store);
  ASSERT_FALSE(flag.isCheckSubFolders());

  // Each Toggle flips the flag and rewrites the file with the new value.
  flag.Toggle(store);
  EXPECT_TRUE(flag.isCheckSubFolders());
  EXPECT_EQ(readFile(tree.path("settings.ini")), "[SubFolder]\nisCheckSubFolders=True\n");

  flag.Toggle(store);
  EXPECT_FALSE(flag.isCheckSubFolders());
  EXPECT_EQ(readFile(tree.path("settings.ini")), "[SubFolder]\nisCheckSubFolders=False\n");
}

TEST(SubFolderFlag, OnlyExactTrueOrFalseChangesTheFlag) {
  struct Case {
    const char* stored;
    bool before;
    bool after;
  };
  const Case cases[] = {
      {"True", false, true}, {"False", true, false}, {"true", false, false},
      {"true", true, true},  {"", true, true},       {"1", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + (c.before ? " from on" : " from off"));
    TempTree tree;
    SettingsStore store(tree.folder());
    SubFolderFlag flag;
    // Toggling once makes the flag start on; the write below then replaces the file that Toggle
    // saved.
    if (c.before) flag.Toggle(store);
    // Section and key are in a different case from the saved ones, while the value is taken
    // exactly as stored.
    tree.write("settings.ini", std::string("[subfolder]\nISCHECKSUBFOLDERS=") + c.stored + "\n");

    flag.LoadSubFolderFlag(store);

    EXPECT_EQ(flag.isCheckSubFolders(), c.after);
  }
}

}  // namespace
}  // namespace veltrix::settings

namespace veltrix::settings {
namespace {

TEST(LargestGroupsFirst, OffUntilSavedOnAndOnlyTrueTurnsItOn) {
  testing::TempTree tree;
  SettingsStore store(tree.folder());
  EXPECT_FALSE(LoadLargestGroupsFirst(store));
  SaveLargestGroupsFirst(store, true);
  // A fresh SettingsStore reads from the file, so the result cannot come from the first store's
  // memory.
  EXPECT_TRUE(LoadLargestGroupsFirst(SettingsStore(tree.folder())));
  EXPECT_EQ(testing::readFile(tree.path("settings.ini")), "[Step3]\nLargestGroupsFirst=True\n");
  SaveLargestGroupsFirst(store, false);
  EXPECT_FALSE(LoadLargestGroupsFirst(store));
  // Every value other than exactly "True" reads as off.
  for (const char* stored : {"true", "1", "yes", ""}) {
    tree.write("settings.ini", std::string("[Step3]\nLargestGroupsFirst=") + stored + "\n");
    EXPECT_FALSE(LoadLargestGroupsFirst(SettingsStore(tree.folder()))) << stored;
  }
}

}  // namespace
}  // namespace veltrix::settings
