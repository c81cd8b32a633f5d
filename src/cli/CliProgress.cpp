#include "cli/CliProgress.h"

#include <fmt/format.h>

#include "paths/Formatters.h"
#include "paths/PathHelpers.h"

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
  const std::size_t pad = lastWidth_ > line.size() ? lastWidth_ - line.size() : 0;
  std::fprintf(stderr, "\r%s%*s", line.c_str(), static_cast<int>(pad), "");
  std::fflush(stderr);
  lastWidth_ = line.size();
  drawn_ = true;
}

void CliProgress::OnFolderError(std::string_view folder, std::string_view reason) {
  Finish();
  std::fprintf(stderr, "veltrix-cli: warning: cannot read %s: %.*s\n",
               paths::DisplayPath(folder).c_str(), static_cast<int>(reason.size()), reason.data());
}

void CliProgress::Finish() {
  if (!drawn_) return;
  std::fprintf(stderr, "\r%*s\r", static_cast<int>(lastWidth_), "");
  std::fflush(stderr);
  drawn_ = false;
  lastWidth_ = 0;
}

}  // namespace veltrix::cli
