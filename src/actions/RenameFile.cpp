/*
 * Offers the focused row's name without its extension in the rename dialog, which refuses an
 * unchanged answer. The new path is built with the old extension kept, and the file is renamed
 * through the file operations. A successful rename marks the row resolved. The summary is
 * refreshed at the end in every case that reaches the dialog.
 */
#include "actions/RenameFile.h"

#include "actions/ActionContext.h"
#include "actions/ActionDialogs.h"
#include "paths/PathHelpers.h"
#include "platform/Dialogs.h"
#include "platform/FileOperations.h"
#include "results/ResultRow.h"

namespace veltrix::actions {
namespace {

constexpr std::string_view kUnchangedName = "Please enter a new file name!";
constexpr std::string_view kRenamed = "File successfully renamed!";
constexpr std::string_view kRenameFailed =
    "Failed to rename file. Please make sure the file is exists or you have the necessary "
    "permission!";

// Trims only space characters, not tabs; a text of spaces alone becomes empty.
std::string_view TrimSpaces(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

bool IsUsableFileName(std::string_view name) {
  const bool hasSeparatorOrNul = name.find('/') != std::string_view::npos ||
                                 name.find('\0') != std::string_view::npos;
  // Only "/", NUL, "." and ".." are refused here; the characters the box swallows are not checked
  // again.
  return !name.empty() && !hasSeparatorOrNul && name != "." && name != "..";
}

}  // namespace

std::string EditableName(std::string_view fileName) {
  // Example: "photo.jpg" with the extension ".jpg" yields "photo".
  return std::string(fileName.substr(0, fileName.size() - paths::NameExtension(fileName).size()));
}

std::optional<std::string> RenamedPath(const std::string& fullPath, std::string_view typed) {
  // The typed text is used untrimmed, so leading or trailing spaces become part of the new name.
  const std::string newName =
      std::string(typed) + paths::NameExtension(paths::GetFileNamePart(fullPath));
  if (!IsUsableFileName(newName)) return std::nullopt;
  return paths::GetFolderPart(fullPath) + newName;
}

void RenameThisFile(ActionContext& context) {
  if (context.rows.empty()) return;
  const std::optional<std::size_t> focused = context.rows.focused();
  if (!focused) return;
  const std::string oldName = EditableName(context.rows.at(*focused).fileName);
  const auto refuseUnchanged = [&](const std::string& typed) -> std::optional<std::string> {
    // The refusal compares the trimmed text, so " photo " counts as unchanged for "photo".
    if (TrimSpaces(typed) == oldName) return std::string(kUnchangedName);
    return std::nullopt;
  };

  const std::optional<std::string> typed = context.actionDialogs.AskNewFileName(oldName, refuseUnchanged);
  // A cancelled or blank answer only refreshes the summary; the focused index is checked against
  // the list size again after the dialog.
  if (typed && !TrimSpaces(*typed).empty() && *focused < context.rows.size()) {
    const results::ResultRow& row = context.rows.at(*focused);
    const std::string source = row.fullPath;
    const platform::ScanRecord record = row.record;
    const std::optional<std::string> target = RenamedPath(source, *typed);
    // An unusable name and a failed rename both show the same failure message.
    if (target && context.files.RenameFile({source, record}, *target)) {
      context.rows.SetManaged(*focused);
      context.dialogs.ShowInformation(kRenamed);
    } else {
      context.dialogs.ShowInformation(kRenameFailed);
    }
  }
  RunHook(context.hooks.updateStep3Summary);
}

}  // namespace veltrix::actions
