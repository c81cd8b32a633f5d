#include "scan/ScanTables.h"

#include <gtest/gtest.h>

namespace veltrix::scan {
namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

TEST(FilePath, OrderIsThatOfTheJoinedPaths) {
  const struct {
    FilePath a, b;
  } cases[] = {
      {{"/a/", "x"}, {"/a/b/", "c"}},  // "/a/x" > "/a/b/c" though "/a/" < "/a/b/"
      {{"/a/", "b"}, {"/a/", "c"}},
      {{"/a/", "bc"}, {"/a/b", "c"}},
      {{"/a/", "b"}, {"/a/", "b"}},
      {{"/z/", ""}, {"/a/", "zzz"}},
      {{"/a/", "\xE9"}, {"/a/", "e"}},  // bytes compare unsigned
  };
  for (const auto& c : cases) {
    const std::string a = c.a.Joined(), b = c.b.Joined();
    SCOPED_TRACE(a + " vs " + b);
    EXPECT_EQ(Sign(CompareJoined(c.a, c.b)), Sign(a.compare(b)));
    EXPECT_EQ(Sign(CompareJoined(c.b, c.a)), Sign(b.compare(a)));
  }
}

TEST(FileTable, KeepsEachFolderOnceAndSortsBySizeThenPath) {
  FileTable table(10);
  ASSERT_TRUE(table.Add("/b/", "one", 5));
  ASSERT_TRUE(table.Add("/b/", "two", 3));
  ASSERT_TRUE(table.Add("/a/", "three", 5));
  EXPECT_EQ(table.Path(0).folder.data(), table.Path(1).folder.data());
  table.SortBySizeThenPath();
  EXPECT_EQ(table.Path(0).Joined(), "/b/two");
  EXPECT_EQ(table.Path(1).Joined(), "/a/three");
  EXPECT_EQ(table.Path(2).Joined(), "/b/one");

  FileTable small(2);
  EXPECT_TRUE(small.Add("/", "a", 1));
  EXPECT_TRUE(small.Add("/", "b", 1));
  EXPECT_FALSE(small.Add("/", "c", 1));
  EXPECT_EQ(small.LastIndex(), 1);
}

}  // namespace
}  // namespace veltrix::scan
