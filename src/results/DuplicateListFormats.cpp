/*
 * Writes the duplicate list in three formats and reads any of them back as groups of exact path
 * bytes. ForEachGroupRows turns a scan table into ordered rows one group at a time, which feed
 * DuplicateListTextWriter, the JSON pieces (JsonListHead, then JsonListGroup per group, then
 * JsonListTail) or DuplicateListNullSeparated. ShellQuote and DecodeShellQuoted mirror each other
 * for text paths, as EncodeBase64 and DecodeBase64 do for "path_bytes". ParseDuplicateList picks a
 * reader from the text itself; the JSON reader is a SAX handler fed by an iterator that records
 * the last character read, so each error can name its line.
 */
#include "results/DuplicateListFormats.h"

#include <array>
#include <cstdint>
#include <optional>
#include <iterator>
#include <type_traits>

#include <fmt/format.h>

#include "paths/Formatters.h"
#include "paths/PathHelpers.h"
#include "results/ListBuilder.h"
#include "results/ResultRow.h"
#include "scan/ScanTables.h"

namespace veltrix::results {
namespace {

// Shared by writer and text parser: a header line starts with kGroupHeader, a file line with
// kFileIndent, and a path starting with kQuoteOpen is read as quoted.
constexpr std::string_view kGroupHeader = "Duplicate Group: ";
constexpr std::string_view kFileIndent = "    ";
constexpr std::string_view kQuoteOpen = "$'";

// Bytes 0x01 to 0x1F and 0x7F; NUL is left out here, so ShellQuote tests for it on its own.
bool IsControl(unsigned char c) { return (c >= 0x01 && c <= 0x1F) || c == 0x7F; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// The bytes of a $'...' path (the whole file-line text after the indent), or
/// an error text.
bool DecodeShellQuoted(std::string_view quoted, std::string& path, std::string& error) {
  // Starts past the "$'" prefix and copies bytes until an unescaped quote, which must be the last
  // character. Example: $'a\tb' gives a, a tab byte, b; $'a'x fails with text after the closing
  // quote.
  path.clear();
  std::size_t i = kQuoteOpen.size();
  while (i < quoted.size()) {
    const char c = quoted[i++];
    if (c == '\'') {
      if (i != quoted.size()) {
        error = "text after the closing quote of a $'...' path";
        return false;
      }
      return true;
    }
    if (c != '\\') {
      path += c;
      continue;
    }
    // A backslash as the last character leaves no escape to read; the loop ends and the missing
    // closing quote is reported.
    if (i == quoted.size()) break;
    const char escape = quoted[i++];
    switch (escape) {
      case '\\': path += '\\'; break;
      case '\'': path += '\''; break;
      case 'n': path += '\n'; break;
      case 'r': path += '\r'; break;
      case 't': path += '\t'; break;
      case 'e':
      case 'E': path += '\x1b'; break;
      case 'x': {
        // Starts at -1 so no digits at all is told apart from \x00. At most two hex digits are
        // read: \x1bz gives byte 0x1B then z, and \xg fails.
        int value = -1;
        for (int digits = 0; digits < 2 && i < quoted.size() && HexValue(quoted[i]) >= 0; ++digits) {
          value = (value < 0 ? 0 : value * 16) + HexValue(quoted[i++]);
        }
        if (value < 0) {
          error = "\\x without hex digits in a $'...' path";
          return false;
        }
        path += static_cast<char>(value);
        break;
      }
      default:
        // The escape byte goes through DisplayPath so a stray byte still prints as readable text
        // in the message.
        error = fmt::format("unknown escape \\{} in a $'...' path", paths::DisplayPath({&escape, 1}));
        return false;
    }
  }
  error = "a $'...' path without its closing quote";
  return false;
}

ParsedDuplicateList Failure(std::string error, std::size_t line) {
  ParsedDuplicateList result;
  result.error = std::move(error);
  result.errorLine = line;
  return result;
}

// Splits on \n and drops one trailing \r, so both line ends read alike; blank lines are skipped. A
// header line opens an empty group and the rest of it is not read, so a header with no file lines
// leaves an empty group. A file line's path is its bytes after the indent, decoded only when it
// starts with $'.
ParsedDuplicateList ParseTextList(std::string_view text) {
  ParsedDuplicateList result;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // The last line may have no \n; then all remaining text is taken.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) continue;
    if (line.starts_with(kGroupHeader)) {
      result.groups.emplace_back();
      continue;
    }
    if (!line.starts_with(kFileIndent)) {
      return Failure("neither a group header nor a file line", lineNumber);
    }
    if (result.groups.empty()) return Failure("a file line before the first group header", lineNumber);
    const std::string_view written = line.substr(kFileIndent.size());
    std::string path(written);
    if (written.starts_with(kQuoteOpen)) {
      std::string error;
      if (!DecodeShellQuoted(written, path, error)) return Failure(error, lineNumber);
    }
    result.groups.back().push_back(std::move(path));
  }
  return result;
}

// Each path ends with a NUL and an empty path (a second NUL) closes the group. Example:
// a\0b\0\0c\0\0 gives [a, b] and [c]; a NUL at the start, or three in a row, is an empty path with
// no group open and fails.
ParsedDuplicateList ParseNullSeparatedList(std::string_view text) {
  ParsedDuplicateList result;
  std::vector<std::string> group;
  // Only newlines inside paths move the count, so the error line is where a text view of the bytes
  // would show it.
  std::size_t lineNumber = 1;
  while (!text.empty()) {
    const std::size_t end = text.find('\0');
    if (end == std::string_view::npos) {
      return Failure("the last path is not ended by a NUL", lineNumber);
    }
    const std::string_view path = text.substr(0, end);
    for (const char c : path) lineNumber += c == '\n' ? 1 : 0;
    text.remove_prefix(end + 1);
    if (path.empty()) {
      if (group.empty()) return Failure("an empty path", lineNumber);
      result.groups.push_back(std::move(group));
      group.clear();
    } else {
      group.emplace_back(path);
    }
  }
  if (!group.empty()) return Failure("the last group is not ended by a second NUL", lineNumber);
  return result;
}

/// Hands the JSON parser one character at a time and remembers the last one
/// it read, so an error can name its line.
class TrackingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackingIterator(const char* at, const char** lastRead) : at_(at), lastRead_(lastRead) {}
  // Reading a character records its address in the shared pointer; advancing does not, so the
  // pointer holds the last character the parser looked at.
  reference operator*() const {
    *lastRead_ = at_;
    return *at_;
  }
  TrackingIterator& operator++() {
    ++at_;
    return *this;
  }
  TrackingIterator operator++(int) {
    TrackingIterator before = *this;
    ++at_;
    return before;
  }
  // Compares positions only, which is how the parser finds the end of the text.
  bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  const char** lastRead_;
};

/// Collects the groups of a JSON list while the parser reads it; anything
/// outside "groups" and the "path"/"path_bytes" fields of its files is passed
/// over.
class JsonListReader : public nlohmann::json::json_sax_t {
 public:
  JsonListReader(std::string_view text, const char** lastRead) : text_(text), lastRead_(lastRead) {}

