// veltrix-cli: the duplicate scan without a window, for scripts.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/CliOptions.h"
#include "cli/CliOutput.h"
#include "cli/CliProgress.h"
#include "paths/PathHelpers.h"
#include "scan/DuplicateScanner.h"

namespace {

veltrix::scan::DuplicateScanner* g_scanner = nullptr;

// Ctrl-C acts as the Stop button answered with Yes: the scan winds down and
// the groups found so far are still printed.
void OnInterrupt(int) {
  if (g_scanner != nullptr) g_scanner->RequestStop();
}

// Reading many files keeps folders open; allow what the system allows.
void RaiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 65536);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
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

/// Writes the file through a temporary name in the same folder, renamed into
/// place, so a failed write never leaves half a list under the real name.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
  std::string temporary = veltrix::paths::GetFolderPart(path) + ".veltrix-output-XXXXXX";
  if (veltrix::paths::GetFolderPart(path).empty()) temporary = ".veltrix-output-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  if (!ok) error = std::strerror(errno);
  ::fchmod(fd, 0666 & ~CurrentUmask());
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = std::strerror(errno);
  }
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = std::strerror(errno);
  }
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace veltrix;
  const cli::ParseResult parsed = cli::ParseCommandLine(argc, argv);
  if (parsed.kind == cli::ParseResult::Kind::Exit) return parsed.exitCode;
  const cli::CliOptions& options = parsed.options;

  scan::DuplicateScanner scanner;
  g_scanner = &scanner;
  InstallInterruptHandler();
  RaiseOpenFileLimit();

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
    std::string error;
    if (!WriteFileAtomically(options.outputFile, text, error)) {
      std::fprintf(stderr, "veltrix-cli: cannot write %s: %s\n", options.outputFile.c_str(), error.c_str());
      status = 1;
    }
  }
  if (outcome.end == scan::ScanEnd::Aborted) {
    std::fprintf(stderr, "Search aborted.\n");
    return 130;
  }
  return status;
}
