/*
 * Turns argv into a ParseResult: CLI11 fills local variables and CliOptions fields from the option
 * table, then ParseCommandLine checks and translates them, returning Exit with code 2 at the first
 * refusal. The checks run in this order: empty "--opt=" values, the CLI11 parse, --cache-stats,
 * the journal commands, option combinations and value words, sizes, the action and its options,
 * similar pictures, and last the folders, which are resolved against the file system before
 * CheckBeforeScan runs. The option pointers CLI11 returns are kept so count() can tell a given
 * option from one left at its default.
 */
#include "cli/CliOptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <optional>

#include <cctype>
#include <charconv>
#include <memory>
#include <string_view>
#include <tuple>
#include <utility>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>

#include "BuildInfo.h"
#include "cli/CliChecks.h"
#include "cli/HelpFormatter.h"
#include "formats/FormatCategories.h"
#include "paths/PathHelpers.h"
#include "platform/NamedPaths.h"
#include "results/KeepRules.h"

namespace veltrix::cli {
namespace {

// Lowercases byte by byte; the cast to unsigned char keeps bytes above 127 in the range
// std::tolower accepts. Accuracy, keep-rule and similarity words go through it, so "Exact" finds
// "exact".
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Joins the shortName of each category from formats::Categories() with ", ", for the --format help
// text and its error message; the result is empty when there are no categories.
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
  // ENOENT gets a short wording of its own; any other errno, such as EACCES, is passed through
  // strerror.
  if (error == ENOENT) return "no such folder: " + given;
  return "cannot open folder '" + given + "': " + std::strerror(error);
}

/// An absolute folder path ending in "/", or an error text.
bool ResolveFolder(const std::string& given, std::string& folder, std::string& error) {
  const platform::FsResult<std::string> absolute = platform::AbsolutePath(given);
  if (!absolute) {
    error = "cannot resolve folder '" + given + "': " + absolute.error().SystemText();
    return false;
  }
  // lexically_normal drops "." and ".." textually before the lookup, so "/x/a/../b" is looked at
  // as "/x/b".
  const std::string text = std::filesystem::path(*absolute).lexically_normal().string();
  const platform::FsResult<platform::NamedEntry> entry = platform::LookAtNamed(text);
  if (!entry) {
    error = FolderError(given, entry.error().code);
    return false;
  }
  // Anything that exists but is not a folder, such as a regular file, is refused; folder is
  // written only on success.
  if (entry->kind != platform::EntryKind::Folder) {
    error = "not a folder: " + given;
    return false;
  }
  folder = paths::AddBackslash(text);
  return true;
}

/// "--exclude", or "-1" for an option with a short name only.
std::string OptionName(const CLI::Option& option) {
  // A long name wins over a short one, and an option with neither, such as the positional FOLDER,
  // falls back to its own name, so messages show "--min-size" rather than "min-size".
  if (!option.get_lnames().empty()) return "--" + option.get_lnames().front();
  return option.get_snames().empty() ? option.get_name() : "-" + option.get_snames().front();
}

/// The first argument such as "--exclude=": an option given an empty value
/// with "=", which CLI11 would fill from the next argument instead.
std::string EmptyEqualsValue(int argc, char** argv) {
  // Scans argv from index 1 and stops at "--", after which everything is positional. Only an
  // argument whose single '=' is its last character counts: "--exclude=" returns "--exclude",
  // while "--name=a=" (an earlier '=') and "--=" (size 3) do not. Returns empty when none is
  // found, which ParseCommandLine takes as nothing to refuse.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg.starts_with("--") && arg.size() > 3 && arg.back() == '=' && arg.find('=') == arg.size() - 1) {
      return std::string(arg.substr(0, arg.size() - 1));
    }
  }
  return {};
}

}  // namespace

