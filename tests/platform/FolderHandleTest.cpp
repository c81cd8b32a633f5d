// Folders reached through handles: what each way of opening one refuses, and
// the error it says so with.

#include "platform/posix/FolderHandle.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>

#include "support/TempTree.h"

namespace veltrix::platform {
namespace {

namespace fs = std::filesystem;

// All the cases are built in one table and checked in one loop, so every way of opening is held to
// the same test, and SCOPED_TRACE names whichever case fails.
TEST(FolderHandle, EachOpenRefusesWhatIsNotTheFolderItWasAskedForAndSaysWhy) {
  testing::TempTree tree;
  tree.mkdir("a/b");
  tree.write("a/file", "x");
  // The link leads to the folder "a/b". The named open is expected to follow it, while Child and
  // Beneath are expected to refuse it.
  fs::create_symlink(tree.path("a/b"), tree.path("a/link"));
  FsResult<FolderHandle> opened = FolderHandle::Open(tree.path("a"));
  ASSERT_TRUE(opened);
  // Moved out of the result so that `top` outlives the table below, where most cases open relative
  // to it.
  const FolderHandle top = std::move(opened.value());
  // This is the identity of the tree's own folder, not of "a". When it is passed as the expected
  // identity, Child and Beneath must fail with ESTALE, because `top` is a different folder.
  const FileIdentity other = FolderHandle::Open(tree.folder()).value().identity();

  // `error` is 0 where the open must succeed, an errno where exactly that code must come back, and
  // -1 where either ELOOP or ENOTDIR is accepted.
  struct Case {
    const char* what;
    FsResult<FolderHandle> opened;
    int error;  // 0: opened
  };
  // The initialiser runs every open before any result is checked. No case depends on another.
  const Case cases[] = {
      {"a named folder", FolderHandle::Open(tree.path("a")), 0},
      {"a named link to a folder (followed)", FolderHandle::Open(tree.path("a/link")), 0},
      {"a named file", FolderHandle::Open(tree.path("a/file")), ENOTDIR},
      {"nothing named", FolderHandle::Open(tree.path("gone")), ENOENT},
      {"an empty name", FolderHandle::Open(""), ENOENT},
      {"a child", top.Child("b"), 0},
      {"a child that is a link", top.Child("link"), ENOTDIR},
      {"a child that is a file", top.Child("file"), ENOTDIR},
      {"a child that is not there", top.Child("gone"), ENOENT},
      {"\"..\" as a child", top.Child(".."), EINVAL},
      {"a child of another identity", top.Child("b", other), ESTALE},
      {"below, by bare names", top.Beneath("b/"), 0},
      {"below, this folder itself", top.Beneath(""), 0},
      {"below, through a link", top.Beneath("link/"), -1},  // ELOOP or ENOTDIR, as the kernel walks it
      {"below, with \"..\"", top.Beneath("b/../b"), EINVAL},
      {"below, of another identity", top.Beneath("b", other), ESTALE},
      {"from no folder", FolderHandle().Child("b"), EBADF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.error == 0) {
      ASSERT_TRUE(c.opened);
      EXPECT_TRUE(c.opened->valid());
    } else {
      ASSERT_FALSE(c.opened);
      // Only the link reached through Beneath uses -1, because the kernel may report either code
      // there.
      if (c.error > 0) {
        EXPECT_EQ(c.opened.error().code, c.error);
      } else {
        EXPECT_TRUE(c.opened.error().code == ELOOP || c.opened.error().code == ENOTDIR) << c.opened.error().code;
      }
    }
  }
}

}  // namespace
}  // namespace veltrix::platform
