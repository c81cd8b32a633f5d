// veltrix-cli: the duplicate scan without a window, for scripts.

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "cache/ContentStore.h"
#include "cache/PictureCache.h"
#include "cli/CliActions.h"
#include "cli/CliOptions.h"
#include "cli/CliOutput.h"
#include "cli/CliProgress.h"
#include "cli/LeftOut.h"
#include "cli/PictureList.h"
#include "paths/PathHelpers.h"
#include "platform/posix/AtomicReplace.h"
#include "platform/posix/ProcessLimits.h"
#include "pictures/PictureHashStore.h"
#include "pictures/SimilarPictureStage.h"
#include "scan/DuplicateScanner.h"

namespace {

veltrix::scan::DuplicateScanner* g_scanner = nullptr;
std::atomic<bool> g_stopActions{false};

// Ctrl-C acts as the Stop button answered with Yes: the scan winds down and
// the groups found so far are still printed (an action then acts on none of
// them). During the actions, the file in hand is finished and then it stops.
void OnInterrupt(int) {
  g_stopActions.store(true);
  if (g_scanner != nullptr) g_scanner->RequestStop();
}

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace veltrix;
  const cli::ParseResult parsed = cli::ParseCommandLine(argc, argv);
  if (parsed.kind == cli::ParseResult::Kind::Exit) return parsed.exitCode;
  const cli::CliOptions& options = parsed.options;

  scan::DuplicateScanner scanner(scan::kNoFileLimit);  // no file cap of its own: memory is the limit
  g_scanner = &scanner;
  InstallInterruptHandler();
  platform::RaiseOpenFileLimit();

  const bool showProgress = options.progress.value_or(::isatty(STDERR_FILENO) == 1);
  cli::CliProgress progress(showProgress);
  if (options.journalCommand != cli::CliOptions::JournalCommand::None) {
    return cli::RunJournalCommand(options, progress, g_stopActions);
  }
  if (options.cacheStats) return cli::PrintCacheFigures();
  if (options.resolve && !options.fromList.empty()) {
    return cli::ResolveListedGroups(options, progress, g_stopActions);
  }
  platform::NullYielder yielder;
  platform::SteadyClock clock;

  // Similar pictures: the photos are hashed and grouped in place of the byte
  // comparison, their hashes kept in the content cache unless --no-cache.
  pictures::NoPictureHashStore noPictureStore;
  std::optional<cache::PictureCache> pictureCache;
  std::optional<pictures::SimilarPictureStage> pictureStage;
  scan::ScanRequest request = options.request;
  if (options.similarPictures) {
    pictures::PictureHashStore& store =
        options.useCache ? static_cast<pictures::PictureHashStore&>(pictureCache.emplace(cache::ContentStore::DefaultPath()))
                         : noPictureStore;
    pictureStage.emplace(*options.similarPictures, store);
    request.contentStage = &*pictureStage;
  }

  const auto stages = options.walkOnly ? scan::ScanStages::WalkOnly : scan::ScanStages::WalkAndCompare;
  std::optional<cache::ContentStore> contentCache;
  if (options.useCache && !options.walkOnly && !options.similarPictures) {
    request.cache = &contentCache.emplace(cache::ContentStore::DefaultPath());
  }
  const scan::ScanOutcome outcome = scanner.RunScan(request, progress, yielder, clock, stages);
  if (pictureCache) {
    pictureCache->Save();
    for (const std::string& warning : pictureCache->TakeWarnings()) progress.OnWarning(warning);
  }
  progress.Finish();
  if (!options.quiet) {
    progress.ReportUnreadable();
    progress.ReportWarnings();
    if (outcome.walkEnd == scan::WalkEnd::MaxResults) {
      std::fprintf(stderr, "veltrix-cli: warning: stopped collecting at %zu files (--max-results)\n",
                   scanner.files().size());
    } else if (outcome.walkEnd == scan::WalkEnd::TableFull) {
      std::fprintf(stderr, "veltrix-cli: warning: stopped collecting at %zu files, the most one scan holds\n",
                   scanner.files().size());
    }
    std::fputs(cli::LeftOutLine(outcome.leftOut).c_str(), stderr);
    if (pictureStage && pictureStage->counts().tooSmall > 0) {
      std::fprintf(stderr, "veltrix-cli: note: %lld pictures under 64 x 64 pixels were left out\n",
                   static_cast<long long>(pictureStage->counts().tooSmall));
    }
  }

  if (options.resolve) {
    if (outcome.end == scan::ScanEnd::Aborted) {
      std::fprintf(stderr, "Search aborted.\n");
      return 130;
    }
    if (pictureStage) {
      return cli::ResolveSimilarPictures(options, scanner.duplicates(), progress, g_stopActions);
    }
    return cli::ResolveScannedGroups(options, scanner.duplicates(), progress, g_stopActions);
  }

  int status = 0;
  const std::string target = options.outputFile.empty() ? "-" : options.outputFile;
  // A regular file is replaced through a temporary file renamed into place, so
  // a failed write never leaves half a list under the name; a device, FIFO or
  // pipe is written into. The list goes out group by group as it is formatted.
  platform::TargetWriter writer;
  std::string failure = writer.Open(target);
  bool quotedNames = false;
  if (failure.empty()) {
    if (options.walkOnly) {
      writer.Write(std::to_string(scanner.files().size()) + "\n");
    } else {
      const auto format = options.json            ? cli::ListFormat::Json
                          : options.nullSeparated ? cli::ListFormat::NullSeparated
                                                  : cli::ListFormat::Text;
      const auto sink = [&](std::string_view piece) { writer.Write(piece); };
      quotedNames = pictureStage ? cli::WritePictureList(scanner.duplicates(), *pictureStage, outcome, format, sink)
                                 : cli::WriteDuplicateList(scanner.duplicates(), options.request.searchFolders,
                                                           outcome, format, sink);
    }
    failure = writer.Finish();
  }
  if (quotedNames && !options.quiet) {
    std::fprintf(stderr,
                 "veltrix-cli: note: names with control characters are written in the $'...' form\n");
  }
  if (!failure.empty()) {
    std::fprintf(stderr, "veltrix-cli: cannot write %s: %s\n",
                 target == "-" ? "the list" : paths::DisplayPath(target).c_str(), failure.c_str());
    status = 1;
  }
  if (outcome.end == scan::ScanEnd::Aborted) {
    std::fprintf(stderr, "Search aborted.\n");
    return 130;
  }
  return status;
}
