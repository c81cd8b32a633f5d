#include "cli/CliOptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>

#include "BuildInfo.h"
#include "formats/FormatCategories.h"
#include "paths/PathHelpers.h"
#include "results/KeepRules.h"

namespace veltrix::cli {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string FormatNames() {
  std::string names;
  for (const auto& category : formats::Categories()) {
    if (!names.empty()) names += ", ";
    names += std::string(category.shortName);
  }
  return names;
}

/// Why `given` can't be searched, in a few words: "no such folder: X" when
/// nothing is there, otherwise the system's own wording.
std::string FolderError(const std::string& given, int error) {
  if (error == ENOENT) return "no such folder: " + given;
  return "cannot open folder '" + given + "': " + std::strerror(error);
}

/// An absolute folder path ending in "/", or an error text.
bool ResolveFolder(const std::string& given, std::string& folder, std::string& error) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(given, ec);
  if (ec) {
    error = "cannot resolve folder '" + given + "': " + ec.message();
    return false;
  }
  const std::string text = absolute.lexically_normal().string();
  struct stat info {};
  if (::stat(text.c_str(), &info) != 0) {
    error = FolderError(given, errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    error = "not a folder: " + given;
    return false;
  }
  folder = paths::AddBackslash(text);
  return true;
}

}  // namespace

