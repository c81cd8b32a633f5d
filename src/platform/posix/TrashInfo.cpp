/*
 * Turns file names and origins into freedesktop.org trash entries: names for the trash's files/
 * folder and the text of each .trashinfo. Names are cut by bytes, backing off to a UTF-8 character
 * boundary, and keep their extension when room allows. TrashEntryCandidates strings together the
 * numbered names from TrashEntryName and the tagged names from TrashTaggedName, in the order a
 * free name is tried.
 */
#include "platform/posix/TrashInfo.h"

#include <algorithm>
#include <climits>

#include <fmt/format.h>

#include "paths/PathHelpers.h"

namespace veltrix::platform {
namespace {

bool StaysAsItIs(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~' || c == '/';
}

/// The first `limit` bytes of `text`, without splitting a character when the
/// text is UTF-8.
std::string_view CutToBytes(std::string_view text, std::size_t limit) {
  // cut indexes the first byte dropped; it exists because text is longer than limit. If that byte
  // is a UTF-8 continuation byte, the cut backs up to its lead byte: "é" (0xC3 0xA9) with limit 1
  // gives "".
  if (text.size() <= limit) return text;
  std::size_t cut = limit;
  if (paths::IsValidUtf8(text)) {
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  }
  return text.substr(0, cut);
}

/// `name` shortened to at most `limit` bytes, keeping its extension when the
/// part before it is not cut away entirely.
std::string Shortened(std::string_view name, std::size_t limit) {
  // With limit 10, "abcdefghijkl.txt" (if NameExtension gives ".txt") keeps 6 stem bytes:
  // "abcdef.txt". A stem cut to nothing falls back to cutting the whole name.
  if (name.size() <= limit) return std::string(name);
  const std::string extension = paths::NameExtension(name);
  if (!extension.empty() && extension.size() < limit) {
    const std::string_view stem = name.substr(0, name.size() - extension.size());
    const std::string_view kept = CutToBytes(stem, limit - extension.size());
    if (!kept.empty()) return std::string(kept) + extension;
  }
  return std::string(CutToBytes(name, limit));
}

}  // namespace

std::string PercentEncodePath(std::string_view path) {
  std::string encoded;
  encoded.reserve(path.size());
  for (const char byte : path) {
    const auto c = static_cast<unsigned char>(byte);
    if (StaysAsItIs(c)) {
      encoded += byte;
    } else {
      // A space becomes "%20". Every byte outside StaysAsItIs is encoded, including each byte of a
      // multibyte character.
      encoded += fmt::format("%{:02X}", c);
    }
  }
  return encoded;
}

std::string TrashInfoText(std::string_view path, std::time_t deletedAt) {
  std::tm local{};
  ::localtime_r(&deletedAt, &local);
  // The format always yields 19 characters, well within 32.
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  return "[Trash Info]\nPath=" + PercentEncodePath(path) + "\nDeletionDate=" + date + "\n";
}

std::string TrashEntryName(std::string_view name, int attempt) {
  // For attempt 3, number is ".3" and the limit is NAME_MAX − 10 − 2, so name, number and
  // ".trashinfo" fit in one file name.
  const std::string number = attempt <= 1 ? std::string() : "." + std::to_string(attempt);
  const std::size_t limit = NAME_MAX - kTrashInfoEnding.size() - number.size();
  return Shortened(name, limit) + number;
}

}  // namespace veltrix::platform

namespace veltrix::platform {

std::string TrashTaggedName(std::string_view name, std::string_view tag) {
  const std::string mark = "." + std::string(tag);
  const std::size_t limit = NAME_MAX - kTrashInfoEnding.size() - mark.size();
  std::string extension = paths::NameExtension(name);
  // A very long extension is part of the name to shorten, not kept whole.
  if (extension.size() * 2 > limit) extension.clear();
  const std::string_view stem = name.substr(0, name.size() - extension.size());
  return std::string(CutToBytes(stem, limit - extension.size())) + mark + extension;
}

std::vector<std::string> TrashEntryCandidates(std::string_view name, std::string_view token) {
  std::vector<std::string> names;
  for (int attempt = 1; attempt <= kNumberedTrashNames; ++attempt) names.push_back(TrashEntryName(name, attempt));
  if (!token.empty()) {
    const std::string whole(token);
    // With a token of 8 characters or fewer, the first two tags are equal. The find below then
    // keeps one name, and likewise skips any tagged name equal to a numbered one.
    for (const std::string& tag : {whole.substr(0, 8), whole, whole + "x"}) {
      std::string tagged = TrashTaggedName(name, tag);
      if (std::find(names.begin(), names.end(), tagged) == names.end()) names.push_back(std::move(tagged));
    }
  }
  return names;
}

}  // namespace veltrix::platform
