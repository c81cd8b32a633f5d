#include "cache/ContentStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/DataFiles.h"
#include "scan/ScanTables.h"
#include "settings/DataFolder.h"

namespace veltrix::cache {
namespace {

constexpr int kApplicationId = 0x56544c58;  // "VTLX"
constexpr int kSchemaVersion = 1;
// A folder row or an entry is refreshed (its day rewritten) at most this often.
constexpr std::int64_t kRefreshDays = 7;


constexpr const char* kSchema = R"sql(
  CREATE TABLE folders(
    id INTEGER PRIMARY KEY,
    path BLOB NOT NULL UNIQUE,  -- the folder's path bytes, ending in "/"
    volume TEXT NOT NULL,       -- the file system's key (see platform/VolumeKey.h)
    seen INTEGER NOT NULL,      -- the day a scan last looked at it (days since 1970)
    files INTEGER NOT NULL,     -- entries in `entries`
    entries BLOB NOT NULL       -- the files' entries, packed (cache/FolderEntries.h)
  );
  CREATE INDEX folders_by_seen ON folders(seen);
  CREATE TABLE figures(name TEXT PRIMARY KEY, value INTEGER NOT NULL);
)sql";

std::int64_t Today() {
  using namespace std::chrono;
  return duration_cast<days>(system_clock::now().time_since_epoch()).count();
}

std::int64_t NowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

/// An SQLite failure, with SQLite's words.
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
  int code = SQLITE_ERROR;
};

[[noreturn]] void Throw(sqlite3* db, int code) {
  StoreError error(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
  error.code = code;
  throw error;
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    const int rc = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    if (rc != SQLITE_OK) Throw(db, rc);
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int at, std::int64_t value) {
    Check(sqlite3_bind_int64(statement_, at, value));
    return *this;
  }
  Statement& Bind(int at, std::string_view text, bool blob = false) {
    Check(blob ? sqlite3_bind_blob64(statement_, at, text.data(), text.size(), SQLITE_TRANSIENT)
               : sqlite3_bind_text64(statement_, at, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
  }
  /// True while there is a row.
  bool Step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Throw(db_, rc);
  }
  void Run() {
    while (Step()) {
    }
    Reset();
  }
  void Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
  std::string_view Bytes(int column) const {
    const void* data = sqlite3_column_blob(statement_, column);
    const int length = sqlite3_column_bytes(statement_, column);
    return data != nullptr ? std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(length))
                           : std::string_view();
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) Throw(db_, rc);
  }
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

std::string Reason(const std::exception& error) { return error.what(); }

}  // namespace

/// One connection to cache.db, set up for this program's schema.
class Database {
 public:
  /// Opens (making when absent) the cache at `path`. A file of another
  /// program, of an unknown or newer schema, or one SQLite finds is no
  /// database, is moved aside and a new one made. Throws StoreError.
  Database(const std::string& path, int busyMilliseconds) {
    for (const std::string& name : {path, path + "-wal", path + "-shm"}) {
      if (platform::KindOfName(name) == platform::NameKind::Other) {
        throw StoreError(fmt::format("{} is not a plain file", name));
      }
    }
    try {
      OpenAndCheck(path, busyMilliseconds);
    } catch (const StoreError& error) {
      if (error.code != SQLITE_NOTADB && error.code != SQLITE_CORRUPT && error.code != SQLITE_SCHEMA) throw;
      Close();
      SetAside(path, error.what());
      OpenAndCheck(path, busyMilliseconds);
    }
  }
  ~Database() { Close(); }

