/*
 * Keeps file digests across scans in an SQLite database with one row per folder. Load resets the
 * per-scan state, reads the rows of the candidates' folders by path range, and keeps only the
 * digests whose stored stamp still equals the walk's, indexed by table position for Find. Record
 * collects newly read digests under a mutex. Save merges them into each folder's current row in
 * one immediate transaction, expires old rows and records hit figures, then trims the file to its
 * size cap. A database failure turns into one warning and the scan goes on without the cache;
 * ReadFigures and Forget work on a path, apart from any instance.
 */
#include "cache/ContentStore.h"

#include "cache/CacheDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/DataFiles.h"
#include "scan/ScanTables.h"
#include "settings/DataFolder.h"

namespace veltrix::cache {

// Empty when no data folder is found; otherwise the cache file name is appended directly to the
// folder string.
std::string ContentStore::DefaultPath() {
  const std::string folder = settings::LocateDataFolder();
  return folder.empty() ? std::string() : folder + kCacheFileName;
}

ContentStore::ContentStore(std::string path, StoreLimits limits) : path_(std::move(path)), limits_(limits) {}

ContentStore::~ContentStore() = default;

void ContentStore::Warn(std::string text) { warnings_.Add(std::move(text)); }

std::vector<std::string> ContentStore::TakeWarnings() { return warnings_.Take(); }

bool ContentStore::Open() {
  // Opens lazily, and only once if that succeeds; a failed open leaves db_ null, so the next call
  // tries again, and the reason goes to warnings_.
  if (!db_) db_ = OpenForScan(path_, limits_.busyMilliseconds, warnings_, "The scan goes on without it.");
  return db_ != nullptr;
}

void ContentStore::Match(const scan::FileTable& table, LoadedFolder& loaded, std::string_view blob) {
  // The candidates and the entries both in name order, walked side by side:
  // nothing of the row is kept but the digests of the files that match.
  std::vector<std::pair<std::string_view, std::size_t>> names;
  names.reserve(loaded.candidates.size());
  for (std::size_t index : loaded.candidates) names.emplace_back(table.Path(index).name, index);
  std::sort(names.begin(), names.end());
  std::vector<std::size_t> matches;  // table indexes, beside their digests
  std::vector<scan::ContentDigests> digests;
  digests.reserve(names.size());
  bool refreshDue = false;
  std::size_t next = 0;
  // ForEachEntry yields entries in strictly rising name order, so `next` only moves forward and
  // both lists are walked once. Example: with candidates a, c and entries a, b, c, a matches; b
  // stops at names[1]=c, which differs, and is skipped; then c matches.
  const bool whole = ForEachEntry(blob, [&](const FileEntry& entry) {
    while (next < names.size() && names[next].first < entry.name) ++next;
    if (next == names.size() || names[next].first != entry.name) return;
    const std::size_t index = names[next++].second;
    const platform::FileStamp stamp = table.Stamp(index);
    // An entry counts only when all four stamp fields agree and it holds at least one digest, so
    // an entry with only a picture is no hit here.
    if (entry.inode == stamp.id.inode && entry.size == stamp.size && entry.mtimeNs == stamp.mtimeNs &&
        entry.ctimeNs == stamp.ctimeNs && !entry.digests.empty()) {
      matches.push_back(index);
      digests.push_back(entry.digests);
      // One due entry is enough to make Save rewrite the whole row, which moves its seen days
      // forward.
      refreshDue = refreshDue || entry.seenDay + kRefreshDays <= today_;
    }
  });
  if (!whole) return;  // a blob this program did not write is as good as no entries
  // Matches are committed only here, once the whole blob has parsed, so a blob rejected half-way
  // gives no hits at all, even for entries read before it was rejected.
  for (std::size_t k = 0; k < matches.size(); ++k) {
    const std::size_t index = matches[k];
    // Find follows slotOf_ from the table index to this digest's place in found_.
    slotOf_[index] = static_cast<std::uint32_t>(found_.size());
    found_.push_back(digests[k]);
    loaded.matched.push_back(index);
  }
  loaded.entryRefreshDue = refreshDue;
}

bool ContentStore::Load(const scan::FileTable& table, const std::vector<std::size_t>& candidates,
                        const std::function<std::string(std::uint32_t folder)>& volumeOf) {
  // All per-scan state is reset first, so a Load after a failed Load or a Save starts clean;
  // slotOf_ gets one kNoSlot per table row so that Find can index it directly.
  folders_.clear();
  volumes_.clear();
  found_.clear();
  slotOf_.assign(table.size(), kNoSlot);
  recorded_.clear();
  today_ = Today();
  counts_ = {};
  if (!Open()) return false;
  // The rows are read by ranges of path, one range per search folder: one
  // pass over the rows below it, however many folders it holds, and none
  // over the rows of other trees the cache keeps.
  std::unordered_map<std::string_view, std::uint32_t> wanted;
  std::vector<std::string_view> roots;
  for (std::size_t index : candidates) {
    const std::uint32_t folder = table.FolderOf(index);
    auto [at, added] = folders_.try_emplace(folder);
    LoadedFolder& loaded = at->second;
    // Each folder is set up on its first candidate; seenDay -1 means it has no row until the query
    // below finds one.
    if (added) {
      loaded.path = table.Folder(folder).path;
      const std::string volume = volumeOf(folder);
      // The volume string lives in volumes_, whose elements keep their place, so `volume` can be a
      // view; folders on one volume share one copy.
      loaded.volume = *volumes_.insert(volume).first;
      loaded.seenDay = -1;
      wanted.emplace(loaded.path, folder);
      // The path of the search folder this folder lies under, which decides the range it is read
      // in.
      roots.push_back(table.Folder(table.Folder(folder).root).path);
    }
    loaded.candidates.push_back(index);
  }
  // Once sorted, every root that begins with another follows it directly, so comparing with the
  // last kept range is enough. Example: /a/, /a/, /a/b/, /c/ leave /a/ and /c/.
  std::sort(roots.begin(), roots.end());
  std::vector<std::string_view> ranges;  // a search folder inside another is read with it
  for (std::string_view root : roots) {
    if (ranges.empty() || !root.starts_with(ranges.back())) ranges.push_back(root);
  }
  found_.reserve(candidates.size());
  try {
    // One prepared statement serves every range and is reset between them.
    Statement select(db_->get(), "SELECT path, volume, seen, entries FROM folders WHERE path >= ? AND path < ?");
    for (std::string_view root : ranges) {
      // Every path that begins with `root` (which ends in "/") sorts before
      // `root` with its last byte raised.
      std::string end(root);
      // For /a/ the range runs from /a/ up to but not including /a0, since '/' plus one is '0'.
      end.back() = static_cast<char>(end.back() + 1);
      select.Bind(1, root, true).Bind(2, end, true);
      while (select.Step()) {
        const auto at = wanted.find(select.Bytes(0));
        // Rows in the range whose folder holds no candidate are skipped and left untouched.
        if (at == wanted.end()) continue;
        LoadedFolder& loaded = folders_[at->second];
        loaded.seenDay = select.Int(2);
        // A row written under another volume key still has its seen day noted, but none of its
        // entries is trusted.
        loaded.volumeMatches = select.Bytes(1) == loaded.volume;
        if (loaded.volumeMatches) Match(table, loaded, select.Bytes(3));
      }
      select.Reset();
    }
  } catch (const std::exception& error) {
    // After a read failure the cache is given up for this scan: the cleared maps make Find return
    // null, and a null db_ makes Save write nothing.
    folders_.clear();
    found_.clear();
    slotOf_.clear();
    Warn(fmt::format("The content cache {} can't be read ({}). The scan goes on without it.", path_, Reason(error)));
    db_.reset();
    return false;
  }
  // Hits are the candidates with valid digests and the rest are misses: 10 candidates with 7
  // matched give 3 misses.
  counts_.hits = static_cast<std::int64_t>(found_.size());
  counts_.misses = static_cast<std::int64_t>(candidates.size()) - counts_.hits;
  return true;
}

const scan::ContentDigests* ContentStore::Find(std::size_t index) const {
  // Null for an index outside the table Load saw, or for one without valid digests; the pointer is
  // valid until found_ is cleared.
  return index < slotOf_.size() && slotOf_[index] != kNoSlot ? &found_[slotOf_[index]] : nullptr;
}

void ContentStore::Record(std::size_t index, const scan::ContentDigests& digests, std::int64_t readStartNs) {
  // The lock serialises concurrent Record calls. Save reads recorded_ without it, so Save must run
  // after the last Record has returned.
  std::lock_guard lock(recordMutex_);
  recorded_.push_back({index, digests, readStartNs});
}

void ContentStore::Save(const scan::FileTable& table) {
  // A null db_ means Load never opened the database or gave it up, so nothing is written.
  if (!db_) return;
  const std::int64_t today = today_;
  // Records that survive the racy-clean rule, grouped by table folder, as pointers into recorded_,
  // which stays unchanged until the end.
  std::unordered_map<std::uint32_t, std::vector<const Recorded*>> byFolder;
  for (const Recorded& record : recorded_) {
    // The racy-clean rule: a file changed shortly before it was read may
    // change again unseen, so its digests are not kept.
    if (!scan::SettledBeforeRead(table.Stamp(record.index), record.readStartNs, limits_.settledNs)) continue;
    byFolder[table.FolderOf(record.index)].push_back(&record);
  }
  const auto refreshDue = [&](std::int64_t day) { return day + kRefreshDays <= today; };
  try {
    // BEGIN IMMEDIATE takes the write lock before rows are read again, so no other scan can change
    // a row between reading and rewriting it.
    db_->Exec("BEGIN IMMEDIATE");
    try {
      Statement upsert(db_->get(),
                       kWriteFolder);
      Statement touch(db_->get(), "UPDATE folders SET seen = ? WHERE path = ?");
      Statement current(db_->get(), "SELECT volume, entries FROM folders WHERE path = ?");
      for (auto& [folder, loaded] : folders_) {
        const auto records = byFolder.find(folder);
        const bool anyRecord = records != byFolder.end();
        // A folder with nothing new and no due entry is not rewritten. Its existing row gets
        // today's seen day only when that is due, which keeps the row from expiring.
        if (!anyRecord && !loaded.entryRefreshDue) {
          if (loaded.seenDay >= 0 && refreshDue(loaded.seenDay)) {
            touch.Bind(1, today).Bind(2, loaded.path, true).Run();
          }
          continue;
        }
        // The row as it is now (another scan may have written it since),
        // when it is of this volume.
        std::string blob;
        // The row is read again under the write lock instead of reusing what Load read, so entries
        // another scan wrote since then are merged, not lost; a row of another volume counts as
        // having no entries.
        current.Bind(1, loaded.path, true);
        if (current.Step() && current.Bytes(0) == loaded.volume) blob = current.Bytes(1);
        current.Reset();
        // An absent or unreadable blob gives no stored entries. Stored names are views into
        // `blob`, which lives until the row is packed.
        std::vector<FileEntry> stored = UnpackEntries(blob).value_or(std::vector<FileEntry>{});
        // Files whose entries matched at Load get today's day, so they escape expiry even though
        // they were not read again.
        for (std::size_t index : loaded.matched) {
          if (FileEntry* entry = FindEntry(stored, table.Path(index).name)) {
            entry->seenDay = static_cast<std::uint32_t>(today);
          }
        }
        std::vector<FileEntry> entries;
        // An entry is kept while seenDay + keepDays >= today: with 90 days, one last seen on day
        // 1000 survives through day 1090 and is dropped on day 1091.
        for (FileEntry& entry : stored) {
          if (entry.seenDay + limits_.keepDays >= today) entries.push_back(entry);
        }
        const auto entryFor = [&](std::string_view name) { return FindEntry(entries, name); };
        if (anyRecord) {
          // New names wait in `added`, because appending to `entries` would break the name order
          // that entryFor's binary search needs and could move entries it has already returned.
          std::vector<FileEntry> added;
          for (const Recorded* record : records->second) {
            const std::string_view name = table.Path(record->index).name;
            const platform::FileStamp stamp = table.Stamp(record->index);
            FileEntry* entry = entryFor(name);
            // An unchanged stamp means the old digests and picture still describe the file, and
            // merging keeps the parts this scan did not compute; a changed stamp discards them
            // all.
            const bool same = entry != nullptr && entry->inode == stamp.id.inode && entry->size == stamp.size &&
                              entry->mtimeNs == stamp.mtimeNs && entry->ctimeNs == stamp.ctimeNs;
            FileEntry fresh{name, stamp.id.inode, stamp.size, stamp.mtimeNs, stamp.ctimeNs,
                            static_cast<std::uint32_t>(today), record->digests};
            if (same) {
              fresh.digests.Merge(entry->digests);
              fresh.picture = entry->picture;
            }
            if (entry != nullptr) {
              *entry = std::move(fresh);
            } else {
              added.push_back(std::move(fresh));
            }
          }
          for (FileEntry& entry : added) entries.push_back(std::move(entry));
          // Sorted again for PackEntries, with duplicates by name collapsed to one, so the blob
          // passes ForEachEntry's strict order check.
          std::sort(entries.begin(), entries.end(), [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
          entries.erase(std::unique(entries.begin(), entries.end(),
                                    [](const FileEntry& a, const FileEntry& b) { return a.name == b.name; }),
                        entries.end());
        }
        // Each folder that reaches here gets its row written whole, with today's day and the
        // packed entries.
        upsert.Bind(1, loaded.path, true)
            .Bind(2, loaded.volume)
            .Bind(3, today)
            .Bind(4, static_cast<std::int64_t>(entries.size()))
            .Bind(5, PackEntries(entries), true)
            .Run();
      }
      // Every row whose seen day is more than keepDays old is removed, whichever tree it belongs
      // to.
      Statement expire(db_->get(), "DELETE FROM folders WHERE seen + ? < ?");
      expire.Bind(1, limits_.keepDays).Bind(2, today).Run();
      // Figures from this scan for ReadFigures; each name replaces its last value.
      Statement figure(db_->get(), "INSERT OR REPLACE INTO figures(name, value) VALUES(?, ?)");
      figure.Bind(1, "last_hits").Bind(2, counts_.hits).Run();
      figure.Bind(1, "last_misses").Bind(2, counts_.misses).Run();
      figure.Bind(1, "last_scan").Bind(2, NowSeconds()).Run();
      db_->Exec("COMMIT");
    } catch (...) {
      // Undoes the partial transaction, ignoring the ROLLBACK's result, then passes the error to
      // the outer handler, which turns it into a warning.
      sqlite3_exec(db_->get(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    // Runs after the commit, in transactions of its own.
    EnforceCap();
  } catch (const std::exception& error) {
    Warn(fmt::format("The content cache {} could not be saved ({}); this scan's findings are not kept.", path_,
                     Reason(error)));
  }
  // Cleared whether or not the save worked, so a second Save writes no folder rows.
  folders_.clear();
  recorded_.clear();
}

void ContentStore::EnforceCap() {
  // Bytes in use: the pages that hold data, free pages excluded, times the page size.
  const auto used = [&] {
    return (db_->Pragma("PRAGMA page_count") - db_->Pragma("PRAGMA freelist_count")) * db_->Pragma("PRAGMA page_size");
  };
  // The oldest folders go first, a tenth of the rows at a time, until a
  // tenth of the cap is free again.
  bool dropped = false;
  while (used() > limits_.maxBytes) {
    const std::int64_t rows = db_->Pragma("SELECT count(*) FROM folders");
    if (rows == 0) break;
    db_->Exec("BEGIN IMMEDIATE");
    Statement drop(db_->get(),
                   "DELETE FROM folders WHERE id IN (SELECT id FROM folders ORDER BY seen, id LIMIT ?)");
    // Drops a tenth of the rows, at least one (250 rows drop 25, 5 rows drop 1), oldest seen day
    // first, with id breaking ties.
    drop.Bind(1, std::max<std::int64_t>(1, rows / 10)).Run();
    db_->Exec("COMMIT");
    dropped = true;
    // Stops at 90% of the cap so the next save does not trim again at once; once no rows are left,
    // the loop ends even above the cap.
    if (used() <= limits_.maxBytes * 9 / 10) break;
  }
  // In incremental auto-vacuum mode this gives freed pages back to the file system, which is what
  // shrinks the file.
  if (dropped) db_->Exec("PRAGMA incremental_vacuum");
}

std::optional<StoreFigures> ContentStore::ReadFigures(const std::string& path, std::string& error) {
  StoreFigures figures;
  switch (platform::KindOfName(path)) {
    // A missing cache reads as all zeros; any other kind of name than a plain file fails.
    case platform::NameKind::Absent: return figures;
    case platform::NameKind::Other: error = fmt::format("{} is not a plain file", path); return std::nullopt;
    case platform::NameKind::RegularFile: break;
  }
  sqlite3* db = nullptr;
  try {
    // Read-only, and the path is not followed if it is a symbolic link.
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) Throw(db, rc);
    sqlite3_busy_timeout(db, 5000);
    // Gives 0 when a query returns no row.
    const auto value = [&](const char* sql) {
      Statement statement(db, sql);
      return statement.Step() ? statement.Int(0) : 0;
    };
    // Only a database with this program's application id and schema version is read.
    if (value("PRAGMA application_id") != kApplicationId || value("PRAGMA user_version") != kSchemaVersion) {
      throw StoreError("it is not a cache this version of Veltrix can read");
    }
    figures.entries = value("SELECT coalesce(sum(files), 0) FROM folders");
    figures.folders = value("SELECT count(*) FROM folders");
    figures.bytesOnDisk = value("PRAGMA page_count") * value("PRAGMA page_size");
    // max over a missing name is NULL, which coalesce turns into 0.
    figures.lastHits = value("SELECT coalesce(max(value), 0) FROM figures WHERE name = 'last_hits'");
    figures.lastMisses = value("SELECT coalesce(max(value), 0) FROM figures WHERE name = 'last_misses'");
    figures.lastScanSeconds = value("SELECT coalesce(max(value), 0) FROM figures WHERE name = 'last_scan'");
  } catch (const std::exception& failure) {
    error = fmt::format("{}: {}", path, Reason(failure));
    // Closes the handle on the failure path too, including a failed open, where SQLite may still
    // have allocated one.
    sqlite3_close_v2(db);
    return std::nullopt;
  }
  sqlite3_close_v2(db);
  return figures;
}

bool ContentStore::Forget(const std::string& path, std::string& error) {
  // Nothing to empty when the file is absent.
  if (platform::KindOfName(path) == platform::NameKind::Absent) return true;
  try {
    Database db(path, 5000);
    // Both tables are emptied in one transaction, then free pages are released as in EnforceCap.
    db.Exec("BEGIN IMMEDIATE; DELETE FROM folders; DELETE FROM figures; COMMIT");
    db.Exec("PRAGMA incremental_vacuum");
    return true;
  } catch (const std::exception& failure) {
    error = fmt::format("{}: {}", path, Reason(failure));
    return false;
  }
}

}  // namespace veltrix::cache
