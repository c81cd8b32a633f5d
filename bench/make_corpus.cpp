// veltrix-bench-corpus: writes a reproducible corpus for the duplicate-finder
// benchmarks. The same count and seed always give the same folders, names and
// bytes.
//
//   veltrix-bench-corpus OUTPUT_FOLDER [FILE_COUNT] [SEED] [--profile NAME] [--manifest-dir DIR]
//
// Profiles (--profile):
//   default  the corpus described below (100,000 files, 3.3 GiB by default);
//   many     a home folder or source checkout: mostly 1-64 KiB files, about 100
//            files a folder, about 7% of the files in duplicate sets, and some
//            hidden folders (names beginning with "."), so the tools must be
//            told to search hidden files and read-only ones alike;
//   large    files of 100-160 MiB in sets of equal size: duplicates and
//            near-twins differing in one byte (20 files by default);
//   tiny     files of 1 byte to 2 KiB, for scale tests of millions of files
//            (each takes a 4 KiB block on ext4);
//   shape    a tree of a given shape, for sweeps over many shapes:
//              --folders N        folders in all, the top one included (default 1000)
//              --depth D          the deepest folder's depth below the top (default 6);
//                                 folders are spread evenly over depths 1 to D
//              --fanout F         at most F sub-folders a folder (default 0: no limit)
//              --median-size B    median file size in bytes (default 4096); sizes are
//                                 log-normal around it (half to twice the median for
//                                 about half the files), from 1 byte to 64 MiB
//              --duplicates P     share of the files in duplicate sets (default 0.2),
//                                 plus 1% near-twins; files go to folders uniformly.
//
// The default corpus holds, in nested folders with varied fan-out and some Unicode names:
//   - unique files with a realistic spread of sizes (mostly a few hundred bytes
//     to tens of KB, a long tail up to 32 MB); some begin with one of a few
//     shared headers, so equal sizes don't always differ at the start;
//   - duplicate groups: pairs mostly, some triples and larger groups, a few of
//     them large files;
//   - families of equal-size files that differ in one byte only: the first,
//     the last, or one halfway between two of the Low accuracy's sample
//     positions (Low counts that last kind as duplicates; Exact must not);
//   - a few empty files, which no tool reports by default.
// No names begin with "." (except the many profile's hidden folders), every
// file is writable, and there are no links, so the default settings of
// veltrix-cli, jdupes and rdfind all see the same files.
//
// The corpus is written to OUTPUT_FOLDER.partial and renamed into place when
// complete, so an existing OUTPUT_FOLDER is always a whole corpus. With
// --manifest-dir, the groups each accuracy should find are written there as
// expected-exact.txt and expected-low.txt (one absolute path a line, groups
// separated by blank lines).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = 1024 * kKiB;
constexpr int kLowSamples = 50;  // the sample count of the Low accuracy
constexpr std::size_t kWriteBuffer = 4 * kMiB;

// ---- Random numbers ---------------------------------------------------------

std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

/// xoshiro256**: fast, and good enough for file contents and layout choices.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) {
    for (auto& word : state_) word = SplitMix64(seed);
  }

  std::uint64_t Next() {
    const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
  }

  /// Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  /// Uniform in [0, n); n > 0.
  std::uint64_t Below(std::uint64_t n) { return static_cast<std::uint64_t>(Unit() * static_cast<double>(n)); }
  bool Chance(double p) { return Unit() < p; }
  /// Log-uniform in [low, high].
  std::uint64_t LogUniform(std::uint64_t low, std::uint64_t high) {
    const double l = std::log(static_cast<double>(low));
    const double h = std::log(static_cast<double>(high));
    return std::clamp<std::uint64_t>(static_cast<std::uint64_t>(std::exp(l + Unit() * (h - l))), low, high);
  }

 private:
  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::array<std::uint64_t, 4> state_{};
};

/// An endless stream of bytes drawn from a seed, handed out in any slices.
class ByteStream {
 public:
  explicit ByteStream(std::uint64_t seed) : rng_(seed) {}

