#pragma once

// The ten format categories a scan can be limited to, their wildcard patterns,
// and the file type names the preview shows.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace veltrix::formats {

inline constexpr int kCategoryCount = 10;
inline constexpr int kAllFiles = 0;
/// "Photo Images": what the similar-pictures mode always searches.
inline constexpr int kPhotoCategory = 2;

struct FormatCategory {
  int index;                      // the stored value, lgFormat
  std::string_view optionName;    // object name of the category's option button
  std::string_view caption;       // shown after "Search:"
  std::string_view patternList;   // ";"-separated, exactly as stored
  std::string_view shortName;     // a word for the command line ("all", "pdf", ...)
};

const std::array<FormatCategory, kCategoryCount>& Categories();

/// The category of `index`, or nullptr outside 0 to 9.
const FormatCategory* CategoryAt(int index);

/// Finds a category by its short name ("music") or its digit ("5"); nullptr
/// when neither fits. Case does not matter.
const FormatCategory* FindCategory(std::string_view nameOrDigit);

/// A pattern list split at ";", each pattern trimmed of blanks and upper-cased.
/// An index outside 0 to 9 gives an empty list, which matches nothing.
std::vector<std::string> PatternsOf(int index);

/// Case-insensitive match of a file name against "*" wildcards. As on Windows,
/// "*.*" matches every name, with or without a dot.
bool MatchesPattern(std::string_view name, std::string_view upperPattern);
bool MatchesAnyPattern(std::string_view name, const std::vector<std::string>& upperPatterns);

/// "Adobe Acrobat Files", "Music Files", ..., or the upper-cased extension of
/// the whole path followed by " Files".
std::string GetFileTypeName(std::string_view fullPath);

/// True for the 25 photo extensions, which the preview shows as a picture.
bool IsPhotoExtension(std::string_view upperExtension);
/// True for the photo extensions of the "Photo Images" category that not every
/// image library decodes (WEBP, HEIC, HEIF, AVIF and four raw formats): the
/// preview shows them as a picture only where it can read them.
bool IsLaterPhotoExtension(std::string_view upperExtension);

}  // namespace veltrix::formats
