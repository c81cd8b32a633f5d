#pragma once

// The cache's database: cache.db opened and checked for this program's
// schema, and the few SQLite helpers its users share.

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "cache/CacheWarnings.h"
#include "platform/DataFiles.h"

namespace veltrix::cache {

inline constexpr int kApplicationId = 0x56544c58;  // "VTLX"
inline constexpr int kSchemaVersion = 1;
// A folder row or an entry is refreshed (its day rewritten) at most this often.
inline constexpr std::int64_t kRefreshDays = 7;


inline constexpr const char* kSchema = R"sql(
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

/// Writes a folder's row: path, volume, seen day, entry count, entries.
inline constexpr const char* kWriteFolder =
    "INSERT INTO folders(path, volume, seen, files, entries) VALUES(?, ?, ?, ?, ?) "
    "ON CONFLICT(path) DO UPDATE SET volume = excluded.volume, seen = excluded.seen, "
    "files = excluded.files, entries = excluded.entries";

inline std::int64_t Today() {
  using namespace std::chrono;
  return duration_cast<days>(system_clock::now().time_since_epoch()).count();
}

inline std::int64_t NowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

/// An SQLite failure, with SQLite's words.
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
  int code = SQLITE_ERROR;
};

[[noreturn]] inline void Throw(sqlite3* db, int code) {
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

inline std::string Reason(const std::exception& error) { return error.what(); }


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
    std::int64_t application = 0;
    std::int64_t version = 0;
    std::int64_t tables = 0;
    // The three are read in one transaction: another scan may be making the
    // cache right now, and half of its work must not pass for another schema.
    const auto readHeader = [&](const char* begin) {
      Exec(begin);
      application = Pragma("PRAGMA application_id");
      version = Pragma("PRAGMA user_version");
      tables = Pragma("SELECT count(*) FROM sqlite_schema");
      Exec("COMMIT");
    };
    const auto ours = [&] { return application == kApplicationId && version == kSchemaVersion; };
    readHeader("BEGIN");
    if (!ours() && (application != 0 || version != 0 || tables != 0)) {
      // Before it is set aside, a look while holding the write lock: a cache
      // being made holds it until it is whole.
      readHeader("BEGIN IMMEDIATE");
    }
    if (ours()) {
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


/// cache.db at `path`, opened for a scan (its folder made when missing);
/// null, after a warning that ends with `goesOn`, when it can't be used.
std::unique_ptr<Database> OpenForScan(const std::string& path, int busyMilliseconds, CacheWarnings& warnings,
                                      std::string_view goesOn);

}  // namespace veltrix::cache
