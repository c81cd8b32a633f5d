#pragma once

#include <optional>
#include <string>
#include <vector>

#include "actions/ResolvePlan.h"
#include "scan/ScanSettings.h"

namespace veltrix::cli {

struct CliOptions {
  scan::ScanRequest request;
  bool json = false;
  bool nullSeparated = false;       // -0: paths ended by NUL, groups by one more
  std::string outputFile;           // empty or "-": standard output
  std::optional<bool> progress;     // unset: on when stderr is a terminal
  bool walkOnly = false;            // benchmarks: walk and count, no comparison

  /// An action on the duplicates (--trash, --delete, --move-to, --hardlink,
  /// --reflink); none: the list is printed.
  std::optional<actions::ResolveRequest> resolve;
  bool dryRun = false;
  bool allowLastCopy = false;
  bool force = false;    // --delete: write-protected files go too
  std::string fromList;  // --from: the list to act on instead of a scan ("-": standard input)

  /// Commands on the journal of earlier runs, instead of a scan.
  enum class JournalCommand { None, Undo, Runs, Recover };
  JournalCommand journalCommand = JournalCommand::None;
  std::string undoRun;  // --undo: a run's id, or "last"
};

/// What parsing the command line came to.
struct ParseResult {
  enum class Kind { Run, Exit } kind = Kind::Run;
  int exitCode = 0;  // for Exit: 0 after --help/--version, 2 after an error
  CliOptions options;
};

/// Parses and checks the command line. Errors are written to stderr as one
/// line; --help and --version to stdout.
ParseResult ParseCommandLine(int argc, char** argv);

}  // namespace veltrix::cli
