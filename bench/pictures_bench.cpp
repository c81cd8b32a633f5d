// The similar-pictures benchmark: how well the levels find the copies of a
// picture (recall) without grouping strangers (precision), how fast pictures
// are hashed against TurboJPEG's own decoding at the same scale (the floor),
// how fast the groups are formed, and whether memory stays flat. See
// bench/pictures.sh for the runs and bench/RESULTS.md for the figures.
//
//   veltrix-pictures-bench fingerprints tuning|heldout N OUT.tsv [THREADS]
//       draws N sources (seeds 1.. for tuning, 100001.. for held-out) and
//       their variants, hashes each, and writes one line per picture
//   veltrix-pictures-bench levels IN.tsv
//       recall and precision of the grouping at every distance 0..20 and at
//       the four levels, per variant, and the distances seen
//   veltrix-pictures-bench make-photos DIR N
//       writes N 12-megapixel JPEG photos (4000 x 3000, q90) into DIR
//   veltrix-pictures-bench speed DIR THREADS ROUNDS
//       hashes DIR's JPEGs from memory, and decodes them with TurboJPEG alone
//       at the same scale (the floor), on THREADS threads, best of ROUNDS
//   veltrix-pictures-bench scan DIR THREADS
//       the whole scan of DIR in the similar-pictures mode (walk, read, decode,
//       hash, group); photos per second and peak RSS
//   veltrix-pictures-bench write-set DIR N
//       writes N held-out sources (1200 x 900) and their variants as files
//       into DIR, for trying the program by hand
//   veltrix-pictures-bench group N [blocks]
//       groups N hashes (a third of them near copies) at each level; with
//       "blocks", also times the index cut into 4 to 8 blocks

#include <sys/resource.h>
#include <turbojpeg.h>

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pictures/Decoders.h"
#include "pictures/PictureGrouping.h"
#include "pictures/PictureHashing.h"
#include "pictures/SimilarPictureStage.h"
#include "pictures/SimilarityLevel.h"
#include "platform/Clock.h"
#include "platform/Yielder.h"
#include "scan/DuplicateScanner.h"
#include "support/PictureMaker.h"