  void Fill(unsigned char* out, std::size_t n) {
    while (n > 0 && pendingBytes_ > 0) {
      *out++ = static_cast<unsigned char>(pending_);
      pending_ >>= 8;
      --pendingBytes_;
      --n;
    }
    while (n >= 8) {
      const std::uint64_t word = rng_.Next();
      std::memcpy(out, &word, 8);
      out += 8;
      n -= 8;
    }
    if (n == 0) return;
    pending_ = rng_.Next();
    pendingBytes_ = 8;
    Fill(out, n);
  }

 private:
  Rng rng_;
  std::uint64_t pending_ = 0;
  int pendingBytes_ = 0;
};

// ---- The plan ---------------------------------------------------------------

enum class Change { None, FirstByte, LastByte, BetweenSamples };

struct SharedHeader {
  std::uint64_t seed;
  std::uint64_t length;
};

struct PlannedFile {
  std::uint32_t folder = 0;
  std::string name;
  std::uint64_t size = 0;
  std::uint64_t contentSeed = 0;
  int header = -1;          // index into the shared headers, or -1
  Change change = Change::None;
  std::uint64_t changeAt = 0;
  unsigned char changeXor = 0;
  int family = -1;          // files planned together: duplicates and their near-twins
};

struct Folder {
  std::uint32_t parent;
  int depth;
  std::string path;  // relative to the corpus root, ending in "/" (empty for the root)
};

constexpr std::array<std::string_view, 30> kWords{
    "report", "photo", "IMG", "invoice", "notes", "backup", "draft", "scan", "track", "video",
    "budget", "letter", "data", "log", "archive", "Copy of report", "holiday", "summary", "design",
    "thesis", "song", "clip", "presentation", "readme", "config", "export", "final", "final final",
    "meeting notes", "DSC"};
constexpr std::array<std::string_view, 12> kUnicodeWords{
    "résumé", "Фотография", "日本語の文書", "naïve café", "Ελληνικά", "Ünïcödé",
    "写真", "Müller Straße", "emoji 🎉", "中文文件", "עברית", "한국어"};
constexpr std::array<std::string_view, 20> kFolderWords{
    "Documents", "Photos", "Music", "Projects", "Backup", "Old", "2019", "2020", "2021", "Work",
    "Personal", "Downloads", "Archive", "src", "assets", "Reisefotos", "Téléchargements",
    "Документы", "写真フォルダ", "New folder"};
constexpr std::array<std::string_view, 17> kExtensions{
    ".jpg", ".png", ".txt", ".pdf", ".docx", ".mp3", ".mp4", ".zip", ".cpp", ".json",
    ".html", ".csv", ".xlsx", "", ".tar.gz", ".JPG", ".bin"};

enum class Profile { Default, Many, Large, Tiny, Shape };

/// The shape profile's parameters.
struct Shape {
  std::size_t folders = 1000;
  int depth = 6;
  std::size_t fanout = 0;  // 0: no limit
  double medianSize = 4096;
  double duplicates = 0.2;
};

class Planner {
 public:
  Planner(std::size_t fileCount, std::uint64_t seed, Profile profile, Shape shape = {})
      : count_(fileCount), profile_(profile), shape_(shape), rng_(seed), seedSource_(seed ^ 0x5eedULL) {}

