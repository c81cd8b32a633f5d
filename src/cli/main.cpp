// veltrix-cli: the duplicate scan without a window, for scripts.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/CliOptions.h"
#include "cli/CliOutput.h"
#include "cli/CliProgress.h"
#include "platform/posix/AtomicReplace.h"
#include "platform/posix/ProcessLimits.h"
#include "scan/DuplicateScanner.h"

namespace {

veltrix::scan::DuplicateScanner* g_scanner = nullptr;

// Ctrl-C acts as the Stop button answered with Yes: the scan winds down and
// the groups found so far are still printed.
void OnInterrupt(int) {
  if (g_scanner != nullptr) g_scanner->RequestStop();
}

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

bool WriteAll(int fd, const std::string& text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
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
  platform::NullYielder yielder;
  platform::SteadyClock clock;

  const auto stages = options.walkOnly ? scan::ScanStages::WalkOnly : scan::ScanStages::WalkAndCompare;
  const scan::ScanOutcome outcome = scanner.RunScan(options.request, progress, yielder, clock, stages);
  progress.Finish();

  if (outcome.walkEnd == scan::WalkEnd::MaxResults) {
    std::fprintf(stderr, "veltrix-cli: warning: stopped collecting at %zu files (--max-results)\n",
                 scanner.files().size());
  } else if (outcome.walkEnd == scan::WalkEnd::TableFull) {
    std::fprintf(stderr, "veltrix-cli: warning: stopped collecting at %zu files, the most one scan holds\n",
                 scanner.files().size());
  }

  std::string text;
  if (options.walkOnly) {
    text = std::to_string(scanner.files().size()) + "\n";
  } else if (options.json) {
    text = cli::DuplicateListJson(scanner.duplicates(), outcome);
  } else {
    text = cli::DuplicateListText(scanner.duplicates());
  }

  int status = 0;
  if (options.outputFile.empty()) {
    if (!WriteAll(STDOUT_FILENO, text)) {
      std::fprintf(stderr, "veltrix-cli: cannot write the list: %s\n", std::strerror(errno));
      status = 1;
    }
  } else {
    // Through a temporary file renamed into place: a failed write never
    // leaves half a list under the name.
    if (!platform::ReplaceFileAtomically(options.outputFile, text)) {
      std::fprintf(stderr, "veltrix-cli: cannot write %s: %s\n", options.outputFile.c_str(),
                   std::strerror(errno));
      status = 1;
    }
  }
  if (outcome.end == scan::ScanEnd::Aborted) {
    std::fprintf(stderr, "Search aborted.\n");
    return 130;
  }
  return status;
}
