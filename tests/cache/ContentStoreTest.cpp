/*
 * Tests a persistent SQLite digest cache that a scan consults through `request.cache`. A first
 * scan through a store reads every file and fills it, and a later scan takes digests from it
 * without reading. Other tests edit files so that size and modification time stay the same, forge
 * entries with raw SQL, hand the store broken or foreign database paths, empty it with `Forget`,
 * cap its size, and round-trip the entry blob format. Most tests end a store's scope, closing it,
 * before the next store or `ReadFigures` opens the same file.
 */
#include "cache/ContentStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "actions/RemovalCheck.h"
#include "platform/posix/PosixFileOperations.h"
#include "platform/posix/VolumeKey.h"
#include "scan/ScanTestSupport.h"
#include "support/TempTree.h"

namespace veltrix::cache {
namespace {

using scan::GroupMatch;
using scan::testing::Groups;
using scan::testing::RequestFor;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using veltrix::testing::TempTree;

/// Digests of files just written may be kept: a tree made by a test is
/// seconds old at most.
StoreLimits FreshTreeLimits() {
  // With a zero margin, a file is kept however recently it was written. The test that uses the
  // default limits shows that nothing from a fresh tree is kept under them.
  StoreLimits limits;
  limits.settledNs = 0;
  return limits;
}

struct CachedScan {
  scan::testing::ScanFixture fixture;
  scan::ScanOutcome outcome;
  std::vector<GroupMatch> matches;  // per group
};

// Runs one scan of `folder` with `cache` attached and records one match kind per group, taken from
// the first entry listed for it. This relies on entries coming group by group from group 0 upward:
// for groups 0, 0, 1 the size goes 0→1 at the first 0, the second 0 is skipped (1 > 0), and 1
// pushes again.
std::unique_ptr<CachedScan> Scan(const std::string& folder, scan::ContentCache* cache) {
  auto result = std::make_unique<CachedScan>();
  scan::ScanRequest request = RequestFor({folder});
  request.cache = cache;
  result->outcome = result->fixture.Run(request);
  for (const scan::DuplicateEntry& entry : result->fixture.scanner.duplicates().entries()) {
    if (static_cast<int>(result->matches.size()) <= entry.group) result->matches.push_back(entry.match);
  }
  return result;
}

class ContentStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // All four files are 6004 bytes, so size alone joins none of them out. `b/other.txt` differs
    // from the `one.txt` pair only at its end, and `c/head.txt` differs at its start, so exactly
    // one group {a/one, b/one} is expected.
    tree.write("a/one.txt", std::string(6000, 'x') + "same");
    tree.write("b/one.txt", std::string(6000, 'x') + "same");
    tree.write("b/other.txt", std::string(6000, 'x') + "diff");
    tree.write("c/head.txt", "other head" + std::string(5994, 'x'));
  }
  std::string CachePath() const { return data.path("cache.db"); }

  TempTree tree;
  TempTree data;
};

// The first scan misses on all four files and compares the pair byte for byte. The second finds
// all four in the store, reads nothing, and can only report the group as matched by digest.
TEST_F(ContentStoreTest, AnUnchangedTreeIsSettledWithoutReadingAndSaysSo) {
  const auto first = [&] {
    ContentStore store(CachePath(), FreshTreeLimits());
    return Scan(tree.folder(), &store);
  }();
  EXPECT_THAT(first->matches, ElementsAre(GroupMatch::Bytes));
  EXPECT_EQ(first->outcome.cache.misses, 4);
  EXPECT_EQ(first->outcome.progress.filesRead, 4);

  ContentStore store(CachePath(), FreshTreeLimits());
  const auto second = Scan(tree.folder(), &store);
  EXPECT_EQ(Groups(second->fixture.scanner.duplicates()), Groups(first->fixture.scanner.duplicates()));
  EXPECT_THAT(second->matches, ElementsAre(GroupMatch::Digest));
  EXPECT_EQ(second->outcome.cache.hits, 4);
  EXPECT_EQ(second->outcome.progress.filesRead, 0);
  EXPECT_THAT(second->fixture.observer.warnings, IsEmpty());

  std::string error;
  const auto figures = ContentStore::ReadFigures(CachePath(), error);
  ASSERT_TRUE(figures) << error;
  EXPECT_EQ(figures->entries, 4);
  EXPECT_EQ(figures->lastHits, 4);
  struct stat st {};
  ASSERT_EQ(stat(CachePath().c_str(), &st), 0);
  // The cache file must be readable and writable by its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "it names the user's files";
}