  void Plan() {
    if (profile_ == Profile::Shape) {
      PlanShapedFolders();
    } else {
      PlanFolders();
    }
    PlanHeaders();
    if (profile_ == Profile::Shape) return PlanShaped();
    if (profile_ == Profile::Large) return PlanLarge();
    if (profile_ != Profile::Default) return PlanSmall();
    const double scale = static_cast<double>(count_) / 100000.0;

    // Large duplicates and near-twins first, so a small corpus still has some.
    const auto bigDuplicates = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(12 * scale)));
    for (std::size_t i = 0; i < bigDuplicates; ++i) {
      AddFamily(rng_.LogUniform(1 * kMiB, 32 * kMiB), rng_.Chance(0.7) ? 2 : 3, 0);
    }
    const auto bigNearTwins = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(8 * scale)));
    for (std::size_t i = 0; i < bigNearTwins; ++i) {
      AddFamily(rng_.LogUniform(1 * kMiB, 32 * kMiB), 1, 1 + rng_.Below(2));
    }
    const auto duplicateFamilies = static_cast<std::size_t>(std::lround(0.04 * static_cast<double>(count_)));
    for (std::size_t i = 0; i < duplicateFamilies; ++i) AddFamily(SampleSize(), SampleGroupSize(), 0);
    const auto nearTwinFamilies = static_cast<std::size_t>(std::lround(0.01 * static_cast<double>(count_)));
    for (std::size_t i = 0; i < nearTwinFamilies; ++i) {
      AddFamily(std::max<std::uint64_t>(512, SampleSize()), rng_.Chance(0.3) ? 2 : 1, 1 + rng_.Below(3));
    }
    const auto emptyFiles = static_cast<std::size_t>(std::lround(0.001 * static_cast<double>(count_)));
    for (std::size_t i = 0; i < emptyFiles && files_.size() < count_; ++i) AddFile(0, NextSeed(), -1, -1);
    while (files_.size() < count_) {
      const std::uint64_t size = SampleSize();
      AddFile(size, NextSeed(), PickHeader(size), -1);
    }
  }

  const std::vector<Folder>& folders() const { return folders_; }
  const std::vector<PlannedFile>& files() const { return files_; }
  const std::vector<SharedHeader>& headers() const { return headers_; }

 private:
  /// many and tiny: about 7% of the files in duplicate sets, a few near-twins,
  /// the rest unique.
  void PlanSmall() {
    const auto duplicateFamilies = static_cast<std::size_t>(std::lround(0.024 * static_cast<double>(count_)));
    for (std::size_t i = 0; i < duplicateFamilies; ++i) AddFamily(SampleSize(), SampleGroupSize(), 0);
    const auto nearTwinFamilies = static_cast<std::size_t>(std::lround(0.005 * static_cast<double>(count_)));
    for (std::size_t i = 0; i < nearTwinFamilies; ++i) {
      AddFamily(std::max<std::uint64_t>(512, SampleSize()), rng_.Chance(0.3) ? 2 : 1, 1 + rng_.Below(3));
    }
    while (files_.size() < count_) {
      const std::uint64_t size = SampleSize();
      AddFile(size, NextSeed(), PickHeader(size), -1);
    }
  }

  /// shape: duplicate families until their files make the asked share, 1%
  /// near-twins, the rest unique.
  void PlanShaped() {
    const auto wantedDuplicates = static_cast<std::size_t>(shape_.duplicates * static_cast<double>(count_));
    std::size_t inFamilies = 0;
    while (inFamilies < wantedDuplicates && files_.size() + 2 <= count_) {
      const std::size_t before = files_.size();
      AddFamily(SampleSize(), std::min(SampleGroupSize(), std::max<std::size_t>(2, wantedDuplicates - inFamilies)), 0);
      if (files_.size() == before) break;
      inFamilies += files_.size() - before;
    }
    const auto nearTwinFamilies = static_cast<std::size_t>(std::lround(0.005 * static_cast<double>(count_)));
    for (std::size_t i = 0; i < nearTwinFamilies; ++i) {
      AddFamily(std::max<std::uint64_t>(512, SampleSize()), 1, 1);
    }
    while (files_.size() < count_) {
      const std::uint64_t size = SampleSize();
      AddFile(size, NextSeed(), PickHeader(size), -1);
    }
  }

  /// shape: exactly the asked number of folders, spread evenly over the
  /// depths 1 to D (each level under a random folder of the level above that
  /// has room for another sub-folder).
  void PlanShapedFolders() {
    const int depth = std::max(1, shape_.depth);
    folders_.push_back({0, 0, ""});
    std::vector<std::vector<std::uint32_t>> open(static_cast<std::size_t>(depth) + 1);  // by depth, with room
    std::vector<std::size_t> children{0};
    open[0].push_back(0);
    while (folders_.size() < std::max<std::size_t>(1, shape_.folders)) {
      // A level drawn uniformly, so every level up to D gets about the same
      // number of folders (a shallower one while the level above is empty).
      int level = 1 + static_cast<int>(rng_.Below(static_cast<std::uint64_t>(depth)));
      while (level > 1 && open[static_cast<std::size_t>(level) - 1].empty()) --level;
      auto& parents = open[static_cast<std::size_t>(level) - 1];
      if (parents.empty()) break;  // no folder has room left
      const std::size_t pick = rng_.Below(parents.size());
      const std::uint32_t parent = parents[pick];
      const auto index = static_cast<std::uint32_t>(folders_.size());
      std::string name = PickWord(kFolderWords, 0.06) + " " + std::to_string(index);
      folders_.push_back({parent, level, folders_[parent].path + name + "/"});
      children.push_back(0);
      if (shape_.fanout > 0 && ++children[parent] >= shape_.fanout) {
        parents[pick] = parents.back();
        parents.pop_back();
      }
      if (level < depth) open[static_cast<std::size_t>(level)].push_back(index);
    }
  }

  /// large: sets of two or three equal-size files of 100-160 MiB; every other
  /// set has a near-twin as well.
  void PlanLarge() {
    for (std::size_t family = 0; files_.size() + 2 <= count_; ++family) {
      const std::uint64_t size = rng_.LogUniform(100 * kMiB, 160 * kMiB);
      const std::size_t copies = rng_.Chance(0.7) ? 2 : 3;
      const std::size_t room = count_ - files_.size();
      AddFamily(size, std::min(copies, room), family % 2 == 1 && room > copies ? 1 : 0);
    }
    while (files_.size() < count_) AddFile(rng_.LogUniform(100 * kMiB, 160 * kMiB), NextSeed(), -1, -1);
  }

  std::uint64_t NextSeed() { return SplitMix64(seedSource_); }

  std::string PickWord(std::span<const std::string_view> words, double unicodeChance) {
    if (rng_.Chance(unicodeChance)) return std::string(kUnicodeWords[rng_.Below(kUnicodeWords.size())]);
    return std::string(words[rng_.Below(words.size())]);
  }

  void PlanFolders() {
    const std::size_t perFolder = profile_ == Profile::Default ? 40 : profile_ == Profile::Large ? 5 : 100;
    const std::size_t wanted = std::max<std::size_t>(1, count_ / perFolder);
    folders_.push_back({0, 0, ""});
    std::vector<std::uint32_t> parents{0};  // folders that may still get children
    const std::size_t topLevel = std::min<std::size_t>(wanted - 1, 6 + rng_.Below(10));
    while (folders_.size() < wanted) {
      const bool top = folders_.size() <= topLevel;
      const std::uint32_t parent = top ? 0 : parents[rng_.Below(parents.size())];
      const auto index = static_cast<std::uint32_t>(folders_.size());
      const int depth = folders_[parent].depth + 1;
      std::string name = PickWord(kFolderWords, 0.06) + " " + std::to_string(index);
      // The many profile hides about 3% of its folders (and all below them).
      if (profile_ == Profile::Many && rng_.Chance(0.03)) name = "." + name;
      folders_.push_back({parent, depth, folders_[parent].path + name + "/"});
      if (depth < 5) parents.push_back(index);
    }
  }

  void PlanHeaders() {
    for (std::uint64_t length : {256, 512, 1024, 2048, 4096, 4096, 8192, 16384}) {
      headers_.push_back({NextSeed(), length});
    }
  }

  /// A shared header for about a quarter of the files big enough to carry one
  /// (at most a quarter of the file), else -1.
  int PickHeader(std::uint64_t size) {
    if (!rng_.Chance(0.25)) return -1;
    const auto header = static_cast<int>(rng_.Below(headers_.size()));
    return headers_[static_cast<std::size_t>(header)].length * 4 <= size ? header : -1;
  }

  std::uint64_t SampleSize() {
    const double u = rng_.Unit();
    if (profile_ == Profile::Tiny) return rng_.LogUniform(1, 2 * kKiB);
    if (profile_ == Profile::Shape) {
      // Log-normal around the median: sigma 1 puts half the files within
      // about half to twice the median.
      const double normal = std::sqrt(-2.0 * std::log(1.0 - u)) * std::cos(6.283185307179586 * rng_.Unit());
      const double size = shape_.medianSize * std::exp(normal);
      return std::clamp<std::uint64_t>(static_cast<std::uint64_t>(size), 1, 64 * kMiB);
    }
    if (profile_ == Profile::Many) {
      if (u < 0.05) return rng_.LogUniform(64, 1 * kKiB);
      if (u < 0.75) return rng_.LogUniform(1 * kKiB, 8 * kKiB);
      if (u < 0.97) return rng_.LogUniform(8 * kKiB, 64 * kKiB);
      if (u < 0.9998) return rng_.LogUniform(64 * kKiB, 512 * kKiB);
      return rng_.LogUniform(512 * kKiB, 8 * kMiB);
    }
    if (u < 0.65) return rng_.LogUniform(200, 4 * kKiB);
    if (u < 0.97) return rng_.LogUniform(4 * kKiB, 64 * kKiB);
    if (u < 0.9975) return rng_.LogUniform(64 * kKiB, 1 * kMiB);
    if (u < 0.99975) return rng_.LogUniform(1 * kMiB, 8 * kMiB);
    return rng_.LogUniform(8 * kMiB, 32 * kMiB);
  }

  std::size_t SampleGroupSize() {
    const double u = rng_.Unit();
    if (u < 0.72) return 2;
    if (u < 0.90) return 3;
    if (u < 0.97) return 4 + rng_.Below(3);
    return 7 + rng_.Below(19);
  }

  std::uint32_t PickFolder() {
    if (profile_ == Profile::Shape) return static_cast<std::uint32_t>(rng_.Below(folders_.size()));
    const double u = rng_.Unit();
    return static_cast<std::uint32_t>(u * u * static_cast<double>(folders_.size()));
  }

  PlannedFile& AddFile(std::uint64_t size, std::uint64_t contentSeed, int header, int family) {
    PlannedFile& file = files_.emplace_back();
    file.folder = PickFolder();
    file.size = size;
    file.contentSeed = contentSeed;
    file.header = header;
    file.family = family;
    const bool noExtension = rng_.Chance(0.03);
    file.name = PickWord(kWords, 0.07) + "_" + std::to_string(files_.size()) +
                (noExtension ? "" : std::string(kExtensions[rng_.Below(kExtensions.size())]));
    return file;
  }

  /// A 0-based offset halfway between two neighbouring spread samples of the
  /// Low accuracy, past its leading samples: Low never looks there.
  std::uint64_t BetweenLowSamples(std::uint64_t size) {
    const double stride = static_cast<double>(size) / kLowSamples;
    // The spread sample i sits at offset floor(stride * i) - 1; start past the
    // leading samples (offsets 0 to kLowSamples - 1) with room to spare.
    const auto firstGap = static_cast<std::uint64_t>(std::ceil((kLowSamples + 2) / stride)) + 1;
    const auto i = static_cast<double>(firstGap + rng_.Below(kLowSamples - 1 - firstGap));
    const auto a = static_cast<std::uint64_t>(std::floor(stride * i)) - 1;
    const auto b = static_cast<std::uint64_t>(std::floor(stride * (i + 1))) - 1;
    return (a + b) / 2;
  }

  /// `copies` identical files, plus `twins` files of the same size that differ
  /// from them in one byte each (and from each other).
  void AddFamily(std::uint64_t size, std::size_t copies, std::size_t twins) {
    if (files_.size() + copies + twins > count_) return;
    const int family = nextFamily_++;
    const std::uint64_t seed = NextSeed();
    const int header = PickHeader(size);
    for (std::size_t k = 0; k < copies; ++k) AddFile(size, seed, header, family);
    for (std::size_t k = 0; k < twins; ++k) {
      PlannedFile& twin = AddFile(size, seed, header, family);
      twin.change = static_cast<Change>(1 + rng_.Below(3));
      twin.changeXor = static_cast<unsigned char>(k + 1);
      switch (twin.change) {
        case Change::FirstByte: twin.changeAt = 0; break;
        case Change::LastByte: twin.changeAt = size - 1; break;
        case Change::BetweenSamples: twin.changeAt = BetweenLowSamples(size); break;
        case Change::None: break;
      }
    }
  }

  std::size_t count_;
  Profile profile_;
  Shape shape_;
  Rng rng_;
  std::uint64_t seedSource_;
  int nextFamily_ = 0;
  std::vector<Folder> folders_;
  std::vector<PlannedFile> files_;
  std::vector<SharedHeader> headers_;
};

