#include "cli/CliProgress.h"

#include <fmt/format.h>

#include "paths/Formatters.h"
#include "paths/PathHelpers.h"
#include "results/DuplicateListFormats.h"

namespace veltrix::cli {
namespace {
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);
}

void CliProgress::OnProgress(const scan::ScanProgress& progress) {
  if (!show_) return;
  const auto now = std::chrono::steady_clock::now();
  if (drawn_ && now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  Draw(progress);
}

void CliProgress::Draw(const scan::ScanProgress& p) {
  const std::string line = fmt::format(
      "Files Scanned: {}  Duplicates: {}  Space Used: {}  Groups: {}  Total: {}  {}  {}",
      p.filesScanned, p.duplicates, paths::FormatSize(p.spaceUsed), p.groups, p.totalFiles,
      scan::ElapsedText(p), scan::RemainingText(p));
  DrawLine(line);
}

void CliProgress::OnAction(std::size_t done, std::size_t total, std::int64_t freed) {
  if (!show_) return;
  const auto now = std::chrono::steady_clock::now();
  if (drawn_ && done < total && now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  DrawLine(fmt::format("Files handled: {} of {}  Freed: {}", done, total,
                       paths::FormatSize(static_cast<paths::ByteCount>(freed))));
}

void CliProgress::DrawLine(const std::string& line) {
  const std::size_t pad = lastWidth_ > line.size() ? lastWidth_ - line.size() : 0;
  std::fprintf(stderr, "\r%s%*s", line.c_str(), static_cast<int>(pad), "");
  std::fflush(stderr);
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
  if (total > listed_.size()) text += fmt::format("  ... and {} more\n", total - listed_.size());
  std::fputs(text.c_str(), stderr);
}

void CliProgress::Finish() {
  if (!drawn_) return;
  std::fprintf(stderr, "\r%*s\r", static_cast<int>(lastWidth_), "");
  std::fflush(stderr);
  drawn_ = false;
  lastWidth_ = 0;
}

}  // namespace veltrix::cli
