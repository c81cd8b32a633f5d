/*
 * Writes and reads the actions journal, one compact JSON object per line. A Journal buffers intent
 * lines in queued_ and result lines in results_; CommitIntents sends pending results ahead of the
 * intents in one append and then syncs, while FlushResults, EndRun, Read and the destructor send
 * results alone without a sync. The log file opens on first use, and the first write failure
 * latches failed_, is reported once and stops further opening. Runs hold actions.lock shared;
 * recovery tries it exclusively. ParseJournal and TrimJournal work on text alone.
 */
#include "actions/Journal.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <random>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/FileLock.h"
#include "platform/SharedLogFile.h"
#include "results/DuplicateListFormats.h"
#include "settings/DataFolder.h"

namespace veltrix::actions {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr std::string_view kJournalName = "actions.log";
// BeginRun trims only once the file is past 64 KiB, so a small journal is not read back at every
// run start.
constexpr long long kTrimCheckBytes = 64 * 1024;
/// Held shared by every acting run, exclusively by recovery.
constexpr std::string_view kRunLockName = "actions.lock";

struct ActName {
  ActKind kind;
  std::string_view word;
};
// One table serves both directions: a kind missing from it gives an empty word, and an unknown
// word gives no kind.
constexpr ActName kActNames[] = {
    {ActKind::Trash, "trash"},          {ActKind::Delete, "delete"},     {ActKind::Move, "move"},
    {ActKind::Hardlink, "hardlink"},    {ActKind::Reflink, "reflink"},   {ActKind::RestoreFromTrash, "restore"},
    {ActKind::MoveBack, "move-back"},   {ActKind::RestoreOwnCopy, "own-copy"},
};

std::string IsoUtc(std::chrono::system_clock::time_point when) {
  // Second precision: to_time_t drops the sub-second part of `when`.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

/// Puts `path` under `key` (and its exact bytes under key_bytes when needed).
void PutPath(ordered_json& entry, const std::string& key, const std::string& path) {
  const json fields = results::PathJsonFields(path);
  entry[key] = fields.at("path");
  if (fields.contains("path_bytes")) entry[key + "_bytes"] = fields.at("path_bytes");
}

std::string GetPath(const json& entry, const std::string& key) {
  if (!entry.contains(key) || !entry[key].is_string()) return {};
  json fields{{"path", entry[key]}};
  if (entry.contains(key + "_bytes")) fields["path_bytes"] = entry[key + "_bytes"];
  return results::PathFromJsonFields(fields).value_or(std::string());
}

ordered_json StampJson(const platform::FileStamp& stamp) {
  return ordered_json{{"dev", stamp.id.device},  {"ino", stamp.id.inode},       {"size", stamp.size},
                      {"mtime_ns", stamp.mtimeNs}, {"ctime_ns", stamp.ctimeNs}};
}

platform::FileStamp StampFrom(const json& value) {
  platform::FileStamp stamp;
  // A missing field reads as 0, so an incomplete id still parses.
  stamp.id.device = value.value("dev", std::uint64_t{0});
  stamp.id.inode = value.value("ino", std::uint64_t{0});
  stamp.size = value.value("size", std::int64_t{0});
  stamp.mtimeNs = value.value("mtime_ns", std::int64_t{0});
  stamp.ctimeNs = value.value("ctime_ns", std::int64_t{0});
  return stamp;
}

ordered_json AttributesJson(const platform::FileAttributes& a) {
  return ordered_json{{"mode", a.mode}, {"uid", a.uid}, {"gid", a.gid}, {"atime_ns", a.atimeNs}, {"mtime_ns", a.mtimeNs}};
}

platform::FileAttributes AttributesFrom(const json& value) {
  platform::FileAttributes a;
  a.mode = value.value("mode", std::uint32_t{0});
  a.uid = value.value("uid", std::uint32_t{0});
  a.gid = value.value("gid", std::uint32_t{0});
  a.atimeNs = value.value("atime_ns", std::int64_t{0});
  a.mtimeNs = value.value("mtime_ns", std::int64_t{0});
  return a;
}

ordered_json Line(std::string_view type) {
  ordered_json entry;
  // ordered_json keeps insertion order, so every line begins with "time" then "type", and the
  // other fields follow in the order they are set.
  entry["time"] = IsoUtc(std::chrono::system_clock::now());
  entry["type"] = type;
  return entry;
}

std::string RunId() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  // A UTC stamp to the second plus six hex digits of a fresh token, so two runs begun in the same
  // second differ unless those six digits collide.
  return fmt::format("{}-{}", text, NewToken().substr(0, 6));
}

}  // namespace