// ---- Writing ----------------------------------------------------------------

bool WriteAll(int fd, const unsigned char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

bool WriteFile(const std::string& path, const PlannedFile& planned, const std::vector<SharedHeader>& headers,
               std::vector<unsigned char>& buffer) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::uint64_t headerLength =
      planned.header >= 0 ? headers[static_cast<std::size_t>(planned.header)].length : 0;
  ByteStream header(planned.header >= 0 ? headers[static_cast<std::size_t>(planned.header)].seed : 0);
  ByteStream body(planned.contentSeed);
  bool ok = true;
  for (std::uint64_t offset = 0; ok && offset < planned.size;) {
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), planned.size - offset));
    std::size_t fromHeader = 0;
    if (offset < headerLength) {
      fromHeader = static_cast<std::size_t>(std::min<std::uint64_t>(length, headerLength - offset));
      header.Fill(buffer.data(), fromHeader);
    }
    body.Fill(buffer.data() + fromHeader, length - fromHeader);
    if (planned.change != Change::None && planned.changeAt >= offset && planned.changeAt < offset + length) {
      buffer[static_cast<std::size_t>(planned.changeAt - offset)] ^= planned.changeXor;
    }
    ok = WriteAll(fd, buffer.data(), length);
    offset += length;
  }
  return ::close(fd) == 0 && ok;
}

