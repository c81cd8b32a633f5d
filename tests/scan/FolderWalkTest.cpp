/*
 * Checks how the scanner's walk builds its file table. The folder-list helpers are tested for
 * merging nested search folders and for matching exclusions. RunScan with ScanStages::WalkOnly is
 * tested for which files get collected under the hidden, read-only and format filters, under
 * links, under limits on results and open files, and when folders are swapped during the walk.
 * Each FolderWalk test writes a tree in a temporary folder, runs the walk, and compares the
 * collected paths in table order together with the folder errors the recording observer saw.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "scan/FolderTables.h"
#include "scan/ScanTestSupport.h"
#include "support/TempTree.h"

namespace veltrix::scan {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using testing::CollectedPaths;
using testing::RequestFor;
using testing::ScanFixture;

TEST(FolderTables, NestedSearchFoldersKeepOnlyTheOutermost) {
  // /a/b/ lies inside /a/ and is dropped. /ab/ only shares a prefix with /a/, so it stays. The
  // repeated /c/d/ appears once, and the result comes out sorted.
  EXPECT_THAT(BuildEffectiveFolderList({"/a/b/", "/a/", "/ab/", "/c/d/", "/c/d/"}),
              ElementsAre("/a/", "/ab/", "/c/d/"));

  // The same table is filled twice, so the second build must replace the first build's contents
  // rather than add to them.
  FolderTable table(kFolderTableCapacity);
  // Without subfolders both folders are needed and both are kept; with subfolders, /a/ already
  // covers /a/b/.
  BuildSearchFolderTable({"/a/b/", "/a/"}, /*includeSubFolders=*/false, table);
  EXPECT_THAT(table.folders(), ElementsAre("/a/", "/a/b/"));
  BuildSearchFolderTable({"/a/b/", "/a/"}, /*includeSubFolders=*/true, table);
  EXPECT_THAT(table.folders(), ElementsAre("/a/"));
}

TEST(FolderTables, ExclusionCoversWholeFolderNamesExactly) {
  FolderTable excluded(kFolderTableCapacity);
  BuildExcludeFolderTable({"/a/Temp"}, excluded);
  EXPECT_TRUE(IsExcluded("/a/Temp/", excluded));
  EXPECT_TRUE(IsExcluded("/a/Temp/x/", excluded));
  // Matching works on whole folder names and is case-sensitive, so neither Temporary nor temp
  // counts as Temp.
  EXPECT_FALSE(IsExcluded("/a/Temporary/", excluded));
  EXPECT_FALSE(IsExcluded("/a/temp/", excluded));
}

class FolderWalk : public ::testing::Test {
 protected:
  veltrix::testing::TempTree tree;
  ScanFixture fixture;

  // Runs only the walk stage and returns the collected paths in table order.
  std::vector<std::string> Walk(ScanRequest request) {
    fixture.scanner.RunScan(request, fixture.observer, fixture.yielder, fixture.clock,
                            ScanStages::WalkOnly);
    return CollectedPaths(fixture.scanner.files());
  }
};

TEST_F(FolderWalk, NestedSearchFoldersAreWalkedOnceAndExclusionsSkipSubTrees) {
  const std::string top = tree.write("A/top.txt", "1");
  const std::string inner = tree.write("A/B/inner.txt", "2");
  const std::string deep = tree.write("A/B/C/deep.txt", "3");
  tree.write("A/Temp/skipped.txt", "4");
  const std::string similar = tree.write("A/Temporary/kept.txt", "5");

  ScanRequest request = RequestFor({tree.path("A/"), tree.path("A/B/")});
  request.excludeFolders = {tree.path("A/Temp/")};
  // The files come level by level: A, then A/B and A/Temporary, then A/B/C. A/B is walked once
  // though it is named twice, and A/Temp is skipped along with everything under it.
  EXPECT_THAT(Walk(request), ElementsAre(top, inner, similar, deep));

  request.includeSubFolders = false;
  // Without subfolders, only the two named folders give files.
  EXPECT_THAT(Walk(request), ElementsAre(top, inner));
}