ParseResult ParseCommandLine(int argc, char** argv) {
  ParseResult result;
  CliOptions& options = result.options;
  scan::ScanSettings& settings = options.request.settings;
  settings.maxResults = 0;
  settings.crashProtection = true;

  CLI::App app{"Finds duplicate files: files of equal size whose contents match.\n"
               "Prints the duplicate groups in the export list format, or resolves them with\n"
               "one action (--trash, --delete, --move-to, --hardlink, --reflink).",
               "veltrix-cli"};
  app.footer(
      "Actions:\n"
      "  One file of each group stays (--keep, --keep-in); the action takes the others.\n"
      "  Before each file goes, it must be unchanged since the scan, and a kept copy\n"
      "  with the same content must remain (sampled matches and lists read with --from\n"
      "  are compared byte for byte first); otherwise the file is skipped. Each file\n"
      "  acted on is written to actions.log in the data folder. Standard output gets one\n"
      "  line per file: 'trash PATH (keeps PATH)', 'skip PATH: REASON', 'fail PATH: REASON';\n"
      "  standard error a summary. --hardlink and --reflink never take a last copy.\n"
      "\n"
      "Exit status: 0 everything asked was done; 1 some files were skipped or failed;\n"
      "2 bad input (nothing was done); 130 interrupted with Ctrl-C (during the scan\n"
      "nothing is acted on; during the actions the file in hand is finished first).");
  app.set_version_flag("--version", std::string("veltrix-cli ") + VELTRIX_VERSION);

  std::vector<std::string> folders;
  std::vector<std::string> excludes;
  std::string format = "all";
  std::string accuracy = "exact";
  long long maxResults = 0;
  bool progressOn = false;
  bool progressOff = false;

  app.add_option("FOLDER", folders, "Folders to search");
  app.add_flag("-r,--recursive", options.request.includeSubFolders, "Search sub-folders");
  // One folder per -x, so the folders after it stay search folders.
  app.add_option("-x,--exclude", excludes, "Leave out this folder and everything below it (repeatable)")
      ->allow_extra_args(false);
  app.add_option("-f,--format", format, "Format category: a name or 0-9 (" + FormatNames() + ")");
  app.add_option("-a,--accuracy", accuracy,
                 "low, moderate or high compare sampled bytes; exact compares every byte (default)");
  app.add_option("--max-results", maxResults, "Collect at most N files (default: no limit)");
  app.add_flag("--zero-byte", settings.searchZeroByte, "Include zero-byte files");
  app.add_flag("--hidden", settings.searchHidden, "Include hidden files and folders (names beginning with '.')");
  app.add_flag("--read-only", settings.searchReadOnly, "Include read-only files");
  auto* json = app.add_flag("--json", options.json, "Machine-readable output");
  app.add_flag("-0,--null", options.nullSeparated,
               "Each path followed by a NUL, each group by one more NUL; no headers")
      ->excludes(json);
  app.add_option("-o,--output", options.outputFile,
                 "Write the list to FILE instead of standard output ('-': standard output)");
  auto* progress = app.add_flag("--progress", progressOn, "Show a progress line on stderr");
  app.add_flag("--no-progress", progressOff, "No progress line")->excludes(progress);
  app.add_flag("--walk-only", options.walkOnly,
               "Only walk the folders and print how many files were collected (for benchmarks)");

  std::string keep;
  std::vector<std::string> keepIn;
  bool trash = false;
  bool erase = false;
  std::string moveTo;
  bool hardlink = false;
  bool reflink = false;
  auto* keepOption = app.add_option("--keep", keep,
                                    "Which file of a group stays: first (default: the first in folder, then name, "
                                    "order), newest, oldest, shortest-path or longest-path")
                        ->type_name("RULE");
  auto* keepInOption =
      app.add_option("--keep-in", keepIn,
                     "Keep every file under this folder (repeatable); a group with none there falls back to --keep")
          ->allow_extra_args(false)
          ->type_name("FOLDER");
  auto* trashOption = app.add_flag("--trash", trash, "Move the other files of each group to the trash");
  auto* deleteOption = app.add_flag("--delete", erase, "Delete the other files of each group for good");
  auto* moveOption = app.add_option("--move-to", moveTo,
                                    "Move the other files of each group to DIR, under their path below their "
                                    "search folder; never replaces a file")
                        ->type_name("DIR");
  auto* hardlinkOption =
      app.add_flag("--hardlink", hardlink, "Make the other files' names hard links to the kept file");
  auto* reflinkOption = app.add_flag(
      "--reflink", reflink, "Share the kept file's extents with the other files (btrfs, xfs with reflink)");
  auto* dryRunOption = app.add_flag("--dry-run", options.dryRun, "Print what the action would do; change nothing");
  auto* fromOption = app.add_option("--from", options.fromList,
                                    "Act on the groups of a list written earlier (text or JSON; '-': standard "
                                    "input) instead of scanning")
                        ->type_name("FILE");
  auto* allowOption = app.add_flag("--allow-last-copy", options.allowLastCopy,
                                   "Take a file even when no kept copy with the same content remains");
  auto* forceOption =
      app.add_flag("--force", options.force, "With --delete: delete write-protected files too (they are skipped)");
  auto* undoOption = app.add_option("--undo", options.undoRun,
                                    "Take back a run of actions: RUN as --runs lists it, or 'last' (the default)")
                         ->expected(0, 1)
                         ->type_name("RUN");
  bool listRuns = false;
  bool recover = false;
  auto* runsOption = app.add_flag("--runs", listRuns, "List the runs of actions recorded in actions.log");
  auto* recoverOption = app.add_flag(
      "--recover", recover, "Resolve actions cut short by a crash (every action run does this first)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    result.kind = ParseResult::Kind::Exit;
    result.exitCode = app.exit(e);
    return result;
  } catch (const CLI::CallForVersion& e) {
    result.kind = ParseResult::Kind::Exit;
    result.exitCode = app.exit(e);
    return result;
  } catch (const CLI::ParseError& e) {
    std::cerr << "veltrix-cli: " << e.what() << " (see --help)\n";
    result.kind = ParseResult::Kind::Exit;
    result.exitCode = 2;
    return result;
  }

  const auto fail = [&](const std::string& message) {
    std::cerr << "veltrix-cli: " << message << "\n";
    result.kind = ParseResult::Kind::Exit;
    result.exitCode = 2;
    return result;
  };

  using JournalCommand = CliOptions::JournalCommand;
  const std::pair<CLI::Option*, JournalCommand> journalCommands[] = {
      {undoOption, JournalCommand::Undo}, {runsOption, JournalCommand::Runs}, {recoverOption, JournalCommand::Recover}};
  for (const auto& [option, command] : journalCommands) {
    if (option->count() == 0) continue;
    if (options.journalCommand != JournalCommand::None) return fail("choose one of --undo, --runs and --recover");
    options.journalCommand = command;
  }
  if (options.journalCommand != JournalCommand::None) {
    if (options.undoRun.empty()) options.undoRun = "last";
    for (const CLI::Option* option :
         {trashOption, deleteOption, moveOption, hardlinkOption, reflinkOption, fromOption, keepOption, keepInOption,
          allowOption, dryRunOption, forceOption}) {
      if (option->count() > 0) return fail(option->get_name() + " can't be combined with --undo, --runs or --recover");
    }
    if (!folders.empty()) return fail("--undo, --runs and --recover take no FOLDER");
    if (options.json && options.journalCommand == JournalCommand::Recover) return fail("--recover has no --json form");
    return result;
  }
  if (forceOption->count() > 0 && deleteOption->count() == 0) return fail("--force goes with --delete");

  const formats::FormatCategory* category = formats::FindCategory(format);
  if (category == nullptr) return fail("unknown format category '" + format + "' (use " + FormatNames() + " or 0-9)");
  options.request.formatCategory = category->index;

  static const std::map<std::string, int> kAccuracies{{"low", scan::kAccuracyLow},
                                                      {"moderate", scan::kAccuracyModerate},
                                                      {"high", scan::kAccuracyHigh},
                                                      {"exact", scan::kAccuracyExact}};
  const auto level = kAccuracies.find(Lower(accuracy));
  if (level == kAccuracies.end()) return fail("unknown accuracy '" + accuracy + "' (use low, moderate, high or exact)");
  settings.accuracy = level->second;

  if (maxResults < 0 || maxResults > std::numeric_limits<int>::max()) {
    return fail("--max-results must be between 0 and " + std::to_string(std::numeric_limits<int>::max()));
  }
  settings.maxResults = static_cast<int>(maxResults);

  // The command line has no list with a limit: the tables take every folder given.
  options.request.folderTableCapacity =
      std::max({static_cast<std::size_t>(scan::kFolderTableCapacity), folders.size(), excludes.size()});

  const std::pair<CLI::Option*, actions::ResolveMethod> methods[] = {
      {trashOption, actions::ResolveMethod::Trash},     {deleteOption, actions::ResolveMethod::Delete},
      {moveOption, actions::ResolveMethod::Move},       {hardlinkOption, actions::ResolveMethod::Hardlink},
      {reflinkOption, actions::ResolveMethod::Reflink},
  };
  for (const auto& [option, method] : methods) {
    if (option->count() == 0) continue;
    if (options.resolve) return fail("choose one action: --trash, --delete, --move-to, --hardlink or --reflink");
    options.resolve = actions::ResolveRequest{};
    options.resolve->method = method;
  }
  std::string error;
  if (!options.resolve) {
    for (const CLI::Option* option : {keepOption, keepInOption, dryRunOption, fromOption, allowOption}) {
      if (option->count() > 0) {
        return fail(option->get_name() + " needs an action: --trash, --delete, --move-to, --hardlink or --reflink");
      }
    }
  } else {
    actions::ResolveRequest& resolve = *options.resolve;
    if (!keep.empty()) {
      const std::optional<results::KeepRule> rule = results::ParseKeepRule(Lower(keep));
      if (!rule) return fail("unknown keep-rule '" + keep + "' (use first, newest, oldest, shortest-path or longest-path)");
      resolve.keep = *rule;
    }
    for (const std::string& given : keepIn) {
      std::string folder;
      if (!ResolveFolder(given, folder, error)) return fail("--keep-in: " + error);
      resolve.keepIn.push_back(folder);
    }
    if (resolve.method == actions::ResolveMethod::Move) {
      if (moveTo.empty()) return fail("--move-to needs a folder");
      std::error_code ec;
      const std::string target = std::filesystem::absolute(moveTo, ec).lexically_normal().string();
      struct stat info {};
      if (::stat(target.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) return fail("--move-to: not a folder: " + moveTo);
      resolve.moveTo = paths::AddBackslash(target);
    }
    resolve.fromList = !options.fromList.empty();
    if (!options.outputFile.empty()) return fail("-o writes the list; an action prints what it did instead");
    if (options.nullSeparated) return fail("-0 writes the list; an action prints what it did instead");
    if (options.walkOnly) return fail("--walk-only can't be combined with an action");
  }
  if (!options.fromList.empty() && !folders.empty()) {
    return fail("--from reads the groups from a list: give no FOLDER with it");
  }
  if (options.fromList.empty() && folders.empty()) return fail("FOLDER is required (a folder to search)");

  for (const std::string& given : folders) {
    std::string folder;
    if (!ResolveFolder(given, folder, error)) return fail(error);
    options.request.searchFolders.push_back(folder);
  }
  for (const std::string& given : excludes) {
    std::string folder;
    if (!ResolveFolder(given, folder, error)) return fail("exclude: " + error);
    options.request.excludeFolders.push_back(folder);
  }
  if (progressOn) options.progress = true;
  if (progressOff) options.progress = false;
  return result;
}

}  // namespace veltrix::cli