namespace {

using namespace veltrix;
using namespace veltrix::pictures;
using veltrix::testing::PictureGenerator;
using veltrix::testing::Variant;
using Clock = std::chrono::steady_clock;

// Wall seconds since `from` on the steady clock, which is not moved by changes to the system time.
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// CPU seconds of the calling thread only, so work done on other threads is not counted; Group
// prints it next to wall time.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// Peak resident set of the whole process; on Linux getrusage reports ru_maxrss in kibibytes, which
// Scan divides by 1024 to print MiB.
long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Gives the hashing calls the QByteArray's chars as unsigned bytes together with its size.
Bytes AsBytes(const QByteArray& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// --- fingerprints -----------------------------------------------------------

struct Row {
  // The 0-based index of the source picture, shared by the source and all its variants; Measure
  // and Levels use it to tell relatives from strangers.
  int source = 0;
  std::string variant;  // "source" or the variant's name
  PictureHash hash = 0;
  int width = 0, height = 0;
  // Encoded file size, which Measure passes to the grouping as the picture's byte count.
  std::int64_t bytes = 0;
};

// Hashes `count` sources and every variant of each on `threads` threads, then writes one TSV line
// per picture in source order. Any picture that fails to decode is left out of the file and makes
// the run return 1.
int Fingerprints(PictureGenerator generator, int count, const std::string& out, int threads) {
  veltrix::testing::EnsureGuiApplication();
  // The two seed ranges start 100000 apart, so up to 100000 sources the tuning and held-out sets
  // never share a seed.
  const std::uint32_t firstSeed = generator == PictureGenerator::Tuning ? 1 : 100001;
  // One list per source, filled only by the thread that claimed that source, so no lock is needed
  // and the output order does not depend on thread timing.
  std::vector<std::vector<Row>> rows(count);
  std::atomic<int> next{0};
  std::atomic<int> failures{0};
  auto work = [&] {
    // Each pass claims the next source with an atomic post-increment, and a thread stops once the
    // counter passes count; with 4 threads and 10 sources, each index is hashed exactly once.
    for (int i = next++; i < count; i = next++) {
      const QImage source = veltrix::testing::MakeSourcePicture(generator, firstSeed + i);
      auto add = [&](const std::string& name, const veltrix::testing::EncodedPicture& file) {
        const PictureFingerprint print = FingerprintOf(AsBytes(file.bytes), file.extension);
        // A failed decode is counted and skipped, so that source's list lacks the row and later
        // steps see fewer variants.
        if (print.status != DecodeStatus::Decoded) {
          ++failures;
          return;
        }
        rows[i].push_back({i, name, print.hash, print.width, print.height, file.bytes.size()});
      };
      // The source itself goes first in each list, ahead of its variants.
      add("source", veltrix::testing::EncodeSource(source));
      for (Variant variant : veltrix::testing::AllVariants()) {
        add(veltrix::testing::VariantName(variant), veltrix::testing::MakeVariant(source, variant));
      }
    }
  };
  const auto start = Clock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) workers.emplace_back(work);
  for (auto& worker : workers) worker.join();
  std::ofstream file(out);
  for (const auto& list : rows) {
    for (const Row& row : list) {
      // The hash is written in hex and the stream is switched back to decimal, so width, height
      // and size stay decimal; ReadRows parses the hash with base 16 to match.
      file << row.source << '\t' << row.variant << '\t' << std::hex << row.hash << std::dec << '\t' << row.width
           << '\t' << row.height << '\t' << row.bytes << '\n';
    }
  }
  std::printf("%d sources, %d pictures not decoded, %.1f s\n", count, failures.load(), Seconds(start));
  return failures.load() == 0 ? 0 : 1;
}

// Parses the six tab-separated fields of each line written by Fingerprints; a blank or short line
// makes stoi throw, which ends the program.
std::vector<Row> ReadRows(const std::string& path) {
  std::vector<Row> rows;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    Row row;
    std::string source, hash, width, height, bytes;
    std::getline(fields, source, '\t');
    std::getline(fields, row.variant, '\t');
    std::getline(fields, hash, '\t');
    std::getline(fields, width, '\t');
    std::getline(fields, height, '\t');
    std::getline(fields, bytes, '\t');
    row.source = std::stoi(source);
    row.hash = std::stoull(hash, nullptr, 16);
    row.width = std::stoi(width);
    row.height = std::stoi(height);
    row.bytes = std::stoll(bytes);
    rows.push_back(row);
  }
  return rows;
}

struct Quality {
  double recall = 0;     // variants in their source's group
  double precision = 0;  // 1 - pictures grouped with a stranger
  std::map<std::string, double> recallOf;
};

// Groups the rows at maxDistance and scores them. Recall is the share of variants that land in
// their source's group; precision is one minus the share of all pictures that sit in a group
// holding more than one source. names[i] must belong to rows[i], because groups report members by
// index into pictures.
Quality Measure(const std::vector<Row>& rows, const std::vector<std::string>& names, int maxDistance) {
  std::vector<HashedPicture> pictures;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    pictures.push_back({rows[i].hash, static_cast<std::int64_t>(rows[i].width) * rows[i].height, rows[i].bytes,
                        names[i]});
  }
  // -1 marks a picture the grouping put in no group.
  std::vector<int> groupOf(rows.size(), -1);
  const auto groups = GroupSimilarPictures(pictures, maxDistance);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (const PictureMember& member : groups[g].members) groupOf[member.picture] = static_cast<int>(g);
  }
  std::map<int, std::size_t> sourceAt;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].variant == "source") sourceAt[rows[i].source] = i;
  }
  std::map<std::string, std::pair<int, int>> byVariant;  // found, total
  int found = 0, total = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].variant == "source") continue;
    const std::size_t source = sourceAt[rows[i].source];
    // Requiring a group index keeps two ungrouped pictures from counting as found together.
    const bool together = groupOf[i] >= 0 && groupOf[i] == groupOf[source];
    found += together;
    ++total;
    byVariant[rows[i].variant].first += together;
    ++byVariant[rows[i].variant].second;
  }
  int strangers = 0;
  for (const PictureGroup& group : groups) {
    std::map<int, int> perSource;
    for (const PictureMember& member : group.members) ++perSource[rows[member.picture].source];
    // A group drawn from a single source is correct whatever its size. Example: with 33 rows, one
    // group holding 5 pictures of source 0 and 3 of source 1 adds 8 strangers, giving a precision
    // of 1 − 8/33 ≈ 0.758.
    if (perSource.size() < 2) continue;
    // Every picture of a group holding several sources is with a stranger.
    strangers += static_cast<int>(group.members.size());
  }
  Quality quality;
  // With no variant rows, recall is reported as 0 instead of dividing by zero.
  quality.recall = total == 0 ? 0 : static_cast<double>(found) / total;
  quality.precision = 1.0 - static_cast<double>(strangers) / static_cast<double>(rows.size());
  for (const auto& [name, counts] : byVariant) {
    quality.recallOf[name] = static_cast<double>(counts.first) / counts.second;
  }
  return quality;
}

