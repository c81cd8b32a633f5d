#pragma once

// "Copy Selected Files to Folder" and "Move Selected Files to Folder": every
// checked, unresolved row's file goes into one chosen folder, under a numbered
// name when its own is taken there. A handled row becomes resolved.

#include <string>

namespace veltrix::platform {
class FileOperations;
class Yielder;
}  // namespace veltrix::platform

namespace veltrix::actions {

struct ActionContext;

/// Up to this many numbered names are tried before a file is given up.
inline constexpr int kMaxNumberedNames = 10000;

/// `target` itself when its name is free; otherwise the first free name of the
/// form "name(n).ext" (n from 1, numbered before the name's last dot, so
/// "archive.tar.gz" becomes "archive.tar(1).gz"; a name without a dot becomes
/// "name(1)"). A numbered name that would exceed NAME_MAX bytes has its stem
/// shortened to fit. "" when all numbered names are taken, or when the number
/// and extension alone do not fit. Yields after each taken name.
std::string UniqueTargetPath(platform::FileOperations& files, platform::Yielder& yielder,
                             const std::string& target);

/// The copy command: asks for the folder ("Select folder") and copies. Runs
/// DisableCommands first and EnableCommands and the summary refresh last,
/// whatever happened, a cancelled dialog included.
void CopySelectedFiles(ActionContext& context);
/// The move command, with the same frame as CopySelectedFiles.
void MoveSelectedFiles(ActionContext& context);

/// Copies every checked, unresolved row's file into `folder` (ending in "/").
/// A copy never replaces a file and keeps modification time and permissions.
void CopyCheckedFiles(ActionContext& context, const std::string& folder);
/// Moves every checked, unresolved row's file into `folder`. A file that could
/// not be moved completely (its source could not be removed) stays where it was,
/// with no copy left behind, and its row stays unresolved.
void MoveCheckedFiles(ActionContext& context, const std::string& folder);

}  // namespace veltrix::actions
