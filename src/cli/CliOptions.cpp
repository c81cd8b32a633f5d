#include "cli/CliOptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>

#include "formats/FormatCategories.h"
#include "paths/PathHelpers.h"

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

/// An absolute folder path ending in "/", or an error text.
bool ResolveFolder(const std::string& given, std::string& folder, std::string& error) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(given, ec);
  if (ec) {
    error = "cannot resolve folder '" + given + "': " + ec.message();
    return false;
  }
  const std::string text = absolute.lexically_normal().string();
  const auto status = std::filesystem::status(text, ec);
  if (ec || !std::filesystem::exists(status)) {
    error = "no such folder: " + given;
    return false;
  }
  if (!std::filesystem::is_directory(status)) {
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
               "Prints the duplicate groups in the export list format.",
               "veltrix-cli"};
  app.set_version_flag("--version", std::string("veltrix-cli ") + VELTRIX_VERSION);

  std::vector<std::string> folders;
  std::vector<std::string> excludes;
  std::string format = "all";
  std::string accuracy = "exact";
  long long maxResults = 0;
  bool progressOn = false;
  bool progressOff = false;

  app.add_option("FOLDER", folders, "Folders to search")->required();
  app.add_flag("-r,--recursive", options.request.includeSubFolders, "Search sub-folders");
  app.add_option("-x,--exclude", excludes, "Leave out this folder and everything below it (repeatable)");
  app.add_option("-f,--format", format, "Format category: a name or 0-9 (" + FormatNames() + ")");
  app.add_option("-a,--accuracy", accuracy,
                 "low, moderate or high compare sampled bytes; exact compares every byte (default)");
  app.add_option("--max-results", maxResults, "Collect at most N files (default: no limit)");
  app.add_flag("--zero-byte", settings.searchZeroByte, "Include zero-byte files");
  app.add_flag("--hidden", settings.searchHidden, "Include hidden files and folders (names beginning with '.')");
  app.add_flag("--read-only", settings.searchReadOnly, "Include read-only files");
  app.add_flag("--json", options.json, "Machine-readable output");
  app.add_option("-o,--output", options.outputFile, "Write the list to FILE instead of standard output");
  auto* progress = app.add_flag("--progress", progressOn, "Show a progress line on stderr");
  app.add_flag("--no-progress", progressOff, "No progress line")->excludes(progress);
  app.add_flag("--walk-only", options.walkOnly,
               "Only walk the folders and print how many files were collected (for benchmarks)");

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

  std::string error;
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
