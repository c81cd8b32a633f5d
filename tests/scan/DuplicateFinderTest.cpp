#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "scan/ContentComparison.h"
#include "scan/ScanTestSupport.h"
#include "support/TempTree.h"

namespace veltrix::scan {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Groups;
using testing::RequestFor;
using testing::ScanFixture;

/// `size` bytes of a repeatable pattern, with optional changed bytes.
std::string Content(std::size_t size, std::initializer_list<std::pair<std::size_t, char>> changes = {}) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7) % 26);
  for (const auto& [at, byte] : changes) text[at] = byte;
  return text;
}

/// Every comparison case runs with one thread and with helper threads: the
/// groups must not depend on it.
class FindDuplicatesTest : public ::testing::TestWithParam<int> {
 protected:
  veltrix::testing::TempTree tree;
  ScanFixture fixture;

  ScanRequest Request(Accuracy accuracy) {
    ScanRequest request = RequestFor({tree.folder()}, accuracy);
    request.readingThreads = GetParam();
    return request;
  }

  std::vector<std::vector<std::string>> Scan(Accuracy accuracy, bool zeroByte = false) {
    ScanRequest request = Request(accuracy);
    request.settings.searchZeroByte = zeroByte;
    fixture.Run(request);
    return Groups(fixture.scanner.duplicates());
  }
};

TEST_P(FindDuplicatesTest, EqualSizesAreComparedAndCountersFollow) {
  tree.write("ten", Content(10));
  const std::string a = tree.write("a", Content(20));
  const std::string b = tree.write("b", Content(20));
  const std::string c = tree.write("c", Content(20));
  EXPECT_THAT(Scan(kAccuracyLow), ElementsAre(ElementsAre(a, b, c)));
  const ScanProgress& last = fixture.observer.last;
  EXPECT_EQ(last.duplicates, 3);
  EXPECT_EQ(last.groups, 1);
  EXPECT_EQ(last.spaceUsed, 60);
  EXPECT_EQ(last.filesScanned, 4);
  EXPECT_EQ(last.totalFiles, 4);
  EXPECT_EQ(last.percent, 100);
}

TEST_P(FindDuplicatesTest, IdenticalFilesAreFoundWhateverLiesBetweenThem) {
  // Sorted by path: a, b, c. a and c are identical, b differs: one group {a, c}.
  const std::string a = tree.write("a", Content(64));
  tree.write("b", Content(64, {{3, '#'}}));
  const std::string c = tree.write("c", Content(64));
  const std::string d = tree.write("d", Content(64, {{3, '#'}}));
  for (Accuracy accuracy : {kAccuracyLow, kAccuracyHigh, kAccuracyExact}) {
    SCOPED_TRACE(accuracy);
    EXPECT_THAT(Scan(accuracy), ElementsAre(ElementsAre(a, c), ElementsAre(tree.path("b"), d)));
  }
}

TEST_P(FindDuplicatesTest, NamesOfOneFileCountAsThatFileOnce) {
  // Two names of one file and a real copy: a group of the first name and the
  // copy. Two names of one file alone are no group at all.
  const std::string a = tree.write("a", Content(40));
  std::filesystem::create_hard_link(a, tree.path("b"));
  const std::string c = tree.write("c", Content(40));
  const std::string x = tree.write("x", Content(50));
  std::filesystem::create_hard_link(x, tree.path("y"));
  EXPECT_THAT(Scan(kAccuracyExact), ElementsAre(ElementsAre(a, c)));
  EXPECT_EQ(fixture.observer.last.groups, 1);
  EXPECT_EQ(fixture.observer.last.duplicates, 2);
}

TEST_P(FindDuplicatesTest, GroupsAreNumberedBySizeThenByFirstMember) {
  const std::string big1 = tree.write("1-big", Content(300));
  const std::string big2 = tree.write("2-big", Content(300));
  const std::string x1 = tree.write("3-x", Content(100, {{0, 'X'}}));
  const std::string y1 = tree.write("4-y", Content(100, {{0, 'Y'}}));
  const std::string x2 = tree.write("5-x", Content(100, {{0, 'X'}}));
  const std::string y2 = tree.write("6-y", Content(100, {{0, 'Y'}}));
  EXPECT_THAT(Scan(kAccuracyExact),
              ElementsAre(ElementsAre(x1, x2), ElementsAre(y1, y2), ElementsAre(big1, big2)));
  const auto& entries = fixture.scanner.duplicates().entries();
  EXPECT_EQ(entries.front().group, 0);
  EXPECT_EQ(entries.back().group, 2);
}