// Reads the TSV and prints Markdown tables: each variant kind's distance to its source, the
// nearest unrelated hash, recall and stranger share at every T from 0 to 20, and the same figures
// at the four levels with recall per variant.
int Levels(const std::string& path) {
  const std::vector<Row> rows = ReadRows(path);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    char name[64];
    // Builds a path-like name from the zero-padded source number and the variant, as the grouping
    // takes names with its pictures.
    std::snprintf(name, sizeof name, "/%06d/%s", rows[i].source, rows[i].variant.c_str());
    names.push_back(name);
  }
  // Distances: each variant to its source; each source to its nearest stranger.
  std::map<std::string, std::vector<int>> toSource;
  std::map<int, std::size_t> sourceAt;
  std::vector<std::size_t> sources;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].variant == "source") {
      sourceAt[rows[i].source] = i;
      sources.push_back(i);
    }
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].variant == "source") continue;
    toSource[rows[i].variant].push_back(HashDistance(rows[i].hash, rows[sourceAt[rows[i].source]].hash));
  }
  std::vector<int> nearestStranger;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Starts at 64 and stays there when no other row has a different source.
    int best = 64;
    // Compares every row, variants included, with every other row; 21000 rows make about 441
    // million distance calls.
    for (std::size_t j = 0; j < rows.size(); ++j) {
      if (rows[j].source != rows[i].source) best = std::min(best, HashDistance(rows[i].hash, rows[j].hash));
    }
    nearestStranger.push_back(best);
  }
  std::sort(nearestStranger.begin(), nearestStranger.end());
  std::printf("%zu pictures of %zu sources\n\n", rows.size(), sources.size());
  std::printf("| Variant | median | 95th | 99th | max distance to its source |\n|---|---|---|---|---|\n");
  for (auto& [name, list] : toSource) {
    std::sort(list.begin(), list.end());
    // Nearest-rank percentile: index floor(q·size), clamped to the last element. With 20 distances
    // the median is list[10], and both the 95th and the 99th are list[19], the maximum.
    auto at = [&](double q) { return list[std::min(list.size() - 1, static_cast<std::size_t>(q * list.size()))]; };
    std::printf("| %s | %d | %d | %d | %d |\n", name.c_str(), at(0.5), at(0.95), at(0.99), list.back());
  }
  // The same rule, applied over the sorted nearest-stranger distances of all rows.
  auto strangerAt = [&](double q) {
    return nearestStranger[std::min(nearestStranger.size() - 1, static_cast<std::size_t>(q * nearestStranger.size()))];
  };
  std::printf("\nNearest unrelated picture: min %d, 0.5th %d, 1st %d, 5th %d, median %d bits\n\n",
              nearestStranger.front(), strangerAt(0.005), strangerAt(0.01), strangerAt(0.05), strangerAt(0.5));
  std::printf("| T | recall | pictures with a stranger |\n|---|---|---|\n");
  for (int t = 0; t <= 20; ++t) {
    const Quality q = Measure(rows, names, t);
    std::printf("| %d | %.2f%% | %.2f%% |\n", t, 100 * q.recall, 100 * (1 - q.precision));
  }
  std::printf("\n| Level | T | recall | pictures with a stranger |");
  // Column headers come from the per-variant map at T = 0. Every non-source row adds its variant
  // whatever T is, and map keys are sorted, so each level's row lists the same variants in the
  // same order.
  const Quality first = Measure(rows, names, 0);
  for (const auto& [name, value] : first.recallOf) std::printf(" %s |", name.c_str());
  std::printf("\n|---|---|---|---|");
  for (std::size_t i = 0; i < first.recallOf.size(); ++i) std::printf("---|");
  std::printf("\n");
  for (SimilarityLevel level : {SimilarityLevel::NearlyIdentical, SimilarityLevel::VerySimilar,
                                SimilarityLevel::Similar, SimilarityLevel::LooselySimilar}) {
    const Quality q = Measure(rows, names, MaxDistance(level));
    std::printf("| %s | %d | %.2f%% | %.2f%% |", std::string(LevelCaption(level)).c_str(), MaxDistance(level),
                100 * q.recall, 100 * (1 - q.precision));
    for (const auto& [name, value] : q.recallOf) std::printf(" %.1f%% |", 100 * value);
    std::printf("\n");
  }
  return 0;
}