TEST_F(ContentStoreTest, ChangedFilesAreReadAgain) {
  {
    ContentStore store(CachePath(), FreshTreeLimits());
    Scan(tree.folder(), &store);
  }
  // Edited in place with its modification time put back: the change time moves.
  const std::string edited = tree.path("b/one.txt");
  struct stat before {};
  ASSERT_EQ(stat(edited.c_str(), &before), 0);
  // Rewriting moves the change time. Restoring access and modification times afterwards leaves
  // only ctime changed, so the store must compare ctime to notice. The new content equals
  // `b/other.txt`.
  tree.write("b/one.txt", std::string(6000, 'x') + "diff");
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, edited.c_str(), times, 0), 0);
  // Replaced by a rename: another inode with the same size and times.
  const std::string replaced = tree.path("c/head.txt");
  ASSERT_EQ(stat(replaced.c_str(), &before), 0);
  // Same size and same restored times as `c/head.txt`, but `rename` gives the path a new inode, so
  // the store must also compare inodes. Its content equals `a/one.txt`.
  const std::string replacement = tree.write("c/new.tmp", std::string(6000, 'x') + "same");
  const timespec replacedTimes[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, replacement.c_str(), replacedTimes, 0), 0);
  ASSERT_EQ(rename(replacement.c_str(), replaced.c_str()), 0);

  ContentStore store(CachePath(), FreshTreeLimits());
  const auto rescan = Scan(tree.folder(), &store);
  // Only `a/one.txt` and `b/other.txt` are unchanged. The groups re-form as {a/one, c/head} and
  // {b/one, b/other}, both settled by digest because each pairs a cached digest with a fresh one.
  EXPECT_EQ(rescan->outcome.cache.hits, 2);
  EXPECT_EQ(rescan->outcome.progress.filesRead, 2) << "only the two changed files";
  EXPECT_EQ(Groups(rescan->fixture.scanner.duplicates()),
            (std::vector<std::vector<std::string>>{{tree.path("a/one.txt"), replaced},
                                                   {edited, tree.path("b/other.txt")}}));
  EXPECT_THAT(rescan->matches, ElementsAre(GroupMatch::Digest, GroupMatch::Digest));
}

TEST_F(ContentStoreTest, FilesWrittenJustBeforeTheyWereReadAreNotKept) {
  {
    // Every file in the fixture tree was written within the default margin of being read, so none
    // may be stored.
    ContentStore store(CachePath());  // the real two-second margin
    Scan(tree.folder(), &store);
  }
  std::string error;
  const auto figures = ContentStore::ReadFigures(CachePath(), error);
  ASSERT_TRUE(figures) << error;
  EXPECT_EQ(figures->entries, 0);
}