/// Groups of two or more files of one family whose bytes `counts` as equal.
template <typename Counts>
bool WriteManifest(const fs::path& file, const std::string& root, const Planner& plan, Counts&& counts) {
  std::vector<std::vector<std::size_t>> families;
  for (std::size_t i = 0; i < plan.files().size(); ++i) {
    const PlannedFile& planned = plan.files()[i];
    if (planned.family < 0 || !counts(planned)) continue;
    if (families.size() <= static_cast<std::size_t>(planned.family)) families.resize(static_cast<std::size_t>(planned.family) + 1);
    families[static_cast<std::size_t>(planned.family)].push_back(i);
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  bool first = true;
  for (const auto& members : families) {
    if (members.size() < 2) continue;
    if (!first) out << "\n";
    first = false;
    for (std::size_t i : members) {
      const PlannedFile& planned = plan.files()[i];
      out << root << plan.folders()[planned.folder].path << planned.name << "\n";
    }
  }
  out.close();
  return static_cast<bool>(out);
}

int Usage() {
  std::fprintf(stderr,
               "usage: veltrix-bench-corpus OUTPUT_FOLDER [FILE_COUNT (by profile)] [SEED (1)] "
               "[--profile default|many|large|tiny|shape] [--manifest-dir DIR]\n"
               "       shape: [--folders N] [--depth D] [--fanout F] [--median-size BYTES] [--duplicates SHARE]\n");
  return 2;
}

bool ParseNumber(const char* text, std::uint64_t& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoull(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && text[0] != '-';
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  std::string manifestDir;
  Profile profile = Profile::Default;
  Shape shape;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool shapeOption = arg == "--folders" || arg == "--depth" || arg == "--fanout" ||
                             arg == "--median-size" || arg == "--duplicates";
    if (arg == "--manifest-dir" && i + 1 < argc) {
      manifestDir = argv[++i];
    } else if (shapeOption && i + 1 < argc) {
      char* end = nullptr;
      const double value = std::strtod(argv[++i], &end);
      if (end == argv[i] || *end != '\0' || value < 0) return Usage();
      if (arg == "--folders") shape.folders = std::max<std::size_t>(1, static_cast<std::size_t>(value));
      else if (arg == "--depth") shape.depth = std::max(1, static_cast<int>(value));
      else if (arg == "--fanout") shape.fanout = static_cast<std::size_t>(value);
      else if (arg == "--median-size") shape.medianSize = std::max(1.0, value);
      else shape.duplicates = std::min(value, 1.0);
    } else if (arg == "--profile" && i + 1 < argc) {
      const std::string_view name = argv[++i];
      if (name == "default") profile = Profile::Default;
      else if (name == "many") profile = Profile::Many;
      else if (name == "large") profile = Profile::Large;
      else if (name == "tiny") profile = Profile::Tiny;
      else if (name == "shape") profile = Profile::Shape;
      else return Usage();
    } else if (arg == "-h" || arg == "--help" || arg.starts_with("--")) {
      return Usage();
    } else {
      positional.emplace_back(arg);
    }
  }
  if (positional.empty() || positional.size() > 3) return Usage();
  std::uint64_t count = profile == Profile::Many ? 300000 : profile == Profile::Large ? 20
                       : profile == Profile::Tiny ? 3000000 : 100000;
  std::uint64_t seed = 1;
  if (positional.size() >= 2 && (!ParseNumber(positional[1].c_str(), count) || count == 0 || count > 5000000)) {
    std::fprintf(stderr, "veltrix-bench-corpus: FILE_COUNT must be a number from 1 to 5000000\n");
    return 2;
  }
  if (positional.size() >= 3 && !ParseNumber(positional[2].c_str(), seed)) {
    std::fprintf(stderr, "veltrix-bench-corpus: SEED must be a non-negative number\n");
    return 2;
  }

  std::error_code ec;
  const fs::path output = fs::weakly_canonical(fs::absolute(positional[0]), ec);
  if (ec || output.filename().empty()) {
    std::fprintf(stderr, "veltrix-bench-corpus: cannot use output folder %s\n", positional[0].c_str());
    return 2;
  }
  const fs::path partial = output.string() + ".partial";
  for (const fs::path& taken : {output, partial}) {
    if (fs::exists(fs::symlink_status(taken))) {
      std::fprintf(stderr, "veltrix-bench-corpus: %s already exists; remove it or choose another folder\n",
                   taken.c_str());
      return 2;
    }
  }

  const auto start = std::chrono::steady_clock::now();
  Planner plan(static_cast<std::size_t>(count), seed, profile, shape);
  plan.Plan();

  fs::create_directories(partial, ec);
  if (ec) {
    std::fprintf(stderr, "veltrix-bench-corpus: cannot create %s: %s\n", partial.c_str(), ec.message().c_str());
    return 1;
  }
  const std::string partialRoot = partial.string() + "/";
  for (std::size_t i = 1; i < plan.folders().size(); ++i) {
    const std::string path = partialRoot + plan.folders()[i].path;
    if (::mkdir(path.c_str(), 0755) != 0) {
      std::fprintf(stderr, "veltrix-bench-corpus: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
      return 1;
    }
  }
  std::vector<unsigned char> buffer(kWriteBuffer);
  std::uint64_t totalBytes = 0;
  for (const PlannedFile& planned : plan.files()) {
    const std::string path = partialRoot + plan.folders()[planned.folder].path + planned.name;
    if (!WriteFile(path, planned, plan.headers(), buffer)) {
      std::fprintf(stderr, "veltrix-bench-corpus: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
      return 1;
    }
    totalBytes += planned.size;
  }

  const std::string root = output.string() + "/";
  if (!manifestDir.empty()) {
    fs::create_directories(manifestDir, ec);
    const bool ok =
        WriteManifest(fs::path(manifestDir) / "expected-exact.txt", root, plan,
                      [](const PlannedFile& planned) { return planned.change == Change::None; }) &&
        WriteManifest(fs::path(manifestDir) / "expected-low.txt", root, plan, [](const PlannedFile& planned) {
          return planned.change == Change::None || planned.change == Change::BetweenSamples;
        });
    if (!ok) {
      std::fprintf(stderr, "veltrix-bench-corpus: cannot write the manifests in %s\n", manifestDir.c_str());
      return 1;
    }
  }
  fs::rename(partial, output, ec);
  if (ec) {
    std::fprintf(stderr, "veltrix-bench-corpus: cannot rename %s: %s\n", partial.c_str(), ec.message().c_str());
    return 1;
  }

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s: %zu files in %zu folders, %.2f GiB, seed %llu, written in %.1f s\n", output.c_str(),
              plan.files().size(), plan.folders().size(), static_cast<double>(totalBytes) / (1024.0 * kMiB),
              static_cast<unsigned long long>(seed), seconds);
  return 0;
}