  bool null() override { return Value(nullptr); }
  bool boolean(bool value) override { return Value(value); }
  bool number_integer(number_integer_t value) override { return Value(value); }
  bool number_unsigned(number_unsigned_t value) override { return Value(value); }
  bool number_float(number_float_t value, const string_t&) override { return Value(value); }
  bool string(string_t& value) override { return Value(value); }
  bool binary(binary_t&) override { return Value(nullptr); }
  bool key(string_t& name) override {
    frames_.back().key = name;
    return true;
  }
  bool start_object(std::size_t) override { return Open(true); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) override {
    // The parser's text ends in "...: " and the detail; keep the detail.
    std::string what = e.what();
    // Keeps what follows the last ": ", or the whole text when there is none.
    const std::size_t detail = what.rfind(": ");
    return Fail("not valid JSON: " + (detail == std::string::npos ? what : what.substr(detail + 2)));
  }

  ParsedDuplicateList Take() {
    if (result_.ok() && !sawGroups_) return Failure("the list has no \"groups\"", 1);
    return std::move(result_);
  }

 private:
  // Root is the document, Groups its "groups" array, Group each group object, Files its "files"
  // array, File each file object; anything else is Ignored, and so is everything nested inside an
  // Ignored frame.
  enum class Role { Root, Groups, Group, Files, File, Ignored };
  // One frame per open object or array; key is the last key read in it, so a child's role comes
  // from its parent's role and that key.
  struct Frame {
    Role role = Role::Ignored;
    std::string key;
    bool sawFiles = false;
    nlohmann::json fields = nlohmann::json::object();  // a file's "path" and "path_bytes"
  };