// --- speed ------------------------------------------------------------------

int MakePhotos(const std::string& dir, int count) {
  veltrix::testing::EnsureGuiApplication();
  std::filesystem::create_directories(dir);
  for (int i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/photo-%04d.jpg", i);
    // Existing photos are kept, so a rerun only fills in the missing ones; seeds from 500000 keep
    // these photos apart from the other sets.
    if (std::filesystem::exists(dir + name)) continue;
    const QImage photo = veltrix::testing::MakeSourcePicture(PictureGenerator::HeldOut, 500000 + i, 4000, 3000);
    const QByteArray jpeg = veltrix::testing::EncodeJpeg(photo, 90);
    std::ofstream(dir + name, std::ios::binary).write(jpeg.constData(), jpeg.size());
  }
  return 0;
}

// Reads every .jpg directly inside dir, not in subfolders, into memory, sorted by path so every
// run sees the same order and the timings exclude disk reads.
std::vector<QByteArray> LoadJpegs(const std::string& dir) {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".jpg") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<QByteArray> files;
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    files.emplace_back(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }
  return files;
}

// User plus system CPU of the whole process, all threads included, unlike CpuSeconds.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

struct Timing {
  // Starts at 1e9 so the first round's figures win the std::min in Speed; with ROUNDS 0 these
  // values are printed as they stand.
  double wall = 1e9;
  double cpu = 1e9;
};

/// Runs `one(file)` over every file on `threads` threads; seconds taken.
template <typename One>
Timing OnThreads(const std::vector<QByteArray>& files, int threads, One one) {
  // Workers share one atomic index, so each file is handled once and faster threads take more
  // files.
  std::atomic<std::size_t> next{0};
  const double cpuStart = ProcessCpuSeconds();
  const auto start = Clock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < files.size(); i = next++) one(files[i]);
    });
  }
  for (auto& worker : workers) worker.join();
  // CPU is taken for the whole process, so it covers every worker, but also anything else the
  // process runs meanwhile.
  return {Seconds(start), ProcessCpuSeconds() - cpuStart};
}

/// TurboJPEG alone: the header, then the decoding at the scale the hash uses,
/// to grey, as the picture decoder asks for it.
void DecodeFloor(const QByteArray& file) {
  // One handle per call, so threads share no TurboJPEG state; creating and destroying it falls
  // inside the timed floor.
  tjhandle handle = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(file.constData());
  tjDecompressHeader3(handle, data, file.size(), &width, &height, &subsampling, &colorspace);
  // The denominator comes from the same function the picture decoder uses, with 64 as its
  // argument. TJSCALED rounds up, so at 1/8 a 4000 × 3000 photo becomes 500 × 375.
  const int denominator = JpegScaleDenominator(width, height, 64);
  const tjscalingfactor scale{1, denominator};
  const int w = TJSCALED(width, scale), h = TJSCALED(height, scale);
  // One grey byte per pixel; a pitch of 0 tells TurboJPEG that rows are w bytes long.
  std::vector<unsigned char> out(static_cast<std::size_t>(w) * h);
  // FASTDCT and FASTUPSAMPLE trade accuracy for speed; the pixels are thrown away and only the
  // time counts.
  tjDecompress2(handle, data, file.size(), out.data(), w, 0, h, TJPF_GRAY, TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE);
  tjDestroy(handle);
}

