#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "actions/ResolvePlan.h"
#include "pictures/SimilarityLevel.h"
#include "scan/ScanSettings.h"

namespace veltrix::cli {

struct CliOptions {
  scan::ScanRequest request;
  bool json = false;
  bool nullSeparated = false;       // -0: paths ended by NUL, groups by one more
  std::string outputFile;           // empty or "-": standard output
  std::optional<bool> progress;     // unset: on when stderr is a terminal
  bool walkOnly = false;            // benchmarks: walk and count, no comparison
  bool quiet = false;               // -q: no summary, notes or warnings on stderr; errors still
  bool useCache = true;             // --cache (the default) / --no-cache
  bool cacheStats = false;          // --cache-stats: print the cache's figures instead of a scan

  /// An action on the duplicates (--trash, --delete, --move-to, --hardlink,
  /// --reflink); none: the list is printed.
  std::optional<actions::ResolveRequest> resolve;
  bool dryRun = false;
  bool allowLastCopy = false;
  bool force = false;    // --delete: write-protected files go too
  std::string fromList;  // --from: the list to act on instead of a scan ("-": standard input)

  /// --similar-pictures: the photos are grouped by what they show, at this
  /// level (--similarity), instead of by their bytes.
  std::optional<pictures::SimilarityLevel> similarPictures;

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

/// Parses and checks the command line, and refuses before any scan what
/// could only fail or mislead later (see CheckBeforeScan). Errors are written
/// to stderr as one line; --help and --version to stdout.
ParseResult ParseCommandLine(int argc, char** argv);

/// A size as given to --min-size/--max-size: a whole number of bytes,
/// optionally followed by K, M, G or T (either case) for powers of 1024.
std::optional<std::int64_t> ParseSizeArgument(const std::string& text);

}  // namespace veltrix::cli
