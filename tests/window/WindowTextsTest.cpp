/*
 * Checks where the program looks for its HTML guide and how a file path becomes a file URL.
 * ResolveGuidePath is tried against a temporary tree that has neither candidate file, then one,
 * then both.
 */
#include "window/WindowTexts.h"

#include <gtest/gtest.h>

#include "support/TempTree.h"

namespace veltrix::window {
namespace {

TEST(GuideAddress, PrefersTheInstalledGuideThenTheSourceTree) {
  testing::TempTree tree;
  const std::filesystem::path executable = tree.path("prefix/bin/veltrix");
  const std::filesystem::path sourceRoot = tree.path("source");
  const std::string installed = tree.path("prefix/share/doc/veltrix/guide.html");
  const std::string inSource = tree.path("source/docs/guide.html");

  // With no guide anywhere, the installed path is returned: share/doc/veltrix/guide.html under the
  // prefix that holds bin.
  EXPECT_EQ(ResolveGuidePath(executable, sourceRoot), installed) << "neither exists";
  tree.write("source/docs/guide.html", "<html></html>");
  EXPECT_EQ(ResolveGuidePath(executable, sourceRoot), inSource);
  tree.write("prefix/share/doc/veltrix/guide.html", "<html></html>");
  // Once both exist, the installed copy wins over the source tree's.
  EXPECT_EQ(ResolveGuidePath(executable, sourceRoot), installed);
}

TEST(GuideAddress, FileUrlsEncodeWhatAUrlCannotCarry) {
  // Space and '#' become %20 and %23, and every byte of a non-ASCII name is percent-encoded on its
  // own.
  EXPECT_EQ(FileUrl("/opt/My Apps/guide#1.html"), "file:///opt/My%20Apps/guide%231.html");
  EXPECT_EQ(FileUrl("/usr/share/\xC3\xA9t\xC3\xA9.html"), "file:///usr/share/%C3%A9t%C3%A9.html");
}

TEST(GuideAddress, TheRunningProgramFindsAFileUrl) {
  // In the running test binary both links point at the same local file URL.
  EXPECT_EQ(TutorialsUrl().rfind("file:///", 0), 0u);
  EXPECT_EQ(ProductPageUrl(), TutorialsUrl());
}

TEST(FrameTexts, VersionLabelNamesTheProgram) {
  EXPECT_EQ(SoftwareVersionText().rfind("Veltrix ", 0), 0u);
  EXPECT_GT(SoftwareVersionText().size(), std::string("Veltrix ").size());
}

}  // namespace
}  // namespace veltrix::window
