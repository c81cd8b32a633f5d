#pragma once

// What the preview pane does when the focused row changes. The pane's widgets
// carry the plan out; the "Modified: " line is theirs too, since its date
// format follows the user's locale.

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/FileRecord.h"
#include <string_view>

#include "results/ResultRow.h"

namespace veltrix::results {

enum class PreviewAction {
  /// No rows, or no row focused: the pane stays as it is.
  Nothing,
  /// Empty the three detail lines and release the viewer. For a resolved row,
  /// and for a file that no longer exists: leaving the previous file's details
  /// on screen would show them beside a different row.
  Clear,
  /// Show the viewer with the image (photo extensions, any letter case).
  ShowImage,
  /// Show the file's icon with fileTypeLine.
  ShowIcon,
};

struct PreviewPlan {
  PreviewAction action = PreviewAction::Nothing;
  std::string fullPath;      // lblFile, and the file to load or take the icon of
  std::string fileTypeLine;  // "File Type: " + GetFileTypeName, for ShowIcon
  platform::ScanRecord record;  // how to reach the file to load without following a link
  std::string matchLine;        // how the list matched its files (MatchLine)
};

/// The upper-case extensions among formats::IsLaterPhotoExtension that this
/// system's image library decodes; the window asks the library at run time.
using DecodablePhotos = std::set<std::string, std::less<>>;

/// `fileExists` and `upperExtension` describe the focused row's file; they are
/// not looked at for a resolved row.
PreviewPlan PlanPreview(const ResultList& list, std::optional<std::size_t> focused,
                        bool fileExists, std::string_view upperExtension,
                        const DecodablePhotos& decodable = {});

/// PlanPreview for the list's focused row, asking the file system whether the
/// file exists.
PreviewPlan PlanPreviewOfFocusedRow(const ResultList& list, const DecodablePhotos& decodable = {});

/// The upper-case text after the last dot of the path (GetExtension).
std::string UpperExtensionOf(std::string_view fullPath);

}  // namespace veltrix::results
