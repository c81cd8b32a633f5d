#include "platform/FolderHandleCache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileDescriptor.h"
#include "support/TempTree.h"

namespace veltrix::platform {
namespace {

namespace fs = std::filesystem;

FileIdentity IdentityOfPath(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

/// A search folder and a chain of folders below it, numbered as a scan's
/// table numbers them: 0 the search folder, 1 "a/", 2 "a/b/", 3 "a/b/c/".
class ChainTree final : public FolderTree {
 public:
  explicit ChainTree(const testing::TempTree& tree) {
    paths_ = {tree.folder(), tree.folder() + "a/", tree.folder() + "a/b/", tree.folder() + "a/b/c/"};
    Refresh();
  }
  /// Records the identities as they are now (what the walk saw).
  void Refresh() {
    identities_.clear();
    for (const std::string& path : paths_) identities_.push_back(IdentityOfPath(path));
  }
  FolderPlace Place(std::uint32_t folder) const override {
    return {folder == 0 ? 0 : folder - 1, paths_[folder], identities_[folder]};
  }

 private:
  std::vector<std::string> paths_;
  std::vector<FileIdentity> identities_;
};

/// Whether `opened` is a file holding exactly `content`.
bool Holds(const FsResult<ComparedFile>& opened, const std::string& content) {
  if (!opened) return false;
  std::string text(content.size() + 1, '\0');
  return opened->ReadLastAt(FileOffset(0), text.data(), content.size()) && text.compare(0, content.size(), content) == 0;
}

/// The error an open failed with; 0 when it worked.
int ErrorOf(const FsResult<ComparedFile>& opened) { return opened ? 0 : opened.error().code; }

/// An open folder the test named.
FolderHandle Named(const std::string& path) {
  FsResult<FolderHandle> opened = FolderHandle::Open(path);
  EXPECT_TRUE(opened) << path;
  return opened ? std::move(opened.value()) : FolderHandle();
}

class FolderHandleCacheTest : public ::testing::Test {
 protected:
  FolderHandleCacheTest() {
    file_ = tree_.write("a/b/c/file.txt", "deep");
    tree_.write("a/top.txt", "top");
    chain_ = std::make_unique<ChainTree>(tree_);
  }
  FileIdentity FileId() const { return IdentityOfPath(file_); }

  testing::TempTree tree_;
  std::string file_;
  std::unique_ptr<ChainTree> chain_;
};

TEST_F(FolderHandleCacheTest, WithRoomAFolderIsOpenedFromTheNearestHeldFolderAndKept) {
  FolderHandleCache cache(8);
  // The walk handed over "a/": "a/b/c/" is opened below it, not from the top.
  cache.Keep(1, Named(tree_.folder() + "a/"));
  EXPECT_TRUE(Holds(cache.OpenForComparing(*chain_, 3, "file.txt", FileId()), "deep"));
  EXPECT_NE(cache.Find(3), nullptr);
  EXPECT_EQ(cache.Find(0), nullptr) << "the search folder was not needed";
  EXPECT_EQ(cache.filesOpenedBelow(), 0u);
  // The next file of that folder goes through the held folder.
  EXPECT_TRUE(Holds(cache.OpenForComparing(*chain_, 3, "file.txt", FileId()), "deep"));
  EXPECT_EQ(cache.size(), 2u);
}

TEST_F(FolderHandleCacheTest, WhenFullAFileIsOpenedByOneConfinedLookupAndChecked) {
  FolderHandleCache cache(0);
  EXPECT_TRUE(Holds(cache.OpenForComparing(*chain_, 3, "file.txt", FileId()), "deep"));
  EXPECT_EQ(cache.filesOpenedBelow(), 1u);
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_NE(cache.Find(0), nullptr) << "the search folder is always held";

  // Another file under the same name (a folder on the way swapped for a copy):
  // the inode is not the walk's.
  const FileIdentity before = FileId();
  fs::rename(tree_.path("a/b"), tree_.path("b-old"));
  tree_.write("a/b/c/file.txt", "deep");
  EXPECT_EQ(ErrorOf(cache.OpenForComparing(*chain_, 3, "file.txt", before)), ESTALE);
}

TEST_F(FolderHandleCacheTest, AFolderOnTheWayThatBecameALinkIsNeverFollowed) {
  for (const std::size_t capacity : {std::size_t{0}, std::size_t{8}}) {
    SCOPED_TRACE(capacity);
    testing::TempTree tree;
    tree.write("a/b/c/file.txt", "deep");
    tree.write("elsewhere/c/file.txt", "else");
    ChainTree chain(tree);
    const FileIdentity id = IdentityOfPath(tree.path("a/b/c/file.txt"));
    fs::rename(tree.path("a/b"), tree.path("b-old"));
    fs::create_directory_symlink(tree.path("elsewhere"), tree.path("a/b"));
    FolderHandleCache cache(capacity);
    EXPECT_NE(ErrorOf(cache.OpenForComparing(chain, 3, "file.txt", id)), 0);
    // Unknown identities don't open the door either.
    EXPECT_NE(ErrorOf(cache.OpenForComparing(chain, 3, "file.txt", {})), 0);
  }
}

TEST_F(FolderHandleCacheTest, AReplacedFolderIsStaleAndTheFileAFileNotALink) {
  FolderHandleCache cache(8);
  fs::rename(tree_.path("a/b/c"), tree_.path("c-old"));
  tree_.write("a/b/c/file.txt", "new");
  EXPECT_EQ(ErrorOf(cache.OpenForComparing(*chain_, 3, "file.txt", {})), ESTALE)
      << "the folder is not the one the walk saw";

  // The file itself a link: never followed, through a held folder or not.
  fs::rename(tree_.path("a/top.txt"), tree_.path("top-old.txt"));
  fs::create_symlink(tree_.path("top-old.txt"), tree_.path("a/top.txt"));
  EXPECT_NE(ErrorOf(cache.OpenForComparing(*chain_, 1, "top.txt", {})), 0);
  FolderHandleCache full(0);
  EXPECT_NE(ErrorOf(full.OpenForComparing(*chain_, 1, "top.txt", IdentityOfPath(tree_.path("top-old.txt")))), 0);
  // And a name that is no bare name is refused.
  EXPECT_EQ(ErrorOf(cache.OpenForComparing(*chain_, 0, "a/top.txt", {})), EINVAL);
}

TEST_F(FolderHandleCacheTest, ASearchFolderReplacedSinceTheWalkIsStale) {
  FolderHandleCache cache(8);
  fs::rename(tree_.root(), tree_.root().string() + "-old");
  fs::create_directory(tree_.root());
  EXPECT_EQ(ErrorOf(cache.OpenForComparing(*chain_, 1, "top.txt", {})), ESTALE);
  fs::remove(tree_.root());
  fs::rename(tree_.root().string() + "-old", tree_.root());
}

TEST_F(FolderHandleCacheTest, CapacityAndClosingHalfKeepTheSearchFolders) {
  FolderHandleCache cache(2);
  cache.Keep(0, Named(tree_.folder()), true);
  EXPECT_NE(cache.Keep(1, Named(tree_.folder() + "a/")), nullptr);
  cache.Keep(2, Named(tree_.folder() + "a/b/"));
  // No room: the handle offered is still usable once, but not held.
  const auto offered = cache.Keep(3, Named(tree_.folder() + "a/b/c/"));
  ASSERT_NE(offered, nullptr);
  EXPECT_TRUE(offered->valid());
  EXPECT_EQ(cache.Find(3), nullptr);
  EXPECT_EQ(cache.size(), 2u);

  const auto inUse = cache.Find(2);
  cache.CloseHalf();
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.Find(2), nullptr);
  EXPECT_NE(cache.Find(0), nullptr);
  EXPECT_NE(::fcntl(inUse->fd(), F_GETFD), -1) << "a folder in use stays open until let go";
  cache.LimitCapacity(0);
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_NE(cache.Find(0), nullptr);
}

TEST_F(FolderHandleCacheTest, ThreadsShareOneCache) {
  for (int i = 0; i < 40; ++i) tree_.write("a/b/c/f" + std::to_string(i), "x");
  chain_->Refresh();
  FolderHandleCache cache(1);
  std::atomic<int> opened{0};
  std::vector<std::jthread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 40; ++i) {
        if (cache.OpenForComparing(*chain_, 3, "f" + std::to_string(i), {})) ++opened;
      }
    });
  }
  threads.clear();
  EXPECT_EQ(opened.load(), 160);
  EXPECT_EQ(cache.size(), 1u) << "the folder was opened and kept once";
}

}  // namespace
}  // namespace veltrix::platform
