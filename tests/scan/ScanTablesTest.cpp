/*
 * Checks the scan tables. CompareJoined must order two FilePaths as their joined strings would
 * order, whatever the split between folder and name. FileTable must store each folder once, sort
 * by size and then joined path, refuse files past its capacity and keep sub-folder paths relative
 * to the root. Each file's record must carry the root's identity and the file's own stamp. The
 * last test fills a table far past its first allocation to check that growth loses nothing.
 */
#include "scan/ScanTables.h"

#include <gtest/gtest.h>

namespace veltrix::scan {
namespace {

// std::string::compare promises only a sign, so both results are reduced to -1, 0 or 1 before they
// are compared.
int Sign(int value) { return (value > 0) - (value < 0); }

// Only the folder and name text vary between cases; the other two fields are fixed.
FilePath Path(std::string_view folder, std::string_view name) { return {folder, name, UINT32_MAX, {}}; }

TEST(FilePath, OrderIsThatOfTheJoinedPaths) {
  const struct {
    FilePath a, b;
  } cases[] = {
      {Path("/a/", "x"), Path("/a/b/", "c")},  // "/a/x" > "/a/b/c" though "/a/" < "/a/b/"
      {Path("/a/", "b"), Path("/a/", "c")},
      {Path("/a/", "bc"), Path("/a/b", "c")},
      {Path("/a/", "b"), Path("/a/", "b")},
      {Path("/z/", ""), Path("/a/", "zzz")},
      {Path("/a/", "\xE9"), Path("/a/", "e")},  // bytes compare unsigned
  };
  for (const auto& c : cases) {
    const std::string a = c.a.Joined(), b = c.b.Joined();
    SCOPED_TRACE(a + " vs " + b);
    // Both argument orders are checked, so a result that is not symmetric would also fail.
    EXPECT_EQ(Sign(CompareJoined(c.a, c.b)), Sign(a.compare(b)));
    EXPECT_EQ(Sign(CompareJoined(c.b, c.a)), Sign(b.compare(a)));
  }
}

// Stamps that differ only in size, so the sort order depends on size and path alone.
platform::FileStamp SizeOnly(std::int64_t size) { return {{1, 1}, size, 0, 0}; }

TEST(FileTable, KeepsEachFolderOnceAndSortsBySizeThenPath) {
  FileTable table(10);
  const std::uint32_t b = table.AddRoot("/b/");
  const std::uint32_t a = table.AddRoot("/a/");
  ASSERT_TRUE(table.Add(b, "one", SizeOnly(5)));
  ASSERT_TRUE(table.Add(b, "two", SizeOnly(3)));
  ASSERT_TRUE(table.Add(a, "three", SizeOnly(5)));
  // Two files in /b/ point at the same folder text, so a folder added once is stored once.
  EXPECT_EQ(table.Path(0).folder.data(), table.Path(1).folder.data());
  // Sizes are 3, 5 and 5; the tie at 5 is broken by path, and "/a/three" sorts before "/b/one".
  table.SortBySizeThenPath();
  EXPECT_EQ(table.Path(0).Joined(), "/b/two");
  EXPECT_EQ(table.Path(1).Joined(), "/a/three");
  EXPECT_EQ(table.Path(2).Joined(), "/b/one");

  FileTable small(2);
  const std::uint32_t root = small.AddRoot("/");
  EXPECT_TRUE(small.Add(root, "a", SizeOnly(1)));
  EXPECT_TRUE(small.Add(root, "b", SizeOnly(1)));
  // A table built with 2 accepts two files and refuses the third, leaving LastIndex at 1.
  EXPECT_FALSE(small.Add(root, "c", SizeOnly(1)));
  EXPECT_EQ(small.LastIndex(), 1);
}

TEST(FileTable, SubFoldersKnowTheirPathBelowTheSearchFolderAndTheRecordSaysHowToReachAFile) {
  FileTable table(10);
  const std::uint32_t root = table.AddRoot("/data/");
  table.SetFolderIdentity(root, {7, 70});
  const std::uint32_t photos = table.AddFolder(root, "photos", {7, 71});
  const std::uint32_t year = table.AddFolder(photos, "2024", {7, 72});
  EXPECT_EQ(table.Folder(year).path, "/data/photos/2024/");
  EXPECT_EQ(table.RelativeFolder(year), "photos/2024/");
  EXPECT_EQ(table.RelativeFolder(root), "");
  ASSERT_TRUE(table.Add(year, "a.jpg", {{7, 99}, 12, 1000, 2000}));
  const platform::ScanRecord record = table.Record(0);
  // 6 is the length of "/data/", the part of the path that belongs to the root.
  EXPECT_EQ(record.rootLength, 6u);
  EXPECT_EQ(record.root, (platform::FileIdentity{7, 70}));
  EXPECT_TRUE(record.stamp.Unchanged({{7, 99}, 12, 1000, 2000}));
}

TEST(FileTable, GrowsWithoutLosingAnEntryAndKeepsTheDeviceOfAFileMountedOverAName) {
  // Capacity SIZE_MAX, so every Add below is expected to succeed.
  FileTable table(SIZE_MAX);
  const std::uint32_t root = table.AddRoot("/data/");
  table.SetFolderIdentity(root, {7, 70});
  constexpr int kFiles = 100000;  // several times the first allocation
  for (int i = 0; i < kFiles; ++i) {
    // File i gets size 100000 - i, so f99999 (size 1) sorts first among these and f0 (size 100000)
    // last.
    ASSERT_TRUE(table.Add(root, "f" + std::to_string(i), {{7, 1000u + i}, kFiles - i, i, i}));
  }
  ASSERT_TRUE(table.Add(root, "mounted", {{8, 5}, 0, 1, 2}));  // another device than its folder
  table.SortBySizeThenPath();
  ASSERT_EQ(table.size(), kFiles + 1u);
  // "mounted" has size 0 and sorts ahead of all others; its record keeps device 8, not its
  // folder's 7.
  EXPECT_EQ(table.Path(0).name, "mounted");
  EXPECT_EQ(table.Record(0).stamp.id, (platform::FileIdentity{8, 5}));
  EXPECT_EQ(table.Path(1).name, "f99999");
  EXPECT_TRUE(table.Record(1).stamp.Unchanged({{7, 1000u + 99999}, 1, 99999, 99999}));
  EXPECT_EQ(table.Path(kFiles).name, "f0");
}

}  // namespace
}  // namespace veltrix::scan
