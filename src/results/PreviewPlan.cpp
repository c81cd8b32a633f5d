/*
 * Decides what the preview pane shows for the focused row. PlanPreviewOfFocusedRow asks the file
 * system about the row's file and passes the answer to PlanPreview. PlanPreview picks Nothing,
 * Clear, ShowImage or ShowIcon from the row's state and the upper-case extension. Both show
 * actions carry the row's path, its scan record and the list's MatchLine.
 */
#include "results/PreviewPlan.h"

#include <algorithm>

#include "formats/FormatCategories.h"
#include "paths/PathHelpers.h"
#include "platform/NamedPaths.h"
#include "results/MatchText.h"

namespace veltrix::results {

PreviewPlan PlanPreview(const ResultList& list, std::optional<std::size_t> focused,
                        bool fileExists, std::string_view upperExtension,
                        const DecodablePhotos& decodable) {
  // A focus index past the end, left from rows removed since, counts as no focus and leaves the
  // pane as it is.
  if (list.empty() || !focused || *focused >= list.size()) return {};
  const ResultRow& row = list.at(*focused);
  // The resolved check comes first, so a resolved row is cleared whatever fileExists and the
  // extension say.
  if (row.managed || !fileExists) return {PreviewAction::Clear, {}, {}, {}, {}};
  // A later photo extension counts as an image only when the image library reported that it
  // decodes it; the transparent comparator lets the set be searched with the string_view directly.
  const bool decodedLaterPhoto =
      formats::IsLaterPhotoExtension(upperExtension) && decodable.contains(upperExtension);
  if (formats::IsPhotoExtension(upperExtension) || decodedLaterPhoto) {
    return {PreviewAction::ShowImage, row.fullPath, {}, row.record, MatchLine(list.matchAccuracy(), row.match, row.picture.distance)};
  }
  return {PreviewAction::ShowIcon, row.fullPath,
          "File Type: " + formats::GetFileTypeName(row.fullPath), row.record,
          MatchLine(list.matchAccuracy(), row.match, row.picture.distance)};
}

PreviewPlan PlanPreviewOfFocusedRow(const ResultList& list, const DecodablePhotos& decodable) {
  const std::optional<std::size_t> focused = list.focused();
  if (!focused) return {};
  const ResultRow& row = list.at(*focused);
  const bool needsFile = !row.managed;
  // A resolved row never reaches the file system; its false exists is never read, since
  // PlanPreview stops at Clear for it.
  const bool exists = needsFile && platform::PathExists(row.fullPath);
  // The extension is worked out only for an existing file, because every other case ends at Clear.
  return PlanPreview(list, focused, exists, exists ? UpperExtensionOf(row.fullPath) : "", decodable);
}

std::string UpperExtensionOf(std::string_view fullPath) {
  std::string extension = paths::GetExtension(fullPath);
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
    // Only ASCII a to z are raised, byte by byte, and other bytes pass through unchanged, so
    // "photo.jpeg" gives "JPEG".
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  });
  return extension;
}

}  // namespace veltrix::results