// Runs the floor and the hashing alternately in each round and keeps the best wall time and best
// CPU time of each separately, so the two minima may come from different rounds.
int Speed(const std::string& dir, int threads, int rounds) {
  const std::vector<QByteArray> files = LoadJpegs(dir);
  // Returns 1 when dir holds no JPEG, before anything divides by the file count.
  if (files.empty()) return 1;
  std::atomic<int> bad{0};
  Timing floor, ours;
  for (int r = 0; r < rounds; ++r) {  // alternating, best of each
    const Timing f = OnThreads(files, threads, DecodeFloor);
    const Timing o = OnThreads(files, threads, [&](const QByteArray& file) {
      // bad accumulates over all rounds, so one undecodable file is counted ROUNDS times.
      if (FingerprintOf(AsBytes(file), "jpg").status != DecodeStatus::Decoded) ++bad;
    });
    floor = {std::min(floor.wall, f.wall), std::min(floor.cpu, f.cpu)};
    ours = {std::min(ours.wall, o.wall), std::min(ours.cpu, o.cpu)};
  }
  const double n = static_cast<double>(files.size());
  std::printf("%zu JPEGs of 12 MP on %d threads:\n"
              "  floor (TurboJPEG alone): %.3f s, %.1f photos/s; %.1f ms of CPU a photo\n"
              "  hashing:                 %.3f s, %.1f photos/s; %.1f ms of CPU a photo\n"
              "  hashing / floor: %.3f (wall), %.3f (CPU); %d not decoded\n",
              files.size(), threads, floor.wall, n / floor.wall, 1000 * floor.cpu / n, ours.wall, n / ours.wall,
              1000 * ours.cpu / n, ours.wall / floor.wall, ours.cpu / floor.cpu, bad.load());
  return 0;
}

// Times one full scan of dir in the similar-pictures mode. Photos per second uses the stage's
// hashed count, not every file the walk found.
int Scan(const std::string& dir, int threads) {
  scan::DuplicateScanner scanner(scan::kNoFileLimit);
  scan::ScanRequest request;
  // The folder is given as an absolute path ending in "/".
  request.searchFolders = {std::filesystem::absolute(dir).string() + "/"};
  request.includeSubFolders = true;
  request.formatCategory = 2;
  request.settings.maxResults = 0;
  request.settings.crashProtection = false;
  request.readingThreads = threads;
  // No hashes are stored or reused, so every picture is hashed during the run.
  NoPictureHashStore store;
  SimilarPictureStage stage(kDefaultSimilarity, store);
  request.contentStage = &stage;
  scan::NullScanObserver observer;
  platform::NullYielder yielder;
  platform::SteadyClock clock;
  const auto start = Clock::now();
  scanner.RunScan(request, observer, yielder, clock);
  const double seconds = Seconds(start);
  std::printf("%zu files, %lld hashed, %d groups in %.3f s on %d threads: %.1f photos/s; peak RSS %.1f MiB\n",
              scanner.files().size(), static_cast<long long>(stage.counts().hashed),
              scanner.duplicates().GroupCount(), seconds, threads, stage.counts().hashed / seconds,
              PeakRssKiB() / 1024.0);
  return 0;
}

// Writes `count` held-out sources, seeded from 200001, and all their variants as files, named from
// a three-digit stem.
int WriteSet(const std::string& dir, int count) {
  veltrix::testing::EnsureGuiApplication();
  std::filesystem::create_directories(dir);
  auto write = [&](const std::string& name, const veltrix::testing::EncodedPicture& file) {
    std::ofstream(dir + "/" + name + "." + file.extension, std::ios::binary)
        .write(file.bytes.constData(), file.bytes.size());
  };
  for (int i = 0; i < count; ++i) {
    const QImage source = veltrix::testing::MakeSourcePicture(PictureGenerator::HeldOut, 200001 + i);
    char stem[32];
    std::snprintf(stem, sizeof stem, "photo-%03d", i);
    write(stem, veltrix::testing::EncodeSource(source));
    for (Variant variant : veltrix::testing::AllVariants()) {
      std::string name = std::string(stem) + "-" + veltrix::testing::VariantName(variant);
      // Spaces, '%' and '+' in variant names become '_', so the file names need no quoting.
      for (char& c : name) {
        if (c == ' ' || c == '%' || c == '+') c = '_';
      }
      write(name, veltrix::testing::MakeVariant(source, variant));
    }
  }
  return 0;
}

