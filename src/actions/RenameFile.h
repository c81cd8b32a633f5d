#pragma once

// "Rename this file": the user types a new name for the focused row's file;
// its extension stays. A renamed file's row becomes resolved.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace veltrix::actions {

struct ActionContext;

/// Characters the rename box swallows while typing: \ / : ? * " < > |.
inline constexpr std::string_view kRefusedNameCharacters = "\\/:?*\"<>|";
/// The rename box takes at most this many characters.
inline constexpr int kMaxNewNameLength = 150;

/// The name offered for editing: the file name without its extension (the
/// part from its last dot); a name without a dot, or whose only dot leads it,
/// is offered whole.
std::string EditableName(std::string_view fileName);

/// The new full path of `fullPath` when its name becomes `typed` (as typed,
/// untrimmed) plus the old extension, or nothing when that name could name
/// another folder or is no file name at all (contains "/" or NUL, or is "." or
/// "..").
std::optional<std::string> RenamedPath(const std::string& fullPath, std::string_view typed);

/// The "Rename this file" command. With no focused row nothing happens.
/// Refreshes the summary after the dialog has closed, whatever the answer.
/// The rename never replaces an existing file.
void RenameThisFile(ActionContext& context);

}  // namespace veltrix::actions
