#pragma once

// The duplicate list as others read it: the text list (the window's export,
// the clipboard and veltrix-cli), the JSON list, the NUL-separated list, and
// the reader that turns any of them back into groups of exact path bytes.
//
// Paths are bytes. Every format keeps them exact and unambiguous:
// - text: a path with a control character (or one that starts with "$'") is
//   written whole in the shell's $'...' form; every other path is written as
//   its bytes;
// - JSON: "path" is valid UTF-8 text, and only for a path that is not valid
//   UTF-8 "path_bytes" holds its exact bytes in base64;
// - NUL: each path ends with a NUL, each group with one more.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltrix::scan {
class DuplicateTable;
}

namespace veltrix::results {

struct ResultRow;

/// Calls `visit` with the rows of each group of `table` in turn, groups by
/// number, files by folder then name: the rows the window lists, one group
/// at a time, so a list can be written without holding all of them. Only the
/// fields the list formats read are set (group, size and its text, path,
/// record).
void ForEachGroupRows(const scan::DuplicateTable& table,
                      const std::function<void(const std::vector<ResultRow>&)>& visit);

/// True when the text list writes `path` in the $'...' form.
bool NeedsShellQuoting(std::string_view path);
/// `path` in the $'...' form: "\\", "\'", "\n", "\r", "\t", "\e", and "\xHH"
/// for every other control byte and every byte that is not valid UTF-8.
std::string ShellQuote(std::string_view path);
/// `path` as the text list writes it: quoted when NeedsShellQuoting, else as is.
std::string ListTextPath(std::string_view path);

/// Builds the text list row by row (the window's export yields between rows):
/// each group's block starts with a line end (two when the group is not "0"),
/// then "Duplicate Group: G;     File size: S" (S from the group's first row)
/// and one line per row: four spaces and the path (see ListTextPath). The text
/// ends right after the last path, without a line end.
class DuplicateListTextWriter {
 public:
  explicit DuplicateListTextWriter(std::string_view lineEnd) : lineEnd_(lineEnd) {}
  void Append(const ResultRow& row);
  const std::string& text() const { return text_; }
  /// The text appended since the last call, handed over; the list goes on
  /// where it left off, so the pieces together are the whole text.
  std::string TakeText() { return std::exchange(text_, {}); }
  /// True when at least one path was written in the $'...' form.
  bool quotedAny() const { return quotedAny_; }

 private:
  std::string lineEnd_;
  std::string text_;
  std::string previousGroup_;
  bool started_ = false;
  bool quotedAny_ = false;
};

/// The whole text list of `rows` (see DuplicateListTextWriter).
std::string DuplicateListText(const std::vector<ResultRow>& rows, std::string_view lineEnd);

/// The JSON fields that name one path: {"path": text} for a valid UTF-8 path;
/// for any other, "path" shows the stray bytes as U+FFFD and "path_bytes" holds
/// the exact bytes in base64.
nlohmann::json PathJsonFields(std::string_view path);
/// The exact bytes named by an object made by PathJsonFields; false when it
/// holds no string "path" or its "path_bytes" is not base64.
bool PathFromJsonFields(const nlohmann::json& fields, std::string& path);

/// The groups as a JSON array: [{"group": G, "size": bytes, "match": how
/// (GroupMatchName), "files": [fields of PathJsonFields, ...]}, ...], in row
/// order.
nlohmann::json DuplicateListJsonGroups(const std::vector<ResultRow>& rows);

/// The JSON list written in pieces, laid out as a whole document's dump(2)
/// would be, in writing order: the fields known at the start, then the
/// groups one by one, then the fields known only at the end.
/// Fields of the JSON list in the order they are written.
using JsonFields = std::vector<std::pair<std::string, nlohmann::json>>;
/// Opens the document, writes `headFields` in their order and opens
/// "groups".
std::string JsonListHead(const JsonFields& headFields);
/// One group (its rows), preceded by "\n" or, after another group, ",\n".
std::string JsonListGroup(const std::vector<ResultRow>& groupRows, bool first);
/// Closes "groups" (`anyGroup`: whether a group was written), writes
/// `tailFields` (counters and flags known at the end) in their order, then
/// closes the document.
std::string JsonListTail(bool anyGroup, const JsonFields& tailFields);

/// Each path followed by a NUL, each group followed by one more NUL. No
/// headers.
std::string DuplicateListNullSeparated(const std::vector<ResultRow>& rows);

/// Base64 (RFC 4648, with padding) of bytes, and back; false for text that is
/// not base64.
std::string EncodeBase64(std::string_view bytes);
bool DecodeBase64(std::string_view text, std::string& bytes);

/// A duplicate list read back: its groups, each the exact bytes of its paths.
struct ParsedDuplicateList {
  std::vector<std::vector<std::string>> groups;
  /// Empty when the list was read; otherwise what is wrong, and on which
  /// line (1-based) of the text.
  std::string error;
  std::size_t errorLine = 0;

  bool ok() const { return error.empty(); }
};

/// Reads a list written by this module: the NUL-separated list (text holding
/// a NUL), the JSON list (text whose first non-blank character is "{"), or
/// else the text list, with "\r\n" or "\n" line ends.
ParsedDuplicateList ParseDuplicateList(std::string_view text);

}  // namespace veltrix::results