  sqlite3* get() const { return db_; }
  void Exec(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
      StoreError error(message != nullptr ? message : sqlite3_errstr(rc));
      error.code = rc;
      sqlite3_free(message);
      throw error;
    }
  }
  std::int64_t Pragma(const char* sql) {
    Statement statement(db_, sql);
    return statement.Step() ? statement.Int(0) : 0;
  }
  /// What was moved aside while opening, for a warning; "" when nothing.
  const std::string& setAside() const { return setAside_; }

 private:
  void OpenAndCheck(const std::string& path, int busyMilliseconds) {
    // It names every file it has read: for its owner's eyes only (its log
    // and shared memory take the same mode).
    if (const auto made = platform::CreatePrivateFile(path); !made) {
      throw StoreError(fmt::format("{}: {}", path, made.error().SystemText()));
    }
    const int rc = sqlite3_open_v2(path.c_str(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) Throw(db_, rc);
    sqlite3_busy_timeout(db_, busyMilliseconds);
    const std::int64_t application = Pragma("PRAGMA application_id");
    const std::int64_t version = Pragma("PRAGMA user_version");
    const std::int64_t tables = Pragma("SELECT count(*) FROM sqlite_schema");
    if (application == kApplicationId && version == kSchemaVersion) {
      Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA mmap_size=1073741824");
      return;
    }
    if (application != 0 || version != 0 || tables != 0) {
      // Another schema (a newer Veltrix's, or not ours at all): kept aside.
      Close();
      StoreError error(fmt::format("schema {} of application {:#x}", version, application));
      error.code = SQLITE_SCHEMA;
      throw error;
    }
    Exec("PRAGMA auto_vacuum=INCREMENTAL");
    Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA mmap_size=1073741824");
    Exec("BEGIN IMMEDIATE");
    try {
      if (Pragma("SELECT count(*) FROM sqlite_schema") == 0) {
        Exec(kSchema);
        Exec(fmt::format("PRAGMA application_id={}; PRAGMA user_version={}", kApplicationId, kSchemaVersion).c_str());
      }
      Exec("COMMIT");
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  void SetAside(const std::string& path, const std::string& why) {
    const auto aside = platform::MoveAside(path);
    if (!aside) throw StoreError(fmt::format("{} ({}), and it can't be moved aside: {}", path, why,
                                             aside.error().SystemText()));
    // Its log and shared memory belong to it, not to the new database.
    for (const char* suffix : {"-wal", "-shm"}) {
      if (platform::KindOfName(path + suffix) == platform::NameKind::RegularFile) {
        (void)platform::MoveAside(path + suffix);
      }
    }
    setAside_ = fmt::format("{} ({}) was moved aside to {}", path, why, *aside);
  }

  void Close() {
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
  }

  sqlite3* db_ = nullptr;
  std::string setAside_;
};

std::string ContentStore::DefaultPath() {
  const std::string folder = settings::LocateDataFolder();
  return folder.empty() ? std::string() : folder + kCacheFileName;
}

ContentStore::ContentStore(std::string path, StoreLimits limits) : path_(std::move(path)), limits_(limits) {}

ContentStore::~ContentStore() = default;

void ContentStore::Warn(std::string text) {
  if (std::find(warnings_.begin(), warnings_.end(), text) == warnings_.end()) warnings_.push_back(std::move(text));
}

bool ContentStore::Open() {
  if (db_) return true;
  if (path_.empty()) {
    Warn("The content cache can't be used: there is no data folder. The scan goes on without it.");
    return false;
  }
  const std::string folder = path_.substr(0, path_.rfind('/') + 1);
  if (!folder.empty() && !settings::CreateFolderWithParents(folder)) {
    Warn(fmt::format("The content cache can't be used: its folder {} can't be made. The scan goes on without it.",
                     folder));
    return false;
  }
  try {
    db_ = std::make_unique<Database>(path_, limits_.busyMilliseconds);
    if (!db_->setAside().empty()) Warn(fmt::format("The content cache {}; a new one was started.", db_->setAside()));
    return true;
  } catch (const std::exception& error) {
    db_.reset();
    Warn(fmt::format("The content cache {} can't be used ({}). The scan goes on without it.", path_, Reason(error)));
    return false;
  }
}

bool ContentStore::Load(const scan::FileTable& table, const std::vector<std::size_t>& candidates,
                        const std::function<std::string(std::uint32_t folder)>& volumeOf) {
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
    if (added) {
      loaded.path = table.Folder(folder).path;
      const std::string volume = volumeOf(folder);
      loaded.volume = *volumes_.insert(volume).first;
      loaded.seenDay = -1;
      wanted.emplace(loaded.path, folder);
      roots.push_back(table.Folder(table.Folder(folder).root).path);
    }
    loaded.candidates.push_back(index);
  }
  std::sort(roots.begin(), roots.end());
  std::vector<std::string_view> ranges;  // a search folder inside another is read with it
  for (std::string_view root : roots) {
    if (ranges.empty() || !root.starts_with(ranges.back())) ranges.push_back(root);
  }
  try {
    Statement select(db_->get(), "SELECT path, volume, seen, entries FROM folders WHERE path >= ? AND path < ?");
    for (std::string_view root : ranges) {
      // Every path that begins with `root` (which ends in "/") sorts before
      // `root` with its last byte raised.
      std::string end(root);
      end.back() = static_cast<char>(end.back() + 1);
      select.Bind(1, root, true).Bind(2, end, true);
      while (select.Step()) {
        const auto at = wanted.find(select.Bytes(0));
        if (at == wanted.end()) continue;
        LoadedFolder& loaded = folders_[at->second];
        loaded.seenDay = select.Int(2);
        loaded.volumeMatches = select.Bytes(1) == loaded.volume;
        // A blob this program did not write is as good as no entries.
        if (loaded.volumeMatches) {
          loaded.blob = select.Bytes(3);
          loaded.entries = UnpackEntries(loaded.blob).value_or(std::vector<FileEntry>{});
        }
      }
      select.Reset();
    }
    found_.reserve(candidates.size());
    for (auto& [folder, loaded] : folders_) {
      for (std::size_t index : loaded.candidates) {
        const FileEntry* entry = FindEntry(loaded.entries, table.Path(index).name);
        const platform::FileStamp stamp = table.Stamp(index);
        if (entry != nullptr && entry->inode == stamp.id.inode && entry->size == stamp.size &&
            entry->mtimeNs == stamp.mtimeNs && entry->ctimeNs == stamp.ctimeNs && !entry->digests.empty()) {
          slotOf_[index] = static_cast<std::uint32_t>(found_.size());
          found_.push_back(entry->digests);
          loaded.matched.push_back(index);
          loaded.entryRefreshDue = loaded.entryRefreshDue || entry->seenDay + kRefreshDays <= today_;
        }
      }
    }
  } catch (const std::exception& error) {
    folders_.clear();
    found_.clear();
    slotOf_.clear();
    Warn(fmt::format("The content cache {} can't be read ({}). The scan goes on without it.", path_, Reason(error)));
    db_.reset();
    return false;
  }
  counts_.hits = static_cast<std::int64_t>(found_.size());
  counts_.misses = static_cast<std::int64_t>(candidates.size()) - counts_.hits;
  return true;
}

const scan::ContentDigests* ContentStore::Find(std::size_t index) const {
  return index < slotOf_.size() && slotOf_[index] != kNoSlot ? &found_[slotOf_[index]] : nullptr;
}

void ContentStore::Record(std::size_t index, const scan::ContentDigests& digests, std::int64_t readStartNs) {
  std::lock_guard lock(recordMutex_);
  recorded_.push_back({index, digests, readStartNs});
}

void ContentStore::Save(const scan::FileTable& table) {
  if (!db_) return;
  const std::int64_t today = today_;
  std::unordered_map<std::uint32_t, std::vector<const Recorded*>> byFolder;
  for (const Recorded& record : recorded_) {
    // The racy-clean rule: a file changed shortly before it was read may
    // change again unseen, so its digests are not kept.
    if (!scan::SettledBeforeRead(table.Stamp(record.index), record.readStartNs, limits_.settledNs)) continue;
    byFolder[table.FolderOf(record.index)].push_back(&record);
  }
  const auto refreshDue = [&](std::int64_t day) { return day + kRefreshDays <= today; };
  try {
    db_->Exec("BEGIN IMMEDIATE");
    try {
      Statement upsert(db_->get(),
                       "INSERT INTO folders(path, volume, seen, files, entries) VALUES(?, ?, ?, ?, ?) "
                       "ON CONFLICT(path) DO UPDATE SET volume = excluded.volume, seen = excluded.seen, "
                       "files = excluded.files, entries = excluded.entries");
      Statement touch(db_->get(), "UPDATE folders SET seen = ? WHERE path = ?");
      for (auto& [folder, loaded] : folders_) {
        const auto records = byFolder.find(folder);
        const bool anyRecord = records != byFolder.end();
        if (!anyRecord && !loaded.entryRefreshDue) {
          if (loaded.seenDay >= 0 && refreshDue(loaded.seenDay)) {
            touch.Bind(1, today).Bind(2, loaded.path, true).Run();
          }
          continue;
        }
        for (std::size_t index : loaded.matched) {
          if (FileEntry* entry = FindEntry(loaded.entries, table.Path(index).name)) {
            entry->seenDay = static_cast<std::uint32_t>(today);
          }
        }
        std::vector<FileEntry> entries;
        for (FileEntry& entry : loaded.entries) {
          if (entry.seenDay + limits_.keepDays >= today) entries.push_back(std::move(entry));
        }
        loaded.entries.clear();
        const auto entryFor = [&](std::string_view name) { return FindEntry(entries, name); };
        if (anyRecord) {
          std::vector<FileEntry> added;
          for (const Recorded* record : records->second) {
            const std::string_view name = table.Path(record->index).name;
            const platform::FileStamp stamp = table.Stamp(record->index);
            FileEntry* entry = entryFor(name);
            const bool same = entry != nullptr && entry->inode == stamp.id.inode && entry->size == stamp.size &&
                              entry->mtimeNs == stamp.mtimeNs && entry->ctimeNs == stamp.ctimeNs;
            FileEntry fresh{name, stamp.id.inode, stamp.size, stamp.mtimeNs, stamp.ctimeNs,
                            static_cast<std::uint32_t>(today), record->digests};
            if (same) fresh.digests.Merge(entry->digests);
            if (entry != nullptr) {
              *entry = std::move(fresh);
            } else {
              added.push_back(std::move(fresh));
            }
          }
          for (FileEntry& entry : added) entries.push_back(std::move(entry));
          std::sort(entries.begin(), entries.end(), [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
          entries.erase(std::unique(entries.begin(), entries.end(),
                                    [](const FileEntry& a, const FileEntry& b) { return a.name == b.name; }),
                        entries.end());
        }
        upsert.Bind(1, loaded.path, true)
            .Bind(2, loaded.volume)
            .Bind(3, today)
            .Bind(4, static_cast<std::int64_t>(entries.size()))
            .Bind(5, PackEntries(entries), true)
            .Run();
      }
      Statement expire(db_->get(), "DELETE FROM folders WHERE seen + ? < ?");
      expire.Bind(1, limits_.keepDays).Bind(2, today).Run();
      Statement figure(db_->get(), "INSERT OR REPLACE INTO figures(name, value) VALUES(?, ?)");
      figure.Bind(1, "last_hits").Bind(2, counts_.hits).Run();
      figure.Bind(1, "last_misses").Bind(2, counts_.misses).Run();
      figure.Bind(1, "last_scan").Bind(2, NowSeconds()).Run();
      db_->Exec("COMMIT");
    } catch (...) {
      sqlite3_exec(db_->get(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    EnforceCap();
  } catch (const std::exception& error) {
    Warn(fmt::format("The content cache {} could not be saved ({}); this scan's findings are not kept.", path_,
                     Reason(error)));
  }
  folders_.clear();
  recorded_.clear();
}

void ContentStore::EnforceCap() {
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
    drop.Bind(1, std::max<std::int64_t>(1, rows / 10)).Run();
    db_->Exec("COMMIT");
    dropped = true;
    if (used() <= limits_.maxBytes * 9 / 10) break;
  }
  if (dropped) db_->Exec("PRAGMA incremental_vacuum");
}

std::optional<StoreFigures> ContentStore::ReadFigures(const std::string& path, std::string& error) {
  StoreFigures figures;
  switch (platform::KindOfName(path)) {
    case platform::NameKind::Absent: return figures;
    case platform::NameKind::Other: error = fmt::format("{} is not a plain file", path); return std::nullopt;
    case platform::NameKind::RegularFile: break;
  }
  sqlite3* db = nullptr;
  try {
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) Throw(db, rc);
    sqlite3_busy_timeout(db, 5000);
    const auto value = [&](const char* sql) {
      Statement statement(db, sql);
      return statement.Step() ? statement.Int(0) : 0;
    };
    if (value("PRAGMA application_id") != kApplicationId || value("PRAGMA user_version") != kSchemaVersion) {
      throw StoreError("it is not a cache this version of Veltrix can read");
    }
    figures.entries = value("SELECT coalesce(sum(files), 0) FROM folders");
    figures.folders = value("SELECT count(*) FROM folders");
    figures.bytesOnDisk = value("PRAGMA page_count") * value("PRAGMA page_size");
    figures.lastHits = value("SELECT coalesce(max(value), 0) FROM figures WHERE name = 'last_hits'");
    figures.lastMisses = value("SELECT coalesce(max(value), 0) FROM figures WHERE name = 'last_misses'");
    figures.lastScanSeconds = value("SELECT coalesce(max(value), 0) FROM figures WHERE name = 'last_scan'");
  } catch (const std::exception& failure) {
    error = fmt::format("{}: {}", path, Reason(failure));
    sqlite3_close_v2(db);
    return std::nullopt;
  }
  sqlite3_close_v2(db);
  return figures;
}

bool ContentStore::Forget(const std::string& path, std::string& error) {
  if (platform::KindOfName(path) == platform::NameKind::Absent) return true;
  try {
    Database db(path, 5000);
    db.Exec("BEGIN IMMEDIATE; DELETE FROM folders; DELETE FROM figures; COMMIT");
    db.Exec("PRAGMA incremental_vacuum");
    return true;
  } catch (const std::exception& failure) {
    error = fmt::format("{}: {}", path, Reason(failure));
    return false;
  }
}

}  // namespace veltrix::cache