TEST_F(FolderWalk, AnExcludedSearchFolderStillGivesItsOwnFiles) {
  const std::string own = tree.write("A/own.txt", "1");
  tree.write("A/sub/below.txt", "2");
  ScanRequest request = RequestFor({tree.path("A/")});
  // Excluding a search folder itself still lists that folder's own files, but not those of its
  // subfolders.
  request.excludeFolders = {tree.path("A/")};
  EXPECT_THAT(Walk(request), ElementsAre(own));
}

TEST_F(FolderWalk, MaxResultsStopsTheWalkWithTheLastFileKept) {
  for (int i = 0; i < 12; ++i) tree.write("f" + std::to_string(100 + i), "x");
  ScanRequest request = RequestFor({tree.folder()});
  // The walk stops at the fifth file, reports WalkEnd::MaxResults, and keeps that fifth file as
  // the last one, at index 4.
  request.settings.maxResults = 5;
  const auto outcome = fixture.scanner.RunScan(request, fixture.observer, fixture.yielder,
                                               fixture.clock, ScanStages::WalkOnly);
  EXPECT_EQ(outcome.walkEnd, WalkEnd::MaxResults);
  EXPECT_EQ(fixture.scanner.files().size(), 5u);
  EXPECT_EQ(fixture.scanner.files().LastIndex(), 4);
  EXPECT_EQ(fixture.observer.last.totalFiles, 5);
}

TEST_F(FolderWalk, HiddenAndReadOnlyFilesOnlyWhenAsked) {
  const std::string plain = tree.write("plain.txt", "1");
  const std::string hidden = tree.write(".hidden.txt", "2");
  const std::string insideHidden = tree.write(".cache/inside.txt", "3");
  const std::string readOnly = tree.write("locked.txt", "4");
  ::chmod(readOnly.c_str(), 0444);

  ScanRequest request = RequestFor({tree.folder()});
  // By default the hidden file, the file inside the hidden folder and the read-only file are all
  // left out.
  EXPECT_THAT(Walk(request), ElementsAre(plain));
  request.settings.searchHidden = true;
  EXPECT_THAT(Walk(request), UnorderedElementsAre(plain, hidden, insideHidden));
  request.settings.searchReadOnly = true;
  EXPECT_THAT(Walk(request), UnorderedElementsAre(plain, hidden, insideHidden, readOnly));
}

TEST_F(FolderWalk, LinksAreNeverFollowedAndAHardLinkIsOneFile) {
  const std::string original = tree.write("data/file.bin", "content");
  std::filesystem::create_symlink(original, tree.path("data/link-to-file"));
  std::filesystem::create_directory_symlink(tree.path("data"), tree.path("data/loop"));
  std::filesystem::create_directory_symlink(tree.root(), tree.path("up"));
  std::filesystem::create_hard_link(original, tree.path("data/second-name.bin"));

  // Symlinks to files and to folders are skipped, and the two hard-linked names count as one file,
  // with either name kept.
  const auto collected = Walk(RequestFor({tree.folder()}));
  ASSERT_EQ(collected.size(), 1u);
  EXPECT_TRUE(collected[0] == original || collected[0] == tree.path("data/second-name.bin"));
}

TEST_F(FolderWalk, ASearchFolderGivenThroughALinkIsWalked) {
  const std::string file = tree.write("real/file.txt", "1");
  std::filesystem::create_directory_symlink(tree.path("real"), tree.path("alias"));
  // A search folder given as a symlink is followed, and its files keep the link's path.
  EXPECT_THAT(Walk(RequestFor({tree.path("alias/")})), ElementsAre(tree.path("alias/file.txt")));
}

