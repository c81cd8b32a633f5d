/*
 * Carries the scan's progress on stderr. OnProgress and OnAction throttle redraws to one per 200
 * ms, build a list of fields, fit them to the terminal width and redraw one line in place behind a
 * carriage return. drawn_, lastWidth_ and lastDraw_ are shared by those callbacks, DrawLine and
 * Finish. Finish has to run before any other stderr output, so that the line is blanked first.
 * Folder and file errors are counted, and the first few are kept as quoted text for
 * ReportUnreadable to print once the scan is over.
 */
#include "cli/CliProgress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "cli/InterruptHook.h"
#include "paths/Formatters.h"
#include "paths/PathHelpers.h"
#include "results/DuplicateListFormats.h"

namespace veltrix::cli {
namespace {
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);
}

void CliProgress::OnProgress(const scan::ScanProgress& progress) {
  // The test hook runs before the show_ check, so it fires even when no progress line is drawn.
  InterruptIfAskedDuringScan();
  if (!show_) return;
  const auto now = std::chrono::steady_clock::now();
  // The first report always draws, because drawn_ is false. Later reports that arrive within 200
  // ms of the last draw are dropped, not queued.
  if (drawn_ && now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  Draw(progress);
}

void CliProgress::Draw(const scan::ScanProgress& p) {
  // FitFields drops fields by index, so this order matters: 2 is the space, 3 the groups, 4 the
  // total, 5 the elapsed time and 6 the remaining time.
  std::vector<std::string> fields{
      fmt::format("Files Scanned: {}", p.filesScanned),
      fmt::format("Duplicates: {}", p.duplicates),
      fmt::format("Space Used: {}", paths::FormatSize(p.spaceUsed)),
      fmt::format("Groups: {}", p.groups),
      fmt::format("Total: {}", p.totalFiles),
      scan::ElapsedText(p),
      scan::RemainingText(p),
  };
  DrawLine(FitFields(fields, LineWidth()));
}

std::string CliProgress::FitFields(std::vector<std::string> fields, std::size_t width) {
  // Cleared fields are skipped, so a dropped field leaves no doubled separator.
  const auto joined = [&] {
    std::string line;
    for (const std::string& field : fields) {
      if (field.empty()) continue;
      if (!line.empty()) line += "  ";
      line += field;
    }
    return line;
  };
  // Least telling first: the group count, the elapsed time, the space, the total.
  for (const std::size_t drop : {3u, 5u, 2u, 4u, 6u}) {
    // Dropping stops as soon as the line fits, or at an index past the vector. OnAction passes two
    // fields, so index 3 ends the loop at once and only the cut below applies.
    if (drop >= fields.size() || joined().size() <= width) break;
    fields[drop].clear();
  }
  std::string line = joined();
  // Last resort: the line is cut at the width, which can split a field in the middle.
  if (line.size() > width) line.resize(width);
  return line;
}

std::size_t CliProgress::LineWidth() const {
  // One column short of the terminal's width: a line filling the last column
  // makes some terminals wrap, and \r then returns to the wrong line.
  std::size_t columns = 0;
  struct winsize size {};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    columns = size.ws_col;
  } else if (const char* env = std::getenv("COLUMNS"); env != nullptr) {
    // A $COLUMNS that is not a number gives 0 here and falls back to 80.
    columns = std::strtoul(env, nullptr, 10);
  }
  if (columns == 0) columns = kDefaultColumns;
  // For example, 80 columns gives 79. A width of 1 stays 1, so the line never gets zero columns.
  return columns > 1 ? columns - 1 : 1;
}

void CliProgress::OnAction(std::size_t done, std::size_t total, std::int64_t freed) {
  if (!show_) return;
  const auto now = std::chrono::steady_clock::now();
  // The last step (done == total) skips the throttle, so the final count is always shown.
  if (drawn_ && done < total && now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  DrawLine(FitFields({fmt::format("Files handled: {} of {}", done, total),
                      fmt::format("Freed: {}", paths::FormatSize(static_cast<paths::ByteCount>(freed)))},
                     LineWidth()));
}

void CliProgress::DrawLine(const std::string& line) {
  // Blanks over what is left of the longer line before, within the width.
  const std::size_t previous = std::min(lastWidth_, LineWidth());
  // For example, a previous line of 50 and a new line of 42 give 8 blanks. The previous width is
  // capped at the current width, so a terminal that has narrowed is not overrun.
  const std::size_t pad = previous > line.size() ? previous - line.size() : 0;
  std::fprintf(stderr, "\r%s%*s", line.c_str(), static_cast<int>(pad), "");
  std::fflush(stderr);
  // Only the text's length is kept, not the padding, because the padding is blank already.
  lastWidth_ = line.size();
  drawn_ = true;
}

void CliProgress::OnFolderError(std::string_view folder, std::string_view reason) {
  ++unreadableFolders_;
  NoteUnreadable(folder, reason);
}

void CliProgress::OnFileError(std::string_view path, std::string_view reason) {
  ++unreadableFiles_;
  NoteUnreadable(path, reason);
}

void CliProgress::NoteUnreadable(std::string_view path, std::string_view reason) {
  // Folders and files share this one list, capped at kListedPaths (5). The counts keep rising past
  // the cap, so the report can say how many went unlisted.
  if (listed_.size() >= kListedPaths) return;
  // Quoted like the list, so a name can't draw on the terminal.
  listed_.push_back(results::ListTextPath(path) + ": " + std::string(reason));
}

void CliProgress::ReportUnreadable() const {
  const std::size_t total = unreadableFolders_ + unreadableFiles_;
  if (total == 0) return;
  const auto counted = [](std::size_t n, const char* one, const char* many) {
    return fmt::format("{} {}", n, n == 1 ? one : many);
  };
  std::string what;
  if (unreadableFolders_ > 0) what = counted(unreadableFolders_, "folder", "folders");
  if (unreadableFolders_ > 0 && unreadableFiles_ > 0) what += " and ";
  if (unreadableFiles_ > 0) what += counted(unreadableFiles_, "file", "files");
  std::string text = fmt::format("veltrix-cli: warning: {} could not be read and {} left out:\n", what,
                                 total == 1 ? "was" : "were");
  for (const std::string& line : listed_) text += "  " + line + "\n";
  // For example, 2 folders and 5 files with 5 listed print "2 folders and 5 files could not be
  // read and were left out:", five lines, then "  ... and 2 more".
  if (total > listed_.size()) text += fmt::format("  ... and {} more\n", total - listed_.size());
  std::fputs(text.c_str(), stderr);
}

void CliProgress::ReportWarnings() const {
  for (const std::string& warning : warnings_) std::fprintf(stderr, "veltrix-cli: warning: %s\n", warning.c_str());
}

void CliProgress::Finish() {
  if (!drawn_) return;
  // Blanks only the width of the last line, then returns to column 0. Resetting lastWidth_ means
  // the next DrawLine pads nothing.
  std::fprintf(stderr, "\r%*s\r", static_cast<int>(std::min(lastWidth_, LineWidth())), "");
  std::fflush(stderr);
  drawn_ = false;
  lastWidth_ = 0;
}

}  // namespace veltrix::cli