TEST_P(FindDuplicatesTest, BytesBetweenSamplePositionsMatterOnlyAtExact) {
  // 1,000,000 bytes at Low: positions 20000, 40000, ..., and 1..50. Byte 30000 is never read.
  const std::string a = tree.write("a", Content(1000000));
  const std::string b = tree.write("b", Content(1000000, {{29999, '!'}}));
  EXPECT_THAT(Scan(kAccuracyLow), ElementsAre(ElementsAre(a, b)));
  EXPECT_THAT(Scan(kAccuracyExact), IsEmpty());
  // A difference in the last byte or the first bytes is seen at every accuracy.
  tree.write("b", Content(1000000, {{999999, '!'}}));
  EXPECT_THAT(Scan(kAccuracyLow), IsEmpty());
  tree.write("b", Content(1000000, {{10, '!'}}));
  EXPECT_THAT(Scan(kAccuracyLow), IsEmpty());
}

TEST(SamplePositions, SpreadPositionsThenTheFirstBytes) {
  EXPECT_THAT(SamplePositions(4, 50), ElementsAre(1, 2, 3, 4));
  const auto positions = SamplePositions(1000000, 50);
  ASSERT_EQ(positions.size(), 100u);
  EXPECT_EQ(positions[0], 20000);
  EXPECT_EQ(positions[49], 1000000);
  EXPECT_EQ(positions[50], 1);
  EXPECT_EQ(positions[99], 50);
  // The last spread position is the last byte for every size, though in
  // floating point 887 / 50 * 50 comes out just below 887.
  for (ByteCount size : {887, 1000, 4099, 123457}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(SamplePositions(size, 50)[49], size);
  }
}

TEST_P(FindDuplicatesTest, TheLastByteIsAlwaysCompared) {
  tree.write("a", Content(887));
  tree.write("b", Content(887, {{886, '!'}}));
  for (Accuracy accuracy : {kAccuracyLow, kAccuracyModerate, kAccuracyHigh}) {
    SCOPED_TRACE(accuracy);
    EXPECT_THAT(Scan(accuracy), IsEmpty());
  }
}

TEST_P(FindDuplicatesTest, ZeroByteFilesFormOneGroupOnlyWhenAsked) {
  const std::string e1 = tree.write("e1", "");
  const std::string e2 = tree.write("sub/e2", "");
  const std::string e3 = tree.write("sub/e3", "");
  EXPECT_THAT(Scan(kAccuracyExact, /*zeroByte=*/false), IsEmpty());
  EXPECT_THAT(Scan(kAccuracyExact, /*zeroByte=*/true), ElementsAre(ElementsAre(e1, e2, e3)));
}

TEST_P(FindDuplicatesTest, AFileRemovedAfterTheWalkNeverMatches) {
  const std::string a = tree.write("a", Content(100));
  const std::string b = tree.write("b", Content(100));
  const std::string c = tree.write("c", Content(100));
  struct RemovingObserver : RecordingScanObserver {
    std::string victim;
    void OnMessage(std::string_view message) override {
      if (message == kFindingDuplicatesMessage) std::filesystem::remove(victim);
      RecordingScanObserver::OnMessage(message);
    }
  } observer;
  observer.victim = b;
  for (Accuracy accuracy : {kAccuracyLow, kAccuracyExact}) {
    SCOPED_TRACE(accuracy);
    tree.write("b", Content(100));
    fixture.scanner.RunScan(Request(accuracy), observer, fixture.yielder,
                            fixture.clock);
    EXPECT_THAT(Groups(fixture.scanner.duplicates()), ElementsAre(ElementsAre(a, c)));
  }
}

TEST_P(FindDuplicatesTest, AFileChangedAfterTheWalkNeverMatches) {
  // A small file is read from its start; a larger one at Low from its last block first.
  for (const std::size_t size : {100, 10000}) {
    std::filesystem::remove_all(tree.root());
    std::filesystem::create_directories(tree.root());
    tree.write("a", Content(size));
    const std::string b = tree.path("b");
    const struct {
      const char* change;
      std::function<void()> apply;
    } changes[] = {
        {"grown", [&] { tree.write("b", Content(size) + "tail"); }},
        {"shrunk", [&] { tree.write("b", Content(size * 6 / 10)); }},
        {"a pipe now", [&] {
           std::filesystem::remove(b);
           ASSERT_EQ(::mkfifo(b.c_str(), 0644), 0);
         }},
    };
    struct ChangingObserver : RecordingScanObserver {
      std::function<void()> change;
      void OnMessage(std::string_view message) override {
        if (message == kFindingDuplicatesMessage) change();
        RecordingScanObserver::OnMessage(message);
      }
    } observer;
    for (const auto& c : changes) {
      for (Accuracy accuracy : {kAccuracyLow, kAccuracyExact}) {
        SCOPED_TRACE(std::string(c.change) + " at " + ::testing::PrintToString(accuracy) + ", " +
                     std::to_string(size) + " bytes");
        std::filesystem::remove(b);
        tree.write("b", Content(size));
        observer.change = c.apply;
        fixture.scanner.RunScan(Request(accuracy), observer, fixture.yielder,
                                fixture.clock);
        EXPECT_THAT(Groups(fixture.scanner.duplicates()), IsEmpty());
      }
    }
  }
}