std::string_view ActWord(ActKind kind) {
  for (const ActName& name : kActNames) {
    if (name.kind == kind) return name.word;
  }
  return {};
}

std::optional<ActKind> ActFromWord(std::string_view word) {
  for (const ActName& name : kActNames) {
    if (name.word == word) return name.kind;
  }
  return std::nullopt;
}

std::string NewToken() {
  // Seeded once per thread; "{:016x}" zero-pads, so each token has exactly 16 digits even for a
  // small value.
  thread_local std::mt19937_64 random{std::random_device{}()};
  return fmt::format("{:016x}", random());
}

const RunEntry* JournalContents::FindRun(std::string_view id) const {
  for (const RunEntry& run : runs) {
    if (run.id == id) return &run;
  }
  return nullptr;
}

// Any result, done or failed, closes an intent. The map orders keys by run id as text and then by
// step, and that is the order returned.
std::vector<IntentEntry> JournalContents::Unfinished() const {
  std::vector<IntentEntry> open;
  for (const auto& [key, intent] : intents) {
    if (results.count(key) == 0) open.push_back(intent);
  }
  return open;
}

std::vector<ResultEntry> JournalContents::DoneSteps(std::string_view run) const {
  std::vector<ResultEntry> done;
  // Failed steps are left out; within one run the map's key order gives ascending steps.
  for (const auto& [key, result] : results) {
    if (key.first == run && result.done) done.push_back(result);
  }
  return done;
}

JournalContents ParseJournal(std::string_view text) {
  JournalContents contents;
  std::size_t start = 0;
  // A last line without a newline is still read; empty lines are skipped without being counted.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    // Parsing without exceptions: bad JSON, such as a torn last line, yields a discarded value,
    // which is no object and so counts as unreadable.
    const json entry = json::parse(line, nullptr, false);
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
      ++contents.unreadable;
      continue;
    }
    const std::string type = entry["type"];
    const std::string run = entry.value("run", std::string());
    const std::size_t step = entry.value("step", std::size_t{0});
    const auto kind = ActFromWord(entry.value("action", std::string()));
    if (type == "run") {
      contents.runs.push_back({run, entry.value("time", std::string()), entry.value("front", std::string()),
                               entry.value("method", std::string()), entry.value("keep", std::string()),
                               entry.value("undo_of", std::string())});
    } else if (type == "intent" && kind) {
      IntentEntry intent;
      intent.run = run;
      intent.step = step;
      intent.kind = *kind;
      intent.path = GetPath(entry, "path");
      if (entry.contains("id")) intent.stamp = StampFrom(entry["id"]);
      intent.keeper = GetPath(entry, "keeper");
      if (entry.contains("keeper_id")) intent.keeperStamp = StampFrom(entry["keeper_id"]);
      intent.target = GetPath(entry, "to");
      intent.token = entry.value("token", std::string());
      // Keyed by (run, step): a later line with the same key replaces the earlier one.
      contents.intents[{run, step}] = std::move(intent);
    } else if ((type == "done" || type == "failed") && !run.empty()) {
      ResultEntry result;
      result.run = run;
      result.step = step;
      result.done = type == "done";
      result.kind = kind.value_or(ActKind::Trash);
      result.path = GetPath(entry, "path");
      result.to = GetPath(entry, "to");
      result.keeper = GetPath(entry, "keeper");
      if (entry.contains("result")) result.result = StampFrom(entry["result"]);
      if (entry.contains("attributes")) result.attributes = AttributesFrom(entry["attributes"]);
      result.bytes = entry.value("bytes", std::int64_t{0});
      result.reason = entry.value("reason", std::string());
      result.recovered = entry.value("recovered", std::string());
      contents.results[{run, step}] = std::move(result);
    } else {
      ++contents.unreadable;
    }
  }
  return contents;
}