TEST_F(FolderWalk, NamesThatAreNotUtf8AreCollectedByTheirBytes) {
  const std::string name = "caf\xE9.txt";
  // The name's bytes go into the table unchanged.
  const std::string path = tree.write(name, "bytes");
  EXPECT_THAT(Walk(RequestFor({tree.folder()})), ElementsAre(path));
}

TEST_F(FolderWalk, ASearchFolderThatVanishedAddsNothingAndSaysNothingButAFileInItsPlaceIsReported) {
  const std::string kept = tree.write("ok/file.txt", "1");
  tree.write("plain", "not a folder");
  // A missing folder gives no error, while a regular file named as a folder gives one, and the
  // remaining folder is still walked.
  Walk(RequestFor({tree.path("gone/"), tree.path("plain/"), tree.path("ok/")}));
  EXPECT_THAT(CollectedPaths(fixture.scanner.files()), ElementsAre(kept));
  ASSERT_EQ(fixture.observer.folderErrors.size(), 1u);
  EXPECT_THAT(fixture.observer.folderErrors[0], ::testing::HasSubstr("plain/"));
}

TEST_F(FolderWalk, FormatCategoryLimitsTheFiles) {
  const std::string song = tree.write("song.MP3", "1");
  tree.write("notes.txt", "2");
  ScanRequest request = RequestFor({tree.folder()});
  // Category 5 admits song.MP3 but not notes.txt; with 42, nothing is collected.
  request.formatCategory = 5;
  EXPECT_THAT(Walk(request), ElementsAre(song));
  request.formatCategory = 42;
  EXPECT_THAT(Walk(request), IsEmpty());
}

TEST_F(FolderWalk, AFolderSwappedForALinkWhileQueuedIsNeverFollowed) {
  const std::string outside = tree.write("outside/copy.txt", "secret");
  const std::string kept = tree.write("tree/a/keep.txt", "1");
  tree.write("tree/zz/copy.txt", "mine");
  ScanRequest request = RequestFor({tree.path("tree/")});
  bool swapped = false;
  // Just before tree/zz/ is opened, it is replaced by a symlink to outside/. The walk must notice
  // the change, report it as now a symbolic link, and collect nothing from outside/.
  request.beforeFolderOpen = [&](std::string_view folder) {
    if (swapped || folder != tree.path("tree/zz/")) return;
    std::filesystem::rename(tree.path("tree/zz"), tree.path("tree/zz.old"));
    std::filesystem::create_directory_symlink("../outside", tree.path("tree/zz"));
    swapped = true;
  };
  EXPECT_THAT(Walk(request), ElementsAre(kept));
  ASSERT_TRUE(swapped);
  ASSERT_EQ(fixture.observer.folderErrors.size(), 1u);
  EXPECT_THAT(fixture.observer.folderErrors[0], ::testing::HasSubstr("tree/zz/: now a symbolic link"));
  (void)outside;
}

TEST_F(FolderWalk, AFolderSwappedForAnotherRealFolderIsRefusedToo) {
  const std::string kept = tree.write("tree/a/keep.txt", "1");
  tree.write("tree/zz/copy.txt", "mine");
  tree.write("other/stranger.txt", "not listed");
  ScanRequest request = RequestFor({tree.path("tree/")});
  // This time the replacement is a real folder, so telling it apart needs more than a link check.
  // The swap happens only once, because other/ no longer exists afterwards.
  request.beforeFolderOpen = [&](std::string_view folder) {
    if (folder != tree.path("tree/zz/") || !std::filesystem::exists(tree.path("other"))) return;
    std::filesystem::rename(tree.path("tree/zz"), tree.path("zz.old"));
    std::filesystem::rename(tree.path("other"), tree.path("tree/zz"));
  };
  EXPECT_THAT(Walk(request), ElementsAre(kept));
  EXPECT_EQ(fixture.observer.folderErrors.size(), 1u);
}