  std::size_t CurrentLine() const {
    // Counts the newlines before the last character read; before any read the line is 1.
    const char* end = *lastRead_ == nullptr ? text_.data() : *lastRead_;
    std::size_t line = 1;
    for (const char* c = text_.data(); c < end; ++c) line += *c == '\n' ? 1 : 0;
    return line;
  }

  bool Fail(std::string error) {
    // Only the first error is kept, and returning false makes the parser stop.
    if (result_.ok()) {
      result_.error = std::move(error);
      result_.errorLine = CurrentLine();
    }
    return false;
  }

  /// What a new object or array (`isObject`) becomes in the current frame.
  bool Open(bool isObject) {
    Frame frame;
    if (frames_.empty()) {
      if (!isObject) return Fail("the list is not a JSON object");
      frame.role = Role::Root;
    } else {
      Frame& parent = frames_.back();
      // The array under "groups" marks that the list has groups even when it is empty.
      if (parent.role == Role::Root && parent.key == "groups") {
        if (isObject) return Fail("\"groups\" is not a list");
        frame.role = Role::Groups;
        sawGroups_ = true;
      } else if (parent.role == Role::Groups) {
        if (!isObject) return Fail("a group is not an object");
        frame.role = Role::Group;
        result_.groups.emplace_back();
      } else if (parent.role == Role::Group && parent.key == "files") {
        if (isObject) return Fail("\"files\" is not a list");
        frame.role = Role::Files;
        parent.sawFiles = true;
      } else if (parent.role == Role::Files) {
        if (!isObject) return Fail("a file is not an object");
        frame.role = Role::File;
      } else if (parent.role == Role::File && IsPathField(parent.key)) {
        // An object or array under "path" or "path_bytes" is refused, as Value refuses a scalar
        // that is not text.
        return Fail("\"" + parent.key + "\" is not text");
      }
    }
    frames_.push_back(std::move(frame));
    return true;
  }

  bool Close() {
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    if (frame.role == Role::File) {
      // A file needs "path"; when "path_bytes" is there too its decoded bytes are the path, and
      // "path" must equal their DisplayPath.
      if (!frame.fields.contains("path")) return Fail("a file without \"path\"");
      std::optional<std::string> named = PathFromJsonFields(frame.fields);
      if (!named) return Fail("\"path_bytes\" is not base64");
      std::string& path = *named;
      // Both fields name one file; a list where they part ways was edited by
      // hand or damaged, and acting on either could take the wrong file.
      if (frame.fields.contains("path_bytes") && frame.fields.at("path") != paths::DisplayPath(path)) {
        return Fail("\"path\" does not match \"path_bytes\"");
      }
      result_.groups.back().push_back(std::move(path));
    } else if (frame.role == Role::Group && !frame.sawFiles) {
      return Fail("a group without \"files\"");
    }
    return true;
  }

  static bool IsPathField(std::string_view key) { return key == "path" || key == "path_bytes"; }

