// The similar-pictures comparison run by the real scan over a folder of
// generated photos: groups, sizes and distances, what could not be decoded,
// the same groups on any number of threads, and the hash store's seam.

#include "pictures/SimilarPictureStage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "PictureTestSupport.h"
#include "cache/PictureCache.h"
#include "scan/ScanTestSupport.h"
#include "support/TempTree.h"

namespace veltrix::pictures {
namespace {

using namespace veltrix::testing;

/// Keeps what it is given; counts the questions.
class MemoryStore final : public PictureHashStore {
 public:
  std::optional<PictureFingerprint> Lookup(const PictureFileKey& key) override {
    ++lookups;
    const auto found = entries.find(Key(key));
    if (found == entries.end()) return std::nullopt;
    return found->second;
  }
  void Store(const PictureFileKey& key, const PictureFingerprint& print) override {
    ++stores;
    entries[Key(key)] = print;
  }
  static std::string Key(const PictureFileKey& key) {
    return std::to_string(key.device) + ":" + std::to_string(key.inode) + ":" + std::to_string(key.size) + ":" +
           std::to_string(key.mtimeNs) + ":" + std::to_string(key.ctimeNs) + ":" + std::string(key.path);
  }
  std::map<std::string, PictureFingerprint> entries;
  int lookups = 0;
  int stores = 0;
};

void WriteBytes(TempTree& tree, const std::string& relative, const QByteArray& bytes) {
  tree.write(relative, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

class SimilarPictureStageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QImage first = MakeSourcePicture(PictureGenerator::Tuning, 21, 800, 600);
    const QImage second = MakeSourcePicture(PictureGenerator::HeldOut, 22, 800, 600);
    WriteBytes(tree_, "a/first.jpg", EncodeSource(first).bytes);
    WriteBytes(tree_, "b/first-small.jpg", MakeVariant(first, Variant::Resized50).bytes);
    WriteBytes(tree_, "b/first.png", MakeVariant(first, Variant::Png).bytes);
    WriteBytes(tree_, "a/second.jpg", EncodeSource(second).bytes);
    WriteBytes(tree_, "c/second-rotated.jpg", MakeVariant(second, Variant::ExifRotated).bytes);
    WriteBytes(tree_, "c/alone.jpg", EncodeSource(MakeSourcePicture(PictureGenerator::Tuning, 23, 800, 600)).bytes);
    WriteBytes(tree_, "c/icon.png", EncodePng(first.scaled(48, 36)));
    tree_.write("c/broken.jpg", "not a picture at all");
    WriteBytes(tree_, "c/bomb.png", testing::PngHeaderClaiming(20000, 20000));
  }

  struct Result {
    std::vector<std::vector<std::string>> groups;
    std::vector<scan::PictureFacts> matches;
    PictureCounts counts;
    std::vector<std::string> fileErrors;
  };

  Result Run(int threads, PictureHashStore& store) {
    scan::testing::ScanFixture fixture;
    scan::ScanRequest request = scan::testing::RequestFor({tree_.folder()});
    request.formatCategory = 2;
    request.readingThreads = threads;
    SimilarPictureStage stage(kDefaultSimilarity, store);
    request.contentStage = &stage;
    fixture.Run(request);
    Result result;
    for (auto& group : scan::testing::Groups(fixture.scanner.duplicates())) {
      for (std::string& path : group) path = path.substr(tree_.folder().size());
      result.groups.push_back(group);
    }
    for (const scan::DuplicateEntry& entry : fixture.scanner.duplicates().entries()) {
      result.matches.push_back(entry.picture);
      EXPECT_EQ(entry.match, scan::GroupMatch::SimilarPicture);
    }
    result.counts = stage.counts();
    result.fileErrors = fixture.observer.fileErrors;
    return result;
  }

  TempTree tree_;
};

TEST_F(SimilarPictureStageTest, GroupsEachPhotoWithItsCopiesLargestFirst) {
  NoPictureHashStore none;
  const Result result = Run(2, none);
  ASSERT_EQ(result.groups.size(), 2u);
  // The 800 x 600 files come before the 400 x 300 one; between the two of
  // 800 x 600, the larger file (the PNG) is the reference.
  EXPECT_EQ(result.groups[0], (std::vector<std::string>{"b/first.png", "a/first.jpg", "b/first-small.jpg"}));
  // The rotated copy is as large in pixels: the larger file leads.
  ASSERT_EQ(result.groups[1].size(), 2u);
  ASSERT_EQ(result.matches.size(), 5u);
  EXPECT_EQ(result.matches[0].distance, 0);
  EXPECT_EQ(result.matches[0].width, 800);
  EXPECT_EQ(result.matches[0].height, 600);
  EXPECT_EQ(result.matches[2].width, 400);
  EXPECT_LE(result.matches[2].distance, MaxDistance(kDefaultSimilarity));
  EXPECT_EQ(result.matches[3].width, 800);  // the rotated one shows 800 x 600 as well
  EXPECT_EQ(result.matches[4].height, 600);

  EXPECT_EQ(result.counts.hashed, 6);
  EXPECT_EQ(result.counts.tooSmall, 1);
  EXPECT_EQ(result.counts.undecodable, 1);
  EXPECT_EQ(result.counts.tooLarge, 1);
  // Both are named, in table order, as files that could not be read are.
  ASSERT_EQ(result.fileErrors.size(), 2u);
  EXPECT_EQ(result.fileErrors[0], tree_.path("c/bomb.png") + ": " + std::string(kTooLargeReason));
  EXPECT_EQ(result.fileErrors[1], tree_.path("c/broken.jpg") + ": " + std::string(kUndecodableReason));
}

TEST_F(SimilarPictureStageTest, TheGroupsAreTheSameOnAnyNumberOfThreads) {
  NoPictureHashStore none;
  const Result one = Run(1, none);
  for (int threads : {2, 3, 5}) {
    const Result many = Run(threads, none);
    EXPECT_EQ(many.groups, one.groups) << threads;
    ASSERT_EQ(many.matches.size(), one.matches.size());
    for (std::size_t i = 0; i < one.matches.size(); ++i) EXPECT_EQ(many.matches[i].distance, one.matches[i].distance);
  }
}

TEST_F(SimilarPictureStageTest, TheContentCacheKeepsTheFingerprintsBetweenScans) {
  TempTree data;
  cache::StoreLimits limits;
  limits.settledNs = 0;  // the pictures were written a moment ago
  Result first;
  {
    cache::PictureCache store(data.path("cache.db"), limits);
    first = Run(2, store);
    store.Save();
    EXPECT_TRUE(store.TakeWarnings().empty());
  }
  cache::PictureCache store(data.path("cache.db"), limits);
  const Result second = Run(2, store);
  EXPECT_EQ(second.groups, first.groups);
  EXPECT_EQ(second.counts.hashed, 0);
  EXPECT_EQ(second.counts.fromStore, 9);
}

TEST_F(SimilarPictureStageTest, ARescanTakesEveryFingerprintFromTheStore) {
  MemoryStore store;
  const Result first = Run(2, store);
  EXPECT_EQ(store.stores, 9);  // every picture, the broken, the tiny and the too large one too
  const Result second = Run(2, store);
  EXPECT_EQ(second.groups, first.groups);
  EXPECT_EQ(second.counts.hashed, 0);
  EXPECT_EQ(second.counts.fromStore, 9);
  EXPECT_EQ(store.stores, 9);
  EXPECT_EQ(second.counts.undecodable, 1);  // still named
  // A changed file is a new key: hashed again.
  {
    std::ofstream append(tree_.path("c/alone.jpg"), std::ios::app | std::ios::binary);
    append << "trailing bytes";
  }
  const Result third = Run(2, store);
  EXPECT_EQ(third.counts.hashed, 1);
}

TEST_F(SimilarPictureStageTest, AHardLinkIsNotItsOwnLookAlike) {
  ASSERT_EQ(::link(tree_.path("c/alone.jpg").c_str(), tree_.path("c/alone-link.jpg").c_str()), 0);
  NoPictureHashStore none;
  const Result result = Run(2, none);
  // The walk keeps one name of the file, and that name alone is no group.
  EXPECT_EQ(result.groups.size(), 2u);
  EXPECT_EQ(result.counts.hashed + result.counts.sameFile, 6);
}

}  // namespace
}  // namespace veltrix::pictures
