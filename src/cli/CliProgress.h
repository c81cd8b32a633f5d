#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "scan/ScanObserver.h"

namespace veltrix::cli {

/// Shows the scan on stderr: when enabled, one progress line redrawn in place
/// a few times a second at most, cut to the terminal's width (TIOCGWINSZ,
/// else $COLUMNS, else 80) so it never wraps, and cleared at the end; and, at the end, how many folders and files could
/// not be read, with the first few of them.
/// A stop request (Ctrl-C) is answered Yes without asking.
class CliProgress : public scan::ScanObserver {
 public:
  explicit CliProgress(bool showProgress) : show_(showProgress) {}
  void OnProgress(const scan::ScanProgress& progress) override;
  void OnMessage(std::string_view) override {}
  void OnFolderError(std::string_view folder, std::string_view reason) override;
  void OnFileError(std::string_view path, std::string_view reason) override;
  void OnWarning(std::string_view text) override { warnings_.emplace_back(text); }
  bool ConfirmStop() override { return true; }
  /// The action phase: `done` of `total` files handled, `freed` bytes freed.
  void OnAction(std::size_t done, std::size_t total, std::int64_t freed);
  /// Clears the progress line, if one is shown.
  void Finish();
  /// The warning about what could not be read, or nothing when all was read.
  void ReportUnreadable() const;
  /// Writes the scan's warnings (the content cache's), one line each.
  void ReportWarnings() const;

  /// How many paths of each kind the warning names.
  static constexpr std::size_t kListedPaths = 5;
  static constexpr std::size_t kDefaultColumns = 80;

  /// The fields joined by two spaces within `width` columns: the less telling
  /// ones are dropped first, then the line is cut.
  static std::string FitFields(std::vector<std::string> fields, std::size_t width);

 private:
  void Draw(const scan::ScanProgress& progress);
  void DrawLine(const std::string& line);
  std::size_t LineWidth() const;

  void NoteUnreadable(std::string_view path, std::string_view reason);

  bool show_;
  std::size_t unreadableFolders_ = 0;
  std::size_t unreadableFiles_ = 0;
  std::vector<std::string> listed_;  // "path: reason", the first few
  std::vector<std::string> warnings_;
  bool drawn_ = false;
  std::size_t lastWidth_ = 0;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace veltrix::cli
