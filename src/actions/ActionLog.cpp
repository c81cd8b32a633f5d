/*
 * Turns each removal record into one JSON line and appends it to a log file that is opened on the
 * first append. ActionLogLine builds an ordered object of time, action and three paths, and
 * PutPath splits each path into its text and, when the shared path formatter supplies them, its
 * exact bytes. Append opens the file once through a folder handle and keeps the descriptor for
 * later appends. Every failure goes through Fail, which reports only the first one.
 */
#include "actions/ActionLog.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <nlohmann/json.hpp>

#include "platform/posix/FileWriting.h"
#include "platform/posix/FolderHandle.h"
#include "platform/posix/NamedFiles.h"
#include "results/DuplicateListFormats.h"
#include "settings/DataFolder.h"

namespace veltrix::actions {
namespace {

constexpr std::string_view kLogName = "actions.log";

/// Puts `path` under `key` (and its exact bytes under key_bytes when needed).
void PutPath(nlohmann::ordered_json& entry, const std::string& key, const std::string& path) {
  // PathJsonFields names its fields "path" and "path_bytes"; they are renamed here under the
  // caller's key, so "keeper" gets "keeper" and, when present, "keeper_bytes".
  const nlohmann::json fields = results::PathJsonFields(path);
  entry[key] = fields.at("path");
  if (fields.contains("path_bytes")) entry[key + "_bytes"] = fields.at("path_bytes");
}

std::string IsoUtc(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  // The formatted text, such as YYYY-MM-DDTHH:MM:SSZ with a four-digit year, is 20 characters plus
  // the terminator, well inside 32 bytes.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

std::string ActionLogLine(const ActionRecord& record, std::chrono::system_clock::time_point when) {
  // ordered_json keeps insertion order, so every line lists time, action, path, to and keeper in
  // that order.
  nlohmann::ordered_json entry;
  entry["time"] = IsoUtc(when);
  entry["action"] = record.action;
  PutPath(entry, "path", record.path);
  PutPath(entry, "to", record.to);
  PutPath(entry, "keeper", record.keeper);
  return entry.dump() + "\n";
}

ActionLog::ActionLog(std::string path) : path_(std::move(path)) {}

ActionLog ActionLog::InDataFolder() {
  const std::string folder = settings::LocateDataFolder();
  // An unknown or uncreatable data folder gives a log with an empty path, and its first Append
  // reports ENOENT through Fail.
  if (folder.empty() || !settings::CreateFolderWithParents(folder)) return ActionLog({});
  return ActionLog(folder + std::string(kLogName));
}

void ActionLog::Fail(int error) {
  // failed_ latches the first failure, so later failures stay silent even though each Append still
  // tries again.
  if (failed_) return;
  failed_ = true;
  if (onFailure) {
    onFailure("The record of removed files (" + (path_.empty() ? std::string(kLogName) : path_) +
              ") could not be written: " + std::strerror(error) + ". The files were still handled.");
  }
}

void ActionLog::Append(const ActionRecord& record) {
  if (path_.empty()) return Fail(ENOENT);
  // The descriptor stays open after the first successful open, so the folder and file checks run
  // once per log object; a failed open leaves fd_ invalid and the next Append retries it.
  if (!fd_.valid()) {
    // In its folder, never through a link and never onto anything but a
    // regular file.
    const std::size_t slash = path_.rfind('/');
    // For "/data/actions.log" the slash is at index 5, so the folder is "/data/" and the name
    // "actions.log"; a path with no slash opens its name in ".".
    const platform::FolderHandle folder =
        platform::FolderHandle::OpenNamed(slash == std::string::npos ? "." : path_.substr(0, slash + 1));
    fd_ = platform::OpenRegularAt(folder, std::string_view(path_).substr(slash == std::string::npos ? 0 : slash + 1),
                                  O_WRONLY | O_APPEND | O_CREAT);
    if (!fd_.valid()) return Fail(errno);
  }
  const std::string line = ActionLogLine(record, std::chrono::system_clock::now());
  // A write failure leaves fd_ open, and the next record goes to the same descriptor.
  if (!platform::WriteAll(fd_.get(), line)) Fail(errno);
}

}  // namespace veltrix::actions
