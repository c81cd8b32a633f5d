/*
 * Gathers the problems met during a scan in three kinds (unreadable folders, unreadable files and
 * undecodable pictures) and turns them into one message afterwards. Each kind counts every problem
 * but keeps only the first kProblemsNamed paths. Message puts any limit sentence first, then each
 * non-empty kind in that order, separated by blank lines.
 */
#include "window/ScanReport.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "paths/Formatters.h"
#include "paths/PathHelpers.h"
#include "pictures/SimilarPictureStage.h"

namespace veltrix::window {
namespace {

/// A kind of problem as one part of the message: its count in words, then
/// the paths named and how many more there were. Nothing when there was none.
void AddKindText(std::vector<std::string>& parts, int count, const std::vector<std::string>& named,
                 std::string_view one, std::string_view many) {
  if (count <= 0) return;
  // One problem uses the singular sentence as given; more put the count in front of the plural
  // text.
  std::string text = count == 1 ? std::string(one) : fmt::format("{} {}", count, many);
  for (const std::string& path : named) text += "\n" + paths::DisplayPath(path);
  // With a count of 8 and five named paths, this adds "... and 3 more."
  const int unnamed = count - static_cast<int>(named.size());
  if (unnamed > 0) text += fmt::format("\n... and {} more.", unnamed);
  parts.push_back(std::move(text));
}

}  // namespace

void ScanReport::Kind::Add(std::string_view path) {
  ++count;
  // The count always grows; the path is kept only while fewer than kProblemsNamed are stored.
  if (named.size() < kProblemsNamed) named.emplace_back(path);
}

void ScanReport::AddFolderError(std::string_view folder, std::string_view reason) {
  // Compares the text of the reason with the C library's message for ENOENT, so only a reason with
  // exactly that wording is dropped.
  if (reason == std::strerror(ENOENT)) return;
  folders_.Add(folder);
}

void ScanReport::AddFileError(std::string_view path, std::string_view reason) {
  // Either picture-stage reason sends the path to the pictures kind; any other reason counts as an
  // unreadable file.
  const bool undecoded = reason == pictures::kUndecodableReason || reason == pictures::kTooLargeReason;
  (undecoded ? pictures_ : files_).Add(path);
}

// Only MaxResults and TableFull give a sentence, with the count in GroupedCount's form; every
// other WalkEnd gives nullopt.
std::optional<std::string> LimitMessage(scan::WalkEnd walkEnd, std::int64_t filesCollected) {
  switch (walkEnd) {
    case scan::WalkEnd::MaxResults:
      return fmt::format(
          "The search stopped after {} files because of the Max Results setting. Raise it in "
          "Settings to search every file.",
          paths::GroupedCount(filesCollected));
    case scan::WalkEnd::TableFull:
      return fmt::format(
          "The search stopped after {} files because that is the most one search can hold. Search "
          "fewer folders at a time to search every file.",
          paths::GroupedCount(filesCollected));
    default: return std::nullopt;
  }
}

std::optional<std::string> ScanReport::Message(scan::WalkEnd walkEnd,
                                               std::int64_t filesCollected) const {
  std::vector<std::string> parts;
  if (std::optional<std::string> limit = LimitMessage(walkEnd, filesCollected)) {
    parts.push_back(std::move(*limit));
  }
  AddKindText(parts, folders_.count, folders_.named, "1 folder could not be read and was skipped:",
              "folders could not be read and were skipped:");
  AddKindText(parts, files_.count, files_.named, "1 file could not be read and was skipped:",
              "files could not be read and were skipped:");
  AddKindText(parts, pictures_.count, pictures_.named, "1 picture could not be decoded and was left out:",
              "pictures could not be decoded and were left out:");
  if (parts.empty()) return std::nullopt;
  std::string message = parts.front();
  for (std::size_t i = 1; i < parts.size(); ++i) message += "\n\n" + parts[i];
  return message;
}

}  // namespace veltrix::window
