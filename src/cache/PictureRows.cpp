/*
 * Keeps each picture's hash result inside its folder's row of the content cache, so an unchanged
 * file is not decoded again. Find and Record both go through FolderOf, which opens the database on
 * first need and reads a folder's row once, holding it in folders_ together with the entries
 * recorded for it. Refreshed and new entries wait in each folder's `recorded` list until Save
 * merges them into the row's entries and writes every changed folder in one transaction. A
 * database that can't be opened or read costs one warning, and from then on every lookup misses.
 */
#include "cache/PictureRows.h"

#include <algorithm>

#include "cache/CacheDatabase.h"
#include "settings/DataFolder.h"

namespace veltrix::cache {
namespace {

// The folder part keeps its trailing slash: "/a/b.jpg" gives "/a/" and "b.jpg", and a path with no
// slash gives an empty folder.
std::pair<std::string_view, std::string_view> SplitPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {{}, path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

bool SameVersion(const FileEntry& entry, const FileVersion& version) {
  return entry.inode == version.inode && entry.size == version.size && entry.mtimeNs == version.mtimeNs &&
         entry.ctimeNs == version.ctimeNs;
}

}  // namespace

PictureRows::PictureRows(std::string path, StoreLimits limits) : path_(std::move(path)), limits_(limits) {}

PictureRows::~PictureRows() = default;

void PictureRows::Warn(std::string text) { warnings_.Add(std::move(text)); }

std::vector<std::string> PictureRows::TakeWarnings() { return warnings_.Take(); }

bool PictureRows::Open() {
  if (db_) return true;
  // failed_ stays set, so after one failed open every later call returns false without trying
  // again or warning twice.
  if (failed_) return false;  // one try, one warning
  db_ = OpenForScan(path_, limits_.busyMilliseconds, warnings_, "Every picture is decoded.");
  failed_ = db_ == nullptr;
  return !failed_;
}

// A folder is cached under its path with the volume of its first lookup; a later lookup with
// another volume gets that same Folder, which the callers then reject by comparing volumes.
PictureRows::Folder* PictureRows::FolderOf(std::string_view folderPath, std::string_view volume) {
  const auto known = folders_.find(std::string(folderPath));
  if (known != folders_.end()) return &known->second;
  if (!Open()) return nullptr;
  Folder& folder = folders_[std::string(folderPath)];
  folder.volume = std::string(volume);
  try {
    Statement select(db_->get(), "SELECT volume, entries FROM folders WHERE path = ?");
    select.Bind(1, folderPath, true);
    // A row written for another volume is ignored, so the folder starts empty and known stays
    // false.
    if (select.Step() && select.Bytes(0) == volume) {
      folder.known = true;
      folder.blob = select.Bytes(1);
      folder.entries = UnpackEntries(folder.blob).value_or(std::vector<FileEntry>{});
    }
  } catch (const std::exception& error) {
    Warn(fmt::format("The content cache {} can't be read ({}). Every picture is decoded.", path_, Reason(error)));
    // The folder is still returned with no entries, and failed_ stops any further reads.
    db_.reset();
    failed_ = true;
  }
  return &folder;
}

std::optional<PictureEntry> PictureRows::Find(std::string_view path, const FileVersion& version,
                                              std::string_view volume) {
  const auto [folderPath, name] = SplitPath(path);
  const Folder* folder = FolderOf(folderPath, volume);
  if (folder == nullptr || folder->volume != volume) return std::nullopt;
  const FileEntry* entry = FindEntry(folder->entries, name);
  if (entry == nullptr || !SameVersion(*entry, version) || !entry->picture) return std::nullopt;
  // Example: with a kRefreshDays of 7, an entry seen on day 100 is queued again from day 107 with
  // today's day, for Save to write.
  if (entry->seenDay + kRefreshDays <= Today()) {
    // Still there: its day is written again, so it outlives the unseen.
    FileEntry refreshed = *entry;
    refreshed.seenDay = static_cast<std::uint32_t>(Today());
    // This returns the cached folder, since the first call added it; the copy goes into
    // `recorded`, which is a separate vector, so `entry` stays valid.
    Folder* writable = FolderOf(folderPath, volume);
    writable->recorded.emplace_back(std::string(name), refreshed);
  }
  return entry->picture;
}

void PictureRows::Record(std::string_view path, const FileVersion& version, std::string_view volume,
                         const PictureEntry& picture, std::int64_t readStartNs) {
  platform::FileStamp stamp;
  stamp.mtimeNs = version.mtimeNs;
  stamp.ctimeNs = version.ctimeNs;
  // Files whose times fail SettledBeforeRead against readStartNs and limits_.settledNs are not
  // kept, so a file that may have changed while it was read is decoded again next time.
  if (!scan::SettledBeforeRead(stamp, readStartNs, limits_.settledNs)) return;
  const auto [folderPath, name] = SplitPath(path);
  Folder* folder = FolderOf(folderPath, volume);
  if (folder == nullptr || folder->volume != volume) return;
  FileEntry entry{{}, version.inode, version.size, version.mtimeNs, version.ctimeNs,
                  static_cast<std::uint32_t>(Today()), {}, picture};
  folder->recorded.emplace_back(std::string(name), entry);
}

void PictureRows::Save() {
  // With no open database, nothing is written and folders_ is kept.
  if (!db_) return;
  const std::int64_t today = Today();
  try {
    db_->Exec("BEGIN IMMEDIATE");
    try {
      Statement upsert(db_->get(),
                       kWriteFolder);
      for (auto& [folderPath, folder] : folders_) {
        // Folders with nothing recorded are not rewritten, so their rows, including old entries,
        // stay as they were.
        if (folder.recorded.empty()) continue;
        std::vector<FileEntry> entries;
        for (FileEntry& entry : folder.entries) {
          // Only entries seen within keepDays survive a rewrite: with keepDays 30, an entry seen
          // on day 100 is kept through day 130 and dropped on day 131.
          if (entry.seenDay + limits_.keepDays >= today) entries.push_back(entry);
        }
        for (auto& [name, recorded] : folder.recorded) {
          // The name lives in the pair until now; the FileEntry was built with an empty name.
          recorded.name = name;
          FileEntry* entry = FindEntry(entries, name);
          if (entry != nullptr && SameVersion(*entry, {recorded.inode, recorded.size, recorded.mtimeNs, recorded.ctimeNs})) {
            entry->picture = recorded.picture;  // the contents' digests stay
            entry->seenDay = recorded.seenDay;
          } else if (entry != nullptr) {
            *entry = recorded;
          } else {
            // Re-sorting after each append keeps the packed row in name order.
            entries.push_back(recorded);
            std::sort(entries.begin(), entries.end(), [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
          }
        }
        upsert.Bind(1, folderPath, true)
            .Bind(2, folder.volume)
            .Bind(3, today)
            .Bind(4, static_cast<std::int64_t>(entries.size()))
            .Bind(5, PackEntries(entries), true)
            .Run();
      }
      db_->Exec("COMMIT");
    } catch (...) {
      // The rollback's own result is ignored, and the rethrow lets the outer handler turn the
      // failure into a warning.
      sqlite3_exec(db_->get(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  } catch (const std::exception& error) {
    Warn(fmt::format("The content cache {} could not be saved ({}); the pictures' hashes are not kept.", path_,
                     Reason(error)));
  }
  // The cache is cleared whether or not the write succeeded, so a second Save writes nothing, and
  // later lookups read the rows again.
  folders_.clear();
}

}  // namespace veltrix::cache
