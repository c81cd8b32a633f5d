#pragma once

// "Export All Duplicates List to": every row, group by group, as plain text on
// the clipboard or in a text file.

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrix::actions {

struct ActionContext;

enum class ExportMode { Clipboard, TextFile };

inline constexpr std::string_view kWindowsLineEnd = "\r\n";

/// 100 * done / total, rounded to the nearest whole number, halves to even.
int ExportPercent(std::size_t done, std::size_t total);

/// Both export commands: asks "Clear Resolved Duplicates from the list before
/// proceed?" and runs the clearResolved hook on Yes, then exports between
/// DisableCommands and EnableCommands.
void ExportCommand(ActionContext& context, ExportMode mode, bool crashProtection);

/// Builds the text list (results::DuplicateListTextWriter, "\r\n" line ends)
/// and puts it on the clipboard or into the file chosen in the
/// save dialog ("Export Duplicate List"), written through a temporary file and
/// renamed into place, with a final line end. Shows progress and the outcome on
/// the status line and refreshes the summary at the end, except when the list is
/// empty. With `crashProtection` it yields twice per row.
void ExportDuplicateList(ActionContext& context, ExportMode mode, bool crashProtection);

}  // namespace veltrix::actions
