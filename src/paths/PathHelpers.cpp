/*
 * Works on paths as plain byte strings split at '/', without touching the file system. The name
 * and extension helpers find the last '/' or '.' with rfind and copy the piece. The UTF-8 helpers
 * share Utf8SequenceLength: IsValidUtf8 uses it to accept or refuse a whole text, and DisplayPath
 * uses it to replace each bad byte while keeping the valid sequences.
 */
#include "paths/PathHelpers.h"

namespace veltrix::paths {

std::string AddBackslash(std::string_view path) {
  std::string result(path);
  if (result.empty() || result.back() != kSeparator) result.push_back(kSeparator);
  return result;
}

// Example: "/a/b.txt" gives "/a/" here and "b.txt" from GetFileNamePart; a bare "b.txt" gives
// empty text from both.
std::string GetFolderPart(std::string_view path) {
  const auto slash = path.rfind(kSeparator);
  if (slash == std::string_view::npos) return {};
  return std::string(path.substr(0, slash + 1));
}

std::string GetFileNamePart(std::string_view path) {
  const auto slash = path.rfind(kSeparator);
  if (slash == std::string_view::npos) return {};
  return std::string(path.substr(slash + 1));
}

std::string GetNameFromPath(std::string_view path, bool keepExtension) {
  const auto slash = path.rfind(kSeparator);
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (keepExtension) return std::string(name);
  const auto dot = name.rfind('.');
  // A dot at position 0 marks a hidden name, not an extension; "a.tar.gz" gives "a.tar".
  if (dot == std::string_view::npos || dot == 0) return std::string(name);
  return std::string(name.substr(0, dot));
}

std::string GetDotExtension(std::string_view text) {
  const auto dot = text.rfind('.');
  // Example: "README" gives ".README", and "/v1.2/notes" gives ".2/notes", because the whole text
  // is searched.
  if (dot == std::string_view::npos) return "." + std::string(text);
  return std::string(text.substr(dot));
}

std::string GetExtension(std::string_view text) {
  const auto dot = text.rfind('.');
  if (dot == std::string_view::npos) return {};
  return std::string(text.substr(dot + 1));
}

std::string NameExtension(std::string_view fileName) {
  const auto dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return std::string(fileName.substr(dot));
}

bool IsInSearchFolders(std::string_view text, const std::vector<std::string>& searchFolders) {
  // Scans from the last entry back; the answer is the same as a forward scan would give, since any
  // equal entry counts.
  for (auto it = searchFolders.rbegin(); it != searchFolders.rend(); ++it) {
    if (*it == text) return true;
  }
  return false;
}

bool IsSameOrInside(std::string_view path, std::string_view folder) {
  return path.size() >= folder.size() && path.substr(0, folder.size()) == folder;
}

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  const auto c = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  // The lead byte sets the length. C0 and C1 could only start overlong two-byte forms, and F5 and
  // above would exceed U+10FFFF, so all of these give length 0.
  if (c < 0x80) length = 1;
  else if ((c & 0xE0) == 0xC0 && c >= 0xC2) length = 2;
  else if ((c & 0xF0) == 0xE0) length = 3;
  else if ((c & 0xF8) == 0xF0 && c <= 0xF4) length = 4;
  // Refuses a sequence cut off by the end of the text before reading its continuation bytes, each
  // of which must have the form 10xxxxxx.
  if (length == 0 || length > text.size() - at) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
  }
  const auto c1 = length > 1 ? static_cast<unsigned char>(text[at + 1]) : 0;
  if (length == 3 && ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0))) return 0;  // overlong, surrogates
  // For four bytes, F0 needs a second byte of at least 90 to avoid an overlong form, and F4 needs
  // one below 90 to stay at or below U+10FFFF. Example: F4 90 80 80 gives 0.
  if (length == 4 && ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90))) return 0;
  return length;
}

bool IsValidUtf8(std::string_view text) {
  // An empty text counts as valid; the first bad sequence ends the check.
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string DisplayPath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t length = Utf8SequenceLength(path, i);
    if (length > 0) {
      out.append(path.substr(i, length));
      i += length;
    } else {
      out.append("\xEF\xBF\xBD");
      // A bad byte is replaced on its own and the scan retries at the next byte. So a three-byte
      // sequence cut to two bytes becomes two replacement characters.
      ++i;
    }
  }
  return out;
}

bool IsBareName(std::string_view name) {
  // The NUL search works because string_view carries its own length and can hold embedded zero
  // bytes.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace veltrix::paths
