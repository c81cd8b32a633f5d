// Paths the user or the program named: what they lead to, whole named files
// read back, and folders made under held handles, never through a link.

#include "platform/NamedPaths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/TempTree.h"

namespace veltrix::platform {
namespace {

namespace fs = std::filesystem;

TEST(NamedPaths, LookingAtANameTellsWhatItLeadsTo) {
  testing::TempTree tree;
  const std::string file = tree.write("file", "four");
  const std::string folder = tree.mkdir("folder");
  // One link to a file, one link to nothing, and a fifo, so each entry kind appears.
  fs::create_symlink(file, tree.path("to-file"));
  fs::create_symlink(tree.path("gone"), tree.path("to-nothing"));
  ASSERT_EQ(::mkfifo(tree.path("fifo").c_str(), 0600), 0);

  struct Case {
    std::string name;
    FinalLink link;
    int error;  // 0: found, as `kind`
    EntryKind kind;
    bool exists;        // PathExists
    bool folderExists;  // FolderExists
  };
  // The link to nothing fails with ENOENT when followed, yet PathExists is expected to report it,
  // since the link itself exists. "file/below" fails with ENOTDIR because a file is used as a
  // folder.
  const Case cases[] = {
      {"file", FinalLink::Follow, 0, EntryKind::File, true, false},
      {"folder", FinalLink::Follow, 0, EntryKind::Folder, true, true},
      {"to-file", FinalLink::Follow, 0, EntryKind::File, true, false},
      {"to-file", FinalLink::Keep, 0, EntryKind::Link, true, false},
      {"to-nothing", FinalLink::Follow, ENOENT, {}, true, false},
      {"to-nothing", FinalLink::Keep, 0, EntryKind::Link, true, false},
      {"fifo", FinalLink::Follow, 0, EntryKind::Other, true, false},
      {"missing", FinalLink::Keep, ENOENT, {}, false, false},
      {"file/below", FinalLink::Follow, ENOTDIR, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (c.link == FinalLink::Keep ? " (link kept)" : ""));
    const FsResult<NamedEntry> entry = LookAtNamed(tree.path(c.name), c.link);
    if (c.error != 0) {
      ASSERT_FALSE(entry);
      EXPECT_EQ(entry.error().code, c.error);
    } else {
      ASSERT_TRUE(entry);
      EXPECT_EQ(entry->kind, c.kind);
    }
    EXPECT_EQ(PathExists(tree.path(c.name)), c.exists);
    EXPECT_EQ(FolderExists(tree.path(c.name)), c.folderExists);
  }
  // Looked at with the default link mode. "four" is 4 bytes.
  EXPECT_EQ(LookAtNamed(file)->stamp.size, 4);
  // An empty path names nothing, so neither check holds.
  EXPECT_FALSE(PathExists(""));
  EXPECT_FALSE(FolderExists(""));
  (void)folder;
}

TEST(NamedPaths, MakeFoldersMakesWhatIsMissingAndNeverGoesThroughALinkBelowTheNamedFolder) {
  testing::TempTree tree;
  const std::string elsewhere = tree.mkdir("elsewhere");
  tree.mkdir("target");
  // The link inside "target" leads to "elsewhere". Anything made through it would show up there.
  fs::create_symlink(elsewhere, tree.path("target/link"));
  tree.write("target/file", "x");
  fs::create_symlink(tree.path("target"), tree.path("named-link"));

  struct Case {
    std::string named;
    std::string below;
    int error;           // 0: made
    std::string folder;  // what must be a folder afterwards
  };
  // Doubled slashes and "." parts collapse. In the "named-link" case the named part follows links,
  // but anything below it must not.
  const Case cases[] = {
      {"target", "", 0, "target"},
      {"new/a/b/", "", 0, "new/a/b"},
      {"new2//a/./b", "", 0, "new2/a/b"},
      {"target", "x/y/", 0, "target/x/y"},
      {"named-link/made", "in/", 0, "target/made/in"},  // a named path is taken as named, links and all
      {"target", "link/x/", ENOTDIR, ""},  // O_NOFOLLOW with O_DIRECTORY: a link is no folder
      {"target", "file/x/", ENOTDIR, ""},
      {"target/file/x", "", ENOTDIR, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named + " + " + c.below);
    const FsStatus made = MakeFolders(tree.path(c.named), c.below);
    if (c.error != 0) {
      ASSERT_FALSE(made);
      EXPECT_EQ(made.error().code, c.error);
    } else {
      EXPECT_TRUE(made) << made.error().SystemText();
      // symlink_status ensures a link to a folder would not count as the folder made.
      EXPECT_TRUE(fs::is_directory(fs::symlink_status(tree.path(c.folder))));
    }
  }
  // Even the cases refused with ENOTDIR must have created nothing under the linked folder.
  EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing was made through the link";
}

TEST(NamedPaths, MakeFoldersGivesNewFoldersTheModeAsked) {
  testing::TempTree tree;
  // Under umask 022, a folder asked for with mode 0777 would get 0755. Expecting 0700 on both
  // levels shows the intermediate folder gets the asked mode too.
  const mode_t old = ::umask(022);
  const FsStatus made = MakeFolders(tree.path("private/data"), {}, 0700);
  ::umask(old);
  ASSERT_TRUE(made);
  for (const char* folder : {"private", "private/data"}) {
    struct stat st {};
    ASSERT_EQ(::stat(tree.path(folder).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
}

TEST(NamedPaths, ReadingANamedFileTakesOnlyARegularFileOfBoundedSize) {
  testing::TempTree tree;
  tree.write("small", "12345");
  tree.mkdir("folder");
  ASSERT_EQ(::mkfifo(tree.path("fifo").c_str(), 0600), 0);
  fs::create_symlink(tree.path("small"), tree.path("link"));

  struct Case {
    const char* name;
    std::size_t limit;
    int error;
  };
  // A limit of 4 against 5 bytes gives EFBIG, and the link is followed to "small". The fifo is
  // refused with EINVAL instead of being opened.
  const Case cases[] = {
      {"small", 5, 0}, {"link", 5, 0},         {"small", 4, EFBIG}, {"folder", 5, EISDIR},
      {"fifo", 5, EINVAL} /* never waits for a writer */, {"missing", 5, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FsResult<std::string> read = ReadNamedFile(tree.path(c.name), c.limit);
    if (c.error == 0) {
      ASSERT_TRUE(read);
      EXPECT_EQ(*read, "12345");
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().code, c.error);
    }
  }
}

TEST(NamedPaths, ARelativePathIsTakenFromTheCurrentFolder) {
  // The expected paths are built from this, so the test holds whatever the current folder is.
  const std::string current = CurrentFolder().value();
  EXPECT_EQ(AbsolutePath("a/b").value(), current + "/a/b");
  // An absolute path comes back unchanged, its "." kept.
  EXPECT_EQ(AbsolutePath("/x/./y").value(), "/x/./y");
  // An empty path gives the current folder itself.
  EXPECT_EQ(AbsolutePath("").value(), current);
}

}  // namespace
}  // namespace veltrix::platform
