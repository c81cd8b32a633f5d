#pragma once

// actions.log in the data folder: the journal of every run that trashed,
// deleted, moved or linked files, written ahead of each act. One JSON object
// per line:
//   {"type":"run", "run":ID, "front", "method", "keep", "undo_of"?}
//   {"type":"intent", "run", "step", "action", "path", "id", "keeper"?, "keeper_id"?,
//    "to"?, "token"}                               before the act, made durable
//   {"type":"done", "run", "step", "action", "path", "to", "keeper", "result"?,
//    "attributes"?, "bytes"}                       after it
//   {"type":"failed", "run", "step", "reason"}      when it did not happen
// Every line has "time" (ISO 8601, UTC). An "id" is the file's device, inode,
// size, mtime and ctime (ns). Paths that are not valid UTF-8 carry their
// exact bytes, as in the JSON duplicate list: "path" as text and
// "path_bytes" in base64 (likewise "to"/"to_bytes", "keeper"/"keeper_bytes").
// An intent without a result is an act cut short; the next start resolves it.
// The journal keeps its last 100 runs and at most 50 MB.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileOperations.h"
#include "platform/InFlight.h"
#include <memory>

namespace veltrix::platform {
class SharedLogFile;
class FileLock;
}

namespace veltrix::actions {

using ActKind = platform::InFlightKind;

/// "trash", "delete", "move", "hardlink", "reflink", "restore", "move-back",
/// "own-copy": the action word of each act.
std::string_view ActWord(ActKind kind);
std::optional<ActKind> ActFromWord(std::string_view word);

struct RunEntry {
  std::string id;
  std::string time;
  std::string front;   // "window" or "veltrix-cli"
  std::string method;  // the first act's word: "trash", ...; an undo: "undo"
  std::string keep;    // the keep-rule, when there was one
  std::string undoOf;  // an undo: the run it takes back
};

struct IntentEntry {
  std::string run;
  std::size_t step = 0;
  ActKind kind = ActKind::Trash;
  std::string path;
  platform::FileStamp stamp;
  std::string keeper;
  platform::FileStamp keeperStamp;
  std::string target;
  std::string token;
};

struct ResultEntry {
  std::string run;
  std::size_t step = 0;
  bool done = false;
  ActKind kind = ActKind::Trash;
  std::string path;
  std::string to;
  std::string keeper;
  std::optional<platform::FileStamp> result;         // the file's stamp where it is now
  std::optional<platform::FileAttributes> attributes;  // a hard link: the name's own before
  std::int64_t bytes = 0;
  std::string reason;     // failed: why
  std::string recovered;  // written by recovery: what it found
};

/// The journal read back.
struct JournalContents {
  std::vector<RunEntry> runs;  // in the order they began
  std::map<std::pair<std::string, std::size_t>, IntentEntry> intents;
  std::map<std::pair<std::string, std::size_t>, ResultEntry> results;
  std::size_t unreadable = 0;  // lines that were no entry (a torn last line, an old format)

  const RunEntry* FindRun(std::string_view id) const;
  /// Intents that have no result, in order.
  std::vector<IntentEntry> Unfinished() const;
  /// The finished acts of `run`, in step order.
  std::vector<ResultEntry> DoneSteps(std::string_view run) const;
};

JournalContents ParseJournal(std::string_view text);

/// The lines to keep when the journal is trimmed to its last `maxRuns` runs
/// and at most `maxBytes` (cut at a line), or `text` itself when it fits.
std::string TrimJournal(const std::string& text, std::size_t maxRuns, std::size_t maxBytes);

class Journal {
 public:
  static constexpr std::size_t kKeptRuns = 100;
  static constexpr std::size_t kMaxBytes = 50u * 1024 * 1024;

  /// actions.log in `folder`; an empty folder writes nothing and warns once.
  explicit Journal(std::string folder);
  ~Journal();
  Journal(Journal&&) noexcept;
  Journal& operator=(Journal&&) noexcept;
  /// actions.log in the data folder.
  static Journal InDataFolder();

  /// Starts a run: its line is written (and the journal trimmed when it has
  /// grown past its limits). The run's id; "" when the journal can't be
  /// written, so the run has no record to undo it from.
  std::string BeginRun(std::string_view front, std::string_view method, std::string_view keep,
                       std::string_view undoOf = {});
  /// The end of the run BeginRun started: its hold on the journal ends.
  void EndRun();
  /// True when no run of any process is acting now (their holds are all
  /// ended), so every intent without a result was cut short. Keeps runs from
  /// starting until `ReleaseRecovery`.
  bool HoldForRecovery();
  void ReleaseRecovery();
  /// Queues an intent; nothing is written until Commit.
  void AddIntent(const IntentEntry& intent);
  /// Writes the queued intents in one append and makes them durable with one
  /// fdatasync: the acts they announce may then happen.
  void CommitIntents();
  /// Queues one result line: results go out with the next intents, at the
  /// end of the run, or before the journal is read (and are durable with the
  /// next commit). An act whose result was lost in a crash is resolved at the
  /// next start like any other.
  void AddResult(const ResultEntry& result);
  /// Writes the queued results now.
  void FlushResults();
  /// The journal as it is now; nothing when it can't be read.
  std::optional<JournalContents> Read();

  /// Receives the one warning text when the journal can't be written; the
  /// acts still happen.
  std::function<void(std::string_view warning)> onFailure;

  const std::string& folder() const { return folder_; }
  /// True while every line handed to the journal was written. Once a write
  /// fails, nothing more is written and a run in progress can't be undone.
  bool Recording() const { return !failed_; }

 private:
  bool Ready();
  void Fail(const platform::FsError& error);
  std::string folder_;
  std::unique_ptr<platform::SharedLogFile> file_;
  std::unique_ptr<platform::FileLock> runHold_;
  std::unique_ptr<platform::FileLock> recoveryHold_;
  std::string queued_;
  std::string results_;
  bool failed_ = false;
  bool opened_ = false;
};

/// A fresh random tag for an act's private names: 16 hex digits.
std::string NewToken();

}  // namespace veltrix::actions
