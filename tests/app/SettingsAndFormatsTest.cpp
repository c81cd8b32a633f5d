/*
 * Drives the settings and file-format dialogs through the main window fixture. Each test arms
 * WhenModalOpens with a callback before the click or menu action that opens the modal dialog,
 * because that call blocks until the callback closes the dialog with OK or Cancel. The callbacks
 * read and set controls by object name. The tests then check the window's settings record, the
 * Step 1 label and the text of the settings file. The last test builds a SettingsDialog directly
 * over a store in an empty temporary folder, to check the slider's range, steps and label.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include "formats/FormatCategories.h"
#include "scan/ScanSettings.h"
#include "settings/SettingsModel.h"
#include "settings/SettingsStore.h"
#include "settings/qt/SettingsDialog.h"
#include "WindowTestSupport.h"

namespace veltrix::testing {
namespace {

// Converts the caption of the format category at the given index, read as Latin-1, so tests
// compare the Step 1 label with the catalogue's own text rather than a copied string.
QString Caption(int category) {
  return QString::fromLatin1(formats::CategoryAt(category)->caption.data());
}

TEST_F(WindowTest, TheFocusedFormatOptionIsFramedOnItsCaption) {
  // The options have no text of their own, so their style draws no focus
  // mark; the caption beside the focused one is framed instead.
  Window().show();
  QImage unfocused;
  QImage focused;
  QImage other;
  WhenModalOpens(QStringLiteral("frmFormats"), [&](QWidget& dialog) {
    // Focus only moves within the active window, so the dialog is made active before setFocus is
    // called on its widgets.
    QApplication::setActiveWindow(&dialog);
    auto* pdf = dialog.findChild<QRadioButton*>(QStringLiteral("optPDF"));
    auto* caption = dialog.findChild<QLabel*>(QStringLiteral("optPDFCaption"));
    auto* otherCaption = dialog.findChild<QLabel*>(QStringLiteral("optAllFilesCaption"));
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(otherCaption, nullptr);
    // Focus first sits on OK, so the PDF caption is grabbed in its unframed state as a baseline.
    dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"))->setFocus();
    unfocused = caption->grab().toImage();
    pdf->setFocus();
    // Lets the focus change and the caption's repaint take place before the second grab.
    QCoreApplication::processEvents();
    ASSERT_TRUE(pdf->hasFocus());
    focused = caption->grab().toImage();
    other = otherCaption->grab().toImage();
    dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
  });
  // Opens the formats dialog; this returns only after the callback has pressed Cancel.
  ClickWidget(Find("imgFormatInclude"));
  // The image stays null if the callback never ran, and the comparisons below would then prove
  // nothing.
  ASSERT_FALSE(focused.isNull());
  EXPECT_NE(focused, unfocused);
  // Samples one pixel in from the left edge at half height, where a frame around the caption is
  // drawn, and expects the palette's highlight colour there; the caption without focus must differ
  // at the same spot.
  const QColor frame = focused.pixelColor(1, focused.height() / 2);
  EXPECT_EQ(frame, QApplication::palette().color(QPalette::Highlight));
  EXPECT_NE(other.pixelColor(1, other.height() / 2), frame);
}

// Picking Video through the dialog stores category 8 in the record, the label and the
// IncludeFormat key. A later opening starts on All Files, and Cancel after choosing PDF leaves all
// three at 8.
TEST_F(WindowTest, FormatsOkSavesAndReopeningStartsOnAllFiles) {
  ChooseFormat("optVideo");
  EXPECT_EQ(TextOf("lblIncludeFormats"), Caption(8));
  EXPECT_EQ(Window().settings().record.lgFormat, 8);
  EXPECT_NE(SettingsFile().find("IncludeFormat=8"), std::string::npos);

  bool allFilesSelected = false;
  WhenModalOpens(QStringLiteral("frmFormats"), [&](QWidget& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Select File Formats");
    allFilesSelected = dialog.findChild<QRadioButton*>(QStringLiteral("optAllFiles"))->isChecked();
    dialog.findChild<QRadioButton*>(QStringLiteral("optPDF"))->setChecked(true);
    dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
  });
  ClickWidget(Find("imgFormatInclude"));
  EXPECT_TRUE(allFilesSelected);
  EXPECT_EQ(TextOf("lblIncludeFormats"), Caption(8));
  EXPECT_EQ(Window().settings().record.lgFormat, 8);
}

TEST_F(WindowTest, FormatsDialogOpensFirstOnTheStoredCategory) {
  // With IncludeFormat=5 written before the window exists, the first opening of the dialog selects
  // Music, unlike the later openings seen in the test above.
  WriteSettings("[Include]\nIncludeFormat=5\n");
  bool musicSelected = false;
  WhenModalOpens(QStringLiteral("frmFormats"), [&](QWidget& dialog) {
    musicSelected = dialog.findChild<QRadioButton*>(QStringLiteral("optMusic"))->isChecked();
    dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
  });
  ClickWidget(Find("imgFormatInclude"));
  EXPECT_TRUE(musicSelected);
}

TEST_F(WindowTest, SettingsOkSavesAndTakesEffectAtOnce) {
  // Builds the window before the hook is armed and the menu action is looked up.
  Window();
  WhenModalOpens(QStringLiteral("frmSettings"), [](QWidget& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Settings");
    // The settings dialog offers no close button, which leaves OK and Cancel as its only ways out.
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    dialog.findChild<QRadioButton*>(QStringLiteral("optHigh"))->setChecked(true);
    dialog.findChild<QCheckBox*>(QStringLiteral("chkHiddenFiles"))->setChecked(true);
    dialog.findChild<QSlider*>(QStringLiteral("sldMaxResults"))->setValue(2000);
    dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  Action("mnuSettings")->trigger();

  const settings::SettingsRecord& record = Window().settings().record;
  EXPECT_EQ(record.accuracy, scan::kAccuracyHigh);
  EXPECT_TRUE(record.isSearchHidden);
  EXPECT_EQ(record.intMaxResults, 2000);
  const std::string file = SettingsFile();
  // Radio options are written as True or False and check boxes as 1. An option left untouched,
  // such as crash protection, is still written.
  for (const char* line : {"sldMaxResults=2000", "optLow=False", "optHigh=True", "optExact=False",
                           "chkHiddenFiles=1", "chkCrashProtection=1"}) {
    EXPECT_NE(file.find(line), std::string::npos) << line << "\n" << file;
  }
  EXPECT_FALSE(Find("frmSettings")->isVisible());
}

TEST_F(WindowTest, SkipFilesSmallerThanIsSavedAndReachesTheScanSettings) {
  // The skip size is stored in kilobytes, while the record and the scan settings hold bytes, so 64
  // in the spin box becomes 64 * 1024 = 65536.
  WriteSettings("[Settings]\nsldMaxResults=3000\nspnSkipSmallerKB=8\n");
  int shown = -1;
  WhenModalOpens(QStringLiteral("frmSettings"), [&](QWidget& dialog) {
    auto* skip = dialog.findChild<QSpinBox*>(QStringLiteral("spnSkipSmallerKB"));
    shown = skip->value();
    EXPECT_EQ(skip->minimum(), 0);
    skip->setValue(64);
    dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  Action("mnuSettings")->trigger();
  EXPECT_EQ(shown, 8);
  EXPECT_EQ(Window().settings().record.minFileSize, 64 * 1024);
  EXPECT_EQ(settings::ToScanSettings(Window().settings().record).minSize, 64 * 1024);
  // The trailing newline keeps a longer value such as 640 from matching.
  EXPECT_NE(SettingsFile().find("spnSkipSmallerKB=64\n"), std::string::npos) << SettingsFile();
}

// Cancel leaves the dialog's controls changed without saving them. The next scan reads the
// controls again, so a record value set by hand in between is overwritten with Exact, while the
// file still has no optExact line.
TEST_F(WindowTest, CancelledSettingsAreUsedByTheNextScanButNotSaved) {
  WriteSettings("[Include]\nIncludeFormat=0\n");
  files.write("a.txt", "x");
  AddTypedFolder(files.folder());
  WhenModalOpens(QStringLiteral("frmSettings"), [](QWidget& dialog) {
    dialog.findChild<QRadioButton*>(QStringLiteral("optExact"))->setChecked(true);
    dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
  });
  Action("mnuSettings")->trigger();
  EXPECT_EQ(Window().settings().record.accuracy, scan::kAccuracyExact);  // not touched by Cancel
  EXPECT_EQ(SettingsFile().find("optExact"), std::string::npos);

  // Set directly, so the scan below has to restore Exact from the controls.
  Window().settings().record.accuracy = scan::kAccuracyLow;
  ClickWidget(Find("imgScan"));
  EXPECT_EQ(Window().settings().record.accuracy, scan::kAccuracyExact);
  EXPECT_EQ(SettingsFile().find("optExact"), std::string::npos);
  EXPECT_TRUE(Find<QRadioButton>("optExact")->isChecked());
}

TEST_F(WindowTest, OpeningSettingsReloadsTheSavedValues) {
  WriteSettings("[Settings]\nsldMaxResults=3000\noptLow=False\noptModerate=True\noptHigh=False\n"
                "chkCrashProtection=0\n");
  Window();
  // Opening the dialog reloads the stored values, which discards this change that was never
  // accepted.
  Find<QRadioButton>("optHigh")->setChecked(true);  // a change left in the controls
  bool moderateShown = false;
  WhenModalOpens(QStringLiteral("frmSettings"), [&](QWidget& dialog) {
    moderateShown = dialog.findChild<QRadioButton*>(QStringLiteral("optModerate"))->isChecked();
    dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
  });
  Action("mnuSettings")->trigger();
  EXPECT_TRUE(moderateShown);
  EXPECT_EQ(Find<QSlider>("sldMaxResults")->value(), 3000);
  EXPECT_FALSE(Find<QCheckBox>("chkCrashProtection")->isChecked());
}

TEST(SettingsSlider, KeysMoveByOneAndFive) {
  // Built without the main window: an empty config folder gives the model's defaults, which here
  // show as 50,000 files.
  EnsureQApplication();
  platform::ScriptedDialogs dialogs;
  TempTree config;
  settings::SettingsStore store(config.folder());
  settings::SettingsModel model(store);
  settings::SettingsDialog dialog(model, nullptr);
  auto* slider = dialog.findChild<QSlider*>(QStringLiteral("sldMaxResults"));
  EXPECT_EQ(slider->minimum(), 1000);
  EXPECT_EQ(slider->maximum(), 900000);
  EXPECT_EQ(slider->singleStep(), 1);
  EXPECT_EQ(slider->pageStep(), 5);
  auto* shown = dialog.findChild<QLabel*>(QStringLiteral("lblMaxResultsValue"));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text(), "50,000 files");
  slider->setValue(7000);
  EXPECT_EQ(model.dialog.sldMaxResults, 7000);  // the widgets mirror the model
  EXPECT_EQ(shown->text(), "7,000 files");
  // PageUp moves by the page step of 5, so 7000 becomes 7005.
  QTest::keyClick(slider, Qt::Key_PageUp);
  EXPECT_EQ(shown->text(), "7,005 files");
  // With no accuracy chosen in the model, redrawing the dialog must leave all four accuracy
  // options unchecked.
  model.dialog.accuracy = settings::AccuracyOption::None;
  dialog.ShowModelState();
  for (const char* option : {"optLow", "optModerate", "optHigh", "optExact"}) {
    EXPECT_FALSE(dialog.findChild<QRadioButton*>(QString::fromLatin1(option))->isChecked());
  }
}

}  // namespace
}  // namespace veltrix::testing