// Counts the leading digits. No digit, or more than one character after them, refuses the text, so
// "", "-5" and "12KB" give nullopt while "12" and "12K" pass.
std::optional<std::int64_t> ParseSizeArgument(const std::string& text) {
  std::size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  if (digits == 0 || digits + 1 < text.size()) return std::nullopt;
  int shift = 0;
  // A suffix sets shift to 10 times its place in "KMGT" plus one: K 10, M 20, G 30, T 40. toupper
  // makes "5m" equal to "5M", and any other letter is refused.
  if (digits < text.size()) {
    static constexpr std::string_view kSuffixes = "KMGT";
    const std::size_t at = kSuffixes.find(static_cast<char>(std::toupper(static_cast<unsigned char>(text[digits]))));
    if (at == std::string_view::npos) return std::nullopt;
    shift = 10 * static_cast<int>(at + 1);
  }
  std::int64_t value = 0;
  // from_chars reads only the digits; a number beyond int64_t reports an error and is refused.
  const auto [end, error] = std::from_chars(text.data(), text.data() + digits, value);
  if (error != std::errc() || end != text.data() + digits) return std::nullopt;
  // The overflow test runs before shifting. For "5M": shift is 20, 5 is far below max>>20, and the
  // result is 5 << 20 = 5,242,880; "100k" gives 102,400.
  if (value > (std::numeric_limits<std::int64_t>::max() >> shift)) return std::nullopt;
  return value << shift;
}