int Group(int count, bool everyCut) {
  // The fixed seed 3 gives the same hashes on every run, so times can be compared between runs.
  std::mt19937_64 random(3);
  std::vector<HashedPicture> pictures;
  std::vector<std::string> names(count);
  for (int i = 0; i < count; ++i) {
    names[i] = "/p" + std::to_string(i);
    PictureHash hash = random();
    // Every third picture (i = 2, 5, 8, ...) copies an earlier hash and flips 0 to 11 random bits;
    // a bit drawn twice flips back, so the copy stays at most 11 bits away. At i = 2 two pictures
    // already exist, so pictures is never empty here.
    if (i % 3 == 2) {  // a near copy of an earlier picture
      hash = pictures[random() % pictures.size()].hash;
      for (int f = static_cast<int>(random() % 12); f > 0; --f) hash ^= PictureHash{1} << (random() % 64);
    }
    // Pixel count is random below 1000 and byte size is fixed at 1000, in the same field order
    // Measure uses.
    pictures.push_back({hash, static_cast<std::int64_t>(random() % 1000), 1000, names[i]});
  }
  for (SimilarityLevel level : {SimilarityLevel::NearlyIdentical, SimilarityLevel::VerySimilar,
                                SimilarityLevel::Similar, SimilarityLevel::LooselySimilar}) {
    const auto start = Clock::now();
    const double cpuStart = CpuSeconds();
    // Times the whole grouping at each level's distance.
    const auto groups = GroupSimilarPictures(pictures, MaxDistance(level));
    std::printf("%d hashes, %s (T = %d): %zu groups in %.3f s (%.3f s of CPU)\n", count,
                std::string(LevelCaption(level)).c_str(), MaxDistance(level), groups.size(), Seconds(start),
                CpuSeconds() - cpuStart);
  }
  // The index alone, one query per hash, for each way of cutting the hash.
  for (int t : {10, 12}) {
    // Without "blocks" the outer loop breaks at once and the index is never timed alone.
    if (!everyCut) break;
    for (int blocks = 4; blocks <= 8; ++blocks) {
      const double cpuStart = CpuSeconds();
      // Building the index falls inside the CPU time, together with one query per hash at the same
      // T.
      HashIndex index(pictures, t, blocks);
      std::size_t found = 0;
      for (const HashedPicture& picture : pictures) index.ForEachWithin(picture.hash, t, [&](std::size_t, int) { ++found; });
      std::printf("  T = %d, %d blocks: %.3f s of CPU, %zu found\n", t, blocks, CpuSeconds() - cpuStart, found);
    }
  }
  return 0;
}

}  // namespace

// Picks the command from the first argument and checks the argument count; an unknown command or a
// wrong count prints usage and returns 2.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 3 && args[0] == "fingerprints") {
    // Any word other than "heldout" selects the tuning seeds, and THREADS defaults to 2.
    const PictureGenerator generator = args[1] == "heldout" ? PictureGenerator::HeldOut : PictureGenerator::Tuning;
    return Fingerprints(generator, std::stoi(args[2]), args[3], args.size() > 4 ? std::stoi(args[4]) : 2);
  }
  if (args.size() == 2 && args[0] == "levels") return Levels(args[1]);
  if (args.size() == 3 && args[0] == "make-photos") return MakePhotos(args[1], std::stoi(args[2]));
  if (args.size() == 4 && args[0] == "speed") return Speed(args[1], std::stoi(args[2]), std::stoi(args[3]));
  if (args.size() == 3 && args[0] == "scan") return Scan(args[1], std::stoi(args[2]));
  // Grouping runs on generated hashes only; the index is cut into blocks only when the third word
  // is exactly "blocks".
  if (args.size() >= 2 && args[0] == "group") return Group(std::stoi(args[1]), args.size() > 2 && args[2] == "blocks");
  if (args.size() == 3 && args[0] == "write-set") return WriteSet(args[1], std::stoi(args[2]));
  std::fprintf(stderr, "usage: see the head of bench/pictures_bench.cpp\n");
  return 2;
}