  template <typename T>
  bool Value(const T& value) {
    if (frames_.empty()) return Fail("the list is not a JSON object");
    Frame& parent = frames_.back();
    switch (parent.role) {
      // Scalars directly in the root are passed over unless they sit under "groups".
      case Role::Root:
        if (parent.key == "groups") return Fail("\"groups\" is not a list");
        return true;
      case Role::Groups:
        return Fail("a group is not an object");
      case Role::Group:
        if (parent.key == "files") return Fail("\"files\" is not a list");
        return true;
      case Role::Files:
        return Fail("a file is not an object");
      case Role::File:
        if (!IsPathField(parent.key)) return true;
        // T is the parser's string_t only for string values; numbers, booleans and null under a
        // path key fail.
        if constexpr (!std::is_same_v<T, std::string>) {
          return Fail("\"" + parent.key + "\" is not text");
        } else {
          // A repeated key in one file object keeps the later value.
          parent.fields[parent.key] = value;
          return true;
        }
      case Role::Ignored:
        return true;
    }
    return true;
  }

  std::string_view text_;
  const char** lastRead_;
  std::vector<Frame> frames_;
  ParsedDuplicateList result_;
  bool sawGroups_ = false;
};

ParsedDuplicateList ParseJsonList(std::string_view text) {
  const char* lastRead = nullptr;
  // lastRead is shared by both iterators and the reader, which reads it in CurrentLine.
  JsonListReader reader(text, &lastRead);
  nlohmann::json::sax_parse(TrackingIterator(text.data(), &lastRead),
                            TrackingIterator(text.data() + text.size(), &lastRead), &reader);
  return reader.Take();
}

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

bool NeedsShellQuoting(std::string_view path) {
  // A path starting with "$'" is quoted too, or the reader would decode it; a path with bytes that
  // are not UTF-8 but no control byte is written as its bytes.
  if (path.starts_with(kQuoteOpen)) return true;
  for (const char c : path) {
    if (IsControl(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

std::string ShellQuote(std::string_view path) {
  std::string out(kQuoteOpen);
  // Whole valid UTF-8 sequences are copied as they are; a byte where Utf8SequenceLength gives 0, a
  // control byte or NUL becomes \xHH of that one byte. Example: a, NUL, b gives $'a\x00b'.
  for (std::size_t i = 0; i < path.size();) {
    const auto c = static_cast<unsigned char>(path[i]);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0x1B: out += "\\e"; break;
      default: {
        const std::size_t length = paths::Utf8SequenceLength(path, i);
        if (length == 0 || IsControl(c) || c == 0) {
          out += fmt::format("\\x{:02x}", c);
          ++i;
        } else {
          out.append(path.substr(i, length));
          i += length;
        }
        // i was already advanced above, so the ++i after the switch is skipped.
        continue;
      }
    }
    ++i;
  }
  out += '\'';
  return out;
}

std::string ListTextPath(std::string_view path) {
  return NeedsShellQuoting(path) ? ShellQuote(path) : std::string(path);
}

void DuplicateListTextWriter::Append(const ResultRow& row) {
  std::string group = row.GroupText();
  // A header is written for the first row and whenever the group text changes, so rows must come
  // grouped for one header per group.
  if (!started_ || group != previousGroup_) {
    started_ = true;
    text_.append(lineEnd_);
    // Example with \n: group 1's block starts \n\nDuplicate Group: 1;     File size: S, then \n
    // and four spaces before each path; group "0" gets a single line end.
    if (group != "0") text_.append(lineEnd_);
    text_.append(fmt::format("{}{};     File size: {}", kGroupHeader, group, row.sizeText));
    previousGroup_ = std::move(group);
  }
  text_.append(lineEnd_);
  text_.append(kFileIndent);
  if (NeedsShellQuoting(row.fullPath)) {
    quotedAny_ = true;
    text_.append(ShellQuote(row.fullPath));
  } else {
    text_.append(row.fullPath);
  }
}

std::string DuplicateListText(const std::vector<ResultRow>& rows, std::string_view lineEnd) {
  DuplicateListTextWriter writer(lineEnd);
  for (const ResultRow& row : rows) writer.Append(row);
  return writer.text();
}

nlohmann::json PathJsonFields(std::string_view path) {
  // Valid UTF-8 goes out as is with no "path_bytes"; otherwise both fields are written.
  if (paths::IsValidUtf8(path)) return {{"path", std::string(path)}};
  return {{"path", paths::DisplayPath(path)}, {"path_bytes", EncodeBase64(path)}};
}

std::optional<std::string> PathFromJsonFields(const nlohmann::json& fields) {
  if (!fields.is_object()) return std::nullopt;
  const auto text = fields.find("path");
  if (text == fields.end() || !text->is_string()) return std::nullopt;
  const auto bytes = fields.find("path_bytes");
  // Without "path_bytes" the text is the path; with it, the decoded bytes are, and the text is not
  // compared here.
  if (bytes == fields.end()) return text->get<std::string>();
  if (!bytes->is_string()) return std::nullopt;
  return DecodeBase64(bytes->get<std::string>());
}

nlohmann::json DuplicateListJsonGroups(const std::vector<ResultRow>& rows) {
  nlohmann::json groups = nlohmann::json::array();
  for (const ResultRow& row : rows) {
    // A new group object starts when the group number differs from the last object's; size and
    // match come from that group's first row.
    if (groups.empty() || groups.back()["group"] != row.group) {
      groups.push_back({{"group", row.group},
                        {"size", row.sizeBytes},
                        {"match", scan::GroupMatchName(row.match)},
                        {"files", nlohmann::json::array()}});
    }
    groups.back()["files"].push_back(PathJsonFields(row.fullPath));
  }
  return groups;
}

void ForEachGroupRows(const scan::DuplicateTable& table,
                      const std::function<void(const std::vector<ResultRow>&)>& visit) {
  std::vector<SortEntry> entries;
  std::vector<ResultRow> rows;
  // Rows of a group must be contiguous in the table: each pass takes the run [begin, end) of one
  // group number.
  for (std::size_t begin = 0; begin < table.size();) {
    const int group = table[begin].group;
    std::size_t end = begin + 1;
    while (end < table.size() && table[end].group == group) ++end;
    // The window's order, group by group: its sort keys look only at
    // neighbours of the same group.
    entries.clear();
    for (std::size_t i = begin; i < end; ++i) {
      const std::string_view path = table[i].path;
      const std::size_t slash = path.rfind(paths::kSeparator);
      // folderLength keeps the trailing separator: for "/a/b.txt" with '/' as separator it is 3
      // and the folder "/a/"; a path with no separator gets 0 and an empty folder.
      const std::size_t folderLength = slash == std::string_view::npos ? 0 : slash + 1;
      entries.push_back({i, group, path, folderLength, path.substr(0, folderLength)});
    }
    PrepareSortKeys(entries);
    // Rows follow the order entries hold after PrepareSortKeys; the vector is reused, so the rows
    // handed to visit are overwritten by the next group.
    rows.resize(entries.size());
    std::string sizeText;
    std::optional<paths::ByteCount> formattedSize;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const scan::DuplicateEntry& duplicate = table[entries[k].tableIndex];
      // The size text is formatted again only when the size differs from the previous row's.
      if (duplicate.size != formattedSize) {
        sizeText = paths::FormatSize(duplicate.size, '.');
        formattedSize = duplicate.size;
      }
      ResultRow& row = rows[k];
      row.group = group;
      row.sizeText = sizeText;
      row.sizeBytes = duplicate.size;
      row.fullPath.assign(duplicate.path);
      row.record = duplicate.record;
      row.match = duplicate.match;
      row.picture = duplicate.picture;
    }
    visit(rows);
    begin = end;
  }
}

namespace {

/// `text` with `indent` before every line but the first.
std::string IndentedAfterFirstLine(const std::string& text, std::string_view indent) {
  std::string out;
  // Reserves one eighth more as room for the added indents.
  out.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    out.push_back(c);
    if (c == '\n') out.append(indent);
  }
  return out;
}

}  // namespace

namespace {

/// `"key": value` as a field of the document, its value indented to match.
std::string JsonListField(const std::string& key, const nlohmann::json& value) {
  // The key sits at depth 1, and the value's dump(2) lines are shifted two spaces so they line up
  // as in a whole-document dump.
  std::string field = "\n  ";
  field.append(nlohmann::json(key).dump()).append(": ").append(IndentedAfterFirstLine(value.dump(2), "  "));
  return field;
}

}  // namespace

std::string JsonListHead(const JsonFields& headFields) {
  std::string out = "{";
  // Every head field is followed by a comma, since "groups" always comes after it.
  for (const auto& [key, value] : headFields) out.append(JsonListField(key, value)).append(",");
  out += "\n  \"groups\": [";
  return out;
}

std::string JsonListGroup(const std::vector<ResultRow>& groupRows, bool first) {
  const nlohmann::json groups = DuplicateListJsonGroups(groupRows);
  std::string out = first ? "\n    " : ",\n    ";
  // groupRows must hold one nonempty group, so the array has one element; its lines are shifted
  // four spaces for depth 2.
  out += IndentedAfterFirstLine(groups.at(0).dump(2), "    ");
  return out;
}

std::string JsonListTail(bool anyGroup, const JsonFields& tailFields) {
  // With no group the array closes as "]" right after "[", as dump(2) writes an empty array.
  std::string out = anyGroup ? "\n  ]" : "]";
  for (const auto& [key, value] : tailFields) out.append(",").append(JsonListField(key, value));
  out += "\n}\n";
  return out;
}

std::string DuplicateListNullSeparated(const std::vector<ResultRow>& rows) {
  std::string out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out.append(rows[i].fullPath).push_back('\0');
    // A second NUL follows the last row and every row whose next row has another group. Example: a
    // and b in group 1, c in group 2 give a\0b\0\0c\0\0.
    if (i + 1 == rows.size() || rows[i + 1].group != rows[i].group) out.push_back('\0');
  }
  return out;
}

std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  // Each 3 input bytes become 4 characters; a short last chunk is zero-filled and gets '=' for the
  // characters past take. Example: M gives chunk 0x4D0000 and TQ==.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t take = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t chunk = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      chunk = (chunk << 8) | (k < take ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      out += k <= take ? kBase64Alphabet[(chunk >> (18 - 6 * k)) & 0x3F] : '=';
    }
  }
  return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  // Only the last quad may hold '=', at position 3 or at 2 and 3; a letter after '=' fails. Each
  // '=' still shifts the chunk to keep its bytes aligned, and one fewer byte is appended per '='.
  // Example: TQ== gives M; empty text gives empty bytes.
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    std::uint32_t chunk = 0;
    std::size_t padding = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      if (c == '=' && last && k >= 2 && (k == 3 || text[i + 3] == '=')) {
        ++padding;
        chunk <<= 6;
        continue;
      }
      const std::size_t value = kBase64Alphabet.find(c);
      if (value == std::string_view::npos || padding > 0) return std::nullopt;
      chunk = (chunk << 6) | static_cast<std::uint32_t>(value);
    }
    const char decoded[3] = {static_cast<char>(chunk >> 16), static_cast<char>(chunk >> 8),
                             static_cast<char>(chunk)};
    out.append(decoded, 3 - padding);
  }
  return out;
}

ParsedDuplicateList ParseDuplicateList(std::string_view text) {
  // Neither the text list nor JSON ever holds a NUL.
  if (text.find('\0') != std::string_view::npos) return ParseNullSeparatedList(text);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && text[first] == '{') return ParseJsonList(text);
  return ParseTextList(text);
}

}  // namespace veltrix::results
