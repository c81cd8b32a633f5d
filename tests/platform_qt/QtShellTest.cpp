/*
 * Tests QtShell against a fake xdg-open that is alone on PATH. The fake writes each argument it
 * gets to a file, one per line, and exits with a chosen code. The tests check three things: a
 * folder path full of shell signs arrives as one argument, a non-zero exit ends in exactly one
 * information dialog naming the target, and an opener missing from PATH makes OpenFolder fail with
 * a dialog at once.
 */
#include "platform/qt/QtShell.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

#include <string>

#include "support/ScriptedDialogs.h"
#include "support/QtApplication.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

namespace veltrix::platform {
namespace {

/// A PATH holding only a fake xdg-open that writes its arguments down and
/// ends with `exitCode`.
class FakeOpener {
 public:
  // tree_ is declared before path_, so it is built first and tree_.path is valid when path_ sets
  // PATH to the bin folder.
  explicit FakeOpener(int exitCode)
      : path_("PATH", tree_.path("bin")) {
    testing::EnsureQApplication();
    // Each argument is printed followed by a newline, so an argument with spaces or quotes gives
    // one line, while a path split by a shell would give several.
    const std::string script = tree_.write(
        "bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                            tree_.path("args") + "'\nexit " + std::to_string(exitCode) + "\n");
    ::chmod(script.c_str(), 0755);
  }
  // The opener runs on its own, so callers poll this with QTRY_COMPARE instead of reading it once.
  std::string Arguments() const { return testing::readFile(tree_.path("args")); }

 private:
  testing::TempTree tree_;
  testing::ScopedEnv path_;
};

TEST(QtShell, PassesTheFolderAsOneArgumentAndStaysQuietOnSuccess) {
  FakeOpener opener(0);
  ScriptedDialogs dialogs;
  QtShell shell(&dialogs);
  // The spaces, semicolon, $(...) and quotes would be split or run by any shell, so the single
  // exact line expected shows the path reached the opener as one untouched argument.
  ASSERT_TRUE(shell.OpenFolder("/tmp/a folder; with $(odd) 'signs'/"));
  QTRY_COMPARE(QString::fromStdString(opener.Arguments()), "/tmp/a folder; with $(odd) 'signs'/\n");
  // The opener's end has been answered once the shell lets go of its process.
  QTRY_VERIFY(QCoreApplication::instance()->findChildren<QProcess*>().isEmpty());
  EXPECT_TRUE(dialogs.informations.empty());
}

TEST(QtShell, AFailingOpenerIsToldNamingWhatCouldNotBeOpened) {
  FakeOpener opener(3);
  ScriptedDialogs dialogs;
  QtShell shell(&dialogs);
  shell.OpenUrl("https://example.com/guide");
  // A failing exit is only known once the process ends, hence polling until exactly one dialog has
  // appeared.
  QTRY_COMPARE(dialogs.informations.size(), std::size_t{1});
  EXPECT_NE(dialogs.informations[0].find("https://example.com/guide"), std::string::npos);
}

TEST(QtShell, AMissingOpenerIsToldAtOnce) {
  testing::TempTree empty;
  testing::ScopedEnv path("PATH", empty.path("nothing"));
  testing::EnsureQApplication();
  ScriptedDialogs dialogs;
  QtShell shell(&dialogs);
  // With PATH naming a folder that does not exist, nothing can be started, so the failure is
  // returned and the dialog is shown without any polling.
  EXPECT_FALSE(shell.OpenFolder("/tmp/"));
  ASSERT_EQ(dialogs.informations.size(), 1u);
  EXPECT_NE(dialogs.informations[0].find("/tmp/"), std::string::npos);
}

}  // namespace
}  // namespace veltrix::platform
