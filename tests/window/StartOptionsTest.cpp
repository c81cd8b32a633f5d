/*
 * Checks how ReadStartArguments splits a command line into what the window should do, the folders
 * to open and the first option it does not know, while stepping over Qt's own options and their
 * values. Each StartCase lists the arguments after the program name, and the parameterised test
 * puts "veltrix" in front and compares all three results. The cases set the rules: the first help
 * or version request wins, help still wins after an unknown option, "--" makes every later
 * argument a folder, and a Qt option name must match as a whole.
 */
#include "window/StartOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildInfo.h"

namespace veltrix::window {
namespace {

struct StartCase {
  const char* name;
  std::vector<const char*> arguments;  // after the program's name
  StartRequest expected;
  // Folders expected in command-line order; empty when none are given.
  std::vector<std::string> folders = {};
  // The unrecognised argument as typed, or empty when every option was known.
  std::string badOption = {};
};

class StartArgumentsTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartArgumentsTest, ReadsTheWindowsOwnOptionsFoldersAndLeavesQtsToQt) {
  // argv[0] is the program's name, as on a real command line, so the reader has to skip it.
  std::vector<const char*> argv{"veltrix"};
  argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  // argc is the vector's size cast to int, to match the signature that main has.
  const StartArguments read = ReadStartArguments(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(read.request, GetParam().expected);
  EXPECT_EQ(read.folders, GetParam().folders);
  EXPECT_EQ(read.badOption, GetParam().badOption);
}

// The name lambda at the end makes each case's name the test's name, so a failure shows which case
// broke.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartArgumentsTest,
    ::testing::Values(
        StartCase{"Nothing", {}, StartRequest::OpenWindow},
        StartCase{"QtOptionsOnly", {"-platform", "offscreen"}, StartRequest::OpenWindow},
        StartCase{"QtOptionsInTheirOtherForms",
                  {"--style=Fusion", "-reverse", "-qwindowtitle", "T", "-stylesheet=a.qss"},
                  StartRequest::OpenWindow},
        StartCase{"Help", {"--help"}, StartRequest::ShowHelp},
        StartCase{"ShortHelpAfterQtOptions", {"-platform", "xcb", "-h"}, StartRequest::ShowHelp},
        StartCase{"FirstOneWins", {"--version", "--help"}, StartRequest::ShowVersion},
        StartCase{"HelpWinsOverALaterUnknownOption", {"--help", "--bogus"}, StartRequest::ShowHelp},
        StartCase{"HelpAfterAnUnknownOptionStillHelps", {"--bogus", "-h"}, StartRequest::ShowHelp},
        StartCase{"FoldersInTheirOrder",
                  {"/srv/photos", "-platform", "offscreen", "docs", "-"},
                  StartRequest::OpenWindow,
                  {"/srv/photos", "docs", "-"}},
        StartCase{"AValueOfAQtOptionIsNoFolder", {"-style", "Fusion"}, StartRequest::OpenWindow},
        StartCase{"EverythingAfterDoubleDashIsAFolder",
                  {"--", "--version", "-x"},
                  StartRequest::OpenWindow,
                  {"--version", "-x"}},
        StartCase{"UnknownLongOption", {"--versions"}, StartRequest::BadOption, {}, "--versions"},
        StartCase{"UnknownShortOptionAmongFolders",
                  {"a", "-x", "b"},
                  StartRequest::BadOption,
                  {"a", "b"},
                  "-x"},
        StartCase{"QtOptionNamesAreWhole", {"-platforms", "x"}, StartRequest::BadOption, {"x"},
                  "-platforms"}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST(StartTexts, VersionIsTheProjectVersionAndHelpNamesFolders) {
  // The version text is the program name, VELTRIX_VERSION from BuildInfo.h and a newline.
  EXPECT_EQ(StartVersionText(), "veltrix " VELTRIX_VERSION "\n");
  // The help text only has to begin with the usage line; rfind from position 0 checks for a
  // prefix.
  EXPECT_EQ(StartHelpText().rfind("Usage: veltrix [OPTION]... [FOLDER]...\n", 0), 0u);
  EXPECT_EQ(BadOptionText("-x"), "veltrix: unknown option '-x'\n");
}

}  // namespace
}  // namespace veltrix::window