// Returns Run with filled options, or Exit with an exit code once help, version or an error has
// been written. Each refusal returns at once, so a command line with several mistakes reports only
// the first one met in the order below.
ParseResult ParseCommandLine(int argc, char** argv) {
  ParseResult result;
  CliOptions& options = result.options;
  scan::ScanSettings& settings = options.request.settings;
  scan::FileFilters& filters = options.request.filters;
  // Set before parsing; it is overwritten later from --max-results, whose 0 the help calls no
  // limit.
  settings.maxResults = 0;
  // Crash protection is switched on for every command-line run, and no option changes it.
  settings.crashProtection = true;

  CLI::App app{"Find duplicate files: files of equal size whose contents match, in the FOLDERs\n"
               "given. Print the duplicate groups in the export list format, or resolve them\n"
               "with one action (--trash, --delete, --move-to, --hardlink, --reflink).\n"
               "\n"
               "Hidden, read-only and empty files are left out unless asked for; at the end\n"
               "standard error says how many were.",
               "veltrix-cli"};
  // The three usage lines match the three ways to run: a scan, a scan with an action, and an
  // action on a list read with --from.
  app.formatter(std::make_shared<HelpFormatter>(std::vector<std::string>{
      "[OPTION]... FOLDER...", "[OPTION]... ACTION [--dry-run] FOLDER...", "--from FILE ACTION [OPTION]..."}));
  app.footer(
      "Exit status:\n"
      "  0    everything asked was done\n"
      "  1    something could not be done: the list could not be written, or some\n"
      "       files were skipped or failed\n"
      "  2    bad input; nothing was done\n"
      "  130  interrupted with Ctrl-C");

  // The option table: each option once, in its group; the help lists them in
  // this order. An option without a group is left out of the help.
  const std::string scanGroup = "Scan options";
  const std::string outputGroup = "Output options";
  const std::string actionGroup = "Action options";
  const std::string otherGroup = "Other options";

  // Values CLI11 fills that need checking or translating after the parse; their initial values,
  // such as "all" and "exact", stand when the option is not given.
  std::vector<std::string> folders;
  std::vector<std::string> excludes;
  std::string format = "all";
  std::string accuracy = "exact";
  // Held as long long, so a value above int still parses and meets the range check after the parse
  // with its own message.
  long long maxResults = 0;
  // Sizes stay strings here; ParseSizeArgument turns them into bytes after the parse, which is
  // what allows suffixes such as "5M".
  std::string minSize;
  std::string maxSize;
  // Both flags of each on/off pair are read separately; the excludes() calls below make CLI11
  // refuse a pair given together.
  bool progressOn = false;
  bool noCache = false;
  bool cacheFlag = false;
  bool progressOff = false;

  // No minimum count is set for FOLDER, since --from and the journal commands run without one;
  // whether a FOLDER is needed is checked after the parse.
  app.add_option("FOLDER", folders, "Folders to search");
  app.add_flag("-r,--recursive", options.request.includeSubFolders, "search sub-folders")->group(scanGroup);
  // One folder per -x, so the folders after it stay search folders.
  app.add_option("-x,--exclude", excludes, "leave out FOLDER and everything below it (repeatable)")
      ->allow_extra_args(false)
      ->type_name("FOLDER")
      ->group(scanGroup);
  // Kept so count() can later tell a given --format from the default, e.g. "--format all" beside
  // --similar-pictures is refused while no --format is not.
  auto* formatOption = app.add_option("-f,--format", format, "only files of this format category: a name or 0-9 (" + FormatNames() + ")")
      ->type_name("NAME")
      ->group(scanGroup);
  auto* accuracyOption = app.add_option("-a,--accuracy", accuracy,
                 "low, moderate or high compare bytes at 50, 5,000 or 30,000 sampled positions; exact "
                 "(the default) compares every byte")
      ->type_name("LEVEL")
      ->group(scanGroup);
  app.add_option("--max-results", maxResults, "collect at most N files (default: no limit)")
      ->type_name("N")
      ->group(scanGroup);
  auto* minSizeOption = app.add_option("--min-size", minSize, "leave out files smaller than SIZE bytes; K, M, G, T (or k, m, g, t) "
                                        "multiply by 1024, 1024^2, ...: 100k, 5M")
      ->type_name("SIZE")
      ->group(scanGroup);
  auto* maxSizeOption = app.add_option("--max-size", maxSize, "leave out files larger than SIZE (as --min-size)")
      ->type_name("SIZE")
      ->group(scanGroup);
  // One GLOB per --name, as with -x, so a following argument is not taken as a second pattern.
  app.add_option("--name", filters.names, "only files whose name matches GLOB (repeatable; any of them)")
      ->allow_extra_args(false)
      ->type_name("GLOB")
      ->group(scanGroup);
  app.add_option("--exclude-name", filters.excludeNames, "leave out files whose name matches GLOB (repeatable)")
      ->allow_extra_args(false)
      ->type_name("GLOB")
      ->group(scanGroup);
  app.add_flag("-1,--one-file-system", filters.oneFileSystem,
               "don't enter sub-folders on another file system than their search folder")
      ->group(scanGroup);
  app.add_flag("--zero-byte", settings.searchZeroByte, "include empty files (they form one group)")->group(scanGroup);
  app.add_flag("--hidden", settings.searchHidden, "include hidden files and folders (names beginning with '.')")
      ->group(scanGroup);
  app.add_flag("--read-only", settings.searchReadOnly, "include read-only files")->group(scanGroup);
  // The content cache: digests of files kept between scans, so an unchanged
  // file is not read again (at exact accuracy).
  auto* cacheOn = app.add_flag("--cache", cacheFlag, "remember file contents between scans in the data folder's cache.db, "
                                          "so unchanged files are not read again (the default)")
                      ->group(scanGroup);
  // CLI11 refuses --cache and --no-cache together; whether the cache is used comes from noCache
  // alone, so it is on unless --no-cache is given.
  app.add_flag("--no-cache", noCache, "compare every file afresh, and leave the cache as it is")
      ->excludes(cacheOn)
      ->group(scanGroup);
  // Kept so it can be left out of the check that --cache-stats stands alone.
  auto* cacheStatsOption =
      app.add_flag("--cache-stats", options.cacheStats,
                   "print what the content cache holds and how the last scan used it, and exit")
          ->group(scanGroup);
  // A benchmark aid: walk and count, no comparison. Not offered in the help.
  app.add_flag("--walk-only", options.walkOnly, "")->group("");

  auto* json = app.add_flag("--json", options.json, "machine-readable output (see the manual page)")
                   ->group(outputGroup);
  // CLI11 refuses -0 with --json during the parse, which ends with CLI11's text and exit code 2.
  app.add_flag("-0,--null", options.nullSeparated,
               "each path followed by a NUL, each group by one more NUL; no headers")
      ->excludes(json)
      ->group(outputGroup);
  auto* outputOption = app.add_option("-o,--output", options.outputFile,
                 "write the list to FILE instead of standard output ('-': standard output)")
      ->type_name("FILE")
      ->group(outputGroup);
  auto* progress = app.add_flag("--progress", progressOn, "show a progress line on stderr (the default when "
                                                          "stderr is a terminal and -q is not given)")
                       ->group(outputGroup);
  app.add_flag("--no-progress", progressOff, "no progress line")->excludes(progress)->group(outputGroup);
  app.add_flag("-q,--quiet", options.quiet, "no summary, notes or warnings on stderr; errors still")
      ->group(outputGroup);

  // The action choices land in locals; which action was asked for is decided after the parse from
  // the option counts, so two actions given together can be refused with one message.
  std::string keep;
  std::vector<std::string> keepIn;
  bool trash = false;
  bool erase = false;
  std::string moveTo;
  bool hardlink = false;
  bool reflink = false;
  auto* keepOption = app.add_option("--keep", keep,
                                    "which file of a group stays: first (the default: the first folder given, "
                                    "then folder, then name order; with --from, list order), newest, oldest, "
                                    "shortest-path or longest-path")
                        ->type_name("RULE")
                        ->group(actionGroup);
  auto* keepInOption =
      app.add_option("--keep-in", keepIn,
                     "keep every file under FOLDER (repeatable); a group with none there falls back to --keep")
          ->allow_extra_args(false)
          ->type_name("FOLDER")
          ->group(actionGroup);
  auto* trashOption =
      app.add_flag("--trash", trash, "move the other files of each group to the trash")->group(actionGroup);
  auto* deleteOption =
      app.add_flag("--delete", erase, "delete the other files of each group for good")->group(actionGroup);
  auto* moveOption = app.add_option("--move-to", moveTo,
                                    "move the other files of each group to DIR, under their path below their "
                                    "search folder; never replaces a file")
                        ->type_name("DIR")
                        ->group(actionGroup);
  auto* hardlinkOption = app.add_flag("--hardlink", hardlink, "make the other files' names hard links to the kept file")
                             ->group(actionGroup);
  auto* reflinkOption =
      app.add_flag("--reflink", reflink, "share the kept file's extents with the other files (btrfs, xfs)")
          ->group(actionGroup);
  auto* dryRunOption =
      app.add_flag("--dry-run", options.dryRun, "print what the action would do; change nothing")->group(actionGroup);
  auto* fromOption = app.add_option("--from", options.fromList,
                                    "act on the groups of a list written earlier (text or JSON; '-': standard "
                                    "input) instead of scanning")
                        ->type_name("FILE")
                        ->group(actionGroup);
  auto* allowOption = app.add_flag("--allow-last-copy", options.allowLastCopy,
                                   "take a file even when no kept copy with the same content remains")
                          ->group(actionGroup);
  auto* forceOption =
      app.add_flag("--force", options.force, "with --delete: delete write-protected files too (they are skipped)")
          ->group(actionGroup);
  // expected(0, 1) lets --undo stand without a value; undoRun then stays empty and becomes "last"
  // after the parse.
  auto* undoOption = app.add_option("--undo", options.undoRun,
                                    "take back a run of actions: RUN as --runs lists it, or 'last' (the default)")
                         ->expected(0, 1)
                         ->type_name("RUN")
                         ->group(actionGroup);
  // Whether --runs or --recover was given is read through their options' counts, not through these
  // bools.
  bool listRuns = false;
  bool recover = false;
  auto* runsOption =
      app.add_flag("--runs", listRuns, "list the runs of actions recorded in actions.log")->group(actionGroup);
  auto* recoverOption = app.add_flag("--recover", recover,
                                     "resolve actions cut short by a crash (every action run does this first)")
                            ->group(actionGroup);

  // Similar pictures: the photos grouped by what they show.
  const std::string pictureGroup = "Similar pictures";
  bool similarPictures = false;
  // Starts as the word for the default level, so an unset --similarity goes through the same
  // LevelFromWord lookup as a given one.
  std::string similarity(pictures::LevelWord(pictures::kDefaultSimilarity));
  auto* similarPicturesOption =
      app.add_flag("--similar-pictures", similarPictures,
                   "group photos that show the same picture (resized, recompressed, cropped a little, "
                   "re-exported) instead of files with the same bytes; only --trash and --move-to act on them, "
                   "and each group keeps its largest picture")
          ->group(pictureGroup);
  auto* similarityOption =
      app.add_option("--similarity", similarity,
                     "how alike: nearly-identical, very-similar, similar (the default) or loosely-similar")
          ->type_name("LEVEL")
          ->group(pictureGroup);

  // Help and version are thrown as CallForHelp and CallForVersion from app.parse and handled
  // there.
  app.set_help_flag("-h,--help", "display this help and exit")->group(otherGroup);
  app.set_version_flag("--version", std::string("veltrix-cli ") + VELTRIX_VERSION, "output version information and exit")
      ->group(otherGroup);

  // Checked on the raw argv before the parse, since CLI11 would take the next argument as the
  // value; the refusal exits with 2 before anything is parsed.
  if (const std::string option = EmptyEqualsValue(argc, argv); !option.empty()) {
    std::cerr << "veltrix-cli: an empty value was given for " << option << "\n";
    result.kind = ParseResult::Kind::Exit;
    result.exitCode = 2;
    return result;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // app.exit prints the help or version text and gives the exit code returned with Exit.
    result.kind = ParseResult::Kind::Exit;
    result.exitCode = app.exit(e);
    return result;
  } catch (const CLI::CallForVersion& e) {
    result.kind = ParseResult::Kind::Exit;
    result.exitCode = app.exit(e);
    return result;
  } catch (const CLI::ParseError& e) {
    // Any other CLI11 parse error, such as an unknown option or --json with -0, ends with CLI11's
    // message and exit code 2.
    std::cerr << "veltrix-cli: " << e.what() << " (see --help)\n";
    result.kind = ParseResult::Kind::Exit;
    result.exitCode = 2;
    return result;
  }

  // Writes one error line and returns a copy of result marked Exit with code 2; each check below
  // does "return fail(...)", so the first refusal ends the parse.
  const auto fail = [&](const std::string& message) {
    std::cerr << "veltrix-cli: " << message << "\n";
    result.kind = ParseResult::Kind::Exit;
    result.exitCode = 2;
    return result;
  };

  options.useCache = !noCache;
  // --cache-stats must stand alone: any other option with a count, the positional FOLDER included,
  // is refused. The result stays Run, and nothing after this point is checked.
  if (options.cacheStats) {
    for (const CLI::Option* option : app.get_options()) {
      if (option != cacheStatsOption && option->count() > 0 && option->get_name() != "--help") {
        return fail("--cache-stats takes no other option and no FOLDER");
      }
    }
    return result;
  }

  using JournalCommand = CliOptions::JournalCommand;
  // Walked in this order: the first command given is taken and a second one is refused, so "--undo
  // --runs" fails.
  const std::pair<CLI::Option*, JournalCommand> journalCommands[] = {
      {undoOption, JournalCommand::Undo}, {runsOption, JournalCommand::Runs}, {recoverOption, JournalCommand::Recover}};
  for (const auto& [option, command] : journalCommands) {
    if (option->count() == 0) continue;
    if (options.journalCommand != JournalCommand::None) return fail("choose one of --undo, --runs and --recover");
    options.journalCommand = command;
  }
  if (options.journalCommand != JournalCommand::None) {
    // --undo without RUN means the last run; the value is filled whichever of the three commands
    // was chosen.
    if (options.undoRun.empty()) options.undoRun = "last";
    // Action, keep, list and picture options are refused with a journal command, and so is a
    // FOLDER; the result then returns before any scan check.
    for (const CLI::Option* option :
         {trashOption, deleteOption, moveOption, hardlinkOption, reflinkOption, fromOption, keepOption, keepInOption,
          allowOption, dryRunOption, forceOption, similarPicturesOption, similarityOption}) {
      if (option->count() > 0) return fail(option->get_name() + " can't be combined with --undo, --runs or --recover");
    }
    if (!folders.empty()) return fail("--undo, --runs and --recover take no FOLDER");
    if (options.json && options.journalCommand == JournalCommand::Recover) return fail("--recover has no --json form");
    return result;
  }
  // --force with any other action, e.g. --trash, is refused here, as is --force with no action.
  if (forceOption->count() > 0 && deleteOption->count() == 0) return fail("--force goes with --delete");
  if (!options.fromList.empty()) {
    // With --from, any scan-group option given is refused, as is the hidden --walk-only whose
    // group is empty; nonpositional() keeps FOLDER out of this loop, since it is refused later
    // with its own message.
    for (const CLI::Option* option : app.get_options()) {
      if (option->count() > 0 && (option->get_group() == scanGroup || option->get_group().empty()) &&
          option->nonpositional()) {
        return fail(OptionName(*option) + " shapes a scan; --from reads the groups from a list instead");
      }
    }
  }
  // An empty string given as FOLDER, -x or --keep-in is refused here, naming where it came from.
  for (const auto& [given, what] : {std::pair{&folders, "FOLDER"}, std::pair{&excludes, "--exclude"},
                                    std::pair{&keepIn, "--keep-in"}}) {
    for (const std::string& folder : *given) {
      if (folder.empty()) return fail(std::string("an empty folder name was given for ") + what);
    }
  }
  // count() separates an option given as "" from one not given, since both leave the string empty.
  if (outputOption->count() > 0 && options.outputFile.empty()) return fail("an empty file name was given for --output");
  if (fromOption->count() > 0 && options.fromList.empty()) return fail("an empty file name was given for --from");

  const formats::FormatCategory* category = formats::FindCategory(format);
  // An unknown word is refused with every short name listed; the default "all" goes through the
  // same lookup.
  if (category == nullptr) return fail("unknown format category '" + format + "' (use " + FormatNames() + " or 0-9)");
  options.request.formatCategory = category->index;

  static const std::map<std::string, scan::Accuracy> kAccuracies{{"low", scan::kAccuracyLow},
                                                      {"moderate", scan::kAccuracyModerate},
                                                      {"high", scan::kAccuracyHigh},
                                                      {"exact", scan::kAccuracyExact}};
  // Matched after lowercasing, so "HIGH" selects kAccuracyHigh.
  const auto level = kAccuracies.find(Lower(accuracy));
  if (level == kAccuracies.end()) return fail("unknown accuracy '" + accuracy + "' (use low, moderate, high or exact)");
  settings.accuracy = level->second;

  // 0 passes and, as the help says, means no limit; values above INT_MAX are refused because the
  // setting is an int.
  if (maxResults < 0 || maxResults > std::numeric_limits<int>::max()) {
    return fail("--max-results must be between 0 and " + std::to_string(std::numeric_limits<int>::max()));
  }
  settings.maxResults = static_cast<int>(maxResults);
  // A size option given: its bytes, or the refusal (nullopt when not given).
  std::optional<std::string> refusal;
  // sizeOf gives nullopt both for an option not given and for a bad value; refusal tells the two
  // apart and keeps only the first bad value's message.
  const auto sizeOf = [&](const CLI::Option& option, const std::string& text) -> std::optional<std::int64_t> {
    if (option.count() == 0) return std::nullopt;
    const std::optional<std::int64_t> bytes = ParseSizeArgument(text);
    if (!bytes && !refusal) refusal = OptionName(option) + ": not a size: '" + text + "' (bytes, or a number with K, M, G or T)";
    return bytes;
  };
  // settings.minSize is set only when --min-size is given and otherwise keeps its default. Its
  // refusal is checked before --max-size is read, so only one size error is reported.
  if (const auto bytes = sizeOf(*minSizeOption, minSize)) settings.minSize = *bytes;
  if (refusal) return fail(*refusal);
  filters.maxSize = sizeOf(*maxSizeOption, maxSize);
  if (refusal) return fail(*refusal);
  // Equal sizes pass and search files of exactly that size; "--min-size 2M --max-size 1M" is
  // refused because 1,048,576 < 2,097,152.
  if (filters.maxSize && *filters.maxSize < settings.minSize) {
    return fail("--max-size is smaller than --min-size: no file would be searched");
  }

  // The command line has no list with a limit: the tables take every folder given.
  options.request.folderTableCapacity =
      std::max({static_cast<std::size_t>(scan::kFolderTableCapacity), folders.size(), excludes.size()});

  // Each action option given creates the ResolveRequest; a second one finds it already set and is
  // refused, so at most one action reaches the options.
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
    // Without an action, the options that only shape an action are refused rather than ignored.
    for (const CLI::Option* option : {keepOption, keepInOption, dryRunOption, fromOption, allowOption}) {
      if (option->count() > 0) {
        return fail(option->get_name() + " needs an action: --trash, --delete, --move-to, --hardlink or --reflink");
      }
    }
  } else {
    actions::ResolveRequest& resolve = *options.resolve;
    if (!keep.empty()) {
      // Lowercased before ParseKeepRule, so "Newest" is accepted; with no --keep, the request's
      // default rule stands.
      const std::optional<results::KeepRule> rule = results::ParseKeepRule(Lower(keep));
      if (!rule) return fail("unknown keep-rule '" + keep + "' (use first, newest, oldest, shortest-path or longest-path)");
      resolve.keep = *rule;
    }
    // Each --keep-in folder must exist and be a folder, resolved as the search folders are.
    for (const std::string& given : keepIn) {
      std::string folder;
      if (!ResolveFolder(given, folder, error)) return fail("--keep-in: " + error);
      resolve.keepIn.push_back(folder);
    }
    if (resolve.method == actions::ResolveMethod::Move) {
      if (moveTo.empty()) return fail("an empty folder name was given for --move-to");
      // Without the current folder a relative target has no place (taken as
      // empty, it would have become "/").
      const platform::FsResult<std::string> absolute = platform::AbsolutePath(moveTo);
      if (!absolute) return fail("--move-to: cannot resolve folder '" + moveTo + "': " + absolute.error().SystemText());
      const std::string target = std::filesystem::path(*absolute).lexically_normal().string();
      const platform::FsResult<platform::NamedEntry> there = platform::LookAtNamed(target);
      // Only a target that exists as something other than a folder is refused; a target that can't
      // be looked at, such as one not yet made, passes this check.
      if (there && there->kind != platform::EntryKind::Folder) return fail("--move-to: not a folder: " + moveTo);
      resolve.moveTo = paths::AddBackslash(target);
    }
    // Tells the action whether its groups came from a list rather than a scan.
    resolve.fromList = !options.fromList.empty();
    // With an action, -o, -0 and --walk-only are refused, while --json stays allowed.
    if (!options.outputFile.empty()) return fail("-o writes the list; an action prints what it did instead");
    if (options.nullSeparated) return fail("-0 writes the list; an action prints what it did instead");
    if (options.walkOnly) return fail("--walk-only can't be combined with an action");
  }
  // Checked before the picture block, so --similarity without --similar-pictures is refused
  // whether or not an action is given.
  if (similarityOption->count() > 0 && !similarPictures) return fail("--similarity goes with --similar-pictures");
  if (similarPictures) {
    // The default word, or the given one lowercased, becomes the level stored in
    // options.similarPictures.
    const std::optional<pictures::SimilarityLevel> chosen = pictures::LevelFromWord(Lower(similarity));
    if (!chosen) {
      return fail("unknown similarity '" + similarity +
                  "' (use nearly-identical, very-similar, similar or loosely-similar)");
    }
    options.similarPictures = *chosen;
    if (!options.fromList.empty()) {
      return fail("--from reads groups of identical files; --similar-pictures finds its groups by scanning");
    }
    // A --format is allowed only when it names the photo category; any other choice, "all"
    // included, is refused. The category is then forced to photos either way.
    if (formatOption->count() > 0 && options.request.formatCategory != formats::kPhotoCategory) {
      return fail("--similar-pictures looks at photos only; leave out --format");
    }
    if (accuracyOption->count() > 0) return fail("--accuracy compares bytes; --similar-pictures compares pictures");
    options.request.formatCategory = formats::kPhotoCategory;
    // With an action, only --trash and --move-to remain, and the keep rule is fixed to
    // LargestPicture, which is why --keep, --keep-in and --allow-last-copy are refused.
    if (options.resolve) {
      const CLI::Option* refused[] = {deleteOption, hardlinkOption, reflinkOption};
      for (const CLI::Option* option : refused) {
        if (option->count() > 0) {
          return fail(option->get_name() +
                      " can't be used with --similar-pictures: similar pictures are not copies of each other; "
                      "use --trash or --move-to, which can be undone");
        }
      }
      for (const CLI::Option* option : {keepOption, keepInOption, allowOption}) {
        if (option->count() > 0) {
          return fail(option->get_name() + " can't be used with --similar-pictures: each group keeps its largest "
                                           "picture, and nothing else goes unless it stays");
        }
      }
      options.resolve->similarPictures = true;
      options.resolve->keep = results::KeepRule::LargestPicture;
    }
  }
  // --from and FOLDER exclude each other, and one of them is required.
  if (!options.fromList.empty() && !folders.empty()) {
    return fail("--from reads the groups from a list: give no FOLDER with it");
  }
  if (options.fromList.empty() && folders.empty()) return fail("FOLDER is required (a folder to search)");

  // Folders are resolved only after every other check, so a wrong option combination is reported
  // before a missing folder. Each must exist and be a folder, and the stored path is absolute and
  // normalized.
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
  // Later lines win: -q turns progress off, --progress turns it back on, and --no-progress turns
  // it off, so "-q --progress" shows it. With none of them given, progress stays unset.
  if (options.quiet) options.progress = false;
  if (progressOn) options.progress = true;
  if (progressOff) options.progress = false;
  // CheckBeforeScan gets the fully filled options and runs last; a non-empty text is its refusal.
  if (const std::string refusal = CheckBeforeScan(options); !refusal.empty()) return fail(refusal);
  return result;
}

}  // namespace veltrix::cli
