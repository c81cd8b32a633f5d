#pragma once

// The content cache on disk: cache.db in the data folder, an SQLite database
// in WAL mode (so the window and veltrix-cli can scan at once), with one row
// per folder holding its files' entries (see FolderEntries.h). An entry is
// used only while the folder's volume and the file's inode, size,
// modification time and change time are what the walk saw. Every failure
// (corrupt, locked for too long, unwritable, not a plain file) costs one
// warning and the cache for this scan, never the scan itself.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cache/CacheWarnings.h"
#include "cache/FolderEntries.h"
#include "scan/ContentCache.h"

namespace veltrix::cache {

inline constexpr const char* kCacheFileName = "cache.db";

struct StoreLimits {
  std::int64_t maxBytes = 500LL << 20;  // the oldest folders go first beyond this
  int keepDays = 90;                    // entries of files not seen for longer are dropped
  int busyMilliseconds = 5000;          // how long another scan's write is waited for
  std::int64_t settledNs = scan::kSettledNs;  // the racy-clean margin (tests of a fresh tree lower it)
};

/// What the cache holds, for --cache-stats.
struct StoreFigures {
  std::int64_t entries = 0;
  std::int64_t folders = 0;
  std::int64_t bytesOnDisk = 0;  // the database and its write-ahead log
  std::int64_t lastHits = 0;
  std::int64_t lastMisses = 0;
  std::int64_t lastScanSeconds = 0;  // when the last scan saved (epoch seconds); 0: never
};

class Database;

class ContentStore final : public scan::ContentCache {
 public:
  /// cache.db in the data folder; "" when there is no data folder.
  static std::string DefaultPath();

  explicit ContentStore(std::string path, StoreLimits limits = {});
  ~ContentStore() override;
  ContentStore(const ContentStore&) = delete;
  ContentStore& operator=(const ContentStore&) = delete;

  bool Load(const scan::FileTable& table, const std::vector<std::size_t>& candidates,
            const std::function<std::string(std::uint32_t folder)>& volumeOf) override;
  const scan::ContentDigests* Find(std::size_t index) const override;
  void Record(std::size_t index, const scan::ContentDigests& digests, std::int64_t readStartNs) override;
  void Save(const scan::FileTable& table) override;
  scan::CacheCounts counts() const override { return counts_; }
  std::vector<std::string> TakeWarnings() override;

  /// The figures of the cache at `path`; nullopt with `error` set when it
  /// can't be read. A cache that does not exist yet is empty.
  static std::optional<StoreFigures> ReadFigures(const std::string& path, std::string& error);
  /// Empties the cache at `path`. False with `error` set when it can't.
  static bool Forget(const std::string& path, std::string& error);

 private:
  struct LoadedFolder {
    std::string_view path;     // the table's
    std::string_view volume;   // one of volumes_
    std::int64_t seenDay = 0;  // of the row; -1 when there was none
    bool volumeMatches = false;
    std::vector<std::size_t> candidates;  // table indexes about to be compared
    std::vector<std::size_t> matched;     // those whose entries were valid
    bool entryRefreshDue = false;         // a valid entry's day is due to be rewritten
  };

  bool Open();
  /// Takes the valid digests of the folder's candidates from its row's entries.
  void Match(const scan::FileTable& table, LoadedFolder& loaded, std::string_view blob);
  void Warn(std::string text);

  std::string path_;
  StoreLimits limits_;
  std::unique_ptr<Database> db_;
  std::unordered_map<std::uint32_t, LoadedFolder> folders_;       // by the table's folder index
  std::unordered_set<std::string> volumes_;                        // each volume key once
  static constexpr std::uint32_t kNoSlot = UINT32_MAX;
  std::vector<scan::ContentDigests> found_;  // the valid digests
  std::vector<std::uint32_t> slotOf_;        // by table index: its place in found_, or kNoSlot
  std::int64_t today_ = 0;                   // the day of the scan (days since 1970)
  struct Recorded {
    std::size_t index;
    scan::ContentDigests digests;
    std::int64_t readStartNs;
  };
  void EnforceCap();

  std::mutex recordMutex_;
  std::vector<Recorded> recorded_;
  scan::CacheCounts counts_;
  CacheWarnings warnings_;
};

}  // namespace veltrix::cache
