#pragma once

// How a running scan talks to whoever shows it: the Step 2 values, the
// activity line, unreadable folders, and the stop question.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paths/Formatters.h"
#include "paths/PathHelpers.h"

namespace veltrix::scan {

/// Every Step 2 value at one moment.
struct ScanProgress {
  std::int64_t filesScanned = 0;      // lblFilesScanned
  std::int64_t filesRead = 0;         // files opened to compare their contents
  std::int64_t duplicates = 0;        // lblDuplicates
  paths::ByteCount spaceUsed = 0;     // lblSpaceUsed, before FormatSize
  std::int64_t groups = 0;            // lblDuplicateGroup
  std::int64_t totalFiles = 0;        // lblTotalFiles: files collected by the walk
  std::int64_t elapsedSeconds = 0;    // lblElapsedTime, stop questions left out
  /// lblTimeRemaining in seconds; nullopt while it is still "Calculating...".
  std::optional<std::int64_t> remainingSeconds;
  double percent = 0;                 // ProgressBar, 0 to 100
};

/// The texts of the Step 2 view, formatted from a ScanProgress.
std::string ElapsedText(const ScanProgress& progress);    // "Elapsed Time: 00:00:05"
std::string RemainingText(const ScanProgress& progress);  // "Time Remaining: ..."

/// Activity lines of the Step 2 status bar.
std::string ReadingFolderMessage(std::string_view folder);  // "Reading folder: ..."
inline constexpr std::string_view kFindingDuplicatesMessage = "Finding duplicate files. Please wait...";
inline constexpr std::string_view kAbortingMessage = "Aborting the search. Please wait...";
inline constexpr std::string_view kStopQuestion = "Do you want to stop the search?";

class ScanObserver {
 public:
  virtual ~ScanObserver() = default;
  /// The counters changed. Called often (once per file); an observer that
  /// draws should keep it cheap.
  virtual void OnProgress(const ScanProgress& progress) = 0;
  /// The activity line changed.
  virtual void OnMessage(std::string_view message) = 0;
  /// A folder could not be read; the walk goes on without it.
  virtual void OnFolderError(std::string_view folder, std::string_view reason) = 0;
  /// A file was found but could not be read (or vanished) while it was
  /// compared; the scan goes on without it.
  virtual void OnFileError(std::string_view /*path*/, std::string_view /*reason*/) {}
  /// Something went wrong that costs speed, not results (the content cache
  /// can't be used); said once per kind.
  virtual void OnWarning(std::string_view /*text*/) {}
  /// The user asked to stop: "Do you want to stop the search?". True stops.
  virtual bool ConfirmStop() = 0;
};

/// Does nothing and never stops.
class NullScanObserver : public ScanObserver {
 public:
  void OnProgress(const ScanProgress&) override {}
  void OnMessage(std::string_view) override {}
  void OnFolderError(std::string_view, std::string_view) override {}
  bool ConfirmStop() override { return true; }
};

/// Keeps everything it is told, for tests. `stopAnswers` answers the stop
/// questions in turn (true = Yes); when they run out the answer is Yes.
class RecordingScanObserver : public ScanObserver {
 public:
  void OnProgress(const ScanProgress& progress) override {
    last = progress;
    ++progressCalls;
  }
  void OnMessage(std::string_view message) override { messages.emplace_back(message); }
  void OnFolderError(std::string_view folder, std::string_view reason) override {
    folderErrors.emplace_back(std::string(folder) + ": " + std::string(reason));
  }
  void OnFileError(std::string_view path, std::string_view reason) override {
    fileErrors.emplace_back(std::string(path) + ": " + std::string(reason));
  }
  void OnWarning(std::string_view text) override { warnings.emplace_back(text); }
  bool ConfirmStop() override {
    ++stopQuestions;
    if (stopAnswers.empty()) return true;
    const bool answer = stopAnswers.front();
    stopAnswers.erase(stopAnswers.begin());
    return answer;
  }

  ScanProgress last;
  long progressCalls = 0;
  std::vector<std::string> messages;
  std::vector<std::string> folderErrors;
  std::vector<std::string> fileErrors;
  std::vector<std::string> warnings;
  std::vector<bool> stopAnswers;
  int stopQuestions = 0;
};

}  // namespace veltrix::scan