TEST_F(FolderWalk, ASearchFolderNamedThroughALinkIsFollowedThereOnly) {
  const std::string inside = tree.write("real/a.txt", "1");
  tree.write("elsewhere/b.txt", "2");
  std::filesystem::create_directory_symlink("real", tree.path("named"));
  // real/deeper is a link below the named folder and is not followed, so b.txt stays out.
  std::filesystem::create_directory_symlink("../elsewhere", tree.path("real/deeper"));
  EXPECT_THAT(Walk(RequestFor({tree.path("named/")})), ElementsAre(tree.path("named/a.txt")));
  (void)inside;
}

TEST_F(FolderWalk, AnExcludedFolderReachedUnderAnotherNameIsStillLeftOut) {
  tree.write("h/a/one.txt", "1");
  tree.write("h/b/two.txt", "2");
  std::filesystem::create_directory_symlink("h", tree.path("hlink"));
  ScanRequest request = RequestFor({tree.path("hlink/")});
  // The excluded folder is named by its real path while the walk reaches it as hlink/b/, and it is
  // still left out.
  request.excludeFolders = {tree.path("h/b/")};
  EXPECT_THAT(Walk(request), ElementsAre(tree.path("hlink/a/one.txt")));
}

TEST_F(FolderWalk, ADeepWideTreeWalksUnderALowOpenFileLimit) {
  // Many queued folders at each level: the walk must not hold one descriptor
  // per queued folder.
  std::string deep;
  int expected = 0;
  // Six levels of 40 side folders each give 240 files, all walked under a limit of 32 open
  // descriptors without a single folder error.
  for (int level = 0; level < 6; ++level) {
    deep += "level" + std::to_string(level) + "/";
    for (int k = 0; k < 40; ++k) {
      tree.write(deep + "side" + std::to_string(k) + "/f.txt", "x");
      ++expected;
    }
  }
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit tight = saved;
  tight.rlim_cur = 32;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  // The limit is restored right after the walk and before any check, so a failed expectation
  // cannot leave it lowered.
  const auto collected = Walk(RequestFor({tree.folder()}));
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(static_cast<int>(collected.size()), expected);
  EXPECT_THAT(fixture.observer.folderErrors, IsEmpty());
}

TEST_F(FolderWalk, TheTableIsTheSameHoweverManyThreadsListTheFolders) {
  // Folders are listed ahead on helper threads but taken in order.
  for (int a = 0; a < 12; ++a) {
    for (int b = 0; b < 6; ++b) {
      const std::string folder = "a" + std::to_string(a) + "/b" + std::to_string(b) + "/";
      tree.write(folder + "one.txt", "1");
      tree.write(folder + "two.txt", "22");
    }
    tree.write("a" + std::to_string(a) + "/top.txt", "3");
  }
  // A folder with no permissions is reported as an error, and its two files are missing from the
  // table unless the test runs as root.
  ASSERT_EQ(::chmod(tree.path("a5/b2").c_str(), 0), 0);  // unreadable, reported in its place
  std::vector<std::vector<std::string>> tables, errors;
  // The same tree is walked with 1, 2 and 4 threads, and the tables and folder errors must match
  // exactly.
  for (int threads : {1, 2, 4}) {
    ScanRequest request = RequestFor({tree.folder()});
    request.readingThreads = threads;
    tables.push_back(Walk(request));
    errors.push_back(fixture.observer.folderErrors);
    fixture.observer.folderErrors.clear();
  }
  ::chmod(tree.path("a5/b2").c_str(), 0755);
  // 12 top folders, each with 6 subfolders of two files plus one top file, give 12 × 13 files,
  // less the 2 in a5/b2 when not running as root.
  EXPECT_EQ(tables[0].size(), ::geteuid() == 0 ? 12u * 13 : 12u * 13 - 2);
  EXPECT_EQ(tables[1], tables[0]);
  EXPECT_EQ(tables[2], tables[0]);
  EXPECT_EQ(errors[1], errors[0]);
  EXPECT_EQ(errors[2], errors[0]);
}

}  // namespace
}  // namespace veltrix::scan