std::string TrimJournal(const std::string& text, std::size_t maxRuns, std::size_t maxBytes) {
  // Where each run's line begins, from the end.
  std::vector<std::size_t> runStarts;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(start, end - start);
    // Matches the compact text that dump() writes, without parsing each line.
    if (line.find("\"type\":\"run\"") != std::string_view::npos) {
      runStarts.push_back(start);
    }
    start = end + 1;
  }
  std::size_t cut = 0;
  // With 5 run lines and maxRuns 3, the cut falls at runStarts[2], the third run's line, leaving
  // the last three runs and whatever follows them.
  if (runStarts.size() > maxRuns) cut = runStarts[runStarts.size() - maxRuns];
  if (text.size() - cut > maxBytes) {
    // Past the size limit: drop whole lines from the front until it fits.
    std::size_t from = text.size() - maxBytes;
    // Searching from from-1 keeps a line that begins exactly at `from`: for "ab\ncd\n" and
    // maxBytes 4, from is 2, the newline at 2 is found and "cd\n" remains. With no newline left,
    // the cut takes the whole text.
    const std::size_t newline = text.find('\n', from == 0 ? 0 : from - 1);
    // The larger of the run cut and the size cut wins, so both limits hold.
    cut = std::max(cut, newline == std::string::npos ? text.size() : newline + 1);
  }
  // Nothing to drop: a copy of the text as it was.
  if (cut == 0) return text;
  return text.substr(cut);
}

Journal::Journal(std::string folder) : folder_(std::move(folder)) {}
// Results still queued are written when the journal goes away; intents that were never committed
// are not.
Journal::~Journal() { FlushResults(); }
Journal::Journal(Journal&&) noexcept = default;
Journal& Journal::operator=(Journal&&) noexcept = default;

Journal Journal::InDataFolder() {
  const std::string folder = settings::LocateDataFolder();
  // The empty folder makes the first write go through Fail, so the warning still appears once.
  if (folder.empty() || !settings::CreateFolderWithParents(folder)) return Journal({});
  return Journal(folder);
}

bool Journal::Ready() {
  if (file_) return true;
  // After a failure the file is never opened again, so one error stops all further writing.
  if (failed_) return false;
  if (folder_.empty()) {
    Fail(platform::FsError::System(ENOENT, "opening", std::string(kJournalName)));
    return false;
  }
  auto opened = platform::SharedLogFile::Open(folder_, kJournalName);
  if (!opened) {
    Fail(opened.error());
    return false;
  }
  file_ = std::make_unique<platform::SharedLogFile>(std::move(opened.value()));
  return true;
}

void Journal::Fail(const platform::FsError& error) {
  // Only the first failure is reported.
  if (failed_) return;
  failed_ = true;
  if (onFailure) {
    const std::string where = folder_.empty() ? std::string(kJournalName) : folder_ + std::string(kJournalName);
    onFailure("The record of removed files (" + where + ") could not be written: " + error.SystemText() +
              ". The files were still handled, but this run can't be undone or recovered from it.");
  }
}

std::string Journal::BeginRun(std::string_view front, std::string_view method, std::string_view keep,
                              std::string_view undoOf) {
  const std::string id = RunId();
  // The id is made first but returned only if the journal can be written.
  if (!Ready()) return {};
  // The shared hold is taken before the trim rewrites the file and kept until EndRun or the next
  // BeginRun replaces it.
  runHold_ = std::make_unique<platform::FileLock>(platform::FileLock::Shared(folder_, kRunLockName));
  if (file_->Size() > kTrimCheckBytes) {
    // Trimming reads the whole journal: not worth it while it is small.
    const platform::FsStatus trimmed = file_->Rewrite(
        [](const std::string& text) { return TrimJournal(text, kKeptRuns - 1, kMaxBytes); });
    if (!trimmed) Fail(trimmed.error());
  }
  ordered_json entry = Line("run");
  entry["run"] = id;
  entry["front"] = front;
  entry["method"] = method;
  if (!keep.empty()) entry["keep"] = keep;
  if (!undoOf.empty()) entry["undo_of"] = undoOf;
  if (const platform::FsStatus written = file_->Append(entry.dump() + "\n"); !written) Fail(written.error());
  // A failure in the trim or in this append turns Recording() false, and the run then gets "".
  return Recording() ? id : std::string();
}