TEST_P(FindDuplicatesTest, AnEmptyFileThatGainsContentAfterTheWalkLeavesTheZeroByteGroup) {
  const std::string a = tree.write("a", "");
  const std::string b = tree.write("b", "");
  const std::string c = tree.write("c", "");
  struct FillingObserver : RecordingScanObserver {
    std::string victim;
    void OnMessage(std::string_view message) override {
      if (message == kFindingDuplicatesMessage) std::ofstream(victim) << "no longer empty";
      RecordingScanObserver::OnMessage(message);
    }
  } observer;
  observer.victim = b;
  ScanRequest request = Request(kAccuracyExact);
  request.settings.searchZeroByte = true;
  fixture.scanner.RunScan(request, observer, fixture.yielder, fixture.clock);
  EXPECT_THAT(Groups(fixture.scanner.duplicates()), ElementsAre(ElementsAre(a, c)));
}

TEST_P(FindDuplicatesTest, ManyFilesOfOneSizeAreSplitExactly) {
  // More files of one size than are read side by side: small ones are read
  // whole into memory, larger ones narrowed by the hash stages first.
  for (const std::size_t size : {5000, 60000}) {
    SCOPED_TRACE(size);
    std::vector<std::string> same, other;
    for (int i = 0; i < 150; ++i) {
      const std::string name = "f" + std::to_string(size) + "_" + std::to_string(1000 + i);
      if (i % 3 == 0) {
        same.push_back(tree.write(name, Content(size)));
      } else if (i % 3 == 1) {
        other.push_back(tree.write(name, Content(size, {{size / 2, '%'}})));
      } else {
        tree.write(name, Content(size, {{static_cast<std::size_t>(i), '@'}, {size - 1, char('A' + i % 50)}}));
      }
    }
    const auto groups = Scan(kAccuracyExact);
    ASSERT_GE(groups.size(), 2u);
    EXPECT_EQ(groups[groups.size() - 2], same);
    EXPECT_EQ(groups.back(), other);
  }
}

TEST_P(FindDuplicatesTest, SizesBeyondFourGigabytesAreExact) {
  // Sparse files: nothing is written but the bytes that differ.
  constexpr off_t kSize = (off_t{4} << 30) + 10;
  const auto makeSparse = [&](const std::string& name, off_t at, char byte) {
    const std::string path = tree.path(name);
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kSize), 0);
    ASSERT_EQ(::pwrite(fd, &byte, 1, at), 1);
    ::close(fd);
  };
  makeSparse("a", kSize - 1, 'z');
  makeSparse("b", kSize - 1, 'z');
  makeSparse("c", 0, 'q');
  EXPECT_THAT(Scan(kAccuracyLow), ElementsAre(ElementsAre(tree.path("a"), tree.path("b"))));
  EXPECT_EQ(fixture.observer.last.spaceUsed, 2 * kSize);
  makeSparse("b", kSize - 1, 'y');
  EXPECT_THAT(Scan(kAccuracyLow), IsEmpty());
}

TEST(FindDuplicates, FewFileDescriptorsStillFindEveryGroup) {
  veltrix::testing::TempTree tree;
  ScanFixture fixture;
  for (int i = 0; i < 600; ++i) {
    const std::string folder = "d" + std::to_string(1000 + i) + "/";
    // A size of its own for every pair, so the pairs spread over the threads.
    tree.write(folder + "a", Content(300 + i));
    tree.write(folder + "b", Content(300 + i));
  }
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit tight = saved;
  tight.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  // Four threads: each keeps folders open, and together they must stay
  // within the limit.
  ScanRequest request = RequestFor({tree.folder()}, kAccuracyExact);
  request.readingThreads = 4;
  fixture.Run(request);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(Groups(fixture.scanner.duplicates()).size(), 600u);
}

TEST_P(FindDuplicatesTest, DeepFoldersBeyondWhatStaysOpenGiveTheSameGroups) {
  // More folders than a limit of 64 descriptors keeps open (16), several
  // levels deep: the files of folders not held are reached from the nearest
  // held folder, each checked against the walk's record.
  std::vector<std::vector<std::string>> expected;
  for (int i = 0; i < 60; ++i) {
    const std::string folder = "top" + std::to_string(100 + i) + "/mid/low/";
    const std::string a = tree.write(folder + "a", Content(500 + i));
    const std::string b = tree.write("top" + std::to_string(100 + i) + "/b", Content(500 + i));
    tree.write(folder + "c", Content(500 + i, {{3, '!'}}));
    expected.push_back({b, a});  // table order: the walk lists "top/b" before "top/mid/low/a"
  }
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit tight = saved;
  tight.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  const auto exact = Scan(kAccuracyExact);
  const auto low = Scan(kAccuracyLow);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(exact, expected);
  EXPECT_EQ(low, exact) << "the changed byte lies at a sample position";
  EXPECT_THAT(fixture.observer.fileErrors, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Threads, FindDuplicatesTest, ::testing::Values(1, 3),
                         [](const auto& info) { return "threads" + std::to_string(info.param); });

}  // namespace
}  // namespace veltrix::scan