/// Stores an entry for `path` claiming the given whole digest, as a forged
/// or stale cache would.
void Forge(const std::string& cachePath, const std::string& path, std::uint64_t digest) {
  // The entry is keyed as the store keys it: the folder path with a trailing slash, the volume key
  // from an open descriptor of that folder plus `st_dev`, and the bare file name. It carries the
  // file's real inode, size and nanosecond times so it passes the staleness checks.
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  const std::string volume = platform::VolumeKeyOf(fd, st.st_dev);
  close(fd);
  FileEntry entry{path.substr(folder.size()), st.st_ino, st.st_size,
                  st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec,
                  st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec, 30000, {}};
  // Head and whole digests are both set to the same value, so two forged files of equal size look
  // identical whatever their bytes.
  entry.digests.head = scan::Digest128{digest, digest};
  entry.digests.whole = scan::Digest128{digest, digest};
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(cachePath.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  // An existing row for the folder has its entries and volume replaced, so forging a second file
  // in an already stored folder overwrites the first forged entry.
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "INSERT INTO folders(path, volume, seen, files, entries) VALUES(?, ?, 30000, 1, ?) "
                               "ON CONFLICT(path) DO UPDATE SET entries = excluded.entries, volume = excluded.volume",
                               -1, &statement, nullptr),
            SQLITE_OK);
  const std::string blob = PackEntries({entry});
  sqlite3_bind_blob(statement, 1, folder.data(), static_cast<int>(folder.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(statement, 2, volume.data(), static_cast<int>(volume.size()), SQLITE_TRANSIENT);
  sqlite3_bind_blob(statement, 3, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

TEST_F(ContentStoreTest, AForgedEntryMakesADigestGroupThatNoRemovalTrusts) {
  TempTree two;
  // Both contents are 13 bytes, so only the forged digests join the two files.
  const std::string a = two.write("x/a.bin", "first content");
  const std::string b = two.write("y/b.bin", "other content");
  { ContentStore(CachePath(), FreshTreeLimits()).Load(scan::FileTable(1), {}, {}); }  // makes the schema
  Forge(CachePath(), a, 42);
  Forge(CachePath(), b, 42);

  ContentStore store(CachePath(), FreshTreeLimits());
  const auto scanned = Scan(two.folder(), &store);
  ASSERT_THAT(Groups(scanned->fixture.scanner.duplicates()), ElementsAre(ElementsAre(a, b)));
  EXPECT_THAT(scanned->matches, ElementsAre(GroupMatch::Digest));

  platform::PosixFileOperations files;
  actions::RemovalChecker checker(files, [] { return true; });
  std::vector<actions::GroupMember> group;
  for (const scan::DuplicateEntry& entry : scanned->fixture.scanner.duplicates().entries()) {
    group.push_back({{entry.path, entry.record}, false, false});
  }
  // Only the second member is marked for removal, with index 0 left as the would-be keeper.
  group[1].removing = true;
  // Given a group matched only by digest, the checker compares the files again and refuses, since
  // their bytes differ.
  EXPECT_EQ(checker.Check(group, 1, GroupMatch::Digest).stay, platform::StayReason::NotDuplicate);
  // What the scan compared byte for byte itself is trusted as it stands.
  EXPECT_EQ(checker.Check(group, 1, GroupMatch::Bytes).keeper, 0u);
}

TEST_F(ContentStoreTest, ACacheThatCantBeUsedCostsOneWarningNotTheScan) {
  // Each unusable cache path must still let the scan find the one group and cost exactly one
  // warning. The text is returned, or an empty string, so a missing warning fails `HasSubstr`
  // instead of indexing an empty vector.
  const auto expectScanWithOneWarning = [&](const std::string& cachePath, const char* what) {
    SCOPED_TRACE(what);
    ContentStore store(cachePath, FreshTreeLimits());
    const auto scanned = Scan(tree.folder(), &store);
    EXPECT_THAT(Groups(scanned->fixture.scanner.duplicates()), SizeIs(1));
    EXPECT_THAT(scanned->fixture.observer.warnings, SizeIs(1));
    return scanned->fixture.observer.warnings.empty() ? std::string() : scanned->fixture.observer.warnings[0];
  };
  // Not a database: moved aside, and a new one started.
  {
    // 8192 bytes of filler are not an SQLite database. The store renames the file to `.old`,
    // starts afresh, and the next store opens the new file silently.
    std::ofstream(CachePath()) << std::string(8192, 'g');
    EXPECT_THAT(expectScanWithOneWarning(CachePath(), "corrupt"), HasSubstr("moved aside"));
    EXPECT_TRUE(std::filesystem::exists(CachePath() + ".old"));
    ContentStore again(CachePath(), FreshTreeLimits());
    EXPECT_THAT(Scan(tree.folder(), &again)->fixture.observer.warnings, IsEmpty());
  }
  // A FIFO is never opened (it would block), a link never followed.
  const std::string fifo = data.path("fifo/cache.db");
  data.mkdir("fifo");
  // The FIFO and the symlink are each checked in their own folder, so neither path collides with
  // the real cache file.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THAT(expectScanWithOneWarning(fifo, "FIFO"), HasSubstr("not a plain file"));
  const std::string link = data.path("link/cache.db");
  data.mkdir("link");
  ASSERT_EQ(symlink(CachePath().c_str(), link.c_str()), 0);
  EXPECT_THAT(expectScanWithOneWarning(link, "link"), HasSubstr("not a plain file"));
  // A data folder that can't be made.
  data.write("file", "x");
  // `file` is a regular file, so the folder below it can't be created. Only the warning count is
  // checked here.
  expectScanWithOneWarning(data.path("file/Veltrix/cache.db"), "no folder");
  // Another program's database, or a newer schema: kept aside too.
  {
    const std::string other = data.path("other/cache.db");
    data.mkdir("other");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    // A foreign table with a user_version the store did not write must be moved aside, not used or
    // overwritten.
    sqlite3_exec(db, "CREATE TABLE t(x); PRAGMA user_version=7", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_THAT(expectScanWithOneWarning(other, "other schema"), HasSubstr("moved aside"));
    EXPECT_TRUE(std::filesystem::exists(other + ".old"));
  }
}

TEST_F(ContentStoreTest, ForgetEmptiesIt) {
  {
    ContentStore store(CachePath(), FreshTreeLimits());
    Scan(tree.folder(), &store);
  }
  std::string error;
  // After `Forget` the file still opens for `ReadFigures` with no entries, and the next scan gets
  // no hits.
  ASSERT_TRUE(ContentStore::Forget(CachePath(), error)) << error;
  const auto figures = ContentStore::ReadFigures(CachePath(), error);
  ASSERT_TRUE(figures) << error;
  EXPECT_EQ(figures->entries, 0);
  ContentStore store(CachePath(), FreshTreeLimits());
  EXPECT_EQ(Scan(tree.folder(), &store)->outcome.cache.hits, 0);
}

TEST_F(ContentStoreTest, StaysBelowItsCapOldestFoldersFirst) {
  {
    ContentStore store(CachePath(), FreshTreeLimits());
    Scan(tree.folder(), &store);
  }
  StoreLimits tight = FreshTreeLimits();
  // Eviction must empty every folder row, yet the scan still finds its group and raises no
  // warning.
  tight.maxBytes = 1;  // below any database: every folder has to go
  {
    ContentStore store(CachePath(), tight);
    const auto scanned = Scan(tree.folder(), &store);
    EXPECT_THAT(Groups(scanned->fixture.scanner.duplicates()), SizeIs(1));
    EXPECT_THAT(scanned->fixture.observer.warnings, IsEmpty());
  }
  std::string error;
  const auto figures = ContentStore::ReadFigures(CachePath(), error);
  ASSERT_TRUE(figures) << error;
  EXPECT_EQ(figures->folders, 0);
}

TEST(FolderEntries, RoundTripsAndRefusesWhatItDidNotWrite) {
  // Fields are positional. `b`'s name holds a newline and a 0xff byte, so packing must carry
  // arbitrary name bytes.
  FileEntry a{"a", 1, 2, 3, 4, 5, {}};
  a.digests.whole = scan::Digest128{7, 8};
  FileEntry b{"b\n\xff", 9, 10, 11, 12, 13, {}};
  b.digests.head = scan::Digest128{1, 2};
  b.digests.tail = scan::Digest128{3, 4};
  const std::string blob = PackEntries({a, b});
  EXPECT_EQ(UnpackEntries(blob), (std::vector<FileEntry>{a, b}));
  // Unpacking refuses a blob cut short by one byte, entries not sorted by name, and a lone stray
  // byte. An empty list round-trips to an empty vector, not a refusal.
  EXPECT_FALSE(UnpackEntries(blob.substr(0, blob.size() - 1)));
  EXPECT_FALSE(UnpackEntries(PackEntries({b, a})));  // out of order
  EXPECT_FALSE(UnpackEntries("\x02"));
  EXPECT_EQ(UnpackEntries(PackEntries({})), std::vector<FileEntry>{});
}

}  // namespace
}  // namespace veltrix::cache