void Journal::EndRun() {
  // Results go out before the hold ends, so a recovery that gets the exclusive hold next sees
  // them.
  FlushResults();
  runHold_.reset();
}

bool Journal::HoldForRecovery() {
  if (folder_.empty()) return false;
  recoveryHold_ = std::make_unique<platform::FileLock>(platform::FileLock::TryExclusive(folder_, kRunLockName));
  // With no folder there is no lock to try, and recovery is refused.
  return recoveryHold_->held();
}

void Journal::ReleaseRecovery() {
  FlushResults();
  recoveryHold_.reset();
}

void Journal::AddIntent(const IntentEntry& intent) {
  // Only builds text: no file is opened and nothing can fail here.
  ordered_json entry = Line("intent");
  entry["run"] = intent.run;
  entry["step"] = intent.step;
  entry["action"] = ActWord(intent.kind);
  PutPath(entry, "path", intent.path);
  entry["id"] = StampJson(intent.stamp);
  // Keeper fields appear only for acts that name a keeper, and "to" only when there is a target.
  if (!intent.keeper.empty()) {
    PutPath(entry, "keeper", intent.keeper);
    entry["keeper_id"] = StampJson(intent.keeperStamp);
  }
  if (!intent.target.empty()) PutPath(entry, "to", intent.target);
  entry["token"] = intent.token;
  queued_ += entry.dump();
  queued_ += '\n';
}

void Journal::CommitIntents() {
  // With no intents queued, the results are not written either; they wait for a later flush.
  if (queued_.empty()) return;
  // The results of the acts before go out with these intents, in one write.
  std::string lines = std::move(results_);
  lines += queued_;
  // Both buffers are emptied before Ready, so when the journal can't be opened these lines are
  // dropped, not kept for a retry.
  results_.clear();
  queued_.clear();
  if (!Ready()) return;
  if (platform::FsStatus written = file_->Append(lines); !written) return Fail(written.error());
  // A failed append skips the sync; only after the sync may the announced acts go ahead.
  if (platform::FsStatus synced = file_->Sync(); !synced) Fail(synced.error());
}

void Journal::FlushResults() {
  if (results_.empty()) return;
  const std::string lines = std::move(results_);
  results_.clear();
  if (!Ready()) return;
  // No sync here: these results become durable with the next CommitIntents.
  if (platform::FsStatus written = file_->Append(lines); !written) Fail(written.error());
}

void Journal::AddResult(const ResultEntry& result) {
  // Once the journal has failed, results are not even queued.
  if (!Ready()) return;
  ordered_json entry = Line(result.done ? "done" : "failed");
  entry["run"] = result.run;
  entry["step"] = result.step;
  entry["action"] = ActWord(result.kind);
  PutPath(entry, "path", result.path);
  // Done lines carry where the file went, its keeper and the bytes freed; failed lines carry only
  // the reason.
  if (result.done) {
    PutPath(entry, "to", result.to);
    PutPath(entry, "keeper", result.keeper);
    if (result.result) entry["result"] = StampJson(*result.result);
    if (result.attributes) entry["attributes"] = AttributesJson(*result.attributes);
    entry["bytes"] = result.bytes;
  } else {
    entry["reason"] = result.reason;
  }
  if (!result.recovered.empty()) entry["recovered"] = result.recovered;
  results_ += entry.dump();
  results_ += '\n';
}

std::optional<JournalContents> Journal::Read() {
  // Flushing first makes this process's own queued results part of what is read.
  FlushResults();
  if (!Ready()) return std::nullopt;
  const platform::FsResult<std::string> text = file_->Read();
  // A read error returns nothing but does not mark the journal failed.
  if (!text) return std::nullopt;
  return ParseJournal(*text);
}

}  // namespace veltrix::actions
