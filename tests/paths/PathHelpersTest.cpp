/*
 * Tests the path text helpers and the size and duration formatters. The text cases form a table of
 * labelled lambdas that the loop runs one by one under SCOPED_TRACE, so a failure names its call.
 * The other tests cover search-folder matching, the replacement of invalid UTF-8 bytes for
 * display, how FormatSize picks its unit and decimals, and FormatDuration's clock format.
 */
#include "paths/PathHelpers.h"

#include <gtest/gtest.h>

#include <functional>

#include "paths/Formatters.h"

namespace veltrix::paths {
namespace {

// The label serves only the trace; the lambda holds each call back until the loop runs it.
struct TextCase {
  const char* call;
  std::function<std::string()> run;
  std::string expected;
};

TEST(PathHelpers, TextHelpersSplitAtTheLastSeparatorAndDot) {
  // Only "/" separates, and only the last dot in the name part counts.
  // GetNameFromPath("/data/a.b.txt", false) drops ".txt" and keeps "a.b", while a dot in a folder
  // name or at the start of the name leaves the name whole. GetExtension returns the text after
  // the dot, whereas NameExtension keeps the dot and gives nothing for a dot file.
  const TextCase cases[] = {
      {"AddBackslash of a folder", [] { return AddBackslash("/data"); }, "/data/"},
      {"AddBackslash of a folder ending in /", [] { return AddBackslash("/data/"); }, "/data/"},
      {"AddBackslash of empty text", [] { return AddBackslash(""); }, "/"},
      {"GetFolderPart", [] { return GetFolderPart("/data/a.txt"); }, "/data/"},
      {"GetFolderPart without a folder", [] { return GetFolderPart("a.txt"); }, ""},
      {"GetFileNamePart", [] { return GetFileNamePart("/data/a.txt"); }, "a.txt"},
      {"GetFileNamePart of a folder", [] { return GetFileNamePart("/data/"); }, ""},
      {"GetFileNamePart without a folder", [] { return GetFileNamePart("a.txt"); }, ""},
      {"GetNameFromPath without extension", [] { return GetNameFromPath("/data/a.b.txt", false); }, "a.b"},
      {"GetNameFromPath with extension", [] { return GetNameFromPath("/data/a.b.txt", true); }, "a.b.txt"},
      {"GetNameFromPath without a folder", [] { return GetNameFromPath("a.txt", true); }, "a.txt"},
      {"GetNameFromPath of a name without a dot", [] { return GetNameFromPath("/my.dir/readme", false); }, "readme"},
      {"GetNameFromPath of a dot file", [] { return GetNameFromPath("/home/.bashrc", false); }, ".bashrc"},
      {"GetDotExtension", [] { return GetDotExtension("/data/photo.JPG"); }, ".JPG"},
      {"GetDotExtension reaches into a folder", [] { return GetDotExtension("/my.dir/readme"); }, ".dir/readme"},
      {"GetDotExtension without any dot", [] { return GetDotExtension("/data/readme"); }, "./data/readme"},
      {"GetExtension", [] { return GetExtension("/data/archive.tar.gz"); }, "gz"},
      {"GetExtension without a dot", [] { return GetExtension("/data/readme"); }, ""},
      {"GetExtension of a name ending in a dot", [] { return GetExtension("/data/name."); }, ""},
      {"NameExtension", [] { return NameExtension("archive.tar.gz"); }, ".gz"},
      {"NameExtension without a dot", [] { return NameExtension("readme"); }, ""},
      {"NameExtension of a dot file", [] { return NameExtension(".bashrc"); }, ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(c.run(), c.expected);
  }
}


TEST(PathHelpers, SearchFolderMatchIsExactAndNestingFollowsWholeNames) {
  const std::vector<std::string> folders{"/home/Data/"};
  // Membership is an exact, case-sensitive string match, so "/home/data/" is not in a list that
  // holds "/home/Data/".
  EXPECT_TRUE(IsInSearchFolders("/home/Data/", folders));
  EXPECT_FALSE(IsInSearchFolders("/home/data/", folders));
  EXPECT_TRUE(IsSameOrInside("/data/old/", "/data/"));
  EXPECT_TRUE(IsSameOrInside("/data/", "/data/"));
  // Both paths end in "/", so "/database/" does not begin with "/data/" and does not count as
  // inside it.
  EXPECT_FALSE(IsSameOrInside("/database/", "/data/"));
}

TEST(PathHelpers, DisplayPathReplacesOnlyInvalidBytes) {
  // A valid two-byte sequence is kept. The lone byte 0xE9 is not valid UTF-8 and becomes the three
  // bytes of U+FFFD, while the bytes around it stay.
  EXPECT_EQ(DisplayPath("/tmp/caf\xC3\xA9"), "/tmp/caf\xC3\xA9");
  EXPECT_EQ(DisplayPath("/tmp/caf\xE9.txt"), "/tmp/caf\xEF\xBF\xBD.txt");
}

TEST(Formatters, FormatSizePicksTheRowByBound) {
  // Below 1024 the count is shown in bytes, negatives included. 10239 bytes is 9.999 KB and shows
  // as "10.00 KB"; 15360 is 15 KB and shows one decimal; 1023999 is 999.999 KB yet shows as "999
  // KB". At 1024000 bytes, which is 1000 KB, the unit moves up: 1024000 / 1048576 gives "0.98 MB".
  const std::pair<ByteCount, const char*> cases[] = {
      {0, "0 bytes"},
      {1023, "1023 bytes"},
      {1024, "1.00 KB"},
      {10239, "10.00 KB"},
      {15360, "15.0 KB"},
      {524288, "512 KB"},
      {1023999, "999 KB"},
      {1024000, "0.98 MB"},
      {52428800, "50.0 MB"},
      {1048576000, "0.98 GB"},
      {1099511627776, "1.00 TB"},
      {-5, "-5 bytes"},
  };
  for (const auto& [size, expected] : cases) {
    SCOPED_TRACE(size);
    EXPECT_EQ(FormatSize(size), expected);
  }
  // The second argument sets the decimal separator: 1536 / 1024 = 1.5 gives "1,50 KB".
  EXPECT_EQ(FormatSize(1536, ','), "1,50 KB");
}

TEST(Formatters, FormatDurationShowsTwoDigitsAndCapsHours) {
  // Hours stop at 99. 360000 seconds is 100 hours and shows as 99:00:00, and 363599 adds 59
  // minutes and 59 seconds, which still show.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "00:00:00"}, {59, "00:00:59"}, {3661, "01:01:01"}, {360000, "99:00:00"}, {363599, "99:59:59"},
  };
  for (const auto& [seconds, expected] : cases) {
    SCOPED_TRACE(seconds);
    EXPECT_EQ(FormatDuration(seconds), expected);
  }
}

}  // namespace
}  // namespace veltrix::paths
