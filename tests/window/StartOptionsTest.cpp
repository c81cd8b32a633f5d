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
};

class StartRequestTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartRequestTest, ReadsTheWindowsOwnOptionsAndLeavesTheRestToQt) {
  std::vector<const char*> argv{"veltrix"};
  argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  EXPECT_EQ(ReadStartRequest(static_cast<int>(argv.size()), argv.data()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartRequestTest,
    ::testing::Values(StartCase{"Nothing", {}, StartRequest::OpenWindow},
                      StartCase{"QtOptionsOnly", {"-platform", "offscreen"}, StartRequest::OpenWindow},
                      StartCase{"Help", {"--help"}, StartRequest::ShowHelp},
                      StartCase{"ShortHelpAfterQtOptions", {"-platform", "xcb", "-h"}, StartRequest::ShowHelp},
                      StartCase{"FirstOneWins", {"--version", "--help"}, StartRequest::ShowVersion},
                      StartCase{"NothingAfterDoubleDash", {"--", "--version"}, StartRequest::OpenWindow},
                      StartCase{"OnlyWholeNames", {"--versions"}, StartRequest::OpenWindow}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST(StartTexts, VersionIsTheProjectVersion) {
  EXPECT_EQ(StartVersionText(), "veltrix " VELTRIX_VERSION "\n");
}

}  // namespace
}  // namespace veltrix::window
